// Writing a pivot's summary into cells, and the operations that create, edit, refresh and
// delete pivots. The session snapshots the model around each, so a refusal here after a partial
// write is rolled back by the caller.
#include <algorithm>
#include <map>

#include "pivot/pivot_rollback.hpp"
#include "pivot/pivot_source.hpp"
#include "ranges/range_support.hpp"
#include "tavro/coerce.hpp"
#include "tavro/pivot/pivot_table.hpp"
#include "tavro/ranges/display_text.hpp"

namespace tavro::pivot {

namespace {

using model::JsonValue;
using model::Range;

// Rows written per block write: the change journal gets one record per slice, not per cell.
constexpr int kWriteSlice = 4096;

// A record that has no output range yet gives nullopt, which callers read as "no earlier output".
std::optional<Range> rangeOf(const JsonValue* v) {
  if (!v || !v->isObject()) return std::nullopt;
  return model::normalizeRange(*v);
}

// Counts UTF-8 code points by skipping continuation bytes, so a two-byte "é" counts as one.
std::size_t textWidth(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Numbers are measured in their general form, without the number format the cell will get.
std::size_t shownLength(const Value& v) {
  if (const double* d = std::get_if<double>(&v)) return ranges::generalNumberText(*d).size();
  if (std::holds_alternative<Blank>(v)) return 0;
  return textWidth(toText(v));
}

// Roles not listed, such as Data, get no colours or bold, only the number format. A null numFormat
// leaves that key out.
model::JsonObject styleFor(CellRole role, const std::string* numFormat) {
  model::JsonObject s;
  switch (role) {
    case CellRole::Header:
      s.set("fillColor", JsonValue("#13875a"));
      s.set("textColor", JsonValue("#ffffff"));
      s.set("bold", JsonValue(true));
      break;
    case CellRole::Label:
      s.set("bold", JsonValue(true));
      break;
    case CellRole::Total:
      s.set("fillColor", JsonValue("#edf8f3"));
      s.set("bold", JsonValue(true));
      break;
    default:
      break;
  }
  if (numFormat) s.set("numFormat", JsonValue(*numFormat));
  return s;
}

// A formula counts even when its result is empty, while a cell that carries only a style does not
// block a pivot.
bool occupied(const model::Cell& cell) {
  return cell.formula ||
         (cell.kind != model::ValueKind::None && cell.kind != model::ValueKind::Null);
}

// Holds the layout alone; applyPivotOnce adds source sheet, name and destination for a new pivot.
// Date bounds are stored only when set, so an absent key means an open bound.
JsonValue layoutJson(const PivotLayout& layout) {
  model::JsonArray rows, columns, values, filters;
  for (int f : layout.rows) rows.emplace_back(static_cast<double>(f));
  for (int f : layout.columns) columns.emplace_back(static_cast<double>(f));
  for (const ValueField& v : layout.values)
    values.emplace_back(model::makeObject(
        {{"field", static_cast<double>(v.field)}, {"aggregate", JsonValue(v.aggregate)}}));
  for (const FieldFilter& f : layout.filters) {
    model::JsonArray allowed;
    for (const std::string& k : f.allowed) allowed.emplace_back(k);
    model::JsonObject filter = model::makeObject(
        {{"field", static_cast<double>(f.field)}, {"allowed", JsonValue(std::move(allowed))}});
    if (!f.from.empty()) filter.set("from", JsonValue(f.from));
    if (!f.to.empty()) filter.set("to", JsonValue(f.to));
    filters.emplace_back(std::move(filter));
  }
  return model::makeObject({{"rows", JsonValue(std::move(rows))},
                            {"columns", JsonValue(std::move(columns))},
                            {"values", JsonValue(std::move(values))},
                            {"filters", JsonValue(std::move(filters))},
                            {"showGrandTotals", JsonValue(layout.showGrandTotals)}});
}

// Checks field numbers against 0 to fields - 1 and aggregate names against the known ones. Empty
// lists pass, so the caller tests for missing values itself, and repeated fields are accepted.
bool validLayout(const PivotLayout& layout, int fields) {
  const auto ok = [&](int f) { return f >= 0 && f < fields; };
  return std::all_of(layout.rows.begin(), layout.rows.end(), ok) &&
         std::all_of(layout.columns.begin(), layout.columns.end(), ok) &&
         std::all_of(
             layout.values.begin(), layout.values.end(),
             [&](const ValueField& v) { return ok(v.field) && aggregateFromName(v.aggregate); }) &&
         std::all_of(layout.filters.begin(), layout.filters.end(),
                     [&](const FieldFilter& f) { return ok(f.field); });
}

}  // namespace

// Works in three stages: compute the grid, check that it fits, then erase the old output and write
// the new. The checks write nothing themselves, but a refusal after the erase leaves a partial
// result, so callers must run this under a Rollback.
Outcome<Range> materializePivot(model::WorkbookModel& model, calc::CalculationEngine& engine,
                                std::string_view sheetId, std::string_view pivotId) {
  using R = Outcome<Range>;
  const JsonValue record = model.pivotById(sheetId, pivotId);
  if (record.isNull()) return R::refused(std::string(kPivotMissing));
  const auto definition = definitionOf(record);
  if (!definition) return R::refused(std::string(kPivotMissing));
  auto computed = computePivot(model, engine, *definition);
  if (!computed.ok()) return R::refused(computed.refusal);
  const PivotGrid& grid = *computed.value;

  const JsonValue* dest = record.get("destination");
  const int top = static_cast<int>(dest->get("row")->asNumber());
  const int left = static_cast<int>(dest->get("col")->asNumber());
  // The sums use long long so that a large grid cannot overflow int before the limit test. Ends
  // are inclusive: top 10 with 5 rows ends at 14. Past the test both fit an int again.
  const long long bottom = static_cast<long long>(top) + grid.rows - 1;
  const long long right = static_cast<long long>(left) + grid.cols - 1;
  if (bottom >= model::MAX_ROWS || right >= model::MAX_COLS)
    return R::refused(std::string(kPivotBlocked));
  const Range area{top, static_cast<int>(bottom), left, static_cast<int>(right)};
  // Cells of the previous output belong to this pivot, so the merge and cell checks below let the
  // new output take them over.
  const std::optional<Range> old = rangeOf(record.get("outputRange"));

  const model::Sheet* sheet = model.sheetById(sheetId);
  // Output over the pivot's own source would destroy the data it summarises, so this is refused
  // even where the cells are empty.
  if (definition->sourceSheetId == sheetId && model::rangesOverlap(area, definition->sourceRange))
    return R::refused(std::string(kPivotBlocked));
  for (const JsonValue& other : sheet->features->pivots) {
    const JsonValue* id = other.get("id");
    // The pivot's own record must be skipped, or its previous output would block every refresh in
    // place.
    if (id && id->isString() && id->asString() == pivotId) continue;
    if (auto out = rangeOf(other.get("outputRange")); out && model::rangesOverlap(*out, area))
      return R::refused(std::string(kPivotBlocked));
  }
  // A merge that touches the old output is tolerated; one that only the new area reaches is
  // refused.
  for (const Range& merged : sheet->features->merges)
    if (model::rangesOverlap(merged, area) && !(old && model::rangesOverlap(merged, *old)))
      return R::refused(std::string(kPivotBlocked));
  // If the old output covered rows 0 to 4 and the new one covers 0 to 7 in the same columns, only
  // rows 5 to 7 must be unoccupied.
  bool blocked = false;
  sheet->cells.forEachInRange(area, [&](int row, int col, const model::Cell& cell) {
    if (!blocked && occupied(cell) && !(old && old->contains(row, col))) blocked = true;
  });
  if (blocked) return R::refused(std::string(kPivotBlocked));

  // Has to come after the last check and before the first write. A smaller result would otherwise
  // leave old rows behind, and the loop below skips plain blank cells, so old values would show
  // through there.
  if (old) model.eraseBlock(sheetId, *old);

  // One style record per role and number format; the map keeps their addresses.
  std::map<std::pair<int, int>, model::JsonObject> styles;
  // Each pending write holds a pointer to its style, so the records must stay in place while later
  // ones are added, and styles must outlive the writeBlock calls. A negative format means none,
  // and a Data cell without one needs no style.
  const auto styleOf = [&](const LaidCell& c) -> const model::JsonObject* {
    if (c.role == CellRole::Data && c.format < 0) return nullptr;
    const auto key = std::make_pair(static_cast<int>(c.role), c.format);
    auto it = styles.find(key);
    if (it == styles.end())
      it =
          styles
              .emplace(key, styleFor(c.role, c.format >= 0
                                                 ? &grid.formats[static_cast<std::size_t>(c.format)]
                                                 : nullptr))
              .first;
    return &it->second;
  };
  std::vector<std::size_t> longest(static_cast<std::size_t>(grid.cols), 0);
  std::vector<model::WorkbookModel::CellWrite> writes;
  // With 10000 rows the slices hold 4096, 4096 and 1808 rows. The writes buffer is cleared and
  // reused for each.
  for (int from = 0; from < grid.rows; from += kWriteSlice) {
    const int to = std::min(grid.rows, from + kWriteSlice);
    writes.clear();
    for (int r = from; r < to; ++r)
      for (int c = 0; c < grid.cols; ++c) {
        // Grid cells are stored row by row, and the cast makes the index arithmetic unsigned and
        // wide before multiplying.
        const LaidCell& cell = grid.cells[static_cast<std::size_t>(r) * grid.cols + c];
        const model::JsonObject* style = styleOf(cell);
        // Any occupied cell here was either refused above or erased with the old output, so a
        // plain blank needs no write. A styled blank, as in a header or total row, still does.
        if (std::holds_alternative<Blank>(cell.value) && !style) continue;
        model::WorkbookModel::CellWrite w;
        w.row = top + r;
        w.col = left + c;
        w.styleOp = model::WorkbookModel::CellWrite::StyleOp::Replace;
        w.style = style;
        if (const double* d = std::get_if<double>(&cell.value)) {
          w.kind = model::ValueKind::Number;
          w.number = *d;
        } else if (const bool* b = std::get_if<bool>(&cell.value)) {
          // Booleans have no separate payload: the kind itself carries the value.
          w.kind = *b ? model::ValueKind::True : model::ValueKind::False;
        } else if (!std::holds_alternative<Blank>(cell.value)) {
          // What remains is text or an error. An error, such as the Div0 of an Average without
          // numbers, is stored as its text and not as an error value.
          w.kind = model::ValueKind::Text;
          w.text = toText(cell.value);
        }
        auto& l = longest[static_cast<std::size_t>(c)];
        l = std::max(l, shownLength(cell.value));
        writes.push_back(std::move(w));
      }
    // A slice of nothing but plain blanks is skipped. A refusal here can follow the erase and
    // earlier slices, which the caller's Rollback undoes.
    if (!writes.empty() &&
        !model.writeBlock(sheetId, writes,
                          Range{top + from, top + to - 1, area.minCol, area.maxCol}))
      return R::refused(std::string(kPivotBlocked));
  }
  for (int c = 0; c < grid.cols; ++c) {
    // Seven units per character plus 22, held between 72 and 180: 5 characters give 57 and so 72,
    // 10 give 92, 30 give 232 and so 180.
    const double want = std::max(
        72.0,
        std::min(180.0, 7.0 * static_cast<double>(longest[static_cast<std::size_t>(c)]) + 22));
    // Columns are only widened, so a wider setting survives a refresh.
    if (model.columnWidth(sheetId, left + c) < want)
      model.setColumnWidth(sheetId, left + c, JsonValue(want));
  }
  // The recorded area is what the next run erases and what other pivots on the sheet are checked
  // against, so it must match the cells just written.
  if (!model.setPivotOutputRange(sheetId, pivotId, area))
    return R::refused(std::string(kPivotMissing));
  engine.invalidateRange(std::string(sheetId), area);
  return R::done(area);
}

namespace {

// An empty id creates a pivot, any other id edits that one. Both paths change the record before
// materializePivot can refuse, so this must run inside applyPivot's Rollback.
Outcome<PivotApplyResult> applyPivotOnce(model::WorkbookModel& model,
                                         calc::CalculationEngine& engine,
                                         const PivotApplyRequest& request) {
  using R = Outcome<PivotApplyResult>;
  const model::Sheet* sheet = model.sheetById(request.sheet);
  if (!sheet) return R::refused(std::string(ranges::kNoSheet));
  // Only the sheet that receives the output is tested for protection; a separate source sheet is
  // just read.
  if (auto refusal = ranges::protectionRefusal(*sheet, "editCells")) return R::refused(*refusal);
  if (request.layout.values.empty()) return R::refused(std::string(kPivotNeedsValue));
  std::string id = request.id;
  if (id.empty()) {
    const Range& src = request.sourceRange;
    // The source needs a header and at least one data row, so a range of a single row is refused.
    if (!ranges::rangeInsideSheet(src) || src.maxRow <= src.minRow)
      return R::refused(std::string(kPivotNeedsData));
    const std::string sourceSheet =
        request.sourceSheetId.empty() ? request.sheet : request.sourceSheetId;
    if (!model.sheetById(sourceSheet)) return R::refused(std::string(ranges::kNoSheet));
    // Both column ends are inclusive: columns 2 to 5 make four fields, numbered 0 to 3.
    if (!validLayout(request.layout, src.maxCol - src.minCol + 1))
      return R::refused(std::string(kPivotMissing));
    JsonValue options = layoutJson(request.layout);
    // The resolved sheet id is stored even when the request left it empty and the pivot's own
    // sheet is the source.
    options.asObject().set("sourceSheetId", JsonValue(sourceSheet));
    if (!request.name.empty()) options.asObject().set("name", JsonValue(request.name));
    if (request.destination)
      options.asObject().set(
          "destination",
          model::makeObject({{"row", static_cast<double>(request.destination->minRow)},
                             {"col", static_cast<double>(request.destination->minCol)}}));
    // The record is added first because materializePivot looks the pivot up by id and reads its
    // source, layout and destination from there.
    const JsonValue added = model.addPivot(request.sheet, src, options);
    if (added.isNull()) return R::refused(std::string(kPivotOccupied));
    id = added.get("id")->asString();
  } else {
    // An edit replaces the layout only. Field numbers are checked against the stored source range,
    // and the request's own source, name and destination are not read on this path.
    const JsonValue current = model.pivotById(request.sheet, id);
    if (current.isNull()) return R::refused(std::string(kPivotMissing));
    const auto definition = definitionOf(current);
    const Range& src = definition->sourceRange;
    if (!validLayout(request.layout, src.maxCol - src.minCol + 1))
      return R::refused(std::string(kPivotMissing));
    if (!model.updatePivot(request.sheet, id, layoutJson(request.layout)))
      return R::refused(std::string(kPivotMissing));
  }
  auto written = materializePivot(model, engine, request.sheet, id);
  // A blocked area is reported in the wording for placing a pivot; refreshPivotsOnce translates
  // the same refusal into its own. Other refusals pass through unchanged.
  if (!written.ok())
    return R::refused(written.refusal == kPivotBlocked ? std::string(kPivotOccupied)
                                                       : written.refusal);
  return R::done(PivotApplyResult{id, *written.value});
}

// Pivots are written one after another, each before the next is computed. The first refusal ends
// the run, and the Rollback in refreshPivots then undoes those already written.
Outcome<PivotRefreshResult> refreshPivotsOnce(model::WorkbookModel& model,
                                              calc::CalculationEngine& engine,
                                              const PivotRefreshRequest& request) {
  using R = Outcome<PivotRefreshResult>;
  const model::Sheet* sheet = model.sheetById(request.sheet);
  if (!sheet) return R::refused(std::string(ranges::kNoSheet));
  // The ids are copied out before any pivot is written, because materializePivot updates the pivot
  // records that this list comes from. An empty request means all pivots on the sheet.
  std::vector<std::string> ids = request.ids;
  if (ids.empty())
    for (const JsonValue& p : sheet->features->pivots)
      if (const JsonValue* id = p.get("id"); id && id->isString()) ids.push_back(id->asString());
  if (ids.empty()) return R::refused(std::string(kNoPivot));
  if (auto refusal = ranges::protectionRefusal(*sheet, "editCells")) return R::refused(*refusal);
  PivotRefreshResult result;
  for (const std::string& id : ids) {
    auto written = materializePivot(model, engine, request.sheet, id);
    if (!written.ok())
      return R::refused(written.refusal == kPivotBlocked ? std::string(kRefreshBlocked)
                                                         : written.refusal);
    ++result.refreshed;
  }
  return R::done(result);
}

}  // namespace

// The Rollback must be constructed before the work starts, since its constructor takes the
// snapshot. keep notes whether the outcome is ok, and the destructor restores the model if it is
// not or if an exception leaves the function.
Outcome<PivotApplyResult> applyPivot(model::WorkbookModel& model, calc::CalculationEngine& engine,
                                     const PivotApplyRequest& request) {
  Rollback rollback(model);
  return rollback.keep(applyPivotOnce(model, engine, request));
}

Outcome<PivotRefreshResult> refreshPivots(model::WorkbookModel& model,
                                          calc::CalculationEngine& engine,
                                          const PivotRefreshRequest& request) {
  Rollback rollback(model);
  return rollback.keep(refreshPivotsOnce(model, engine, request));
}

// An unknown pivot returns false with nothing changed. The output is erased before the record is
// removed, and a pivot without a recorded output range loses just its record. Column widths set by
// earlier writes stay as they are.
bool deletePivot(model::WorkbookModel& model, const PivotDeleteRequest& request) {
  const JsonValue record = model.pivotById(request.sheet, request.id);
  if (record.isNull()) return false;
  if (auto out = rangeOf(record.get("outputRange"))) model.eraseBlock(request.sheet, *out);
  return model.removePivot(request.sheet, request.id);
}

}  // namespace tavro::pivot
