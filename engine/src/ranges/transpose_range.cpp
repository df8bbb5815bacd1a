/*
 * Swaps the rows and columns of a block in place, keeping its top-left cell fixed. A run of checks
 * comes first, and each returns a refusal before the model is touched. The cells are then copied
 * out, the source is cleared and the copies are written at their mirrored positions with rewritten
 * formulas. Scenario inputs and whatever follows the block are moved last, and the engine is
 * invalidated once the model is complete.
 */
#include "tavro/ranges/transpose_range.hpp"

#include <vector>

#include "range_support.hpp"
#include "tavro/reference_rewrite.hpp"

namespace tavro::ranges {

namespace {

using model::JsonValue;
using model::Range;

bool meetsStructure(const model::Sheet& sheet, const Range& a, const Range& b) {
  for (const Range& r : structuredAreas(sheet, true))
    if (model::rangesOverlap(r, a) || model::rangesOverlap(r, b)) return true;
  return false;
}

bool hasContent(const model::Cell& c) {
  return c.formula || (c.kind != model::ValueKind::None && c.kind != model::ValueKind::Null);
}

}  // namespace

Outcome<TransposeResult> transposeRange(model::WorkbookModel& model,
                                        calc::CalculationEngine& engine,
                                        const TransposeRequest& request) {
  using R = Outcome<TransposeResult>;
  const model::Sheet* sheet = model.sheetById(request.sheet);
  if (!sheet) return R::refused(std::string(kNoSheet));
  if (auto refusal = protectionRefusal(*sheet, "editCells")) return R::refused(*refusal);
  const Range& src = request.range;
  if (!rangeInsideSheet(src)) return R::refused(std::string(kOutsideSheet));
  if (src.cellCount() > kMaxTransposeCells) return R::refused(std::string(kTransposeLimit));
  // The landing block swaps the extents: rows 3 to 4 and columns 1 to 5 give lastRow 3 + 4 = 7 and
  // lastCol 1 + 1 = 2. The sums are made in long long so that they cannot overflow before the
  // sheet limits are tested.
  const long long lastRow = static_cast<long long>(src.minRow) + (src.maxCol - src.minCol);
  const long long lastCol = static_cast<long long>(src.minCol) + (src.maxRow - src.minRow);
  if (lastRow >= model::MAX_ROWS || lastCol >= model::MAX_COLS)
    return R::refused(std::string(kTransposeOutside));
  const Range area{src.minRow, static_cast<int>(lastRow), src.minCol, static_cast<int>(lastCol)};
  if (meetsStructure(*sheet, src, area)) return R::refused(std::string(kTransposeOverwrite));
  // Nothing outside the block may be overwritten, and no spilled value may be cut.
  bool filled = false;
  sheet->cells.forEachInRange(area, [&](int row, int col, const model::Cell& c) {
    // A cell that carries just a style is no content, so it does not block the move.
    if (!src.contains(row, col) && hasContent(c)) filled = true;
  });
  if (filled) return R::refused(std::string(kTransposeOverwrite));
  // A position that shows a value but stores none is filled from elsewhere, as by a spill. Both
  // blocks are tested, since moving either end would cut it.
  for (const Range& part : {src, area}) {
    std::vector<bool> stored(static_cast<std::size_t>(part.cellCount()), false);
    const auto width = static_cast<std::size_t>(part.maxCol - part.minCol + 1);
    sheet->cells.forEachInRange(part, [&](int row, int col, const model::Cell& c) {
      if (hasContent(c))
        stored[static_cast<std::size_t>(row - part.minRow) * width +
               static_cast<std::size_t>(col - part.minCol)] = true;
    });
    const std::vector<Value> shown = calculatedValues(model, engine, request.sheet, part);
    for (std::size_t i = 0; i < shown.size(); ++i)
      if (!stored[i] && !std::holds_alternative<Blank>(shown[i]))
        return R::refused(std::string(kTransposeOverwrite));
  }

  struct Moved {
    int row;
    int col;
    JsonValue cell;
  };
  std::vector<Moved> moved;
  sheet->cells.forEachInRange(src, [&](int row, int col, const model::Cell&) {
    // The offsets trade places: a cell 0 rows down and 2 columns across lands 2 rows down and 0
    // across.
    if (auto cell = model.getCell(request.sheet, row, col))
      moved.push_back({src.minRow + (col - src.minCol), src.minCol + (row - src.minRow), *cell});
  });
  // A moved cell without a style of its own keeps the style already where it lands.
  for (Moved& m : moved) {
    // Styles are read before the clear, because landing positions can lie inside the source.
    if (m.cell.get("s")) continue;
    if (const model::CellView view = model.cellView(request.sheet, m.row, m.col); view.style)
      m.cell.asObject().set("s", JsonValue(*view.style));
  }
  // The clear must come before the writes: both blocks share at least the top-left cell, so a
  // later clear would wipe moved cells.
  model.clearRange(request.sheet, src, true);
  MoveRewriteOptions options;
  options.sourceSheetName = sheet->name;
  options.formulaSheetName = sheet->name;
  for (Moved& m : moved) {
    if (const JsonValue* f = m.cell.get("f"); f && f->isString())
      m.cell.asObject().set("f", JsonValue(transposeFormulaForMove(f->asString(), src, options)));
    model.setCellObject(request.sheet, m.row, m.col, m.cell);
  }
  model.moveScenarioInputs(request.sheet, src, request.sheet, src.minRow, src.minCol, true);
  model.followTransposedBlock(request.sheet, src, area);
  engine.invalidateAll();
  return R::done(TransposeResult{area, static_cast<int>(moved.size())});
}

}  // namespace tavro::ranges
