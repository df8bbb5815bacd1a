/*
 * Delivers a workbook in pieces: documentOutline gives the head data, sheet summaries and named
 * ranges with empty cell lists, and documentRows gives the cell records of one sheet in batches. A
 * caller passes the returned nextRow as the next fromRow until it is -1.
 */
#include "tavro/document/document_parts.hpp"

#include <algorithm>

#include "tavro/model/workbook_model.hpp"

namespace tavro::document {

using model::JsonArray;
using model::JsonObject;
using model::JsonValue;

namespace {

// Rows visited per step while a band fills up.
constexpr int kRowStep = 256;

}  // namespace

JsonValue documentOutline(const model::WorkbookModel& wb, const NoArgs&) {
  JsonObject top;
  top.set("schema", "tavro.calculate.workbook");
  top.set("formatVersion", 1);
  top.set("app", "Tavro Calculate");
  top.set("title", wb.title());
  const model::WorkbookProperties& p = wb.properties();
  JsonObject properties;
  properties.set("author", p.author);
  properties.set("subject", p.subject);
  properties.set("description", p.description);
  properties.set("keywords", p.keywords);
  properties.set("category", p.category);
  properties.set("protectStructure", p.protectStructure);
  top.set("properties", std::move(properties));
  top.set("createdAt", wb.createdAt());
  top.set("modifiedAt", wb.modifiedAt());
  top.set("activeSheetId", wb.activeSheetId());
  JsonArray sheets;
  for (const auto& sheet : wb.sheets()) {
    JsonValue summary = wb.sheetSummary(sheet->id);
    if (summary.isObject()) summary.asObject().set("cells", JsonArray{});
    sheets.push_back(std::move(summary));
  }
  top.set("sheets", std::move(sheets));
  top.set("namedRanges", JsonArray(wb.namedRanges().begin(), wb.namedRanges().end()));
  return top;
}

Outcome<DocumentRows> documentRows(const model::WorkbookModel& wb, const DocumentRowsArgs& args) {
  const model::Sheet* sheet = wb.sheetById(args.sheet);
  if (sheet == nullptr) return Outcome<DocumentRows>::refused("The sheet does not exist.");
  // At least 1, because with a limit of 0 the loop would not run and nextRow would stay at
  // fromRow, with no progress.
  const int limit = std::max(args.maxCells, 1);
  JsonArray cells;
  int row = std::max(args.fromRow, 0);
  // The limit is tested between bands, so a batch can exceed it but does not split a row. With a
  // limit of 100 and 300 cells in rows 0 to 255, all 300 are returned and nextRow is 256.
  while (row < model::MAX_ROWS && static_cast<int>(cells.size()) < limit) {
    const int last = std::min(row + kRowStep, model::MAX_ROWS) - 1;
    const model::Range band{row, last, 0, model::MAX_COLS - 1};
    // Block order inside a step; the loader does not care about the order of cells.
    sheet->cells.forEachInRange(band, [&](int r, int c, const model::Cell&) {
      if (auto record = wb.getCell(sheet->id, r, c)) {
        cells.push_back(JsonArray{JsonValue(r), JsonValue(c), std::move(*record)});
      }
    });
    row = last + 1;
  }
  DocumentRows out;
  out.cells = JsonValue(std::move(cells));
  // A fromRow at or past the end of the sheet also gives an empty batch and -1.
  out.nextRow = row < model::MAX_ROWS ? row : -1;
  return Outcome<DocumentRows>::done(std::move(out));
}

}  // namespace tavro::document
