// Named operations for the sheet records the editor would otherwise change in place: rule
// lists, the sheet filter, and the fields of floating objects and charts.
#include <string>

#include "model/record_lists.hpp"
#include "tavro/document/records.hpp"
#include "tavro/model/ids.hpp"
#include "tavro/model/normalize.hpp"
#include "tavro/model/picture_refs.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::model {

namespace {

// Limit for each rule list of a sheet: replacing a list keeps the first 200 usable rules, while
// adding to a full list is refused.
constexpr std::size_t kMaxRules = 200;

// A rule with a range and an id that no other rule of the list has.
std::optional<JsonValue> ruleFor(const JsonValue& raw, const std::vector<JsonValue>& list,
                                 std::string_view idPrefix) {
  if (!raw.isObject()) return std::nullopt;
  std::optional<JsonValue> rule = document::normalizeRangeRule(raw);
  if (!rule) return std::nullopt;
  const std::string id = textOf(*rule, "id");
  // A missing or already used id is replaced, so later lookups by id find one rule. The first rule
  // with an id keeps it.
  if (id.empty() || findRecord(list, id)) rule->asObject().set("id", uid(idPrefix));
  return rule;
}

// Builds a whole list, or nothing when the input is not an array. Unusable entries are skipped and
// do not count towards the limit.
std::optional<std::vector<JsonValue>> ruleList(const JsonValue& rules, std::string_view idPrefix) {
  if (!rules.isArray()) return std::nullopt;
  std::vector<JsonValue> out;
  for (const auto& raw : rules.asArray()) {
    if (out.size() >= kMaxRules) break;
    // Checked against the rules accepted so far: of two entries with id "a", the second gets a
    // fresh id.
    if (auto rule = ruleFor(raw, out, idPrefix)) out.push_back(std::move(*rule));
  }
  return out;
}

// The patch laid over the record; the id never changes.
JsonValue patched(const JsonValue& record, const JsonValue& patch) {
  // Patch values replace whole members; nested objects are not merged. Callers check beforehand
  // that the patch is an object.
  JsonValue out = record;
  for (const auto& m : patch.asObject().members())
    if (m.key != "id") out.asObject().set(m.key, m.value);
  return out;
}

}  // namespace

// Replaces the whole list; an empty array clears it. Input that is not an array leaves the old
// rules in place.
bool WorkbookModel::setConditionalFormats(std::string_view sheetId, const JsonValue& rules) {
  auto list = ruleList(rules, "cf");
  if (!sheetById(sheetId) || !list) return false;
  editFeatures(*editSheet(sheetId)).conditionalFormats = std::move(*list);
  touch();
  noteSheet(sheetId, SheetConditionalFormats);
  return true;
}

// Returns the rule as stored, since normalizing may change it and its id may be new; null when it
// is refused.
JsonValue WorkbookModel::addConditionalFormat(std::string_view sheetId, const JsonValue& rule) {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet || sheet->features->conditionalFormats.size() >= kMaxRules) return nullptr;
  auto r = ruleFor(rule, sheet->features->conditionalFormats, "cf");
  if (!r) return nullptr;
  editFeatures(*editSheet(sheetId)).conditionalFormats.push_back(*r);
  touch();
  noteSheet(sheetId, SheetConditionalFormats);
  return *r;
}

bool WorkbookModel::removeConditionalFormat(std::string_view sheetId, std::string_view id) {
  const Sheet* sheet = sheetById(sheetId);
  // Checked before editing, so an unknown id records no change.
  if (!sheet || !findRecord(sheet->features->conditionalFormats, id)) return false;
  removeRecord(editFeatures(*editSheet(sheetId)).conditionalFormats, id);
  touch();
  noteSheet(sheetId, SheetConditionalFormats);
  return true;
}

// Same replacement rules as setConditionalFormats, with "dv" as the prefix of new ids.
bool WorkbookModel::setDataValidations(std::string_view sheetId, const JsonValue& rules) {
  auto list = ruleList(rules, "dv");
  if (!sheetById(sheetId) || !list) return false;
  editFeatures(*editSheet(sheetId)).dataValidations = std::move(*list);
  touch();
  noteSheet(sheetId, SheetValidations);
  return true;
}

JsonValue WorkbookModel::addDataValidation(std::string_view sheetId, const JsonValue& rule) {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet || sheet->features->dataValidations.size() >= kMaxRules) return nullptr;
  // The id is compared with this sheet's validations only, not with its conditional formats.
  auto r = ruleFor(rule, sheet->features->dataValidations, "dv");
  if (!r) return nullptr;
  editFeatures(*editSheet(sheetId)).dataValidations.push_back(*r);
  touch();
  noteSheet(sheetId, SheetValidations);
  return *r;
}

bool WorkbookModel::removeDataValidation(std::string_view sheetId, std::string_view id) {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet || !findRecord(sheet->features->dataValidations, id)) return false;
  removeRecord(editFeatures(*editSheet(sheetId)).dataValidations, id);
  touch();
  noteSheet(sheetId, SheetValidations);
  return true;
}

// Replaces the filter as a whole, so earlier criteria are lost unless passed in again. Criteria
// that are not an object become an empty set.
bool WorkbookModel::setAutoFilter(std::string_view sheetId, const Range& range,
                                  const JsonValue& criteria) {
  if (!sheetById(sheetId)) return false;
  editFeatures(*editSheet(sheetId)).autoFilter =
      makeObject({{"range", rangeToJson(range)},
                  {"criteria", criteria.isObject() ? criteria : JsonValue(JsonObject{})}});
  touch();
  noteSheet(sheetId, SheetFilter);
  return true;
}

// Sets the criteria of one column, or removes them when null is passed. Needs an existing filter;
// the rows it hides are set separately through setFilteredRows.
bool WorkbookModel::setFilterCriteria(std::string_view sheetId, int col,
                                      const JsonValue& criteria) {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet || !sheet->features->autoFilter.isObject()) return false;
  const Range r = normalizeRange(*sheet->features->autoFilter.get("range"));
  // Criteria only for the filter's own columns: others would filter on a column with no button.
  if (col < r.minCol || col > r.maxCol) return false;
  // Changed on a copy and stored back at the end; list points into this copy, so it must not be
  // used after the move.
  JsonValue filter = sheet->features->autoFilter;
  JsonValue* list = filter.asObject().find("criteria");
  if (!list) list = &filter.asObject().set("criteria", JsonObject{});
  if (!list->isObject()) *list = JsonObject{};
  if (criteria.isNull())
    list->asObject().erase(std::to_string(col));
  else
    list->asObject().set(std::to_string(col), criteria);
  editFeatures(*editSheet(sheetId)).autoFilter = std::move(filter);
  touch();
  noteSheet(sheetId, SheetFilter);
  return true;
}

bool WorkbookModel::clearAutoFilter(std::string_view sheetId) {
  const Sheet* sheet = sheetById(sheetId);
  // Returns false when there is no filter, so clearing twice records only one change.
  if (!sheet || sheet->features->autoFilter.isNull()) return false;
  editFeatures(*editSheet(sheetId)).autoFilter = nullptr;
  touch();
  noteSheet(sheetId, SheetFilter);
  return true;
}

// Replaces the set of filtered rows; an empty array clears it. Entries that are not integers or
// lie outside the sheet are dropped without failing the call.
bool WorkbookModel::setFilteredRows(std::string_view sheetId, const JsonValue& rows) {
  if (!sheetById(sheetId) || !rows.isArray()) return false;
  OrderedIndexSet next;
  for (const auto& r : rows.asArray())
    if (isInteger(&r) && r.asNumber() >= 0 && r.asNumber() < MAX_ROWS)
      next.insert(static_cast<int>(r.asNumber()));
  editFeatures(*editSheet(sheetId)).filteredRows = std::move(next);
  touch();
  noteSheet(sheetId, SheetHidden);
  return true;
}

// Lays the patch over the stored object and normalizes the result, so a partial patch passes the
// same rules as a new object. Returns true also when nothing changed.
bool WorkbookModel::updateObject(std::string_view sheetId, std::string_view id,
                                 const JsonValue& patch) {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet || !patch.isObject()) return false;
  const JsonValue* current = findRecord(sheet->features->objects, id);
  if (!current) return false;
  // Picture ids are the model's own: a patch names pictures by their data.
  JsonValue cleanPatch = patch;
  cleanPatch.asObject().erase("pictureRefs");
  JsonValue next = document::normalizeObjectRecord(patched(*current, cleanPatch));
  // Existing ids are kept for pictures the patch does not name; a patch with a new "src" replaces
  // the id held for that key.
  poolPictures(next, pools_->pictures, true);
  // Compared after pooling, when both sides hold pictures in the same form; an equal record
  // records no change.
  if (next == *current) return true;
  *findRecord(editFeatures(*editSheet(sheetId)).objects, id) = std::move(next);
  touch();
  noteSheet(sheetId, SheetObjects);
  return true;
}

bool WorkbookModel::updateChart(std::string_view sheetId, std::string_view id,
                                const JsonValue& patch) {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet || !patch.isObject()) return false;
  const JsonValue* current = findRecord(sheet->features->charts, id);
  if (!current) return false;
  std::optional<JsonValue> next =
      document::normalizeChartPlacement(patched(*current, patch), sheetId);
  // A patch that leaves the chart unusable is refused and the stored chart stays as it was.
  if (!next) return false;
  JsonObject& c = next->asObject();
  // A chart that follows a table or a pivot reads its source from it, as after a reload.
  if (c.contains("sourceTableId")) {
    // The table is looked up on the sheet the patched chart names as its source, which need not be
    // the sheet holding the chart.
    const Sheet* source = sheetById(textOf(*next, "sourceSheetId"));
    const JsonValue* table =
        source ? findRecord(source->features->tables, textOf(*next, "sourceTableId")) : nullptr;
    if (table) {
      Range r = normalizeRange(*table->get("range"));
      // Leaves out the totals row as addChart does, so both give the same range for a table.
      if (trueOnlyIfTrue(table->get("showTotals")) && r.maxRow > r.minRow) --r.maxRow;
      c.set("sourceRange", rangeToJson(r));
    } else {
      // The table is gone: the link is dropped and the chart keeps its sourceRange as a fixed one.
      c.erase("sourceTableId");
    }
  }
  if (c.contains("sourcePivotId")) {
    // As in addChart, the pivot must be on the chart's own sheet. Without an output range the link
    // is dropped and the range stays.
    const JsonValue* pivot = findRecord(sheet->features->pivots, textOf(*next, "sourcePivotId"));
    const JsonValue* out = pivot ? pivot->get("outputRange") : nullptr;
    if (out && out->isObject())
      c.set("sourceRange", *out);
    else
      c.erase("sourcePivotId");
  }
  // Reached after the source is worked out again, so an empty patch can still store a change if
  // the table or pivot has moved.
  if (*next == *current) return true;
  *findRecord(editFeatures(*editSheet(sheetId)).charts, id) = std::move(*next);
  touch();
  noteSheet(sheetId, SheetCharts);
  return true;
}

}  // namespace tavro::model
