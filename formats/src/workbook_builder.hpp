// Collects imported cells per sheet in row-major order and applies the import's limits as
// each cell arrives, so that an oversized file is refused before its document exists.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavro/model/json_value.hpp"

namespace tavro::formats::detail {

// The number-format hint a value carries into its cell record.
enum class ValueHint { None, Text, DateTime, Time };

inline constexpr std::uint64_t kLastImportRow = 1048575;
inline constexpr std::uint64_t kLastImportCol = 16383;

class WorkbookBuilder {
 public:
  WorkbookBuilder(std::size_t maxCells, bool keepFormulaValues)
      : maxCells_(maxCells), keepFormulaValues_(keepFormulaValues) {}

  // Fails when this would be the 129th sheet.
  std::optional<std::string> beginSheet(std::string name);
  // A value cell (numbers, texts and logicals as JSON values).
  std::optional<std::string> putValue(std::uint64_t row, std::uint64_t col,
                                      tavro::model::JsonValue value, ValueHint hint);
  // `formula` is the converted text, starting with "=". Replaces the value cell at that
  // position, keeping its style unless the value was text.
  std::optional<std::string> putFormula(std::uint64_t row, std::uint64_t col, std::string formula);
  // A defined name record of the document ("namedRanges"), added as given.
  void addDefinedName(tavro::model::JsonObject record) { names_.push_back(std::move(record)); }
  // Fails when there is no sheet at all.
  std::optional<std::string> finish(std::string_view title, tavro::model::JsonValue& document);

  // Counts text copied into a cell after it was placed (a shared string filled in late) against
  // the import's budget; fails once the budget is passed.
  std::optional<std::string> spend(std::size_t bytes);

  [[nodiscard]] std::size_t sheetCount() const { return sheets_.size(); }

  // Formatting of the current sheet's cells and lines (see layout readers).
  // Replaces the style record of a cell already placed on the current sheet; formatted cells
  // count against their own limit.
  std::optional<std::string> setStyle(std::uint64_t row, std::uint64_t col,
                                      tavro::model::JsonValue style);
  // A cell that holds only a style; counted against the cell limit like any other.
  std::optional<std::string> putStyledBlank(std::uint64_t row, std::uint64_t col,
                                            tavro::model::JsonValue style);
  // Keys of the current sheet's record besides its cells (merges, sizes, freeze, ...).
  tavro::model::JsonObject& sheetKeys() { return sheets_.back().keys; }
  // Something the file holds that the document does not take, by kind ("charts").
  void leaveOut(const std::string& kind, std::size_t count = 1) {
    if (count > 0) leftOut_[kind] += count;
  }
  [[nodiscard]] const std::map<std::string, std::size_t>& leftOut() const { return leftOut_; }
  // The cell record at a position of a sheet already begun, or null.
  tavro::model::JsonObject* cellAt(std::size_t sheet, std::uint64_t row, std::uint64_t col);

 private:
  struct Sheet {
    std::string name;
    std::map<std::uint64_t, tavro::model::JsonObject> cells;
    tavro::model::JsonObject keys;
  };
  std::optional<std::string> slot(std::uint64_t row, std::uint64_t col,
                                  tavro::model::JsonObject*& cell);

  std::size_t maxCells_;
  bool keepFormulaValues_;
  std::size_t cellTotal_ = 0;
  // Texts and formulas as they are copied into cells: one shared string or shared formula
  // used by many cells counts once per cell, since the document holds one copy per cell.
  std::size_t textBytes_ = 0;
  std::size_t formulaCount_ = 0;
  std::vector<Sheet> sheets_;
  std::vector<tavro::model::JsonObject> names_;
  std::map<std::string, std::size_t> leftOut_;
  std::size_t styledCells_ = 0;
};

}  // namespace tavro::formats::detail
