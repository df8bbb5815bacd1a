// Sparkline groups of a sheet: every group passes through the loader's normaliser, so a group
// made here reads back identically after a save.
#include <set>
#include <utility>

#include "model/record_lists.hpp"
#include "tavro/document/records.hpp"
#include "tavro/model/ids.hpp"
#include "tavro/model/normalize.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::model {

namespace {

constexpr std::size_t kMaxSparklineGroups = 1000;

using Spot = std::pair<int, int>;

// Takes items that already passed the normaliser: location, row and col are dereferenced without a
// test, so a raw item lacking one of them must not reach this.
Spot locationOf(const JsonValue& item) {
  const JsonValue* loc = item.get("location");
  return {static_cast<int>(loc->get("row")->asNumber()),
          static_cast<int>(loc->get("col")->asNumber())};
}

// Locations of every item of the sheet's groups except the one with `skipId`.
std::set<Spot> takenLocations(const std::vector<JsonValue>& groups, std::string_view skipId) {
  std::set<Spot> taken;
  for (const auto& g : groups) {
    // The group being updated is left out so that it may keep its own cells; otherwise an update
    // that moves nothing would collide with itself.
    if (hasRecordId(g, skipId)) continue;
    for (const auto& item : g.get("items")->asArray()) taken.insert(locationOf(item));
  }
  return taken;
}

// True when no item lands on a taken cell or on another item of the same group.
bool locationsFree(const JsonValue& group, std::set<Spot> taken) {
  // The set is passed by value and grows during the scan, so one insert tests both rules. Two
  // items at (2,3) fail even when the sheet has no other group: the first insert succeeds and the
  // second finds the cell present.
  for (const auto& item : group.get("items")->asArray())
    if (!taken.insert(locationOf(item)).second) return false;
  return true;
}

// A date range must be one row or one column wide. Rows 4 to 4 with columns 1 to 9 pass, as does a
// single cell; a block of 2 by 2 does not.
bool isLineRange(const JsonValue& v) {
  if (!v.isObject()) return false;
  const Range r = normalizeRange(v);
  return r.minRow == r.maxRow || r.minCol == r.maxCol;
}

// Whether a patch value is one the group can take.
bool validPatchValue(std::string_view key, const JsonValue& v) {
  static const std::set<std::string_view> flags = {
      "showMarkers", "showHigh",      "showLow",     "showFirst",    "showLast",
      "showAxis",    "displayHidden", "rightToLeft", "showNegative", "dateAxis"};
  static const std::set<std::string_view> colors = {"seriesColor", "negativeColor", "markerColor",
                                                    "highColor",   "lowColor",      "firstColor",
                                                    "lastColor"};
  if (flags.count(key)) return v.isBool();
  if (colors.count(key)) return validColor(&v).has_value();
  if (key == "type") return isOneOf(&v, {"line", "column", "winLoss"});
  if (key == "emptyCells") return isOneOf(&v, {"zero", "gap", "connect"});
  if (key == "minAxisType" || key == "maxAxisType")
    return isOneOf(&v, {"individual", "group", "custom"});
  if (key == "manualMin" || key == "manualMax") return v.isFiniteNumber() || v.isNull();
  if (key == "lineWeight") return v.isFiniteNumber();
  if (key == "dateRange") return v.isNull() || isLineRange(v);
  if (key == "dateSheetId") return v.isString() && !v.asString().empty();
  // The array's contents are left to normalizeSparklineGroup, which the caller runs on the patched
  // record.
  if (key == "items") return v.isArray();
  return false;
}

}  // namespace

// Each refusal returns null before the sheet is opened for editing, so a rejected group leaves the
// model as it was. On success the caller gets the normalised group, which may differ from the
// options passed in.
JsonValue WorkbookModel::addSparklineGroup(std::string_view sheetId, const JsonValue& options) {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet || !options.isObject() || sheet->features->sparklines.size() >= kMaxSparklineGroups)
    return nullptr;
  JsonValue raw = options;
  raw.asObject().erase("id");  // a new group always gets a new id
  std::optional<JsonValue> group = document::normalizeSparklineGroup(raw, sheetId);
  if (!group || !locationsFree(*group, takenLocations(sheet->features->sparklines, {})))
    return nullptr;
  editFeatures(*editSheet(sheetId)).sparklines.push_back(*group);
  touch();
  noteSheet(sheetId, SheetSparklines);
  return *group;
}

// A patch is taken field by field: a key with an unusable value is skipped and the others still
// apply. False means the sheet or group was not found, the patch is no object, or the patched
// group failed normalising or the cell check.
bool WorkbookModel::updateSparklineGroup(std::string_view sheetId, std::string_view id,
                                         const JsonValue& patch) {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet || !patch.isObject()) return false;
  const JsonValue* current = findRecord(sheet->features->sparklines, id);
  if (!current) return false;
  JsonValue raw = *current;
  JsonObject& r = raw.asObject();
  for (const auto& m : patch.asObject().members())
    if (validPatchValue(m.key, m.value)) r.set(m.key, m.value);
  // sameScale is a shorthand for both axis types, used only when neither is named.
  if (const JsonValue* same = patch.get("sameScale");
      same && same->isBool() && !patch.get("minAxisType") && !patch.get("maxAxisType")) {
    // The test above looks for the axis keys, not for usable values: sameScale true with an
    // invalid minAxisType changes neither axis.
    r.set("minAxisType", same->asBool() ? "group" : "individual");
    r.set("maxAxisType", same->asBool() ? "group" : "individual");
  }
  // Clearing the range also clears what depends on it. This runs after the patch loop, so it wins
  // over a dateAxis or dateSheetId in the same patch.
  if (const JsonValue* dr = patch.get("dateRange"); dr && dr->isNull()) {
    r.set("dateAxis", false);
    r.set("dateSheetId", "");
  }
  std::optional<JsonValue> next = document::normalizeSparklineGroup(raw, sheetId);
  if (!next || !locationsFree(*next, takenLocations(sheet->features->sparklines, id))) return false;
  // Compared after normalising, so a patch that comes to nothing succeeds without recording a
  // change.
  if (*next == *current) return true;
  *findRecord(editFeatures(*editSheet(sheetId)).sparklines, id) = std::move(*next);
  touch();
  noteSheet(sheetId, SheetSparklines);
  return true;
}

JsonValue WorkbookModel::sparklineGroupById(std::string_view sheetId, std::string_view id) const {
  const Sheet* sheet = sheetById(sheetId);
  const JsonValue* g = sheet ? findRecord(sheet->features->sparklines, id) : nullptr;
  return g ? *g : JsonValue(nullptr);
}

JsonValue WorkbookModel::sparklineAt(std::string_view sheetId, int row, int col) const {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet) return nullptr;
  for (const auto& g : sheet->features->sparklines)
    for (const auto& item : g.get("items")->asArray())
      if (locationOf(item) == Spot{row, col}) return makeObject({{"group", g}, {"item", item}});
  return nullptr;
}

bool WorkbookModel::removeSparklineGroup(std::string_view sheetId, std::string_view id) {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet || !findRecord(sheet->features->sparklines, id)) return false;
  removeRecord(editFeatures(*editSheet(sheetId)).sparklines, id);
  touch();
  noteSheet(sheetId, SheetSparklines);
  return true;
}

// Counts removed items, not groups. With items at (1,1), (1,2) and (5,1), clearing row 1 returns 2
// and leaves a group of one item.
int WorkbookModel::removeSparklinesInRange(std::string_view sheetId, const Range& range) {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet) return 0;
  int removed = 0;
  std::vector<JsonValue> groups;
  for (const auto& g : sheet->features->sparklines) {
    JsonArray kept;
    for (const auto& item : g.get("items")->asArray()) {
      const auto [row, col] = locationOf(item);
      if (range.contains(row, col))
        ++removed;
      else
        kept.push_back(item);
    }
    // A group is not kept without items, so losing the last one removes the group.
    if (kept.empty()) continue;
    JsonValue copy = g;
    copy.asObject().set("items", std::move(kept));
    groups.push_back(std::move(copy));
  }
  // Nothing was hit, so the rebuilt list is discarded and no change is recorded.
  if (removed == 0) return 0;
  editFeatures(*editSheet(sheetId)).sparklines = std::move(groups);
  touch();
  noteSheet(sheetId, SheetSparklines);
  return removed;
}

}  // namespace tavro::model
