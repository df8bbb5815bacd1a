/*
 * Finds the tables and chart source ranges that travel with a cut and carries them to the
 * destination. planObjectMove first refuses a cut that splits one, then works out each new range
 * through placed and compares it with the objects that stay on the destination sheet. It reads the
 * model without changing it; moveObjects does the writing afterwards. The plan holds just ids and
 * new ranges, so moveObjects must be given the same sheets and transpose flag the plan was made
 * with.
 */
#include "cut_objects.hpp"

#include <algorithm>

#include "tavro/reference_rewrite.hpp"

namespace tavro::ranges {

namespace {

using model::JsonValue;
using model::Range;

// Both ranges are rectangles, so two opposite corners inside prove the whole is inside.
bool inside(const Range& inner, const Range& outer) {
  return outer.contains(inner.minRow, inner.minCol) && outer.contains(inner.maxRow, inner.maxCol);
}

std::string idOf(const JsonValue& record) {
  const JsonValue* id = record.get("id");
  return id && id->isString() ? id->asString() : std::string();
}

// Null covers a record that is no object as well as a missing or malformed range; callers skip
// such records.
const JsonValue* rangeField(const JsonValue& record, std::string_view key) {
  const JsonValue* r = record.isObject() ? record.get(key) : nullptr;
  return r && r->isObject() ? r : nullptr;
}

// Keeps the range's distance from the source's top-left corner. With a source starting at row 2
// and a destination row of 10, rows 3 to 5 become 11 to 13. The result is empty if a corner falls
// off the sheet.
std::optional<Range> placed(const Range& r, const Range& source, int destRow, int destCol,
                            bool transpose) {
  if (transpose) return transposeRangeForMove(r, source, destRow, destCol);
  const Range out{r.minRow - source.minRow + destRow, r.maxRow - source.minRow + destRow,
                  r.minCol - source.minCol + destCol, r.maxCol - source.minCol + destCol};
  if (!model::insideSheet(out.minRow, out.minCol) || !model::insideSheet(out.maxRow, out.maxCol))
    return std::nullopt;
  return out;
}

}  // namespace

// An object is split when it overlaps the range without lying wholly inside. Tables are looked at
// first, so a cut that splits both kinds names the table.
std::string cutSplitsObjects(const model::Sheet& sheet, const Range& range) {
  for (const JsonValue& table : sheet.features->tables)
    if (const JsonValue* r = rangeField(table, "range")) {
      const Range tr = model::normalizeRange(*r);
      if (model::rangesOverlap(tr, range) && !inside(tr, range))
        return std::string(kCutSplitsTable);
    }
  for (const JsonValue& chart : sheet.features->charts)
    if (const JsonValue* r = rangeField(chart, "sourceRange")) {
      const Range cr = model::normalizeRange(*r);
      if (model::rangesOverlap(cr, range) && !inside(cr, range))
        return std::string(kCutSplitsChart);
    }
  return {};
}

Outcome<MovingObjects> planObjectMove(const model::WorkbookModel& model,
                                      const std::string& sourceSheet, const Range& source,
                                      const std::string& destSheet, int destRow, int destCol,
                                      bool transpose) {
  using R = Outcome<MovingObjects>;
  const model::Sheet* from = model.sheetById(sourceSheet);
  const model::Sheet* to = model.sheetById(destSheet);
  MovingObjects plan;
  // An unknown sheet gives an empty plan, not a refusal, so nothing is moved.
  if (!from || !to) return R::done(std::move(plan));
  // Once this passes, objects with a readable range are either wholly inside the source or do not
  // touch it, and the loops below can skip those not inside.
  if (auto why = cutSplitsObjects(*from, source); !why.empty()) return R::refused(why);
  std::vector<std::string> movingTables, movingCharts;
  for (const JsonValue& table : from->features->tables) {
    const JsonValue* r = rangeField(table, "range");
    if (!r || !inside(model::normalizeRange(*r), source)) continue;
    const std::string id = idOf(table);
    // Asked only when transposing; a plain move places no such demand on the table.
    if (transpose && !model.canTransposeTable(sourceSheet, id))
      return R::refused(std::string(kTableNotTransposable));
    auto next = placed(model::normalizeRange(*r), source, destRow, destCol, transpose);
    // The same text serves for a range that does not fit, as its wording covers an invalid range
    // too.
    if (!next) return R::refused(std::string(kTableMeetsTable));
    plan.tables.emplace_back(id, *next);
    movingTables.push_back(id);
  }
  for (const JsonValue& chart : from->features->charts) {
    const JsonValue* r = rangeField(chart, "sourceRange");
    if (!r || !inside(model::normalizeRange(*r), source)) continue;
    auto next = placed(model::normalizeRange(*r), source, destRow, destCol, transpose);
    if (!next) return R::refused(std::string(kChartNotMoved));
    plan.charts.emplace_back(idOf(chart), *next);
    movingCharts.push_back(idOf(chart));
  }
  // Objects that move must not block themselves. On one sheet, a table shifted down by two rows
  // usually overlaps its own old place, which it is about to leave.
  const auto moving = [](const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  for (const auto& [id, next] : plan.tables)
    for (const JsonValue& other : to->features->tables)
      if (const JsonValue* r = rangeField(other, "range");
          r && !moving(movingTables, idOf(other)) &&
          model::rangesOverlap(model::normalizeRange(*r), next))
        return R::refused(std::string(kTableMeetsTable));
  // Chart sources are held only against other chart sources; meeting a table is not a reason to
  // refuse here.
  for (const auto& [id, next] : plan.charts)
    for (const JsonValue& other : to->features->charts)
      if (const JsonValue* r = rangeField(other, "sourceRange");
          r && !moving(movingCharts, idOf(other)) &&
          model::rangesOverlap(model::normalizeRange(*r), next))
        return R::refused(std::string(kChartMeetsChart));
  return R::done(std::move(plan));
}

// Stops at the first object the model refuses. Those moved before it are not put back here, so
// after false the caller must treat the move as partly done.
bool moveObjects(model::WorkbookModel& model, const MovingObjects& plan,
                 const std::string& sourceSheet, const std::string& destSheet, bool transpose) {
  for (const auto& [id, next] : plan.tables) {
    const bool ok = transpose ? model.transposeTableBetweenSheets(sourceSheet, destSheet, id, next)
                              : model.moveTableBetweenSheets(sourceSheet, destSheet, id, next);
    if (!ok) return false;
  }
  for (const auto& [id, next] : plan.charts)
    if (!model.moveChartBetweenSheets(sourceSheet, destSheet, id, next)) return false;
  return true;
}

}  // namespace tavro::ranges
