/*
 * Builds the OpenDocument markup for one sheet's comments, validation rules, active filter and
 * conditional formats. A rule or filter criterion that cannot be expressed is skipped and reported
 * as a warning instead of being written in part. Filters are reshaped into a list of alternatives,
 * each a list of conditions that must all hold, because the output nests its conditions that way.
 * Results come back as separate fragments, some keyed by cell position, for the caller to place.
 * The conditional styles are shared between calls: one collection passed for several sheets gives
 * equal formats one name.
 */
#include "document/ods_sheet_features.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "document/ods_address.hpp"
#include "document/xml_text.hpp"
#include "tavro/coerce.hpp"
#include "tavro/document/open_formula.hpp"
#include "tavro/model/record_fields.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/text_case.hpp"

namespace tavro::document {
namespace {

using model::flagAt;
using model::JsonValue;
using model::textAt;

constexpr int kMaxRow = 100'000;
constexpr long long kMaxValidatedCells = 40'000;
// Limits on the expanded filter, since each criterion with alternatives multiplies the number of
// branches.
constexpr std::size_t kMaxBranches = 8;
constexpr std::size_t kMaxConditions = 32;
constexpr std::size_t kMaxFilterText = 1024;
constexpr std::size_t kMaxListItems = 500;
constexpr std::size_t kMaxCommentText = 10'000;

std::string trimmed(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

// A plain decimal number as OpenDocument formulas write it.
std::optional<std::string> decimalText(std::string_view text) {
  const std::string t = trimmed(text);
  // Accepts an optional sign, digits and at most one point: "-.5" and "5." pass, "1e5", "1,5" and
  // "." do not. The text is returned as typed apart from the trimming, so a plus sign or trailing
  // zeros remain.
  if (t.empty() || t.size() > 40) return std::nullopt;
  std::size_t i = 0;
  if (t[i] == '-' || t[i] == '+') ++i;
  bool digits = false, point = false;
  for (; i < t.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(t[i])))
      digits = true;
    else if (t[i] == '.' && !point)
      point = true;
    else
      return std::nullopt;
  }
  if (!digits) return std::nullopt;
  return t;
}

// A bound of a validation rule: a number, or a formula that translates (without "of:=").
std::optional<std::string> boundText(const JsonValue* v) {
  if (!v) return std::nullopt;
  if (v->isFiniteNumber()) {
    std::string out;
    appendNumberText(out, v->asNumber());
    return out;
  }
  if (!v->isString()) return std::nullopt;
  const std::string t = trimmed(v->asString());
  // Tries a number first, so the text " 10 " gives 10. Other text has to begin with an equals sign
  // and translate; words such as "today" give nothing, and the caller then skips the whole rule.
  if (auto d = decimalText(t)) return d;
  if (!t.empty() && t.front() == '=') {
    if (auto of = openFormula(t); of && of->rfind("of:=", 0) == 0) return of->substr(4);
  }
  return std::nullopt;
}

// Writes the comparison half of a condition. With bounds 1 and 10, "between" gives name(1,10);
// "greaterThan" with 5 puts the sign after the subject, as in cell-content()>5. An empty operator
// counts as "between". Nothing is returned for an unknown operator or a bound that does not
// translate; the second bound is read only for the two range forms.
std::optional<std::string> comparison(const std::string& op, const JsonValue& rule,
                                      const char* between, const char* notBetween,
                                      const char* subject) {
  const auto a = boundText(rule.get("formula1"));
  if (!a) return std::nullopt;
  if (op == "between" || op == "notBetween" || op.empty()) {
    const auto b = boundText(rule.get("formula2"));
    if (!b) return std::nullopt;
    // The condition grammar separates the bounds with a comma (LibreOffice drops ";").
    return std::string(op == "notBetween" ? notBetween : between) + "(" + *a + "," + *b + ")";
  }
  static const std::pair<const char*, const char*> ops[] = {
      {"equal", "="},    {"notEqual", "!="},           {"greaterThan", ">"},
      {"lessThan", "<"}, {"greaterThanOrEqual", ">="}, {"lessThanOrEqual", "<="}};
  for (const auto& [name, sign] : ops)
    if (op == name) return std::string(subject) + sign + *a;
  return std::nullopt;
}

// "=Sheet2!A1:A5" → [$'Sheet2'.A1:.A5]; nothing for other text or an unknown sheet.
std::optional<std::string> listSource(const model::WorkbookModel& wb, const model::Sheet& own,
                                      std::string_view source) {
  std::string s = trimmed(source.substr(1));
  std::string sheetName = own.name;
  // The last exclamation mark splits off the sheet, as a quoted sheet name may contain one itself.
  // Without a prefix the range belongs to the rule's own sheet.
  if (const auto bang = s.rfind('!'); bang != std::string::npos) {
    std::string prefix = s.substr(0, bang);
    s = s.substr(bang + 1);
    if (prefix.size() >= 2 && prefix.front() == '\'' && prefix.back() == '\'') {
      std::string inner;
      // Removes the outer quotes and halves doubled ones, so 'It''s' becomes It's. The i + 2 bound
      // keeps the closing quote from being taken as the second of a pair.
      for (std::size_t i = 1; i + 1 < prefix.size(); ++i) {
        inner += prefix[i];
        if (prefix[i] == '\'' && i + 2 < prefix.size() && prefix[i + 1] == '\'') ++i;
      }
      prefix = inner;
    }
    const auto found = std::find_if(wb.sheets().begin(), wb.sheets().end(), [&](const auto& sh) {
      return toLowerText(sh->name) == toLowerText(prefix);
    });
    if (found == wb.sheets().end()) return std::nullopt;
    sheetName = (*found)->name;
  }
  // Parses one cell such as $B$3 into zero-based row and column, here 2 and 1. The caps of three
  // letters and seven digits keep the sums small; longer input leaves characters unread and fails
  // the final check.
  const auto cell = [](std::string_view t) -> std::optional<std::pair<long, long>> {
    std::size_t i = 0;
    if (i < t.size() && t[i] == '$') ++i;
    long col = 0;
    std::size_t letters = 0;
    while (i < t.size() && std::isalpha(static_cast<unsigned char>(t[i])) && letters < 3) {
      // Letters count in base 26 with A as 1: AB is 1 * 26 + 2 = 28, so index 27 after the final
      // subtraction.
      col = col * 26 + (std::toupper(static_cast<unsigned char>(t[i])) - 'A' + 1);
      ++i;
      ++letters;
    }
    if (letters == 0) return std::nullopt;
    if (i < t.size() && t[i] == '$') ++i;
    long row = 0;
    std::size_t digits = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])) && digits < 7) {
      row = row * 10 + (t[i] - '0');
      ++i;
      ++digits;
    }
    // All characters must be used up, so names like "Prices", whole columns like "A" and trailing
    // text are refused, as is row 0.
    if (digits == 0 || i != t.size() || row < 1 || row > model::MAX_ROWS || col > model::MAX_COLS)
      return std::nullopt;
    return std::pair{row - 1, col - 1};
  };
  const auto colon = s.find(':');
  const auto first =
      cell(colon == std::string::npos ? std::string_view(s) : std::string_view(s).substr(0, colon));
  const auto second =
      colon == std::string::npos ? first : cell(std::string_view(s).substr(colon + 1));
  if (!first || !second) return std::nullopt;
  std::string out = "[$" + odsQuotedSheet(sheetName) + "." + odsColumnLetters(first->second) +
                    std::to_string(first->first + 1);
  if (colon != std::string::npos)
    out += ":." + odsColumnLetters(second->second) + std::to_string(second->first + 1);
  return out + "]";
}

// Returns the condition as plain text, not yet escaped for XML, or nothing when the rule cannot be
// expressed. odsSheetFeatures escapes the text and turns a missing result into a skipped rule.
std::optional<std::string> validationCondition(const model::WorkbookModel& wb,
                                               const model::Sheet& sheet, const JsonValue& rule) {
  const std::string type = textAt(&rule, "type");
  const std::string op = textAt(&rule, "operator");
  if (type == "list") {
    const std::string source = trimmed(textAt(&rule, "source"));
    if (!source.empty() && source.front() == '=') {
      const auto ref = listSource(wb, sheet, source);
      if (!ref) return std::nullopt;
      return "of:cell-content-is-in-list(" + *ref + ")";
    }
    std::vector<std::string> items;
    // A values array takes precedence over the comma-separated source, even when it is empty. Its
    // items are taken as they are, while items split from the source are trimmed.
    if (const JsonValue* values = rule.get("values"); values && values->isArray()) {
      for (const auto& v : values->asArray())
        if (v.isString()) items.push_back(v.asString());
    } else {
      std::size_t start = 0;
      // The bound includes the end of the text so that a trailing comma yields a last empty item.
      // "Yes, No," gives Yes, No and an empty item, which is removed below.
      while (start <= source.size()) {
        const auto comma = source.find(',', start);
        items.push_back(trimmed(std::string_view(source).substr(
            start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    }
    items.erase(std::remove(items.begin(), items.end(), std::string()), items.end());
    if (items.empty() || items.size() > kMaxListItems) return std::nullopt;
    std::string list;
    for (const auto& item : items) {
      if (!list.empty()) list += ';';
      list += '"';
      // A quote inside an item is doubled so that it does not end the string: 5" becomes "5""".
      // Items are joined with semicolons, as in "Yes";"No".
      for (char c : item) {
        list += c;
        if (c == '"') list += '"';
      }
      list += '"';
    }
    return "of:cell-content-is-in-list(" + list + ")";
  }
  if (type == "custom") {
    // The formula may be stored with or without its equals sign; openFormula is handed one that
    // has it. The result "of:=X" is rewritten as of:is-true-formula(X).
    const auto of = openFormula(trimmed(textAt(&rule, "formula1")).rfind('=', 0) == 0
                                    ? trimmed(textAt(&rule, "formula1"))
                                    : "=" + trimmed(textAt(&rule, "formula1")));
    if (!of || of->rfind("of:=", 0) != 0) return std::nullopt;
    return "of:is-true-formula(" + of->substr(4) + ")";
  }
  static const std::pair<const char*, const char*> kinds[] = {
      {"whole", "cell-content-is-whole-number()"},
      {"decimal", "cell-content-is-decimal-number()"},
      {"date", "cell-content-is-date()"},
      {"time", "cell-content-is-time()"}};
  // Joins the type test with the comparison. A whole number between 1 and 10 becomes
  // of:cell-content-is-whole-number() and cell-content-is-between(1,10).
  for (const auto& [name, test] : kinds) {
    if (type != name) continue;
    const auto cmp = comparison(op, rule, "cell-content-is-between", "cell-content-is-not-between",
                                "cell-content()");
    if (!cmp) return std::nullopt;
    return std::string("of:") + test + " and " + *cmp;
  }
  if (type == "textLength") {
    const auto cmp =
        comparison(op, rule, "cell-content-text-length-is-between",
                   "cell-content-text-length-is-not-between", "cell-content-text-length()");
    if (!cmp) return std::nullopt;
    return "of:" + *cmp;
  }
  return std::nullopt;
}

// Writes one paragraph per line, accepting both line feed and carriage return plus line feed.
// Empty text still gives one empty paragraph, and a final line feed gives an extra empty one.
void appendParagraphs(std::string& out, std::string_view text) {
  std::size_t start = 0;
  while (true) {
    const auto nl = text.find('\n', start);
    std::string_view line =
        text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    appendOdsParagraph(out, line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
}

// Counts characters by their UTF-8 lead bytes, so the cut does not fall inside a character of
// well-formed text. The min covers a last character whose bytes are incomplete. The result is a
// view and depends on the original text.
std::string_view utf8Prefix(std::string_view text, std::size_t maxChars) {
  std::size_t chars = 0, i = 0;
  while (i < text.size() && chars < maxChars) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++chars;
  }
  return text.substr(0, std::min(i, text.size()));
}

// --- filters ---

struct FilterCondition {
  // Column offset from the left edge of the filter range, not a sheet column.
  int field = 0;
  std::string op;
  std::string value;
  bool number = false;
  std::vector<std::string> set;  // filter-set items (a value list)
};
using Branch = std::vector<FilterCondition>;
using Alternatives = std::vector<Branch>;

// Translates a single comparison into one branch with one condition. Stored numbers are first
// written as text. A missing, empty or overlong value or an unknown operator gives nothing, and
// the criterion is then counted as skipped.
std::optional<Alternatives> conditionAlternatives(const JsonValue& c, int field) {
  static const std::pair<const char*, const char*> ops[] = {
      {"equal", "="},         {"notEqual", "!="}, {"greater", ">"},
      {"greaterEqual", ">="}, {"less", "<"},      {"lessEqual", "<="}};
  const std::string op = textAt(&c, "operator");
  const JsonValue* v = c.get("value");
  std::string value;
  if (v && v->isString())
    value = v->asString();
  else if (v && v->isFiniteNumber())
    appendNumberText(value, v->asNumber());
  if (value.empty() || value.size() > kMaxFilterText) return std::nullopt;
  for (const auto& [name, sign] : ops) {
    if (op != name) continue;
    FilterCondition f{field, sign, value, decimalText(value).has_value(), {}};
    return Alternatives{Branch{f}};
  }
  return std::nullopt;
}

// Outer list entries are joined by "or" and the conditions within a branch by "and". An "or"
// compound therefore gives two branches of one condition, and an "and" compound one branch of two.
std::optional<Alternatives> criterionAlternatives(const JsonValue& criterion, int field) {
  const std::string type = textAt(&criterion, "type");
  if (type == "condition") return conditionAlternatives(criterion, field);
  if (type == "compound") {
    const JsonValue* first = criterion.get("first");
    const JsonValue* second = criterion.get("second");
    if (!first || !second) return std::nullopt;
    const auto a = conditionAlternatives(*first, field);
    const auto b = conditionAlternatives(*second, field);
    // Both halves must translate: keeping only one would change which rows pass the filter.
    if (!a || !b) return std::nullopt;
    const std::string logic = textAt(&criterion, "logic");
    Alternatives out;
    if (logic == "or") {
      out = *a;
      out.insert(out.end(), b->begin(), b->end());
    } else {
      for (const Branch& x : *a)
        for (const Branch& y : *b) {
          Branch joined = x;
          joined.insert(joined.end(), y.begin(), y.end());
          out.push_back(std::move(joined));
        }
    }
    return out;
  }
  if (type == "top10") {
    const JsonValue* v = criterion.get("value");
    if (!v || !v->isFiniteNumber() || v->asNumber() <= 0 || v->asNumber() > 100'000)
      return std::nullopt;
    const bool top = flagAt(&criterion, "top", true);
    const bool percent = flagAt(&criterion, "percent", false);
    // The count is cut to a whole number and a percentage is held to 100: the top 150 percent is
    // written as 100 with the operator "top percent".
    double n = std::floor(v->asNumber());
    if (percent) n = std::min(n, 100.0);
    std::string value;
    appendNumberText(value, n);
    FilterCondition f{field,
                      std::string(top ? "top" : "bottom") + (percent ? " percent" : " values"),
                      value,
                      true,
                      {}};
    return Alternatives{Branch{f}};
  }
  if (type == "values") {
    const JsonValue* allowed = criterion.get("allowed");
    if (!allowed || !allowed->isArray() || allowed->asArray().empty() ||
        allowed->asArray().size() > kMaxListItems)
      return std::nullopt;
    // The whole criterion is refused if one allowed key cannot be written, because leaving that
    // key out would hide rows that should stay visible.
    FilterCondition f{field, "=", "", false, {}};
    for (const auto& item : allowed->asArray()) {
      if (!item.isString()) return std::nullopt;
      const std::string& key = item.asString();
      // Texts and numbers as the cells show them; blanks and logicals have no plain form here.
      std::string value;
      if (key.rfind("string:", 0) == 0)
        value = key.substr(7);
      else if (key.rfind("number:", 0) == 0)
        value = key.substr(7);
      else
        return std::nullopt;
      if (value.size() > kMaxFilterText) return std::nullopt;
      f.set.push_back(value);
    }
    // The set has at least one item here, because an empty list was refused above. The first item
    // also fills the value attribute that appendCondition writes for each condition.
    f.value = f.set.front();
    return Alternatives{Branch{f}};
  }
  return std::nullopt;
}

void appendCondition(std::string& out, const FilterCondition& c) {
  out += "<table:filter-condition table:field-number=\"" + std::to_string(c.field) +
         "\" table:value=\"";
  appendXmlAttribute(out, c.value);
  out += "\" table:operator=\"";
  appendXmlAttribute(out, c.op);
  // A number-typed condition loses its value in LibreOffice 7.4; untyped, it reads the number
  // back as one and compares numerically.
  out += c.number ? "\"" : "\" table:data-type=\"text\"";
  if (c.set.empty()) {
    out += "/>";
    return;
  }
  out += '>';
  for (const auto& item : c.set) {
    out += "<table:filter-set-item table:value=\"";
    appendXmlAttribute(out, item);
    out += "\"/>";
  }
  out += "</table:filter-condition>";
}

// --- conditional formats ---

std::string hexColor(const JsonValue* record, const char* key, const char* fallback) {
  // Accepts only a hash sign with six hex digits. Callers paste the result into attributes without
  // escaping, so this check must stay as strict. An empty fallback means that no colour is set.
  const std::string v = textAt(record, key);
  const bool ok = v.size() == 7 && v[0] == '#' && std::all_of(v.begin() + 1, v.end(), [](char c) {
                    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                  });
  return ok ? v : std::string(fallback);
}

// Conditional-format targets always name both ends, even for one cell.
std::string targetAddress(const std::string& sheet, const model::Range& r) {
  const std::string s = odsSheetReference(sheet);
  return s + "." + odsColumnLetters(r.minCol) + std::to_string(r.minRow + 1) + ":" + s + "." +
         odsColumnLetters(r.maxCol) + std::to_string(r.maxRow + 1);
}

}  // namespace

// Keeps one style per distinct property markup. The new entry is already in names_ when its size
// is read, so the first style is ConditionalStyle_1, and xml_ grows only when a name is new.
const std::string& OdsConditionalStyles::nameFor(const std::string& properties) {
  auto [it, added] = names_.try_emplace(properties);
  if (added) {
    it->second = "ConditionalStyle_" + std::to_string(names_.size());
    xml_ += "<style:style style:name=\"" + it->second +
            "\" style:family=\"table-cell\" style:parent-style-name=\"Default\">" + properties +
            "</style:style>";
  }
  return it->second;
}

// Combines the criteria of the filtered columns, which must hold together, into one list of
// alternatives. skipped is reset here and counts the criteria left out; an empty result means that
// no condition was set or none could be written.
std::string odsFilterXml(const model::Sheet& sheet, std::size_t& skipped) {
  const JsonValue& filter = sheet.features->autoFilter;
  skipped = 0;
  if (!filter.isObject() || !filter.get("range")) return {};
  const model::Range range = model::normalizeRange(*filter.get("range"));
  const JsonValue* criteria = filter.get("criteria");
  if (!criteria || !criteria->isObject()) return {};
  // One empty branch is the neutral start: joining it with the first criterion gives that
  // criterion unchanged. An empty list would make each product empty.
  Alternatives form{Branch{}};
  for (const auto& member : criteria->asObject().members()) {
    char* end = nullptr;
    const long col = std::strtol(member.key.c_str(), &end, 10);
    // Keys are column numbers as text. The end pointer refuses an empty key or one with trailing
    // characters such as "3x". In a filter over columns 2 to 5, key "3" becomes field 1.
    if (end == member.key.c_str() || *end != '\0' || col < range.minCol || col > range.maxCol) {
      ++skipped;
      continue;
    }
    const auto alts = criterionAlternatives(member.value, static_cast<int>(col - range.minCol));
    if (!alts || alts->empty()) {
      ++skipped;
      continue;
    }
    // Spreads the "and" between columns over the "or" within them: A joined with B or C gives the
    // branches A, B and A, C.
    Alternatives next;
    for (const Branch& b : form)
      for (const Branch& a : *alts) {
        Branch joined = b;
        joined.insert(joined.end(), a.begin(), a.end());
        next.push_back(std::move(joined));
      }
    // The limits are tested on the product before it replaces form, so a criterion that is too
    // large drops out alone. Three columns with two alternatives each give 8 branches and 24
    // conditions, which fits; a fourth would give 16 branches and is skipped.
    std::size_t conditions = 0;
    for (const Branch& b : next) conditions += b.size();
    if (next.size() > kMaxBranches || conditions > kMaxConditions) {
      ++skipped;
      continue;
    }
    form = std::move(next);
  }
  if (form.size() == 1 && form.front().empty()) return {};
  std::string out = "<table:filter>";
  const auto branch = [&](const Branch& b) {
    if (b.size() == 1) {
      appendCondition(out, b.front());
      return;
    }
    out += "<table:filter-and>";
    for (const auto& c : b) appendCondition(out, c);
    out += "</table:filter-and>";
  };
  if (form.size() == 1) {
    branch(form.front());
  } else {
    out += "<table:filter-or>";
    for (const Branch& b : form) branch(b);
    out += "</table:filter-or>";
  }
  out += "</table:filter>";
  return out;
}

// The sheet number is built into the names of validations and the filter range, so each sheet in a
// document needs its own. styles is added to, not reset, so its markup is complete only after the
// last sheet has been processed.
OdsSheetFeatures odsSheetFeatures(const model::WorkbookModel& wb, const model::Sheet& sheet,
                                  std::size_t sheetNumber, OdsConditionalStyles& styles) {
  OdsSheetFeatures out;
  const model::SheetFeatures& f = *sheet.features;
  const std::string number = std::to_string(sheetNumber);

  // Comments: an annotation in the cell, with its author and the first 10,000 characters.
  for (const JsonValue& c : f.comments) {
    const JsonValue* row = c.get("row");
    const JsonValue* col = c.get("col");
    if (!row || !col || !row->isFiniteNumber() || !col->isFiniteNumber()) continue;
    const int r = static_cast<int>(row->asNumber());
    const int k = static_cast<int>(col->asNumber());
    if (r < 0 || r > kMaxRow || k < 0 || k >= model::MAX_COLS) continue;
    std::string& xml = out.cellContent[odsPositionKey(r, k)];
    xml += "<office:annotation>";
    if (const std::string author = textAt(&c, "author"); !author.empty()) {
      xml += "<dc:creator>";
      appendXmlText(xml, author);
      xml += "</dc:creator>";
    }
    // The prefix is a view into the text that textAt returns, so it has to be used up within this
    // statement; kept in a variable, it could outlive that text.
    appendParagraphs(xml, utf8Prefix(textAt(&c, "text"), kMaxCommentText));
    xml += "</office:annotation>";
  }

  // Validation rules, in order; a later rule over a cell wins, as in the editor.
  long long validated = 0;
  bool skippedRule = false;
  std::size_t ruleNumber = 0;
  for (const JsonValue& rule : f.dataValidations) {
    // Counts skipped rules as well, so a name follows the rule's place in the list: if the first
    // is skipped, the second on sheet 1 is still val1_2.
    ++ruleNumber;
    const JsonValue* rangeValue = rule.get("range");
    if (!rangeValue || !rangeValue->isObject()) {
      skippedRule = true;
      continue;
    }
    model::Range r = model::normalizeRange(*rangeValue);
    // Cutting the range first means that only written rows count towards the total: one column
    // from row 99,990 to 200,000 counts as 11 cells. A range that starts past the limit ends up
    // with minRow above maxRow and is skipped.
    r.maxRow = std::min(r.maxRow, kMaxRow);
    if (r.minRow > r.maxRow || validated + r.cellCount() > kMaxValidatedCells) {
      skippedRule = true;
      continue;
    }
    const auto condition = validationCondition(wb, sheet, rule);
    if (!condition) {
      skippedRule = true;
      continue;
    }
    validated += r.cellCount();
    const std::string name = "val" + number + "_" + std::to_string(ruleNumber);
    std::string& x = out.validationsXml;
    x += "<table:content-validation table:name=\"" + name + "\" table:condition=\"";
    appendXmlAttribute(x, *condition);
    x += "\" table:allow-empty-cell=\"";
    x += flagAt(&rule, "allowBlank", true) ? "true" : "false";
    x += "\" table:base-cell-address=\"";
    appendXmlAttribute(x, odsCellAddress(sheet.name, r.minRow, r.minCol));
    x += '"';
    if (textAt(&rule, "type") == "list")
      x += flagAt(&rule, "showDropdown", true) ? " table:display-list=\"unsorted\""
                                               : " table:display-list=\"none\"";
    x += '>';
    const std::string inputTitle = textAt(&rule, "inputTitle");
    const std::string inputText = textAt(&rule, "inputMessage");
    // Input help is off unless switched on, while the error message below is on unless switched
    // off. Each also needs a title or a text.
    if (flagAt(&rule, "showInputMessage", false) && (!inputTitle.empty() || !inputText.empty())) {
      x += "<table:help-message table:title=\"";
      appendXmlAttribute(x, inputTitle);
      x += "\" table:display=\"true\">";
      appendParagraphs(x, inputText);
      x += "</table:help-message>";
    }
    const std::string errorTitle = textAt(&rule, "errorTitle");
    const std::string errorText = textAt(&rule, "errorMessage");
    if (flagAt(&rule, "showErrorMessage", true) && (!errorTitle.empty() || !errorText.empty())) {
      std::string style = textAt(&rule, "errorStyle");
      // An empty or unknown style becomes "stop", which also keeps other text out of the unescaped
      // attribute.
      if (style != "warning" && style != "information") style = "stop";
      x += "<table:error-message table:title=\"";
      appendXmlAttribute(x, errorTitle);
      x += "\" table:display=\"true\" table:message-type=\"" + style + "\">";
      appendParagraphs(x, errorText);
      x += "</table:error-message>";
    }
    x += "</table:content-validation>";
    // Plain assignment lets a later rule replace the name in overlapping cells; the earlier
    // definition stays in the markup for its other cells.
    for (int row = r.minRow; row <= r.maxRow; ++row)
      for (int col = r.minCol; col <= r.maxCol; ++col)
        out.validationNames[odsPositionKey(row, col)] = name;
  }
  if (skippedRule) out.warnings.emplace_back("complex or large data validation rules");

  // The active filter as a database range with its buttons and conditions.
  if (f.autoFilter.isObject() && f.autoFilter.get("range") &&
      f.autoFilter.get("range")->isObject()) {
    const model::Range r = model::normalizeRange(*f.autoFilter.get("range"));
    std::size_t skipped = 0;
    const std::string condition = odsFilterXml(sheet, skipped);
    std::string& d = out.databaseRange;
    d += "<table:database-range table:name=\"_tavro_filter_" + number +
         "\" table:target-range-address=\"";
    appendXmlAttribute(d, odsRangeAddress(sheet.name, r));
    d += "\" table:display-filter-buttons=\"true\" table:contains-header=\"true\">";
    d += condition;
    d += "</table:database-range>";
    if (skipped)
      out.warnings.push_back(std::to_string(skipped) +
                             " unsupported active filter criterion/criteria (range, buttons and "
                             "supported conditions are preserved)");
  }

  // Conditional formats in the Calc extension form.
  std::string formats;
  bool unsupported = false, visualLoss = false, stops = false;
  for (const JsonValue& rule : f.conditionalFormats) {
    const JsonValue* rangeValue = rule.get("range");
    if (!rangeValue || !rangeValue->isObject()) {
      unsupported = true;
      continue;
    }
    const model::Range r = model::normalizeRange(*rangeValue);
    const std::string type = textAt(&rule, "type");
    const JsonValue* visual = rule.get("visual");
    if (flagAt(&rule, "stopIfTrue", false)) stops = true;
    std::string body;
    static const std::pair<const char*, const char*> simple[] = {
        {"greater", ">"},      {"greaterOrEqual", ">="}, {"less", "<"},
        {"lessOrEqual", "<="}, {"equal", "="},           {"notEqual", "!="}};
    const auto sign = std::find_if(std::begin(simple), std::end(simple),
                                   [&](const auto& p) { return type == p.first; });
    if (sign != std::end(simple)) {
      const auto value = decimalText(textAt(&rule, "value"));
      const JsonValue* style = rule.get("style");
      std::string props;
      if (style && style->isObject()) {
        const std::string fill = hexColor(style, "fillColor", "");
        const std::string text = hexColor(style, "textColor", "");
        if (!fill.empty())
          props += "<style:table-cell-properties fo:background-color=\"" + fill + "\"/>";
        std::string textProps;
        if (!text.empty()) textProps += " fo:color=\"" + text + "\"";
        if (flagAt(style, "bold", false)) textProps += " fo:font-weight=\"bold\"";
        if (flagAt(style, "italic", false)) textProps += " fo:font-style=\"italic\"";
        if (!textProps.empty()) props += "<style:text-properties" + textProps + "/>";
      }
      // A rule without any formatting has nothing to apply. Testing this before nameFor keeps
      // unused styles out of the shared collection.
      if (!value || props.empty()) {
        unsupported = true;
        continue;
      }
      body = "<calcext:condition calcext:apply-style-name=\"" + styles.nameFor(props) +
             "\" calcext:value=\"";
      appendXmlAttribute(body, std::string(sign->second) + *value);
      // Uses targetAddress with the top-left cell at both ends and keeps the part before the
      // colon, which gives the sheet and one cell.
      const std::string base = targetAddress(sheet.name, {r.minRow, r.minRow, r.minCol, r.minCol});
      body += "\" calcext:base-cell-address=\"";
      appendXmlAttribute(body, base.substr(0, base.find(':')));
      body += "\"/>";
    } else if (type == "colorScale") {
      // The output has fixed entries for minimum, 50th percentile and maximum, so stored
      // thresholds only raise the warning.
      if (visual && visual->get("thresholds")) visualLoss = true;
      body =
          "<calcext:color-scale>"
          "<calcext:color-scale-entry calcext:value=\"0\" calcext:type=\"minimum\" "
          "calcext:color=\"" +
          hexColor(visual, "minColor", "#f8696b") +
          "\"/><calcext:color-scale-entry calcext:value=\"50\" calcext:type=\"percentile\" "
          "calcext:color=\"" +
          hexColor(visual, "midColor", "#ffeb84") +
          "\"/><calcext:color-scale-entry calcext:value=\"0\" calcext:type=\"maximum\" "
          "calcext:color=\"" +
          hexColor(visual, "maxColor", "#63be7b") + "\"/></calcext:color-scale>";
    } else if (type == "dataBar") {
      // Bar lengths are held to 0 to 100. If the two are stored in reverse, such as 80 and 20, the
      // swap below restores the order.
      const auto length = [&](const char* key, double fallback) {
        const JsonValue* v = visual ? visual->get(key) : nullptr;
        return v && v->isFiniteNumber() ? std::clamp(v->asNumber(), 0.0, 100.0) : fallback;
      };
      double minLength = length("minLength", 10), maxLength = length("maxLength", 90);
      if (minLength > maxLength) std::swap(minLength, maxLength);
      std::string axis = textAt(visual, "axisPosition");
      if (axis != "none" && axis != "middle") axis = "automatic";
      // Gradient counts as on and the axis as automatic unless stored otherwise, so a bar avoids
      // the warning only with an explicit plain fill and an axis of none or middle.
      if (!visual || flagAt(visual, "gradient", true) || flagAt(visual, "border", false) ||
          textAt(visual, "direction") == "rightToLeft" || axis == "automatic")
        visualLoss = true;
      std::string lengths;
      appendNumberText(lengths, maxLength);
      std::string minText;
      appendNumberText(minText, minLength);
      body = "<calcext:data-bar calcext:max-length=\"" + lengths + "\" calcext:min-length=\"" +
             minText + "\" calcext:positive-color=\"" + hexColor(visual, "barColor", "#63c796") +
             "\" calcext:negative-color=\"" + hexColor(visual, "negativeColor", "#f8696b") +
             "\" calcext:axis-color=\"" + hexColor(visual, "axisColor", "#000000") +
             "\" calcext:axis-position=\"" + axis + "\" calcext:show-value=\"" +
             (visual && !flagAt(visual, "showValue", true) ? "false" : "true") +
             "\"><calcext:formatting-entry calcext:value=\"0\" calcext:type=\"minimum\"/>"
             "<calcext:formatting-entry calcext:value=\"0\" "
             "calcext:type=\"maximum\"/></calcext:data-bar>";
    } else if (type == "iconSet") {
      static const std::pair<const char*, const char*> sets[] = {
          {"arrows", "3Arrows"},   {"circles", "3TrafficLights1"}, {"flags", "3Flags"},
          {"symbols", "3Symbols"}, {"arrows4", "4Arrows"},         {"circles4", "4TrafficLights"},
          {"arrows5", "5Arrows"},  {"ratings5", "5Rating"}};
      const std::string preset = textAt(visual, "iconSet");
      std::string name = textAt(visual, "excelIconSet");
      // A known preset overrides the stored Excel name; without either, or with a name holding
      // more than letters and digits, the three arrows are used. The name goes unescaped into the
      // attribute, so that check has to stay.
      for (const auto& [k, v] : sets)
        if (preset == k) name = v;
      if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) != 0;
          }))
        name = "3Arrows";
      if (visual && flagAt(visual, "reverse", false)) visualLoss = true;
      // The first character of the name sets how many entries are written; names that begin with
      // neither 4 nor 5 get three.
      const int count = name[0] == '4' ? 4 : name[0] == '5' ? 5 : 3;
      body = "<calcext:icon-set calcext:icon-set-type=\"" + name + "\"";
      if (visual && flagAt(visual, "showIconOnly", false)) body += " calcext:show-value=\"false\"";
      body += '>';
      const JsonValue* thresholds = visual ? visual->get("thresholds") : nullptr;
      for (int i = 0; i < count; ++i) {
        std::string kind = "percent";
        // Evenly spaced defaults: 0, 33 and 67 for three icons, 0, 25, 50 and 75 for four. They
        // also fill in when the stored list is shorter than the icon count.
        double value = std::round(i * 100.0 / count);
        if (thresholds && thresholds->isArray() &&
            static_cast<std::size_t>(i) < thresholds->asArray().size()) {
          const JsonValue& t = thresholds->asArray()[static_cast<std::size_t>(i)];
          const std::string tt = textAt(&t, "type");
          if (tt == "num" || tt == "number")
            kind = "number";
          else if (tt == "percentile")
            kind = "percentile";
          else if (tt == "min" || tt == "minimum" || tt == "autoMin")
            kind = "minimum";
          else if (tt == "max" || tt == "maximum" || tt == "autoMax")
            kind = "maximum";
          if (const JsonValue* v = t.get("value"); v && v->isFiniteNumber())
            value = v->asNumber();
          else if (t.isFiniteNumber())
            value = t.asNumber();
        }
        std::string valueText;
        appendNumberText(valueText, value);
        body += "<calcext:formatting-entry calcext:value=\"" + valueText + "\" calcext:type=\"" +
                kind + "\"/>";
      }
      body += "</calcext:icon-set>";
    } else {
      unsupported = true;
      continue;
    }
    // Reached only with a finished body, since each unsupported case has already moved on to the
    // next rule.
    formats += "<calcext:conditional-format calcext:target-range-address=\"";
    appendXmlAttribute(formats, targetAddress(sheet.name, r));
    formats += "\">" + body + "</calcext:conditional-format>";
  }
  if (!formats.empty())
    out.conditionalXml =
        "<calcext:conditional-formats>" + formats + "</calcext:conditional-formats>";
  if (unsupported)
    out.warnings.emplace_back("conditional-format rule(s) with unsupported type or values");
  if (!formats.empty())
    out.warnings.emplace_back(
        "conditional formatting uses a LibreOffice-compatible extension (other ODS editors may "
        "differ)");
  if (visualLoss)
    out.warnings.emplace_back(
        "some visual conditional-format options cannot be preserved exactly (such as gradient, "
        "border or reverse order)");
  if (stops) out.warnings.emplace_back("conditional-format stop-if-true behavior");
  return out;
}

}  // namespace tavro::document
