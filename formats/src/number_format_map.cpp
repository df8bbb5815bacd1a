/*
 * Translates number format codes into named formats with decimals and currency, and back again. On
 * import a code is reduced to its bare placeholders, classified by its hint and by the shape of
 * what remains, then compared with the code that codeForName gives for the chosen name; when the
 * two differ, the original travels along in the style. On export that kept code is mapped a second
 * time, so it is used only while the style still agrees with it. Both directions lean on
 * codeForName, so changing a code there also changes which imported codes are kept.
 */
#include "number_format_map.hpp"

#include <array>
#include <cctype>
#include <cmath>
#include <utility>

#include "number_format_kind.hpp"

namespace tavro::formats::detail {
namespace {

using tavro::model::JsonObject;
using tavro::model::JsonValue;

// The first section of a code with quoted texts, escapes, padding and colour or locale
// brackets taken out; a currency symbol found on the way is handed back.
struct Skeleton {
  std::string body;
  std::string symbol;
  bool symbolBefore = false;
  bool hasText = false;  // literal text other than a currency symbol
};

bool isDigitPlaceholder(char c) {
  return c == '0' || c == '#' || c == '?';
}

// Consumes quoted texts, escapes and brackets whole, so a ";" inside them does not end the
// section. For "#,##0.00 [$€-407]" the body becomes "#,##0.00" and the symbol "€", placed after
// the amount.
Skeleton skeletonOf(std::string_view code) {
  Skeleton s;
  const auto noteSymbol = [&s](std::string_view text) {
    if (s.symbol.empty()) {
      s.symbol = std::string(text);
      // The symbol counts as leading while no digit placeholder has reached the body; once one
      // symbol is noted, later ones change nothing.
      s.symbolBefore = s.body.find_first_of("0#?") == std::string::npos;
    }
  };
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == ';') break;
    if (c == '"') {
      const auto close = code.find('"', i + 1);
      // An unclosed quote takes the rest of the code as its text, and the scan then ends.
      const auto inside =
          code.substr(i + 1, (close == std::string_view::npos ? code.size() : close) - i - 1);
      if (inside == "€" || inside == "$" || inside == "£" || inside == "¥" || inside == "kn" ||
          inside == "KM" || inside == "CHF") {
        noteSymbol(inside);
      } else if (!inside.empty() && inside != " ") {
        s.hasText = true;
      }
      if (close == std::string_view::npos) break;
      i = close;
      continue;
    }
    if (c == '\\') {
      if (i + 1 < code.size() && code[i + 1] != ' ' && code[i + 1] != '-') s.hasText = true;
      ++i;
      continue;
    }
    // Both marks take the next character as their argument, so it is skipped too and never reaches
    // the body.
    if (c == '_' || c == '*') {
      ++i;
      continue;
    }
    if (c == '[') {
      const auto close = code.find(']', i + 1);
      if (close == std::string_view::npos) break;
      const auto inside = code.substr(i + 1, close - i - 1);
      if (inside.size() > 1 && inside[0] == '$') {
        // "[$€-407]" yields "€"; "[$-409]" carries a locale without a symbol and notes nothing.
        const auto dash = inside.find('-');
        const auto symbol =
            inside.substr(1, dash == std::string_view::npos ? inside.npos : dash - 1);
        if (!symbol.empty()) noteSymbol(symbol);
      } else if (!inside.empty() && inside.find_first_not_of("hHmMsS") == std::string_view::npos) {
        // Elapsed units such as "[h]" stay in the body, brackets included, while colours and
        // conditions are dropped.
        s.body += '[';
        s.body += inside;
        s.body += ']';
      }
      i = close;
      continue;
    }
    // UTF-8 currency signs written without quotes.
    if (code.substr(i, 3) == "€") {
      noteSymbol("€");
      // The sign is three bytes long in UTF-8: two are passed here and the last by the loop's own
      // step.
      i += 2;
      continue;
    }
    if (code.substr(i, 2) == "£" || code.substr(i, 2) == "¥") {
      noteSymbol(code.substr(i, 2));
      ++i;
      continue;
    }
    if (c == '$') {
      noteSymbol("$");
      continue;
    }
    // Signs go as well, so "0.00E+00" leaves "0.00E00" and "mm-dd-yy" leaves "mmddyy"; later tests
    // must not look for them.
    if (c == ' ' || c == '(' || c == ')' || c == '-' || c == '+') continue;
    s.body += c;
  }
  return s;
}

// "#,##0.00" to its decimals and grouping; false when the body is not a plain number.
bool plainNumber(std::string_view body, int& decimals, bool& grouped, std::string_view suffix) {
  if (body.size() < suffix.size() || body.substr(body.size() - suffix.size()) != suffix)
    return false;
  body = body.substr(0, body.size() - suffix.size());
  if (body.empty()) return false;
  const auto dot = body.find('.');
  const auto whole = body.substr(0, dot);
  const auto fraction = dot == std::string_view::npos ? std::string_view() : body.substr(dot + 1);
  if (whole.empty()) return false;
  grouped = false;
  for (char c : whole) {
    if (c == ',') {
      grouped = true;
    } else if (!isDigitPlaceholder(c)) {
      return false;
    }
  }
  // A decimals count can only express fixed digits, so "0.0#" is refused; a second dot fails here
  // too.
  for (char c : fraction)
    if (c != '0') return false;
  decimals = static_cast<int>(fraction.size());
  // Ten is also the highest count that exportFormatCode accepts from a style.
  return decimals <= 10;
}

std::string zeros(int n) {
  return n > 0 ? "." + std::string(static_cast<std::size_t>(n), '0') : std::string();
}

// The letters must be given in lower case, since only the text is folded.
bool containsAny(std::string_view text, std::string_view letters) {
  for (char c : text)
    if (letters.find(static_cast<char>(std::tolower(static_cast<unsigned char>(c)))) !=
        letters.npos)
      return true;
  return false;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The code the export writes for a named format.
std::string codeForName(std::string_view name, int decimals, std::string_view symbol, bool before) {
  // Unset decimals count as 2: a percent style without them is written as "0.00%".
  const int d = decimals < 0 ? 2 : decimals;
  if (name == "text") return "@";
  if (name == "number") return "#,##0" + zeros(d);
  if (name == "percent") return "0" + zeros(d) + "%";
  if (name == "scientific") return "0" + zeros(d) + "E+00";
  if (name == "date" || name == "shortDate") return "yyyy-mm-dd";
  if (name == "longDate") return "dddd, mmmm d, yyyy";
  if (name == "time") return "[h]:mm:ss";
  if (name == "dateTime") return "yyyy-mm-dd hh:mm:ss";
  if (name == "currency" || name == "accounting") {
    const std::string sym = "\"" + std::string(symbol.empty() ? "€" : symbol) + "\"";
    const std::string amount = "#,##0" + zeros(d);
    const std::string one = before ? sym + " " + amount : amount + " " + sym;
    // The negative section repeats the whole pattern after a minus, for example #,##0.00
    // "€";-#,##0.00 "€".
    return one + ";-" + one;
  }
  // An empty or unknown name gives no code, which differs from every non-empty one, so
  // mapFormatCode then keeps the original.
  return {};
}

}  // namespace

std::string_view builtinFormatCode(int id) {
  static constexpr std::array<std::pair<int, std::string_view>, 28> kCodes = {{
      {1, "0"},
      {2, "0.00"},
      {3, "#,##0"},
      {4, "#,##0.00"},
      {9, "0%"},
      {10, "0.00%"},
      {11, "0.00E+00"},
      {12, "# ?/?"},
      {13, "# ?\?/?\?"},
      {14, "mm-dd-yy"},
      {15, "d-mmm-yy"},
      {16, "d-mmm"},
      {17, "mmm-yy"},
      {18, "h:mm AM/PM"},
      {19, "h:mm:ss AM/PM"},
      {20, "h:mm"},
      {21, "h:mm:ss"},
      {22, "m/d/yy h:mm"},
      {37, "#,##0 ;(#,##0)"},
      {38, "#,##0 ;[Red](#,##0)"},
      {39, "#,##0.00;(#,##0.00)"},
      {40, "#,##0.00;[Red](#,##0.00)"},
      {45, "mm:ss"},
      {46, "[h]:mm:ss"},
      {47, "mmss.0"},
      {48, "##0.0E+0"},
      {49, "@"},
      {0, "General"},
  }};
  for (const auto& [known, code] : kCodes)
    if (known == id) return code;
  return "General";
}

// Tests run from the most specific to the plainest: date and time hints, exponent, percent, then
// plain numbers. A code that fits none, such as "# ?/?", keeps an empty name and lives on in
// keptCode.
MappedFormat mapFormatCode(std::string_view code) {
  MappedFormat out;
  if (code.empty() || lower(code) == "general") return out;
  if (code == "@") {
    out.numFormat = "text";
    return out;
  }
  const Skeleton s = skeletonOf(code);
  const ValueHint hint = hintForFormatCode(code);
  int decimals = 0;
  bool grouped = false;
  if (hint == ValueHint::DateTime) {
    const std::string low = lower(s.body);
    // Only "h" and "s" prove a time part, because "m" may just as well be a month.
    const bool time = containsAny(low, "hs");
    if (time) {
      out.numFormat = "dateTime";
    } else if (low.find("dddd") != std::string::npos || low.find("mmmm") != std::string::npos) {
      out.numFormat = "longDate";
    } else {
      out.numFormat = "shortDate";
    }
  } else if (hint == ValueHint::Time) {
    out.numFormat = "time";
  } else if (s.body.find_first_of("eE") != std::string::npos) {
    const auto e = s.body.find_first_of("eE");
    // Only the mantissa is measured; if it is not a plain number, the name is still scientific but
    // the decimals stay unset.
    if (plainNumber(s.body.substr(0, e), decimals, grouped, "")) out.decimals = decimals;
    out.numFormat = "scientific";
  } else if (plainNumber(s.body, decimals, grouped, "%")) {
    out.numFormat = "percent";
    out.decimals = decimals;
  } else if (plainNumber(s.body, decimals, grouped, "")) {
    // Without a symbol, "0.00" becomes number with 2 decimals, yet is also kept because the name
    // writes "#,##0.00". A bare "0" gets no name at all and is only kept.
    if (!s.symbol.empty()) {
      out.numFormat = "currency";
      out.currencySymbol = s.symbol;
      out.symbolBefore = s.symbolBefore;
      out.decimals = decimals;
    } else if (grouped || decimals > 0) {
      out.numFormat = "number";
      out.decimals = decimals;
    }
  }
  // The comparison is exact text, so "dd/mm/yyyy" shown as shortDate is kept, since that name
  // writes "yyyy-mm-dd", while "0.00%" is fully described by percent with 2 decimals.
  if (codeForName(out.numFormat, out.decimals, out.currencySymbol, out.symbolBefore) != code)
    out.keptCode = std::string(code);
  return out;
}

// Sets just the keys the format provides and removes none, so values already in the record survive
// where the format is silent.
void applyMappedFormat(const MappedFormat& format, JsonObject& style) {
  if (!format.numFormat.empty()) style.set("numFormat", JsonValue(format.numFormat));
  if (format.decimals >= 0) style.set("decimals", JsonValue(format.decimals));
  if (!format.currencySymbol.empty()) {
    style.set("currencySymbol", JsonValue(format.currencySymbol));
    style.set("currencyPosition", JsonValue(format.symbolBefore ? "before" : "after"));
  }
  if (!format.keptCode.empty()) style.set("formatCode", JsonValue(format.keptCode));
}

JsonObject styleForValue(JsonObject s, ValueHint hint, bool formula) {
  const JsonValue* current = s.find("numFormat");
  const bool named = current != nullptr && current->isString();
  // A formula is settled first and ignores the hint; apart from dropping a "text" name, its style
  // passes through unchanged.
  if (formula) {
    if (named && current->asString() == "text") s.erase("numFormat");
  } else if (hint == ValueHint::Text) {
    s.set("numFormat", JsonValue("text"));
  } else if (hint == ValueHint::DateTime && !named) {
    s.set("numFormat", JsonValue("dateTime"));
  } else if (hint == ValueHint::Time && !named) {
    s.set("numFormat", JsonValue("time"));
  }
  return s;
}

std::string exportFormatCode(const JsonValue& style) {
  if (!style.isObject()) return {};
  const auto text = [&style](std::string_view key) {
    const JsonValue* v = style.get(key);
    return v != nullptr && v->isString() ? v->asString() : std::string();
  };
  std::string name = text("numFormat");
  // mapFormatCode expresses general as an empty name, so both spellings must be equal before the
  // comparison below.
  if (name == "general") name.clear();
  int decimals = -1;
  if (const JsonValue* d = style.get("decimals"); d != nullptr && d->isFiniteNumber()) {
    const double n = d->asNumber();
    // A fraction or a value outside 0 to 10 counts as not set.
    if (n >= 0 && n <= 10 && std::floor(n) == n) decimals = static_cast<int>(n);
  }
  const std::string kept = text("formatCode");
  if (!kept.empty()) {
    const MappedFormat m = mapFormatCode(kept);
    // If a style holding "dd/mm/yyyy" is switched to percent, the remapped name no longer matches
    // and the percent code is written instead. Decimals are compared only when both sides have
    // them.
    if (m.numFormat == name && (m.decimals < 0 || decimals < 0 || m.decimals == decimals))
      return kept;
  }
  return codeForName(name, decimals, text("currencySymbol"), text("currencyPosition") == "before");
}

}  // namespace tavro::formats::detail
