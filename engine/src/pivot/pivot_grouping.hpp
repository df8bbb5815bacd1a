// One pass over a pivot's data rows: filters applied, each accepted row numbered by its row
// tuple and its column tuple (in order of first appearance).
#pragma once

#include <cstdint>
#include <vector>

#include "pivot/pivot_source.hpp"
#include "tavro/pivot/pivot_table.hpp"

namespace tavro::pivot {

inline constexpr std::uint32_t kRejected = UINT32_MAX;

struct TupleSet {
  std::vector<FieldColumn> fields;   // one per field of the axis
  std::vector<std::uint32_t> parts;  // count × fields value ids, tuple by tuple
  std::uint32_t count = 0;
  [[nodiscard]] const Value& value(std::uint32_t tuple, std::size_t field) const {
    return fields[field].distinct[parts[tuple * fields.size() + field]];
  }
};

struct Grouping {
  int rowsRead = 0;
  std::vector<std::uint32_t> rowOf;  // per data row: its row tuple, or kRejected
  std::vector<std::uint32_t> colOf;
  TupleSet rows;
  TupleSet cols;
  std::vector<MeasureColumn> measures;  // one per value field
  bool matched = false;
};

// `limit` caps the data rows read (negative: all).
Grouping groupRows(const model::WorkbookModel& model, calc::CalculationEngine& engine,
                   const PivotDefinition& pivot, int limit = -1);

}  // namespace tavro::pivot
