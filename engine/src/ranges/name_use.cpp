// Defined-name use: every distinct formula text of the sheets that see the name is tested once,
// so a column of a million copies of one formula costs one test.
#include "tavro/ranges/name_use.hpp"

#include <unordered_set>

#include "tavro/formula.hpp"
#include "tavro/text_case.hpp"

namespace tavro::ranges {

namespace {

using model::JsonValue;

std::string field(const JsonValue& record, std::string_view key) {
  const JsonValue* v = record.get(key);
  return v && v->isString() ? v->asString() : std::string();
}

// Any formula text ("=…") inside a stored record: rule formulas, bounds, calculated columns.
bool recordUses(const JsonValue& value, std::string_view name) {
  // Text without a leading "=" is skipped, so a label that happens to equal the name does not
  // count as a use.
  if (value.isString()) {
    const std::string& s = value.asString();
    return !s.empty() && s.front() == '=' && referencesDefinedName(s, name);
  }
  if (value.isArray()) {
    for (const JsonValue& item : value.asArray())
      if (recordUses(item, name)) return true;
  } else if (value.isObject()) {
    for (const auto& m : value.asObject().members())
      if (recordUses(m.value, name)) return true;
  }
  return false;
}

}  // namespace

// Finds the target by id, works out which sheets resolve the name to it, then searches other
// names' formulas, cell formulas and feature records, returning at the first use. An unknown id
// counts as not in use.
NameUse definedNameInUse(const model::WorkbookModel& model, const NameUseRequest& request) {
  const std::vector<JsonValue>& names = model.namedRanges();
  const JsonValue* target = nullptr;
  for (const JsonValue& n : names)
    if (field(n, "id") == request.id) target = &n;
  if (!target) return {};
  const std::string name = field(*target, "name");
  const std::string lower = toLowerText(name);
  const bool worksheet = field(*target, "scope") == "worksheet";
  const std::string scopeSheet = field(*target, "scopeSheetId");
  // Sheets where this name is the one formulas see.
  std::unordered_set<std::string> shadowed;
  // A sheet-scoped name of the same spelling, ignoring case, hides a workbook name on its own
  // sheet. With a workbook-wide Rate and another Rate scoped to sheet S2, formulas on S2 do not
  // count for the first.
  for (const JsonValue& n : names)
    if (&n != target && field(n, "scope") == "worksheet" && toLowerText(field(n, "name")) == lower)
      shadowed.insert(field(n, "scopeSheetId"));
  const auto sees = [&](const std::string& sheetId) {
    return worksheet ? sheetId == scopeSheet : shadowed.count(sheetId) == 0;
  };
  for (const JsonValue& n : names) {
    if (&n == target) continue;
    // A sheet-scoped name is judged from its scope sheet, a workbook one from the sheet in its
    // sheetId.
    const std::string other = field(n, "formula");
    const std::string where =
        field(n, "scope") == "worksheet" ? field(n, "scopeSheetId") : field(n, "sheetId");
    if (!other.empty() && sees(where) && referencesDefinedName(other, name)) return {true};
  }
  const model::StringPool& formulas = model.pools().formulas;
  for (const auto& sheet : model.sheets()) {
    if (!sees(sheet->id)) continue;
    std::unordered_set<std::uint32_t> tested;
    bool found = false;
    sheet->cells.forEach([&](int, int, const model::Cell& cell) {
      // Formula numbers start at 1, with 0 meaning no formula, hence the minus 1 at the pool
      // lookup. The walk is not stopped early; once found is set, the remaining cells return at
      // once.
      if (found || !cell.formula || !tested.insert(cell.formula).second) return;
      found = referencesDefinedName(formulas.text(cell.formula - 1), name);
    });
    if (found) return {true};
    const model::SheetFeatures& f = *sheet->features;
    for (const auto* list : {&f.conditionalFormats, &f.dataValidations, &f.tables})
      for (const JsonValue& record : *list)
        if (recordUses(record, name)) return {true};
  }
  return {};
}

}  // namespace tavro::ranges
