/*
 * Moves or copies a rectangle of cells within one sheet and, for a move, takes along what is tied
 * to it. The request is first checked against the sheet's edges, protection, the size limit and,
 * for a move, the merges, tables and chart sources it would break. Then come a snapshot, a copy
 * and paste of the cells, and an update of the tables, chart sources and range names that lay
 * wholly inside the source. The order matters: the checks read the untouched workbook, and the
 * snapshot lets a failed feature update be undone.
 */
#include "tavro/ranges/move_block.hpp"

#include <vector>

#include "range_support.hpp"
#include "tavro/ranges/block_paste.hpp"

namespace tavro::ranges {
namespace {

using model::JsonValue;
using model::Range;

// Testing two opposite corners is enough, because a range is a filled rectangle with min not above
// max.
bool within(const Range& inner, const Range& outer) {
  return outer.contains(inner.minRow, inner.minCol) && outer.contains(inner.maxRow, inner.maxCol);
}

Range shifted(const Range& r, int dr, int dc) {
  return Range{r.minRow + dr, r.maxRow + dr, r.minCol + dc, r.maxCol + dc};
}

std::string text(const JsonValue& record, const char* key) {
  const JsonValue* v = record.get(key);
  return v && v->isString() ? v->asString() : std::string();
}

// A missing key or a value that is not an object gives nothing, so callers skip such records
// instead of taking them for a range.
std::optional<Range> rangeField(const JsonValue& record, const char* key) {
  const JsonValue* v = record.get(key);
  if (!v || !v->isObject()) return std::nullopt;
  return model::normalizeRange(*v);
}

// A chart whose data lies on the sheet, wherever the chart itself is shown.
struct ChartSource {
  // The sheet that stores the chart, which can differ from the sheet of its data; updateChart is
  // called with this one.
  std::string holder;
  std::string id;
  Range range;
};

std::vector<ChartSource> chartSourcesOn(const model::WorkbookModel& model,
                                        const std::string& sheetId) {
  std::vector<ChartSource> out;
  for (const auto& sheet : model.sheets()) {
    for (const JsonValue& chart : sheet->features->charts) {
      const std::string source = text(chart, "sourceSheetId");
      // A chart without a source sheet reads from the sheet it is stored on.
      if ((source.empty() ? sheet->id : source) != sheetId) continue;
      if (auto r = rangeField(chart, "sourceRange")) out.push_back({sheet->id, text(chart, "id"), *r});
    }
  }
  return out;
}

// The refusals of a move: parts of merges, tables or chart sources left behind, or met at the
// destination by ones that do not move.
std::string moveRefusal(const model::WorkbookModel& model, const model::Sheet& sheet,
                        const Range& src, const Range& dest) {
  // An empty result means no objection. Anything wholly inside the source is left out of the
  // destination checks because it moves too: shifting rows 0-3 down by one gives destination rows
  // 1-4, and a merge on rows 1-2 overlaps them without being in the way.
  const model::SheetFeatures& f = *sheet.features;
  for (const Range& m : f.merges) {
    if (model::rangesOverlap(m, src) && !within(m, src)) return std::string(kMoveSplitsMerge);
  }
  for (const Range& m : f.merges) {
    if (!within(m, src) && model::rangesOverlap(m, dest)) return std::string(kMoveMeetsMerge);
  }
  for (const JsonValue& table : f.tables) {
    auto r = rangeField(table, "range");
    if (r && model::rangesOverlap(*r, src) && !within(*r, src))
      return std::string(kMoveSplitsTable);
  }
  for (const JsonValue& table : f.tables) {
    auto r = rangeField(table, "range");
    if (r && !within(*r, src) && model::rangesOverlap(*r, dest))
      return std::string(kMoveMeetsTable);
  }
  const std::vector<ChartSource> charts = chartSourcesOn(model, sheet.id);
  for (const ChartSource& c : charts)
    if (model::rangesOverlap(c.range, src) && !within(c.range, src))
      return std::string(kMoveSplitsChartSource);
  for (const ChartSource& c : charts)
    if (!within(c.range, src) && model::rangesOverlap(c.range, dest))
      return std::string(kMoveMeetsChartSource);
  return {};
}

// Tables, chart sources and sheet-scoped range names wholly inside the source go along.
bool moveFeatures(model::WorkbookModel& model, const std::string& sheetId, const Range& src,
                  int dr, int dc) {
  // Each kind of record is gathered before it is updated, since the updates change the very
  // records being read. A false return can leave some of them already applied, so the caller has
  // to restore its snapshot.
  const model::Sheet* sheet = model.sheetById(sheetId);
  std::vector<std::pair<std::string, Range>> tables;
  for (const JsonValue& table : sheet->features->tables)
    if (auto r = rangeField(table, "range"); r && within(*r, src))
      tables.emplace_back(text(table, "id"), shifted(*r, dr, dc));
  const std::vector<ChartSource> charts = chartSourcesOn(model, sheetId);
  for (const auto& [id, range] : tables)
    if (!model.moveTableBetweenSheets(sheetId, sheetId, id, range)) return false;
  for (const ChartSource& c : charts) {
    if (!within(c.range, src)) continue;
    model::JsonObject patch;
    patch.set("sourceRange", model::rangeToJson(shifted(c.range, dr, dc)));
    if (!model.updateChart(c.holder, c.id, JsonValue(std::move(patch)))) return false;
  }
  std::vector<std::pair<std::string, Range>> names;
  for (const JsonValue& name : model.namedRanges()) {
    if (text(name, "scope") != "worksheet" || text(name, "sheetId") != sheetId) continue;
    if (auto r = rangeField(name, "range"); r && within(*r, src))
      names.emplace_back(text(name, "id"), shifted(*r, dr, dc));
  }
  for (const auto& [id, range] : names) {
    model::JsonObject patch;
    patch.set("range", model::rangeToJson(range));
    if (!model.updateDefinedName(id, JsonValue(std::move(patch))).failure.empty()) return false;
  }
  return true;
}

}  // namespace

Outcome<MoveResult> moveBlock(model::WorkbookModel& model, calc::CalculationEngine& engine,
                              const MoveRequest& request) {
  using R = Outcome<MoveResult>;
  const model::Sheet* sheet = model.sheetById(request.sheet);
  if (!sheet) return R::refused(std::string(kNoSheet));
  const Range& src = request.range;
  if (!rangeInsideSheet(src)) return R::refused(std::string(kOutsideSheet));
  // Negative offsets move up or left: a source of rows 4-6 with request row 1 gives dr = -3 and
  // lands on rows 1-3.
  const int dr = request.row - src.minRow;
  const int dc = request.col - src.minCol;
  const Range dest = shifted(src, dr, dc);
  if (!rangeInsideSheet(dest)) return R::refused(std::string(kOutsideSheet));
  if (auto why = protectionRefusal(*sheet, "editCells")) return R::refused(*why);
  if (src.cellCount() > kMaxMoveCells)
    return R::refused(std::string(request.copy ? kPasteLimit : kMoveLimit));
  if (dr == 0 && dc == 0) return R::done(MoveResult{dest, false});
  // A copy leaves its source in place, so nothing there can be split or left behind.
  if (!request.copy)
    if (auto why = moveRefusal(model, *sheet, src, dest); !why.empty()) return R::refused(why);

  const model::WorkbookSnapshot before = model.snapshot();
  auto block = copyBlock(model, engine, CopyRequest{request.sheet, src, !request.copy});
  if (!block.ok()) return R::refused(block.refusal);
  auto pasted = pasteBlock(model, engine,
                           PasteRequest{std::move(*block.value), request.sheet, dest.minRow,
                                        dest.minCol, PasteMode::All});
  if (!pasted.ok()) return R::refused(pasted.refusal);
  if (!request.copy && !moveFeatures(model, request.sheet, src, dr, dc)) {
    // By now the paste has changed cells, so the model goes back to the snapshot, and the engine
    // drops results calculated from the undone state.
    model.restore(before);
    engine.invalidateAll();
    return R::refused("The cells could not be moved.");
  }
  return R::done(MoveResult{dest, !request.copy});
}

}  // namespace tavro::ranges
