// The workbook document in parts: the outline (everything but the cells) and the cells of a
// sheet in row bands of bounded size. The page hands a large workbook to its export worker
// this way, a band per task, so that no single step holds up the page.
#pragma once

#include <string>

#include "tavro/described.hpp"
#include "tavro/model/json_value.hpp"
#include "tavro/outcome.hpp"

namespace tavro::model {
class WorkbookModel;
}

namespace tavro::document {

struct DocumentRowsArgs {
  std::string sheet;  // sheet id
  int fromRow = 0;
  int maxCells = 20000;  // the band ends at the first row boundary at or after this many cells
};

struct DocumentRows {
  model::JsonValue cells;  // [[row, col, record], ...], rows in ascending bands
  int nextRow = -1;        // where the next band starts; -1 when the sheet is done
};

// The document with every sheet's `cells` empty; loading it together with the bands gives the
// workbook back.
model::JsonValue documentOutline(const model::WorkbookModel& workbook, const NoArgs&);

Outcome<DocumentRows> documentRows(const model::WorkbookModel& workbook,
                                   const DocumentRowsArgs& args);

}  // namespace tavro::document

template <>
struct tavro::Described<tavro::document::DocumentRowsArgs> {
  using A = document::DocumentRowsArgs;
  static constexpr auto fields = std::make_tuple(
      field("sheet", &A::sheet), field("fromRow", &A::fromRow), field("maxCells", &A::maxCells));
};

template <>
struct tavro::Described<tavro::document::DocumentRows> {
  using R = document::DocumentRows;
  static constexpr auto fields =
      std::make_tuple(field("cells", &R::cells), field("nextRow", &R::nextRow));
};
