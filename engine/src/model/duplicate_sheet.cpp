// Copying a sheet: everything it holds, with new ids where ids must stay unique in the workbook
// and links inside the sheet (tables, pivots) pointing at the copies.
#include <cctype>
#include <map>
#include <set>

#include "model/record_lists.hpp"
#include "tavro/model/ids.hpp"
#include "tavro/model/normalize.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/reference_rewrite.hpp"
#include "tavro/text_case.hpp"

namespace tavro::model {

namespace {

// The table name cleaned to letters, digits and "_", then numbered until no table has it.
std::string freeTableName(std::string_view raw, const std::set<std::string>& takenLower) {
  while (!raw.empty() && static_cast<unsigned char>(raw.front()) <= ' ') raw.remove_prefix(1);
  while (!raw.empty() && static_cast<unsigned char>(raw.back()) <= ' ') raw.remove_suffix(1);
  // A character above ASCII takes several UTF-8 bytes; its first byte becomes one "_" and the
  // following bytes are skipped, so "Prix €" gives "Prix__" (one for the space, one for the sign).
  std::string base;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const auto c = static_cast<unsigned char>(raw[i]);
    if (c >= 0x80 && c < 0xC0) continue;  // rest of a character already replaced
    base += (c < 0x80 && (std::isalnum(c) || c == '_')) ? static_cast<char>(c) : '_';
  }
  // A name may not start with a digit here: "2024" becomes "_2024". This comes before the cut, so
  // the added "_" counts towards the 80.
  if (!base.empty() &&
      !(std::isalpha(static_cast<unsigned char>(base.front())) || base.front() == '_'))
    base.insert(base.begin(), '_');
  base = cutText(base, 80);
  if (base.empty()) base = "Table";
  // The set holds lower-case names, so "Sales" clashes with "SALES"; the returned name keeps its
  // own case.
  if (!takenLower.count(toLowerText(base))) return base;
  for (int n = 2;; ++n) {
    std::string candidate = cutText(base + std::to_string(n), 80);
    if (!takenLower.count(toLowerText(candidate))) return candidate;
  }
}

// Keeps no map from old id to new, unlike the table and pivot loops below, so it suits lists whose
// old ids nothing later in the copy has to look up. Each record must be a JSON object.
void newIds(std::vector<JsonValue>& list, std::string_view prefix) {
  for (auto& r : list) r.asObject().set("id", uid(prefix));
}

}  // namespace

// Returns the new sheet's id, or an empty string for an unknown id before anything has changed.
// Tables and pivots are handled first because they fill the maps that slicers, timelines and
// charts are then relinked through. The copy goes right after its source and becomes the active
// sheet.
std::string WorkbookModel::duplicateSheet(std::string_view id) {
  ChangeScope recording(*this);
  const int at = indexOf(id);
  if (at < 0) return {};
  const Sheet& source = *state_.sheets[static_cast<std::size_t>(at)];
  auto copy = std::make_shared<Sheet>();
  copy->id = uid("sheet");
  copy->name = uniqueSheetName(source.name + " Copy");
  copy->cells = source.cells;  // blocks stay shared until either sheet writes them
  // A full copy of the features, so the edits below never reach the source sheet.
  SheetFeatures f = *source.features;
  f.hidden = false;

  // Names are gathered from the whole workbook, the source sheet included, so a copied table
  // cannot keep its cleaned name if the original already has it: "Sales" becomes "Sales2", or the
  // next free number.
  std::set<std::string> tableNames;
  for (const auto& s : state_.sheets)
    for (const auto& t : s->features->tables) tableNames.insert(toLowerText(textOf(t, "name")));
  std::map<std::string, std::string> tableIds;
  std::vector<std::pair<std::string, std::string>> renamedTables;  // old name, copy's name
  for (auto& t : f.tables) {
    const std::string fresh = uid("table");
    // The old id and the old name are both read before they are overwritten; charts and formulas
    // still refer to the old ones.
    tableIds[textOf(t, "id")] = fresh;
    t.asObject().set("id", fresh);
    const std::string name = freeTableName(textOf(t, "name"), tableNames);
    // Added at once, so that the next table on this sheet cannot be given the same name.
    tableNames.insert(toLowerText(name));
    renamedTables.emplace_back(textOf(t, "name"), name);
    t.asObject().set("name", name);
  }
  // The copy's formulas name the copied tables. Fresh names are taken by no table, so the
  // renames cannot chain into one another.
  const auto toCopies = [&](std::string_view formula) -> std::optional<std::string> {
    // Each rename works on the result of the one before, since one formula can name several
    // tables. An empty optional means that nothing changed and the caller can leave the formula
    // alone.
    std::string next(formula);
    for (const auto& [from, to] : renamedTables) next = renameTableReferences(next, from, to);
    if (next == formula) return std::nullopt;
    return next;
  };
  // A second pass, because a calculated column can name a table later in the list, and its new
  // name is known only once the loop above has ended.
  for (auto& t : f.tables) {
    JsonValue* columns = t.asObject().find("calculatedColumns");
    if (!columns || !columns->isObject()) continue;
    JsonObject next;
    for (const auto& m : columns->asObject().members()) {
      JsonValue entry = m.value;
      if (const JsonValue* fx = entry.get("formula"); fx && fx->isString())
        if (auto text = toCopies(fx->asString())) entry.asObject().set("formula", std::move(*text));
      next.set(m.key, std::move(entry));
    }
    *columns = std::move(next);
  }

  std::map<std::string, std::string> pivotIds;
  for (auto& p : f.pivots) {
    const std::string fresh = uid("pivot");
    pivotIds[textOf(p, "id")] = fresh;
    p.asObject().set("id", fresh);
  }
  std::vector<JsonValue> controls;
  for (auto& c : f.pivotControls) {
    JsonArray ids;
    // Keeps the links to pivots that were copied and drops the others: with p1 on this sheet and
    // p9 elsewhere, [p1, p9] becomes just the copy of p1. A control left with no pivot is not
    // copied.
    for (const auto& pid : c.get("pivotIds")->asArray())
      if (auto it = pivotIds.find(pid.isString() ? pid.asString() : std::string());
          it != pivotIds.end())
        ids.emplace_back(it->second);
    if (ids.empty()) continue;
    c.asObject().set("pivotIds", std::move(ids));
    c.asObject().set("id", uid(textOf(c, "type") == "timeline" ? "timeline" : "slicer"));
    controls.push_back(std::move(c));
  }
  f.pivotControls = std::move(controls);

  for (auto& chart : f.charts) {
    JsonObject& c = chart.asObject();
    c.set("id", uid("chart"));
    // A chart that reads a table on another sheet keeps its link, as that table was not copied.
    if (c.contains("sourceTableId") && textOf(chart, "sourceSheetId") == source.id) {
      if (auto it = tableIds.find(textOf(chart, "sourceTableId")); it != tableIds.end()) {
        c.set("sourceTableId", it->second);
        c.set("sourceSheetId", copy->id);
      }
    }
    if (c.contains("sourcePivotId")) {
      auto it = pivotIds.find(textOf(chart, "sourcePivotId"));
      if (it != pivotIds.end()) {
        c.set("sourcePivotId", it->second);
        // The copied pivot writes its output on the copy; the chart must read it there.
        if (textOf(chart, "sourceSheetId") == source.id) c.set("sourceSheetId", copy->id);
      } else {
        // The pivot is not among those copied, so the chart loses the link but keeps its other
        // source fields.
        c.erase("sourcePivotId");
      }
    }
  }

  for (auto& g : f.sparklines) {
    JsonObject& group = g.asObject();
    group.set("id", uid("sparkline"));
    // Each item has its own source sheet; items that read other sheets stay as they are.
    for (auto& item : group.find("items")->asArray())
      if (textOf(item, "sourceSheetId") == source.id)
        item.asObject().set("sourceSheetId", copy->id);
    if (textOf(g, "dateSheetId") == source.id) group.set("dateSheetId", copy->id);
  }
  newIds(f.objects, "object");
  newIds(f.comments, "comment");

  copy->features = std::make_shared<const SheetFeatures>(std::move(f));
  // The insertion must come before the formula rewrite, which finds the copy by its position, at +
  // 1.
  state_.sheets.insert(state_.sheets.begin() + at + 1, copy);
  if (!renamedTables.empty()) rewriteSheetFormulas(static_cast<std::size_t>(at) + 1, toCopies);
  state_.activeSheetId = copy->id;
  touch();
  noteWorkbook(WorkbookSheets);
  return copy->id;
}

}  // namespace tavro::model
