// Defined names: the only way the editor changes the workbook's name list, so that every name
// stored obeys the rules a formula needs to reach it.
#include <cctype>

#include "model/record_lists.hpp"
#include "tavro/address.hpp"
#include "tavro/model/ids.hpp"
#include "tavro/model/normalize.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/text_case.hpp"

namespace tavro::model {

namespace {

constexpr std::size_t kMaxNameLength = 80;
constexpr std::size_t kMaxNameFormula = 32767;

bool nameStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool nameChar(char c) {
  return nameStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '.';
}

// "R" digits "C" digits, in either case.
bool isR1C1Reference(std::string_view s) {
  std::size_t i = 0;
  const auto digits = [&] {
    // Moves i past the digits and fails when there are none, so R2C3 matches and R2C or RC3 do
    // not.
    const std::size_t from = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    return i > from;
  };
  if (i >= s.size() || std::toupper(static_cast<unsigned char>(s[i])) != 'R') return false;
  ++i;
  if (!digits() || i >= s.size() || std::toupper(static_cast<unsigned char>(s[i])) != 'C')
    return false;
  ++i;
  return digits() && i == s.size();
}

// The part of a name's scope that decides clashes: "" for the workbook, else the sheet id.
std::string scopeKey(const JsonValue& entry) {
  // Names clash only under the same key, so one name may exist for the workbook and again for a
  // sheet.
  return textOf(entry, "scope") == "worksheet" ? textOf(entry, "scopeSheetId") : std::string();
}

// Blanks here include tabs, line breaks and other control characters; the unsigned cast keeps
// UTF-8 bytes above 127 from counting as such.
std::string_view trimmedLeft(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  return s;
}

// A formula starts with "=" after blanks and has more than the "=" alone; kept untrimmed.
bool validFormula(const JsonValue* f) {
  // The length covers the untrimmed text, in UTF-16 units. "  =A1" passes, while " = " fails
  // because nothing follows the sign.
  if (!f || !f->isString() || utf16Length(f->asString()) > kMaxNameFormula) return false;
  std::string_view body = trimmedLeft(f->asString());
  if (body.empty() || body.front() != '=') return false;
  body.remove_prefix(1);
  return !trimmedLeft(body).empty();
}

}  // namespace

// Refuses names that a formula would read as a logical value or a cell reference. R and C alone
// are refused along with forms such as R2C3, in either case.
bool isValidDefinedName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength || !nameStart(name.front())) return false;
  for (char c : name)
    if (!nameChar(c)) return false;
  const std::string upper = toUpperText(name);
  if (upper == "TRUE" || upper == "FALSE" || upper == "R" || upper == "C") return false;
  return !isR1C1Reference(name) && !parseCellRef(name);
}

namespace {

// Builds the stored record from a full entry; null when any field breaks the rules.
JsonValue buildName(const WorkbookModel& model, const JsonValue& raw, std::string id) {
  // The name rules are left to the callers, so that an update can keep an old name that breaks
  // them. The record is built from a fixed set of fields, which drops any others in raw.
  const JsonValue* name = raw.get("name");
  const std::string sheetId = textOf(raw, "sheetId");
  if (!name || !name->isString() || !model.sheetById(sheetId)) return nullptr;
  JsonObject out;
  out.set("id", std::move(id));
  out.set("name", name->asString());
  out.set("sheetId", sheetId);
  const bool worksheet = textOf(raw, "scope") == "worksheet";
  out.set("scope", worksheet ? "worksheet" : "workbook");
  if (worksheet) {
    std::string scope = textOf(raw, "scopeSheetId");
    if (scope.empty()) scope = sheetId;
    if (!model.sheetById(scope)) return nullptr;
    out.set("scopeSheetId", scope);
  }
  out.set("description", textField(raw.get("description"), "", 255));
  // A range counts only when raw has no formula key at all; a present but invalid formula refuses
  // the entry, even beside a good range.
  if (validFormula(raw.get("formula"))) {
    out.set("formula", *raw.get("formula"));
  } else if (const JsonValue* range = raw.get("range");
             range && range->isObject() && !raw.get("formula")) {
    out.set("range", rangeToJson(normalizeRange(*range)));
  } else {
    return nullptr;
  }
  return out;
}

}  // namespace

// Checks come first, then a changed copy of the list replaces the shared one, so a snapshot
// holding the old pointer keeps its names. A refusal leaves the name list as it was.
WorkbookModel::DefinedNameResult WorkbookModel::addDefinedName(const JsonValue& entry) {
  if (!entry.isObject()) return {nullptr, std::string(kInvalidDefinedName)};
  if (state_.namedRanges->size() >= kMaxDefinedNames)
    return {nullptr, std::string(kTooManyDefinedNames)};
  JsonValue raw = entry;
  if (textOf(entry, "sheetId").empty()) raw.asObject().set("sheetId", activeSheet()->id);
  JsonValue record = buildName(*this, raw, uid("name"));
  if (record.isNull() || !isValidDefinedName(textOf(record, "name")))
    return {nullptr, std::string(kInvalidDefinedName)};
  const std::string lower = toLowerText(textOf(record, "name"));
  // Case is ignored: Tax and TAX clash in one scope.
  for (const auto& other : *state_.namedRanges)
    if (scopeKey(other) == scopeKey(record) && toLowerText(textOf(other, "name")) == lower)
      return {nullptr, std::string(kInvalidDefinedName)};
  auto names = *state_.namedRanges;
  names.push_back(record);
  state_.namedRanges = std::make_shared<const std::vector<JsonValue>>(std::move(names));
  touch();
  noteWorkbook(WorkbookNames);
  return {std::move(record), {}};
}

// Lays the patch over the stored record and checks the result as a full entry, so an omitted field
// keeps its value.
WorkbookModel::DefinedNameResult WorkbookModel::updateDefinedName(std::string_view id,
                                                                  const JsonValue& patch) {
  const JsonValue* current = findRecord(*state_.namedRanges, id);
  if (!current || !patch.isObject()) return {nullptr, std::string(kInvalidDefinedName)};
  JsonValue raw = *current;
  JsonObject& r = raw.asObject();
  for (auto key : {"name", "sheetId", "scope", "scopeSheetId", "description"})
    if (const JsonValue* v = patch.get(key)) r.set(key, *v);
  // A name refers to a formula or a range, never both.
  if (const JsonValue* f = patch.get("formula"); f && !f->isNull()) {
    // When the patch gives both, the formula wins and its range is ignored; a null counts as not
    // given.
    r.erase("range");
    r.set("formula", *f);
  } else if (const JsonValue* range = patch.get("range"); range && !range->isNull()) {
    r.erase("formula");
    r.set("range", *range);
  }
  if (const JsonValue* scope = patch.get("scope"); scope && !isOneOf(scope, {"worksheet"}))
    r.erase("scopeSheetId");
  JsonValue record = buildName(*this, raw, std::string(id));
  // An unchanged name passes even when it would not pass today's rules (e.g. from a file).
  const std::string name = textOf(record, "name");
  if (record.isNull() || (name != textOf(*current, "name") && !isValidDefinedName(name)))
    return {nullptr, std::string(kInvalidDefinedName)};
  const std::string lower = toLowerText(name);
  for (const auto& other : *state_.namedRanges)
    if (!hasRecordId(other, id) && scopeKey(other) == scopeKey(record) &&
        toLowerText(textOf(other, "name")) == lower)
      return {nullptr, std::string(kInvalidDefinedName)};
  // An update that changes nothing succeeds without touch or a journal entry.
  if (record == *current) return {std::move(record), {}};
  auto names = *state_.namedRanges;
  *findRecord(names, id) = record;
  // current points into the list being replaced, so it must not be read after this.
  state_.namedRanges = std::make_shared<const std::vector<JsonValue>>(std::move(names));
  touch();
  noteWorkbook(WorkbookNames);
  return {std::move(record), {}};
}

bool WorkbookModel::removeDefinedName(std::string_view id) {
  // Removal works on a copy; an unknown id returns false and the copy is thrown away.
  auto names = *state_.namedRanges;
  if (!removeRecord(names, id)) return false;
  state_.namedRanges = std::make_shared<const std::vector<JsonValue>>(std::move(names));
  touch();
  noteWorkbook(WorkbookNames);
  return true;
}

JsonValue WorkbookModel::definedNameById(std::string_view id) const {
  const JsonValue* n = findRecord(*state_.namedRanges, id);
  return n ? *n : JsonValue(nullptr);
}

}  // namespace tavro::model
