// A one-sheet workbook for the what-if tests: entries typed into cells, references to them.
#pragma once

#include <string>

#include "tavro/analysis/cell_trials.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::analysis::testing {

struct Book {
  model::WorkbookModel model;
  std::string sheet = model.activeSheetId();
  void set(int row, int col, model::JsonValue raw) { model.setRaw(sheet, row, col, raw); }
  CellRef at(int row, int col) const { return CellRef{sheet, row, col}; }
};

}  // namespace tavro::analysis::testing
