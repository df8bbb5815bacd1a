// Comments, floating objects and charts of a sheet.
#include <algorithm>
#include <cmath>

#include "tavro/charts/chart_model.hpp"
#include "tavro/document/records.hpp"
#include "tavro/model/ids.hpp"
#include "tavro/model/normalize.hpp"
#include "tavro/model/picture_refs.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::model {

namespace {

bool hasId(const JsonValue& record, std::string_view id) {
  const JsonValue* v = record.get("id");
  return v && v->isString() && v->asString() == id;
}

bool removeById(std::vector<JsonValue>& list, std::string_view id) {
  const auto before = list.size();
  std::erase_if(list, [&](const JsonValue& r) { return hasId(r, id); });
  // A changed size is the sign that something was removed; callers use it to tell an unknown id.
  return list.size() != before;
}

}  // namespace

// Returns the stored comment with its new id, or null when the sheet is unknown or a coordinate is
// not an integer.
JsonValue WorkbookModel::addComment(std::string_view sheetId, const JsonValue& row,
                                    const JsonValue& col, std::string_view text,
                                    std::string_view author) {
  if (!sheetById(sheetId) || !isInteger(&row) || !isInteger(&col)) return nullptr;
  const std::string now = nowIso();
  JsonObject c;
  c.set("id", uid("comment"));
  // Integers outside the sheet are moved to its edge rather than refused: row -3 becomes 0.
  c.set("row", std::clamp(row.asNumber(), 0.0, MAX_ROWS - 1.0));
  c.set("col", std::clamp(col.asNumber(), 0.0, MAX_COLS - 1.0));
  c.set("text", cutText(text, 10000));
  c.set("author", cutText(author, 120));
  c.set("createdAt", now);
  c.set("updatedAt", now);
  c.set("resolved", false);
  editFeatures(*editSheet(sheetId)).comments.push_back(c);
  touch();
  noteSheet(sheetId, SheetComments);
  return c;
}

bool WorkbookModel::updateComment(std::string_view sheetId, std::string_view id,
                                  const JsonValue& patch) {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet || !patch.isObject()) return false;
  const auto& list = sheet->features->comments;
  // Looked up in the read-only list first, so an unknown id returns before the sheet is opened for
  // editing.
  if (std::none_of(list.begin(), list.end(), [&](const JsonValue& c) { return hasId(c, id); }))
    return false;
  for (auto& c : editFeatures(*editSheet(sheetId)).comments) {
    if (!hasId(c, id)) continue;
    if (const JsonValue* t = patch.get("text"); t && t->isString())
      c.asObject().set("text", cutText(t->asString(), 10000));
    // Only a true value resolves the comment; any other value present reopens it, and a patch
    // without the key leaves the state alone.
    if (const JsonValue* r = patch.get("resolved")) c.asObject().set("resolved", r->isTrue());
    // Refreshed even when the patch holds neither text nor resolved.
    c.asObject().set("updatedAt", nowIso());
  }
  touch();
  noteSheet(sheetId, SheetComments);
  return true;
}

bool WorkbookModel::removeComment(std::string_view sheetId, std::string_view id) {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet) return false;
  // Removal is tried on a copy, so an unknown id leaves the sheet untouched and records no change.
  auto copy = sheet->features->comments;
  if (!removeById(copy, id)) return false;
  editFeatures(*editSheet(sheetId)).comments = std::move(copy);
  touch();
  noteSheet(sheetId, SheetComments);
  return true;
}

// Stores the object with its pictures pooled but returns the normalized record with the picture
// data still in place, so the caller never sees pool ids made here.
JsonValue WorkbookModel::addObject(std::string_view sheetId, const JsonValue& object) {
  if (!sheetById(sheetId) || !object.isObject()) return nullptr;
  JsonValue raw = object;
  raw.asObject().erase("id");  // a new object always gets a new id
  JsonValue normalized = document::normalizeObjectRecord(raw);
  JsonValue stored = normalized;
  poolPictures(stored, pools_->pictures);
  editFeatures(*editSheet(sheetId)).objects.push_back(std::move(stored));
  touch();
  noteSheet(sheetId, SheetObjects);
  return normalized;
}

// Works on a copy like removeComment. The pool is not touched, so pictures of the removed object
// stay in it.
bool WorkbookModel::removeObject(std::string_view sheetId, std::string_view id) {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet) return false;
  auto copy = sheet->features->objects;
  if (!removeById(copy, id)) return false;
  editFeatures(*editSheet(sheetId)).objects = std::move(copy);
  touch();
  noteSheet(sheetId, SheetObjects);
  return true;
}

// The source range comes from the table named in the options, else from the pivot, else from
// sourceRange. An id that matches nothing leaves sourceRange in force. Returns null when no source
// of at least two cells results.
JsonValue WorkbookModel::addChart(std::string_view sheetId, const std::optional<Range>& sourceRange,
                                  const JsonValue& options) {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet) return nullptr;
  const JsonValue opts = options.isObject() ? options : JsonValue(JsonObject{});
  std::optional<Range> source = sourceRange;
  std::string sourceSheet(sheetId);
  // An unknown source sheet is ignored and the chart reads from the sheet it is placed on.
  if (const JsonValue* s = opts.get("sourceSheetId");
      s && s->isString() && sheetById(s->asString()))
    sourceSheet = s->asString();
  if (const JsonValue* tableId = opts.get("sourceTableId"); tableId && tableId->isString()) {
    if (const Sheet* ts = sheetById(sourceSheet)) {
      for (const auto& t : ts->features->tables) {
        if (!hasId(t, tableId->asString())) continue;
        Range r = normalizeRange(*t.get("range"));
        // The totals row is not charted: a table on rows 0 to 10 with totals gives rows 0 to 9. A
        // table of one row keeps it.
        if (trueOnlyIfTrue(t.get("showTotals")) && r.maxRow > r.minRow) --r.maxRow;
        source = r;
      }
    }
  } else if (const JsonValue* pivotId = opts.get("sourcePivotId"); pivotId && pivotId->isString()) {
    // Pivots are looked up on the chart's own sheet, unlike tables, which are looked up on the
    // source sheet.
    for (const auto& p : sheet->features->pivots) {
      const JsonValue* out = p.get("outputRange");
      if (hasId(p, pivotId->asString()) && out && out->isObject()) source = normalizeRange(*out);
    }
  }
  if (!source || source->isSingleCell()) return nullptr;
  JsonObject raw = opts.asObject();
  // chartType is accepted as another name for type, but type wins when both are given.
  if (!raw.contains("type") && raw.contains("chartType")) raw.set("type", *raw.find("chartType"));
  const JsonValue* z = opts.get("zIndex");
  // Rounded down and never negative: 2.7 gives 2, while -1 or a missing value gives 0.
  raw.set("zIndex", z && z->isFiniteNumber() ? std::max(0.0, std::floor(z->asNumber())) : 0.0);
  JsonObject c = charts::normalizeWorksheetChart(JsonValue(raw));
  // Set after normalizing, so the new id and the source worked out above replace whatever the
  // options carried.
  c.set("id", uid("chart"));
  c.set("sourceSheetId", sourceSheet);
  c.set("sourceRange", rangeToJson(*source));
  const JsonValue* anchor = opts.get("anchor");
  // Without an anchor the chart goes below its source with one empty row between: a source ending
  // at row 9 puts it at row 11, in the source's first column. Near the bottom it is held on the
  // last row.
  c.set("anchor", anchor && anchor->isObject()
                      ? document::normalizeAnchor(anchor)
                      : makeObject({{"row", std::min(source->maxRow + 2, MAX_ROWS - 1)},
                                    {"col", source->minCol},
                                    {"offsetX", 0},
                                    {"offsetY", 0}}));
  editFeatures(*editSheet(sheetId)).charts.emplace_back(c);
  touch();
  noteSheet(sheetId, SheetCharts);
  return c;
}

// Returns a copy, which moveChartBetweenSheets relies on to keep the chart after removing it from
// its sheet; null when the sheet or the id is unknown.
JsonValue WorkbookModel::chartById(std::string_view sheetId, std::string_view id) const {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet) return nullptr;
  for (const auto& c : sheet->features->charts)
    if (hasId(c, id)) return c;
  return nullptr;
}

bool WorkbookModel::removeChart(std::string_view sheetId, std::string_view id) {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet) return false;
  auto copy = sheet->features->charts;
  if (!removeById(copy, id)) return false;
  editFeatures(*editSheet(sheetId)).charts = std::move(copy);
  touch();
  noteSheet(sheetId, SheetCharts);
  return true;
}

// Moves the chart under its existing id and points it at the new range on the destination sheet.
// Refuses when another chart there has a source range that overlaps the new one.
bool WorkbookModel::moveChartBetweenSheets(std::string_view sourceSheetId,
                                           std::string_view destSheetId, std::string_view id,
                                           const Range& newSourceRange) {
  // Opened before the first change, so the removal and the insertion both fall within it.
  ChangeScope recording(*this);
  JsonValue chart = chartById(sourceSheetId, id);
  const Sheet* dest = sheetById(destSheetId);
  if (chart.isNull() || !dest) return false;
  for (const auto& other : dest->features->charts) {
    // The chart itself does not count as an obstacle, which matters when source and destination
    // are the same sheet.
    if (hasId(other, id)) continue;
    const JsonValue* r = other.get("sourceRange");
    if (r && rangesOverlap(normalizeRange(*r), newSourceRange)) return false;
  }
  // Every refusal comes before this line, so a refused move leaves the chart where it was.
  removeChart(sourceSheetId, id);
  chart.asObject().set("sourceRange", rangeToJson(newSourceRange));
  chart.asObject().set("sourceSheetId", std::string(destSheetId));
  editFeatures(*editSheet(destSheetId)).charts.push_back(std::move(chart));
  touch();
  noteSheet(destSheetId, SheetCharts);
  return true;
}

}  // namespace tavro::model
