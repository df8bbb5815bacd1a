// Reading a pivot's source: field columns as ids of their distinct values, value columns as
// numbers, and the field names from the header row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/value.hpp"

namespace tavro::pivot {

// Distinct field values numbered in order of first appearance.
class ValueInterner {
 public:
  std::uint32_t intern(const Value& raw);
  [[nodiscard]] const std::vector<Value>& distinct() const { return distinct_; }

 private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::uint64_t, std::uint32_t> numbers_;
  std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> texts_;
  std::uint32_t bools_[2] = {UINT32_MAX, UINT32_MAX};
  std::vector<Value> distinct_;
};

struct FieldColumn {
  std::vector<std::uint32_t> ids;  // per data row
  std::vector<Value> distinct;     // field values by id
  std::string numFormat;           // of the column's first formatted data cell
};

struct MeasureColumn {
  std::vector<double> numbers;  // NaN where the value is not a number
  std::vector<std::uint8_t> nonBlank;
  std::string numFormat;  // of the column's first formatted data cell
};

// The data rows of a source: below the header, at most `limit` of them (negative: all).
model::Range dataRows(const model::Range& source, int field, int limit = -1);

FieldColumn readFieldColumn(const model::WorkbookModel& model, calc::CalculationEngine& engine,
                            const std::string& sheetId, const model::Range& column);
MeasureColumn readMeasureColumn(const model::WorkbookModel& model, calc::CalculationEngine& engine,
                                const std::string& sheetId, const model::Range& column);
// The header cells' displayed texts, or column letters for empty headers.
std::vector<std::string> fieldNames(const model::WorkbookModel& model,
                                    calc::CalculationEngine& engine, const std::string& sheetId,
                                    const model::Range& source);
std::string numFormatAt(const model::WorkbookModel& model, const std::string& sheetId, int row,
                        int col);

}  // namespace tavro::pivot
