// One sheet: its cells (copy-on-write blocks) and its other features (copied on write as a
// whole; they are small next to the cells).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tavro/model/cell_store.hpp"
#include "tavro/model/json_value.hpp"
#include "tavro/model/ordered_index_map.hpp"
#include "tavro/model/range.hpp"

namespace tavro::model {

struct SheetFeatures {
  OrderedIndexMap<double> colWidths;
  OrderedIndexMap<double> rowHeights;
  // Default style ids of whole columns and rows: a position without a style of its own shows
  // its row's default, else its column's.
  OrderedIndexMap<std::uint32_t> colStyles;
  OrderedIndexMap<std::uint32_t> rowStyles;
  OrderedIndexSet hiddenCols;
  OrderedIndexSet hiddenRows;
  OrderedIndexSet filteredRows;
  std::vector<Range> merges;
  int freezeRows = 0;
  int freezeCols = 0;
  JsonValue autoFilter;  // null or {range, criteria}
  // Records below are stored normalised, in the key order the document writes.
  std::vector<JsonValue> conditionalFormats;
  std::vector<JsonValue> dataValidations;
  std::vector<JsonValue> tables;
  std::vector<JsonValue> charts;
  std::vector<JsonValue> sparklines;
  std::vector<JsonValue> pivots;
  std::vector<JsonValue> pivotControls;
  std::vector<JsonValue> objects;
  std::vector<JsonValue> comments;
  std::vector<JsonValue> rowGroups;
  std::vector<JsonValue> colGroups;
  bool isProtected = false;
  JsonValue protection;
  bool hidden = false;
  std::string tabColor;
  bool showGridlines = true;
  JsonValue pageLayout;
  JsonValue solverModel;
  std::vector<JsonValue> scenarios;

  friend bool operator==(const SheetFeatures&, const SheetFeatures&) = default;
};

struct Sheet {
  std::string id;
  std::string name;
  CellStore cells;
  std::shared_ptr<const SheetFeatures> features = std::make_shared<const SheetFeatures>();
};

}  // namespace tavro::model
