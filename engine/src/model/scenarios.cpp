// Scenario lists: saving goes through the same normalisation as loading, so a save that the
// loader would drop on the next open is refused now instead.
#include <algorithm>
#include <optional>

#include "tavro/document/records.hpp"
#include "tavro/model/ids.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::model {

namespace {

// Linear scan for the first record whose id is a string equal to the argument. Records with a
// missing or non-string id are passed over. The result is -1 when nothing matches, so test the
// sign before casting it to an index.
int findById(const std::vector<JsonValue>& list, std::string_view id) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    const JsonValue* v = list[i].get("id");
    if (v && v->isString() && v->asString() == id) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

// Replaces a scenario or appends a new one and returns the record in its normalised form. The
// model is first written at editFeatures, so each null return before that leaves the sheet as it
// was.
JsonValue WorkbookModel::saveScenario(std::string_view sheetId, const JsonValue& scenario) {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet || !scenario.isObject()) return nullptr;
  const std::vector<JsonValue>& current = sheet->features->scenarios;

  JsonValue record = scenario;
  const JsonValue* idValue = scenario.get("id");
  int index = -1;
  std::string id;
  // Three cases for the id. A non-empty string must name a scenario already in the list, so a
  // stale id is refused instead of creating a record. Another non-null type is refused too. A
  // missing, null or empty id means a new scenario and gets a fresh id.
  if (idValue && idValue->isString() && !idValue->asString().empty()) {
    id = idValue->asString();
    index = findById(current, id);
    if (index < 0) return nullptr;
  } else if (idValue && !idValue->isNull() && !idValue->isString()) {
    return nullptr;
  } else {
    id = uid("scenario");
    record.asObject().set("id", id);
  }

  // The edit is tried on a copy of the whole list. A replaced scenario keeps its position and a
  // new one goes to the end.
  JsonArray list(current.begin(), current.end());
  if (index >= 0)
    list[static_cast<std::size_t>(index)] = std::move(record);
  else
    list.push_back(std::move(record));
  bool dropped = false;
  const JsonValue listValue(std::move(list));
  std::vector<JsonValue> normalized = document::normalizeScenarios(&listValue, &dropped);
  if (dropped) return nullptr;
  // The saved record is looked up again by id, because a new record has no index yet and the
  // normalised list is a separate vector.
  const int saved = findById(normalized, id);
  if (saved < 0) return nullptr;
  // An input without a cell blocks the save. moveScenarioInputs can leave such null refs in the
  // stored list, so a scenario hit by a move has to get new refs before it can be saved again.
  for (const JsonValue& input :
       normalized[static_cast<std::size_t>(saved)].get("inputs")->asArray()) {
    const JsonValue* ref = input.get("ref");
    if (!ref || ref->isNull()) return nullptr;
  }
  // Taken before the list is moved into the sheet on the next line.
  JsonValue result = normalized[static_cast<std::size_t>(saved)];
  editFeatures(*editSheet(sheetId)).scenarios = std::move(normalized);
  touch();
  noteSheet(sheetId, SheetScenarios);
  return result;
}

// The id is looked up through the read-only sheet first, so an unknown id returns false with no
// edit and no change notice.
bool WorkbookModel::deleteScenario(std::string_view sheetId, std::string_view id) {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet) return false;
  const int index = findById(sheet->features->scenarios, id);
  if (index < 0) return false;
  auto& list = editFeatures(*editSheet(sheetId)).scenarios;
  list.erase(list.begin() + index);
  touch();
  noteSheet(sheetId, SheetScenarios);
  return true;
}

// Keeps scenario inputs in step with a block of cells that is moved. Refs inside the source block
// follow it, and refs to cells that the block lands on become null. The result is true only if at
// least one ref was rewritten, so false can also mean there was nothing to do.
bool WorkbookModel::moveScenarioInputs(std::string_view sourceSheetId, const Range& range,
                                       std::string_view targetSheetId, int startRow, int startCol,
                                       bool transpose) {
  ChangeScope recording(*this);
  if (!sheetById(sourceSheetId) || !sheetById(targetSheetId)) return false;
  const bool sameSheet = sourceSheetId == targetSheetId;
  // Ranges are inclusive, so these are distances, one less than the counts. Source rows 2 to 4
  // give height 2, and a start row of 10 gives destination rows 10 to 12. Transposing swaps the
  // two distances.
  const int height = range.maxRow - range.minRow;
  const int width = range.maxCol - range.minCol;
  const Range destination{startRow, startRow + (transpose ? width : height), startCol,
                          startCol + (transpose ? height : width)};

  // Returns the input's new ref, or nullopt when it stays where it is.
  const auto moved = [&](bool onSource, bool onTarget, int row,
                         int col) -> std::optional<JsonValue> {
    // The source test must come before the destination test because the two blocks can overlap.
    // When rows 0 to 2 move down by one, an input on row 1 is in both blocks: it has to become row
    // 2, not null.
    if (onSource && range.contains(row, col)) {
      // A ref holds only a row and a column, so it cannot follow its cell to another sheet.
      if (!sameSheet) return JsonValue(nullptr);
      const int dr = row - range.minRow;
      const int dc = col - range.minCol;
      // With transpose the offsets trade places. For a block starting at row 2, column 2 and a
      // target at row 10, column 0, the cell at row 3, column 5 has dr 1 and dc 3, and lands on
      // row 13, column 1.
      const int r = startRow + (transpose ? dc : dr);
      const int c = startCol + (transpose ? dr : dc);
      if (!insideSheet(r, c)) return JsonValue(nullptr);
      return JsonValue(makeObject({{"row", r}, {"col", c}}));
    }
    if (onTarget && destination.contains(row, col)) return JsonValue(nullptr);
    return std::nullopt;
  };

  bool changed = false;
  const auto rewrite = [&](std::string_view sheetId, bool onSource, bool onTarget) {
    const Sheet* sheet = sheetById(sheetId);
    // Works on a copy, so a sheet with no affected input is neither edited nor reported.
    std::vector<JsonValue> list = sheet->features->scenarios;
    bool any = false;
    for (JsonValue& scenario : list) {
      JsonValue* inputs = scenario.asObject().find("inputs");
      if (!inputs || !inputs->isArray()) continue;
      for (JsonValue& input : inputs->asArray()) {
        const JsonValue* ref = input.get("ref");
        if (!ref || ref->isNull()) continue;
        const int row = static_cast<int>(ref->get("row")->asNumber());
        const int col = static_cast<int>(ref->get("col")->asNumber());
        // An engaged optional may hold a JSON null, which means the ref is cleared. Only an empty
        // optional leaves the input alone.
        if (std::optional<JsonValue> next = moved(onSource, onTarget, row, col)) {
          input.asObject().set("ref", std::move(*next));
          any = true;
        }
      }
    }
    if (!any) return;
    editFeatures(*editSheet(sheetId)).scenarios = std::move(list);
    noteSheet(sheetId, SheetScenarios);
    changed = true;
  };
  // On a single sheet both rules must run in one pass. A second pass would find the refs just
  // moved into the destination and clear them.
  rewrite(sourceSheetId, true, sameSheet);
  if (!sameSheet) rewrite(targetSheetId, false, true);
  if (changed) touch();
  return changed;
}

}  // namespace tavro::model
