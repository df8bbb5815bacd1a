/*
 * Decides whether an input satisfies the data validation rule of a cell, and lists the choices a
 * list rule offers. A query finds its rule by position, the rule's type selects how the input is
 * read, and the result is compared with bounds, a formula or the list items. Bounds and custom
 * formulas are evaluated at the queried cell after being shifted from the rule's top-left cell. A
 * refused outcome means the query itself could not be answered, while an input that breaks its
 * rule is a completed outcome carrying a verdict. Checking, listing and previewing a source share
 * listItems, so they agree on what a list contains.
 */
#include "tavro/ranges/validation_check.hpp"

#include <algorithm>
#include <cmath>

#include "tavro/address.hpp"
#include "tavro/coerce.hpp"
#include "tavro/model/range.hpp"
#include "tavro/ranges/formula_at.hpp"
#include "tavro/raw_input.hpp"
#include "tavro/reference_rewrite.hpp"
#include "tavro/text_case.hpp"

namespace tavro::ranges {

namespace {

// A missing field and one of another type both read as empty text, so callers test for emptiness
// alone. A number is accepted as its text.
std::string textField(const model::JsonValue& rule, const char* key) {
  const model::JsonValue* v = rule.get(key);
  if (!v) return {};
  if (v->isString()) return v->asString();
  if (v->isNumber()) return numberToText(v->asNumber());
  return {};
}

// Anything but a real logical gives the fallback, including the text "false" and the number 0.
bool flag(const model::JsonValue& rule, const char* key, bool fallback) {
  const model::JsonValue* v = rule.get(key);
  return v && v->isBool() ? v->asBool() : fallback;
}

// Null gives empty text, which inputPasses then treats as a blank entry.
std::string inputText(const model::JsonValue& input) {
  if (input.isString()) return input.asString();
  if (input.isNumber()) return numberToText(input.asNumber());
  if (input.isBool()) return input.asBool() ? "TRUE" : "FALSE";
  return {};
}

// The candidate as the custom formula reads it: typed numbers and logicals converted.
Value typedCandidate(const std::string& text) {
  if (text.empty()) return Blank{};
  const std::string upper = toUpperText(text);
  // The logicals are compared untrimmed, while the numeral is tried on trimmed text. Text that is
  // neither is returned with its spaces.
  if (upper == "TRUE") return true;
  if (upper == "FALSE") return false;
  if (auto n = readNumeral(trimText(text))) return *n;
  return text;
}

// Reads h:m or h:m:s as a fraction of a day: "6:30" is 21600 + 1800 = 23400 seconds, and 23400 /
// 86400 is about 0.2708.
std::optional<double> timeFraction(std::string_view text) {
  int parts[3] = {0, 0, 0};
  int count = 0;
  std::size_t i = 0;
  while (count < 3) {
    std::size_t start = i;
    int v = 0;
    // A part takes at most three digits, so v cannot overflow; a fourth digit then fails the colon
    // test.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 3)
      v = v * 10 + (text[i++] - '0');
    if (i == start) return std::nullopt;
    parts[count++] = v;
    if (i == text.size()) break;
    if (text[i] != ':') return std::nullopt;
    ++i;
  }
  // A lone number such as "6" ends with count 1 and is no time.
  if (i != text.size() || count < 2) return std::nullopt;
  if (parts[0] >= 24 || parts[1] >= 60 || parts[2] >= 60) return std::nullopt;
  return (parts[0] * 3600.0 + parts[1] * 60.0 + parts[2]) / 86400.0;
}

// A bound: a number, numeric text, or a formula evaluated at the cell.
std::optional<double> boundValue(calc::CalculationEngine& engine, std::string_view sheetId, int row,
                                 int col, const model::Range& ruleRange,
                                 const model::JsonValue* bound) {
  if (!bound) return std::nullopt;
  if (bound->isNumber())
    return std::isfinite(bound->asNumber()) ? std::optional<double>(bound->asNumber())
                                            : std::nullopt;
  if (!bound->isString()) return std::nullopt;
  const std::string_view text = trimText(bound->asString());
  if (text.empty()) return std::nullopt;
  if (text.front() != '=') {
    if (auto n = readNumeral(text)) return *n;
    return std::nullopt;
  }
  // The bound is written for the rule's top-left cell. For a rule starting at row 2, a check at
  // row 5 shifts it by 3 rows, so relative references keep their distance.
  const std::string shifted =
      shiftFormulaForCopy(text, row - ruleRange.minRow, col - ruleRange.minCol);
  const Value v = evaluateFormulaAt(engine, sheetId, row, col, shifted);
  // A formula that gives text, a logical, an error or a non-finite number leaves no bound, and
  // compare then fails the input.
  if (const double* d = std::get_if<double>(&v); d && std::isfinite(*d)) return *d;
  return std::nullopt;
}

bool compare(std::string_view op, double x, std::optional<double> a, std::optional<double> b) {
  // Without a first bound nothing passes, not even notEqual or notBetween.
  if (!a) return false;
  if (op == "between" || op == "notBetween" || op.empty()) {
    if (!b) return false;
    // The bounds may come in either order and both ends count as inside: 10 and 1 accept 1 through
    // 10.
    const double lo = std::min(*a, *b), hi = std::max(*a, *b);
    const bool inside = x >= lo && x <= hi;
    return op == "notBetween" ? !inside : inside;
  }
  if (op == "equal") return x == *a;
  if (op == "notEqual") return x != *a;
  if (op == "greaterThan") return x > *a;
  if (op == "lessThan") return x < *a;
  if (op == "greaterThanOrEqual") return x >= *a;
  if (op == "lessThanOrEqual") return x <= *a;
  // An operator not listed above accepts nothing.
  return false;
}

struct SourceRange {
  std::string sheetName;  // empty: the rule's sheet
  model::Range range;
};

// Splits a reference such as ='My Sheet'!$A$1:$B$3 into a sheet name and an ordered range. It does
// not check that the sheet exists; callers resolve the name. Text whose cells cannot be parsed
// gives no result.
std::optional<SourceRange> parseSource(std::string_view text) {
  text = trimText(text);
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  SourceRange out;
  // The last '!' is the separator, so a sheet name that holds one itself stays whole.
  const std::size_t bang = text.rfind('!');
  if (bang != std::string_view::npos) {
    std::string_view name = text.substr(0, bang);
    if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'') {
      std::string unquoted;
      for (std::size_t i = 1; i + 1 < name.size(); ++i) {
        unquoted += name[i];
        // A doubled apostrophe inside the quotes stands for one: after the first is copied the
        // second is skipped, so 'It''s' becomes It's.
        if (name[i] == '\'' && i + 2 < name.size() && name[i + 1] == '\'') ++i;
      }
      out.sheetName = unquoted;
    } else {
      out.sheetName = std::string(name);
    }
    text = text.substr(bang + 1);
  }
  std::string plain;
  // Absolute markers make no difference here, because a list source is not shifted with the cell.
  for (char c : text)
    if (c != '$') plain += c;
  const std::size_t colon = plain.find(':');
  const auto a = parseCellRef(plain.substr(0, colon));
  // With no colon the single cell serves as both corners.
  const auto b = colon == std::string::npos ? a : parseCellRef(plain.substr(colon + 1));
  if (!a || !b) return std::nullopt;
  // The corners may be given in any order: B3:A1 yields the same range as A1:B3.
  out.range = model::Range{std::min(a->row, b->row), std::max(a->row, b->row),
                           std::min(a->col, b->col), std::max(a->col, b->col)};
  return out;
}

}  // namespace

// Walks the rules from the back, so where ranges overlap the rule stored last wins. The pointer
// refers into the sheet's own rule list and must not be kept across a change to it. Null means
// that no rule covers the cell.
const model::JsonValue* validationRuleAt(const model::Sheet& sheet, int row, int col) {
  const auto& rules = sheet.features->dataValidations;
  for (auto it = rules.rbegin(); it != rules.rend(); ++it) {
    const model::JsonValue* odf = it->get("odfPreservedOnly");
    // Rules marked this way are passed over, so an earlier rule covering the cell can still apply.
    if (odf && odf->isBool() && odf->asBool()) continue;
    const model::JsonValue* range = it->get("range");
    if (range && model::normalizeRange(*range).contains(row, col)) return &*it;
  }
  return nullptr;
}

// Collects the items of a list rule from literal text or from a referenced range. A source without
// a leading '=' is literal; with one it is a reference, and a blank source falls back to formula1.
// A reference that cannot be parsed or resolved, or that covers too many cells, gives an empty
// list instead of an error. The result never exceeds kMaxListItems.
std::vector<std::string> listItems(const model::WorkbookModel& model,
                                   calc::CalculationEngine& engine, std::string_view sheetId,
                                   const model::JsonValue& rule) {
  std::vector<std::string> items;
  const std::string source = textField(rule, "source");
  const std::string_view trimmed = trimText(source);
  if (!trimmed.empty() && trimmed.front() != '=') {
    // Literal items: stored `values`, else the source split at commas.
    if (const model::JsonValue* values = rule.get("values"); values && values->isArray()) {
      // Stored values are taken as they are, duplicates and empty texts included, unlike the split
      // below.
      for (const model::JsonValue& v : values->asArray())
        if (items.size() < kMaxListItems && (v.isString() || v.isNumber()))
          items.push_back(v.isString() ? v.asString() : numberToText(v.asNumber()));
      return items;
    }
    std::size_t start = 0;
    // start may equal the size after a trailing comma; that last part is empty and is dropped. "a,
    // b,,a" gives a and b.
    while (start <= source.size() && items.size() < kMaxListItems) {
      const std::size_t comma = source.find(',', start);
      const std::string_view part = trimText(std::string_view(source).substr(
          start, comma == std::string::npos ? std::string::npos : comma - start));
      if (!part.empty() && std::find(items.begin(), items.end(), part) == items.end())
        items.emplace_back(part);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    return items;
  }
  // formula1 is parsed as a reference whether or not it starts with '='.
  std::string ref = trimmed.empty() ? textField(rule, "formula1") : std::string(trimmed);
  const auto parsed = parseSource(ref);
  if (!parsed) return items;
  std::string targetSheet(sheetId);
  if (!parsed->sheetName.empty()) {
    // The name is resolved relative to the rule's sheet; without a name the rule's own sheet is
    // read.
    auto id = engine.resolveSheet(sheetId, parsed->sheetName);
    if (!id) return items;
    targetSheet = *id;
  }
  if (parsed->range.cellCount() > kMaxListSourceCells || !model.sheetById(targetSheet))
    return items;
  // Empty cells give no item (a formula reading them would give 0).
  const model::Sheet* sourceSheet = model.sheetById(targetSheet);
  sourceSheet->cells.forEachRowMajorInRange(
      parsed->range, [&](int row, int col, const model::Cell&) {
        // This return ends just the current callback; the walk goes on and adds nothing more.
        if (items.size() >= kMaxListItems) return;
        const Value v = engine.evaluateCell(targetSheet, row, col);
        if (std::holds_alternative<Blank>(v)) return;
        // Values are calculated, so a formula cell offers its result. Items keep row-major order
        // and repeated values stay.
        std::string text = toText(v);
        if (!text.empty()) items.push_back(std::move(text));
      });
  return items;
}

bool inputPasses(const model::WorkbookModel& model, calc::CalculationEngine& engine,
                 std::string_view sheetId, int row, int col, const model::JsonValue& rule,
                 const model::JsonValue& input, char decimal) {
  const std::string text = inputText(input);
  // Blank input is settled here for every rule type, so allowBlank decides before any list,
  // formula or bound is read.
  if (text.empty()) return flag(rule, "allowBlank", true);
  const std::string type = textField(rule, "type");
  const model::JsonValue* rangeField = rule.get("range");
  // A rule without a range is anchored at the queried cell itself, which makes all formula shifts
  // zero.
  const model::Range ruleRange =
      rangeField ? model::normalizeRange(*rangeField) : model::Range{row, row, col, col};
  if (type == "list") {
    return listAccepts(listItems(model, engine, sheetId, rule), text, decimal);
  }
  if (type == "custom") {
    const std::string formula = textField(rule, "formula1");
    if (trimText(formula).empty()) return false;
    std::string f = formula.front() == '=' ? formula : "=" + formula;
    f = shiftFormulaForCopy(f, row - ruleRange.minRow, col - ruleRange.minCol);
    // Numbers and logicals go to the formula as they are; text is first converted as if typed. The
    // candidate is handed to the evaluation, and the model is not changed.
    const Value candidate = input.isString()   ? typedCandidate(text)
                            : input.isNumber() ? Value(input.asNumber())
                                               : Value(input.asBool());
    return countsAsTrue(evaluateFormulaAt(engine, sheetId, row, col, f, &candidate));
  }
  // The remaining types reduce the input to one number x and share the comparison at the end. A
  // type with no branch of its own is compared as a plain number.
  std::optional<double> x;
  if (input.isNumber()) {
    x = input.asNumber();
  } else if (type == "textLength") {
    // Length is counted in UTF-16 units, so a character outside the basic plane counts as 2.
    x = static_cast<double>(utf16Length(text));
  } else if (type == "date") {
    // A plain numeral is taken as the date's number before date text is tried; time does the same.
    x = readNumeral(trimText(text));
    if (!x) x = parseDateInput(trimText(text));
  } else if (type == "time") {
    x = readNumeral(trimText(text));
    if (!x) x = timeFraction(trimText(text));
  } else {
    x = readNumeral(trimText(text));
  }
  // For a text length a number is measured as written: 12.5 becomes "12.5" and gives 4, replacing
  // the 12.5 set above.
  if (type == "textLength" && input.isNumber()) x = static_cast<double>(utf16Length(text));
  if (!x || !std::isfinite(*x)) return false;
  // 3.0 counts as whole and 3.5 does not.
  if (type == "whole" && *x != std::trunc(*x)) return false;
  const std::string op = textField(rule, "operator");
  const auto a = boundValue(engine, sheetId, row, col, ruleRange, rule.get("formula1"));
  const auto b = boundValue(engine, sheetId, row, col, ruleRange, rule.get("formula2"));
  return compare(op.empty() ? "between" : op, *x, a, b);
}

namespace {

// A numeral written with the given decimal sign (a comma language writes "1,5").
std::optional<double> localNumber(std::string_view text, char decimal) {
  text = trimText(text);
  if (text.empty()) return std::nullopt;
  if (decimal == ',') {
    // Text with the other sign is turned down, not reinterpreted: with a decimal comma "1,5" is
    // 1.5 and "1.5" is no number. The point case below mirrors this.
    if (text.find('.') != std::string_view::npos) return std::nullopt;
    std::string swapped(text);
    std::replace(swapped.begin(), swapped.end(), ',', '.');
    return readNumeral(swapped);
  }
  if (text.find(',') != std::string_view::npos) return std::nullopt;
  return readNumeral(text);
}

}  // namespace

// Accepts an exact, case-sensitive text match first, then equality as numbers. With a decimal
// comma, typed "1,50" matches the item "1.5" because both read as 1.5. Text that is no number has
// just the exact match.
bool listAccepts(const std::vector<std::string>& items, std::string_view typed, char decimal) {
  if (std::find(items.begin(), items.end(), typed) != items.end()) return true;
  const auto x = localNumber(typed, decimal);
  if (!x) return false;
  // Items are shown with the point (the core's display texts) or written in the language.
  return std::any_of(items.begin(), items.end(), [&](const std::string& item) {
    // The point form is tried first for each item, and the language's own form when that fails.
    auto y = localNumber(item, '.');
    if (!y && decimal != '.') y = localNumber(item, decimal);
    return y && *y == *x;
  });
}

// Builds the verdict for an input already found to break the rule; it tests nothing itself.
// Missing or empty title and message texts get defaults, and an unknown error style becomes Stop,
// the strictest choice.
ValidationVerdict refusalOf(const model::JsonValue& rule) {
  ValidationVerdict v;
  v.allowed = false;
  v.hasRule = true;
  v.ruleId = textField(rule, "id");
  const std::string style = textField(rule, "errorStyle");
  v.style = style == "warning"       ? AlertStyle::Warning
            : style == "information" ? AlertStyle::Information
                                     : AlertStyle::Stop;
  v.showAlert = flag(rule, "showErrorMessage", true);
  v.title = textField(rule, "errorTitle");
  if (v.title.empty()) v.title = std::string(kDefaultAlertTitle);
  v.message = textField(rule, "errorMessage");
  if (v.message.empty()) v.message = "The value is not allowed by data validation.";
  return v;
}

Outcome<ValidationVerdict> checkValidation(const model::WorkbookModel& model,
                                           calc::CalculationEngine& engine,
                                           const ValidationQuery& query) {
  using R = Outcome<ValidationVerdict>;
  const model::Sheet* sheet = model.sheetById(query.sheet);
  if (!sheet) return R::refused("The sheet does not exist.");
  if (query.input.isArray() || query.input.isObject())
    return R::refused("A cell input must be a single value.");
  const model::JsonValue* rule = validationRuleAt(*sheet, query.row, query.col);
  ValidationVerdict verdict;
  // A cell without a rule gets the default verdict, with hasRule left unset.
  if (!rule) return R::done(verdict);
  verdict.hasRule = true;
  verdict.ruleId = textField(*rule, "id");
  // Any value other than "," selects the point, including an absent one.
  const char decimal = query.decimal && *query.decimal == "," ? ',' : '.';
  if (inputPasses(model, engine, query.sheet, query.row, query.col, *rule, query.input, decimal))
    return R::done(verdict);
  return R::done(refusalOf(*rule));
}

Outcome<ListItems> validationListItems(const model::WorkbookModel& model,
                                       calc::CalculationEngine& engine, const CellQuery& query) {
  using R = Outcome<ListItems>;
  const model::Sheet* sheet = model.sheetById(query.sheet);
  if (!sheet) return R::refused("The sheet does not exist.");
  ListItems out;
  const model::JsonValue* rule = validationRuleAt(*sheet, query.row, query.col);
  // No rule, or a rule of another type, is a normal answer with isList left unset.
  if (!rule || textField(*rule, "type") != "list") return R::done(out);
  out.isList = true;
  out.showDropdown = flag(*rule, "showDropdown", true);
  out.items = listItems(model, engine, query.sheet, *rule);
  return R::done(out);
}

}  // namespace tavro::ranges

namespace tavro::ranges {

// Previews a source before it belongs to a rule. It wraps the text in a temporary list rule and
// passes that to listItems, so the preview matches what the finished rule would offer.
Outcome<SourceItems> validationSourceItems(const model::WorkbookModel& model,
                                           calc::CalculationEngine& engine,
                                           const SourceQuery& query) {
  using R = Outcome<SourceItems>;
  if (!model.sheetById(query.sheet)) return R::refused("The sheet does not exist.");
  if (query.source.size() > 8192) return R::refused("The source is too long.");
  SourceItems out;
  const std::string_view text = trimText(query.source);
  out.isRange = !text.empty() && text.front() == '=';
  if (out.isRange) {
    const auto parsed = parseSource(text);
    // A bad reference or unknown sheet is reported through the resolved field, not as a refusal.
    if (!parsed) return R::done(out);
    if (!parsed->sheetName.empty() && !engine.resolveSheet(query.sheet, parsed->sheetName))
      return R::done(out);
    // The size is reported even above the cell limit of listItems; such a source is resolved but
    // has no items.
    out.cells = double(parsed->range.cellCount());
  }
  out.resolved = true;
  model::JsonObject rule;
  rule.set("type", std::string("list"));
  rule.set("source", std::string(text));
  out.items = listItems(model, engine, query.sheet, model::JsonValue(std::move(rule)));
  return R::done(out);
}

}  // namespace tavro::ranges
