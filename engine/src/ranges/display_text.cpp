/*
 * Renders a cell value as the text to show, following the numFormat and related keys of its style.
 * Values that are not numbers bypass the style. Named formats are translated into number format
 * codes, which are compiled once per DisplayText object and reused. When a code cannot format the
 * number, the general notation takes over.
 */
#include "tavro/ranges/display_text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tavro/coerce.hpp"
#include "tavro/ranges/collation.hpp"

namespace tavro::ranges {

namespace {

using model::JsonValue;

// A missing style, a missing key and a value that is not a string all give an empty string, so
// callers need no separate checks.
std::string styleText(const model::JsonObject* style, std::string_view key) {
  if (!style) return {};
  const JsonValue* v = style->find(key);
  return v && v->isString() ? v->asString() : std::string();
}

// Rounds down and clamps to 0..10, so 3.7 gives 3 and -1 gives 0. Without a finite number the
// default is 2.
int decimalsOf(const model::JsonObject* style) {
  if (style)
    if (const JsonValue* d = style->find("decimals"); d && d->isFiniteNumber())
      return static_cast<int>(std::clamp(std::floor(d->asNumber()), 0.0, 10.0));
  return 2;
}

std::string zeros(int n) {
  return n > 0 ? "." + std::string(static_cast<std::size_t>(n), '0') : "";
}

// An explicit currencySymbol wins after trimming. Otherwise currencyDisplay and then currencyCode
// decide, with the euro sign as the last resort.
std::string currencySymbol(const model::JsonObject* style) {
  std::string symbol = std::string(trimText(styleText(style, "currencySymbol")));
  if (symbol.empty()) {
    const std::string code = styleText(style, "currencyCode");
    const std::string display = styleText(style, "currencyDisplay");
    if (display == "custom")
      symbol = styleText(style, "customSymbol");
    else if (display == "code" && !code.empty() && code != "HRK")
      symbol = code;
    else if (code == "USD")
      symbol = "$";
    else if (code == "GBP")
      symbol = "£";
    else if (code == "CHF")
      symbol = "CHF";
    else if (code == "BAM")
      symbol = "KM";
    else if (code == "JPY" || code == "CNY")
      symbol = "¥";
    else if (code == "CAD")
      symbol = "CA$";
    else if (code == "AUD")
      symbol = "A$";
    else
      symbol = "€";
  }
  if (symbol.size() > 12) symbol.resize(12);
  return symbol;
}

}  // namespace

std::string generalNumberText(double x) {
  if (!std::isfinite(x)) return numberToText(x);
  const double a = std::fabs(x);
  // Zero is excluded because it is below 1e-7 too, yet must print as a plain 0.
  if (a >= 1e11 || (a < 1e-7 && x != 0)) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.6e", x);
    std::string s = buf;
    const std::size_t e = s.find('e');
    std::string mantissa = s.substr(0, e);
    std::string exponent = s.substr(e + 1);  // like +11 or -08
    // The mantissa has exactly six decimals, so this matches only a fraction of zeros: 1e12
    // becomes "1e+12", while 1.5e12 keeps "1.500000e+12".
    if (mantissa.find(".000000") != std::string::npos) mantissa.erase(mantissa.find('.'));
    const char sign = exponent[0];
    // Drops zero padding but keeps the last digit, so "-08" becomes "-8".
    std::size_t digits = 1;
    while (digits + 1 < exponent.size() && exponent[digits] == '0') ++digits;
    return mantissa + "e" + sign + exponent.substr(digits);
  }
  if (x == std::floor(x)) return numberToText(x);
  char buf[48];
  // Rounding to 12 significant digits hides binary noise: 0.1 + 0.2 shows as 0.3.
  std::snprintf(buf, sizeof buf, "%.12g", x);
  return numberToText(std::strtod(buf, nullptr));
}

const NumberFormat& DisplayText::compiled(const std::string& code) {
  auto& slot = formats_[code];
  // The slot is empty on the first request for a code, and that is when it is compiled.
  if (!slot) slot = std::make_unique<NumberFormat>(code);
  return *slot;
}

std::string DisplayText::operator()(const Value& value, const model::JsonObject* style) {
  const double* number = std::get_if<double>(&value);
  if (!number) return valueText(value);
  const double x = *number;
  const std::string format = styleText(style, "numFormat");
  // Tested before the finite check, so a non-finite number still shows as TRUE.
  if (format == "boolean") return x == 0 ? "FALSE" : "TRUE";
  if (!std::isfinite(x)) return numberToText(x);
  if (format.empty() || format == "general") return generalNumberText(x);
  const int d = decimalsOf(style);
  const auto apply = [&](const std::string& code) -> std::string {
    FormattedText t = compiled(code).format(x);
    return t.ok() ? t.text : generalNumberText(x);
  };
  if (format == "text") return numberToText(x);
  if (format == "number") return apply("#,##0" + zeros(d));
  if (format == "percent") return apply("0" + zeros(d) + "%");
  if (format == "scientific") return apply("0" + zeros(d) + "E+00");
  if (format == "shortDate" || format == "date") return apply("dd/mm/yyyy");
  if (format == "longDate") return apply("d mmmm yyyy");
  if (format == "time") return apply("hh:mm:ss");
  if (format == "dateTime") return apply("dd/mm/yyyy hh:mm");
  if (format == "currency" || format == "accounting") {
    const bool keys =
        style && (style->contains("currencySymbol") || style->contains("currencyCode"));
    // Without either currency key the symbol is the euro sign, placed first for currency and last
    // for accounting.
    const std::string symbol = keys ? currencySymbol(style) : "€";
    const bool before =
        keys ? styleText(style, "currencyPosition") == "before" : format == "currency";
    // The second section formats negatives without a sign, because the sign or parentheses go
    // around the joined text below. With no currency keys and two decimals, -1234.5 becomes
    // "-€1,234.50" as currency and "(1,234.50 €)" as accounting.
    const std::string amount = apply("#,##0" + zeros(d) + ";#,##0" + zeros(d));
    if (format == "accounting" && x == 0) return before ? symbol + " –" : "–   " + symbol;
    const std::string joined = keys || format == "accounting"
                                   ? (before ? symbol + " " + amount : amount + " " + symbol)
                                   : symbol + amount;
    if (x < 0) return format == "accounting" ? "(" + joined + ")" : "-" + joined;
    return joined;
  }
  return generalNumberText(x);
}

}  // namespace tavro::ranges
