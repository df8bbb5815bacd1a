// Typed inputs written to a block of cells in one operation: what the editor sends when a person
// types into a cell, pastes plain text or fills a selection with one entry.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "tavro/described.hpp"
#include "tavro/model/json_value.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/outcome.hpp"

namespace tavro::edit {

// A block of inputs from (row, col), row by row; each input is read as typed text is (a number,
// date, percentage, logical, formula or text), a JSON scalar, or null to clear the cell.
struct CellInputs {
  std::string sheet;
  int row = 0;
  int col = 0;
  std::vector<std::vector<model::JsonValue>> rows;
  // Stored as given instead of read as typed: a text stays a text (what-if results).
  bool values = false;
};

struct CellInputsWritten {
  long long cells = 0;
  model::Range range;
};

// Refused for an unknown sheet, a block outside the sheet, a ragged-free block of more than
// kMaxInputCells, or an input that is not a scalar; nothing is written then.
inline constexpr long long kMaxInputCells = 1 << 20;
Outcome<CellInputsWritten> setCellInputs(model::WorkbookModel& model, const CellInputs& inputs);

// Stores a scalar as a value (null clears it), dropping the cell's formula and keeping
// everything else it carries (style, note, link).
bool setStoredValue(model::WorkbookModel& model, std::string_view sheet, int row, int col,
                    const model::JsonValue& value);

}  // namespace tavro::edit

namespace tavro {

template <>
struct Described<edit::CellInputs> {
  static constexpr auto fields = std::make_tuple(
      field("sheet", &edit::CellInputs::sheet), field("row", &edit::CellInputs::row),
      field("col", &edit::CellInputs::col), field("rows", &edit::CellInputs::rows),
      field("values", &edit::CellInputs::values));
};

template <>
struct Described<edit::CellInputsWritten> {
  static constexpr auto fields = std::make_tuple(field("cells", &edit::CellInputsWritten::cells),
                                                 field("range", &edit::CellInputsWritten::range));
};

}  // namespace tavro
