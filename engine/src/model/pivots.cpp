// Pivot tables and their slicers and timelines. Records pass through the loader's normalisers;
// links between charts, controls and pivots are kept as the loader would repair them.
#include <algorithm>
#include <set>

#include "model/record_lists.hpp"
#include "tavro/document/records.hpp"
#include "tavro/model/normalize.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::model {

namespace {

constexpr std::size_t kMaxPivots = 100;
constexpr std::size_t kMaxPivotControls = 200;

// Both ends of the range count: columns 2 to 5 give 4 fields. The source range is read without a
// test, so the pivot must have one.
int fieldCount(const JsonValue& pivot) {
  const Range r = normalizeRange(*pivot.get("sourceRange"));
  return r.maxCol - r.minCol + 1;
}

// A field is an offset from the first source column, not a sheet column: with 4 fields, 0 to 3
// pass. A missing field fails in isInteger.
bool validField(const JsonValue& pivot, const JsonValue* field) {
  return isInteger(field) && field->asNumber() >= 0 && field->asNumber() < fieldCount(pivot);
}

// The control's pivot ids that name pivots of the list, in order and without repeats.
JsonArray livePivotIds(const JsonValue* ids, const std::vector<JsonValue>& pivots) {
  JsonArray out;
  std::set<std::string> seen;
  if (!ids || !ids->isArray()) return out;
  // With pivots a and b, the ids ["b", "x", "b", "a"] give ["b", "a"]. The set insert stands last
  // in the test, so only ids that name a pivot are remembered.
  for (const auto& id : ids->asArray())
    if (id.isString() && findRecord(pivots, id.asString()) && seen.insert(id.asString()).second)
      out.push_back(id);
  return out;
}

// The control normalised against the sheet's pivots: null when it links none or its field is
// not a field of its first pivot.
std::optional<JsonValue> controlFor(const JsonValue& raw, const std::vector<JsonValue>& pivots) {
  JsonValue linked = raw;
  JsonArray ids = livePivotIds(raw.get("pivotIds"), pivots);
  if (ids.empty()) return std::nullopt;
  // The ids were just matched against this same list, so the lookup finds a record.
  const JsonValue& first = *findRecord(pivots, ids.front().asString());
  // The first linked pivot alone decides which fields are valid; the others are not consulted.
  if (!validField(first, raw.get("field"))) return std::nullopt;
  linked.asObject().set("pivotIds", std::move(ids));
  return document::normalizePivotControl(linked);
}

// Pivot fields an editor may change; the rest (id) stays.
constexpr std::string_view kPivotFields[] = {
    "name",    "sourceSheetId", "sourceRange", "destination",     "rows",
    "columns", "values",        "filters",     "showGrandTotals", "outputRange"};
// As with pivots, a patch's id and any member not named here are ignored.
constexpr std::string_view kControlFields[] = {"caption", "pivotIds", "field", "anchor", "width",
                                               "height",  "selected", "start", "end",    "level"};

}  // namespace

// Fills the gaps in the options, lets the normaliser judge the result, and returns a copy of the
// stored record, or null when refused. Every refusal comes before the sheet is opened for editing,
// so a failed call changes nothing.
JsonValue WorkbookModel::addPivot(std::string_view sheetId, const Range& sourceRange,
                                  const JsonValue& options) {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet || sheet->features->pivots.size() >= kMaxPivots) return nullptr;
  JsonObject raw = options.isObject() ? options.asObject() : JsonObject{};
  // Options copied from another pivot must not bring that pivot's id along.
  raw.erase("id");
  std::string sourceSheet(sheetId);
  // Absent or null means the pivot's own sheet, but a name that matches no sheet fails the whole
  // call.
  if (const JsonValue* s = raw.find("sourceSheetId"); s && !s->isNull()) {
    if (!s->isString() || !sheetById(s->asString())) return nullptr;
    sourceSheet = s->asString();
  }
  raw.set("sourceSheetId", sourceSheet);
  // The argument wins over any sourceRange in the options.
  raw.set("sourceRange", rangeToJson(sourceRange));
  const JsonValue* name = raw.find("name");
  if (!name || !name->isString() || name->asString().empty())
    raw.set("name", "Pivot" + std::to_string(sheet->features->pivots.size() + 1));
  // The default leaves one empty row below the source: a last row of 9 gives row 11. Near the
  // bottom it is held at the sheet's last row.
  const JsonValue* dest = raw.find("destination");
  if (!dest || !dest->isObject())
    raw.set("destination", makeObject({{"row", std::min(sourceRange.maxRow + 2, MAX_ROWS - 1)},
                                       {"col", sourceRange.minCol}}));
  std::optional<JsonValue> pivot =
      document::normalizePivotRecord(JsonValue(std::move(raw)), sheetId);
  if (!pivot) return nullptr;
  editFeatures(*editSheet(sheetId)).pivots.push_back(*pivot);
  touch();
  noteSheet(sheetId, SheetPivots);
  return *pivot;
}

JsonValue WorkbookModel::pivotById(std::string_view sheetId, std::string_view id) const {
  const Sheet* sheet = sheetById(sheetId);
  const JsonValue* p = sheet ? findRecord(sheet->features->pivots, id) : nullptr;
  return p ? *p : JsonValue(nullptr);
}

// Merges the patch into a copy and normalises the whole record again, so a patch is judged
// together with the members it leaves alone. A member given as null counts as present and
// overwrites the old one.
bool WorkbookModel::updatePivot(std::string_view sheetId, std::string_view id,
                                const JsonValue& patch) {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet || !patch.isObject()) return false;
  const JsonValue* current = findRecord(sheet->features->pivots, id);
  if (!current) return false;
  JsonValue raw = *current;
  for (auto key : kPivotFields)
    if (const JsonValue* v = patch.get(key)) raw.asObject().set(key, *v);
  // Unlike in addPivot, a null source sheet is refused here.
  if (const JsonValue* s = patch.get("sourceSheetId");
      s && !(s->isString() && sheetById(s->asString())))
    return false;
  std::optional<JsonValue> next = document::normalizePivotRecord(raw, sheetId);
  if (!next) return false;
  // An unchanged record counts as success, but nothing is marked as changed.
  if (*next == *current) return true;
  // `current` belongs to the features as they were read, so the record is looked up again in the
  // list that editFeatures hands out.
  SheetFeatures& f = editFeatures(*editSheet(sheetId));
  *findRecord(f.pivots, id) = *next;
  // Charts that follow the pivot read its new output, as they would after a reload.
  if (const JsonValue* out = next->get("outputRange"); out && out->isObject())
    for (auto& chart : f.charts)
      if (textOf(chart, "sourcePivotId") == id) chart.asObject().set("sourceRange", *out);
  touch();
  noteSheet(sheetId, SheetPivots | SheetCharts);
  return true;
}

// An empty range is passed on as JSON null, which updatePivot stores like any other value. Charts
// that follow the pivot then keep their last source range, because only an object is copied to
// them.
bool WorkbookModel::setPivotOutputRange(std::string_view sheetId, std::string_view id,
                                        const std::optional<Range>& range) {
  return updatePivot(
      sheetId, id, makeObject({{"outputRange", range ? rangeToJson(*range) : JsonValue(nullptr)}}));
}

bool WorkbookModel::removePivot(std::string_view sheetId, std::string_view id) {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet || !findRecord(sheet->features->pivots, id)) return false;
  SheetFeatures& f = editFeatures(*editSheet(sheetId));
  // Must precede the loop over the controls: livePivotIds tests against this list, and the removed
  // id drops out only once its pivot is gone.
  removeRecord(f.pivots, id);
  // The chart loses its link but keeps its source range, so it goes on showing the same cells.
  for (auto& chart : f.charts)
    if (textOf(chart, "sourcePivotId") == id) chart.asObject().erase("sourcePivotId");
  std::vector<JsonValue> controls;
  for (auto& c : f.pivotControls) {
    JsonArray ids = livePivotIds(c.get("pivotIds"), f.pivots);
    // A control linked only to the removed pivot goes with it; one linked to p1 and p2 stays with
    // p2 when p1 is removed.
    if (ids.empty()) continue;
    c.asObject().set("pivotIds", std::move(ids));
    controls.push_back(std::move(c));
  }
  f.pivotControls = std::move(controls);
  touch();
  noteSheet(sheetId, SheetPivots | SheetCharts);
  return true;
}

// The ids are checked here first because the default anchor needs a first pivot; controlFor then
// filters them again and tests the field.
JsonValue WorkbookModel::addPivotControl(std::string_view sheetId, const JsonValue& options) {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet || !options.isObject() || sheet->features->pivotControls.size() >= kMaxPivotControls)
    return nullptr;
  const auto& pivots = sheet->features->pivots;
  JsonValue raw = options;
  raw.asObject().erase("id");
  const JsonArray ids = livePivotIds(options.get("pivotIds"), pivots);
  if (ids.empty()) return nullptr;
  if (const JsonValue* anchor = options.get("anchor"); !anchor || !anchor->isObject()) {
    // Beside the first pivot's output, one spare column between them.
    const JsonValue& first = *findRecord(pivots, ids.front().asString());
    // The destination and its row and column are read without a test, so the stored pivot must
    // carry them.
    const JsonValue* dest = first.get("destination");
    const JsonValue* out = first.get("outputRange");
    // Without an output range the pivot counts as one column wide: destination column 8 gives 11.
    double col = dest->get("col")->asNumber() + 3;
    if (out && out->isObject()) {
      const Range r = normalizeRange(*out);
      // With an output four columns wide, destination column 8 gives 8 + 4 + 2 = 14.
      col = dest->get("col")->asNumber() + (r.maxCol - r.minCol + 1) + 2;
    }
    // The column is held at the sheet's last one, so a pivot near the right edge still yields a
    // valid anchor.
    raw.asObject().set("anchor", makeObject({{"row", dest->get("row")->asNumber()},
                                             {"col", std::min(col, MAX_COLS - 1.0)},
                                             {"offsetX", 0},
                                             {"offsetY", 0}}));
  }
  std::optional<JsonValue> control = controlFor(raw, pivots);
  if (!control) return nullptr;
  editFeatures(*editSheet(sheetId)).pivotControls.push_back(*control);
  touch();
  noteSheet(sheetId, SheetPivots);
  return *control;
}

JsonValue WorkbookModel::pivotControlById(std::string_view sheetId, std::string_view id) const {
  const Sheet* sheet = sheetById(sheetId);
  const JsonValue* c = sheet ? findRecord(sheet->features->pivotControls, id) : nullptr;
  return c ? *c : JsonValue(nullptr);
}

bool WorkbookModel::updatePivotControl(std::string_view sheetId, std::string_view id,
                                       const JsonValue& patch) {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet || !patch.isObject()) return false;
  const JsonValue* current = findRecord(sheet->features->pivotControls, id);
  if (!current) return false;
  JsonValue raw = *current;
  for (auto key : kControlFields)
    if (const JsonValue* v = patch.get(key)) raw.asObject().set(key, *v);
  // The merged record is checked as a whole, so new pivotIds can fail because of the field kept
  // from before: field 5 is refused when the new first pivot has only 4 fields.
  std::optional<JsonValue> next = controlFor(raw, sheet->features->pivots);
  if (!next) return false;
  // As in updatePivot, no change is success without a notice.
  if (*next == *current) return true;
  *findRecord(editFeatures(*editSheet(sheetId)).pivotControls, id) = std::move(*next);
  touch();
  noteSheet(sheetId, SheetPivots);
  return true;
}

bool WorkbookModel::removePivotControl(std::string_view sheetId, std::string_view id) {
  const Sheet* sheet = sheetById(sheetId);
  // Looked up before the sheet is opened for editing, so an unknown id leaves it untouched.
  if (!sheet || !findRecord(sheet->features->pivotControls, id)) return false;
  removeRecord(editFeatures(*editSheet(sheetId)).pivotControls, id);
  touch();
  noteSheet(sheetId, SheetPivots);
  return true;
}

}  // namespace tavro::model
