/*
 * Turns a number into the text a cell shows under its style. The NumberDisplay constructor reads
 * the style once, picks a mode and, where the mode needs one, builds a format from a code; append
 * then works from these members without looking at the style again. The currency modes format the
 * magnitude alone and add sign, symbol and brackets themselves. appendGeneralNumber serves cells
 * without a named format and also takes over when a format cannot render a value.
 */
#include "display_text.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "tavro/coerce.hpp"

namespace tavro::view {

using model::JsonObject;
using model::JsonValue;

namespace {

// The pointer leads into the style and lasts no longer than it; a value that is not a string reads
// as absent.
const std::string* stringField(const JsonObject& style, std::string_view key) {
  const JsonValue* v = style.find(key);
  return v && v->isString() ? &v->asString() : nullptr;
}

std::string_view trim(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// At most n code points of a UTF-8 text.
std::string cutCodePoints(std::string_view s, std::size_t n) {
  // Continuation bytes stay with their lead byte, so the cut never splits a character: for "€5"
  // and n = 1, i moves over all three bytes of the euro sign.
  std::size_t i = 0, count = 0;
  while (i < s.size() && count < n) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    ++count;
  }
  return std::string(s.substr(0, i));
}

std::string legacySymbol(std::string_view code) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kSymbols = {{
      {"EUR", "€"},
      {"USD", "$"},
      {"GBP", "£"},
      {"CHF", "CHF"},
      {"BAM", "KM"},
      {"RSD", "дин."},
      {"JPY", "¥"},
      {"CNY", "¥"},
      {"CAD", "CA$"},
      {"AUD", "A$"},
      {"INR", "₹"},
  }};
  for (const auto& [known, symbol] : kSymbols)
    if (known == code) return std::string(symbol);
  // Unlisted codes, and the empty code of a style that names none, fall back to the euro sign.
  return "€";
}

// Two decimals give "#,##0.00"; zero gives "#,##0" without a point.
std::string digitsCode(int decimals) {
  std::string code = "#,##0";
  if (decimals > 0) code += "." + std::string(std::size_t(decimals), '0');
  return code;
}

// The format code of a named format with the given decimals; empty for the general rule.
std::string codeFor(std::string_view name, int decimals) {
  if (name == "number") return digitsCode(decimals);
  if (name == "percent") return digitsCode(decimals) + "%";
  if (name == "scientific")
    return "0" + (decimals > 0 ? "." + std::string(std::size_t(decimals), '0') : "") + "E+0";
  if (name == "time") return "hh:mm:ss";
  if (name == "dateTime") return "dd/mm/yyyy hh:mm";
  if (name == "shortDate" || name == "date") return "dd/mm/yyyy";
  if (name == "longDate") return "d mmmm yyyy";
  // An unknown name ends here, and the empty code leaves NumberDisplay in general mode.
  return {};
}

}  // namespace

std::optional<CurrencyStyle> currencyOf(const JsonObject& style) {
  const std::string* symbol = stringField(style, "currencySymbol");
  const std::string* code = stringField(style, "currencyCode");
  const std::string* display = stringField(style, "currencyDisplay");
  const std::string* position = stringField(style, "currencyPosition");
  // The mere presence of customSymbol names a currency, even if its value is not a string.
  if (!symbol && !code && !display && !position && !style.contains("customSymbol")) return {};
  CurrencyStyle out;
  // A symbol that is not blank wins over every display setting; then come the custom symbol, the
  // code itself and the table.
  if (symbol && !trim(*symbol).empty()) {
    out.symbol = std::string(trim(*symbol));
  } else if (display && *display == "custom") {
    const std::string* custom = stringField(style, "customSymbol");
    out.symbol = custom ? std::string(trim(*custom)) : std::string();
  } else if (display && *display == "code" && code && *code != "HRK") {
    out.symbol = *code;
  } else {
    // HRK shown by code also lands here and, not being in the table, becomes the euro sign.
    out.symbol = legacySymbol(code ? std::string_view(*code) : std::string_view());
  }
  // A blank custom symbol or an empty code ends as the euro sign, so a returned symbol is never
  // empty.
  if (out.symbol.empty()) out.symbol = "€";
  out.symbol = cutCodePoints(out.symbol, 12);
  out.before = position && *position == "before";
  return out;
}

int decimalsOf(const JsonObject* style) {
  const JsonValue* v = style ? style->find("decimals") : nullptr;
  if (!v || !v->isFiniteNumber()) return 2;
  const double d = v->asNumber();
  // The range is tested before the cast, so a huge value is never converted to int.
  if (d != std::trunc(d) || d < 0 || d > 10) return 2;
  return static_cast<int>(d);
}

NumberDisplay::NumberDisplay(const JsonObject* style) {
  const std::string* name = style ? stringField(*style, "numFormat") : nullptr;
  // The mode stays General and format_ stays null, which append does not touch in that mode.
  if (!name) return;
  const int decimals = decimalsOf(style);
  if (*name == "text") {
    mode_ = Mode::Plain;
  } else if (*name == "boolean") {
    mode_ = Mode::Boolean;
  } else if (*name == "currency" || *name == "accounting") {
    mode_ = *name == "currency" ? Mode::Currency : Mode::Accounting;
    format_ = std::make_unique<NumberFormat>(digitsCode(decimals));
    // Without currency keys symbol_ stays empty. As currencyOf never returns an empty symbol,
    // append can read that as the default euro layout.
    if (auto c = currencyOf(*style)) {
      symbol_ = std::move(c->symbol);
      before_ = c->before;
    }
  } else if (std::string code = codeFor(*name, decimals); !code.empty()) {
    mode_ = Mode::Code;
    format_ = std::make_unique<NumberFormat>(code);
  }
}

void NumberDisplay::append(std::string& out, double value) const {
  switch (mode_) {
    case Mode::General:
      appendGeneralNumber(out, value);
      return;
    case Mode::Plain:
      appendNumberText(out, value);
      return;
    case Mode::Boolean:
      out += value == 0 ? "FALSE" : "TRUE";
      return;
    case Mode::Code: {
      FormattedText t = format_->format(value);
      if (t.ok())
        out += t.text;
      else
        appendGeneralNumber(out, value);
      return;
    }
    case Mode::Currency:
    case Mode::Accounting:
      break;
  }
  // Formatting the magnitude keeps the formatter from writing a minus of its own next to the sign
  // or brackets added below.
  FormattedText amount = format_->format(std::fabs(value));
  if (!amount.ok()) {
    appendGeneralNumber(out, value);
    return;
  }
  // A value that rounds to zero shows as zero.
  const bool zero = amount.text.find_first_not_of("0.,") == std::string::npos;
  // With two decimals, -0.004 formats as "0.00" and so carries no minus and no brackets.
  const bool negative = value < 0 && !zero;
  if (mode_ == Mode::Currency) {
    if (negative) out += '-';
    // The default euro sign stands directly before the amount, while a named symbol is set off by
    // a space, as in "5.00 KM".
    if (symbol_.empty()) {
      out += "€";
      out += amount.text;
    } else if (before_) {
      out += symbol_ + " " + amount.text;
    } else {
      out += amount.text + " " + symbol_;
    }
    return;
  }
  if (symbol_.empty()) {
    if (zero)
      out += "–   €";
    else if (negative)
      out += "(" + amount.text + " €)";
    else
      out += amount.text + " €";
    return;
  }
  // Accounting shows zero as a dash and puts the brackets around amount and symbol together: -5
  // with KM after it gives "(5.00 KM)".
  const std::string shown = zero ? std::string("–") : amount.text;
  const std::string joined = before_ ? symbol_ + " " + shown : shown + " " + symbol_;
  out += negative ? "(" + joined + ")" : joined;
}

void appendGeneralNumber(std::string& out, double value) {
  const double magnitude = std::fabs(value);
  // Zero is excluded because its magnitude would otherwise count as tiny and be shown as an
  // exponential.
  if (value != 0 && (magnitude >= 1e11 || magnitude < 1e-7)) {
    // As toExponential(6) with an all-zero fraction dropped: 1e+11, 1.234568e+11.
    std::string t = fmt::format("{:.6e}", value);
    const std::size_t e = t.find('e');
    std::string mantissa = t.substr(0, e);
    if (mantissa.find_first_not_of("0", mantissa.find('.') + 1) == std::string::npos)
      mantissa.erase(mantissa.find('.'));
    // The formatter pads the exponent to two digits; reading it as an integer and writing it again
    // turns e-08 into e-8.
    const int exponent = std::atoi(t.c_str() + e + 1);
    out += mantissa;
    out += exponent < 0 ? "e-" : "e+";
    out += std::to_string(exponent < 0 ? -exponent : exponent);
    return;
  }
  // Whole numbers here are below 1e11 and have at most 11 digits, so the rounding below has
  // nothing to change.
  if (value == std::trunc(value)) {
    appendNumberText(out, value);
    return;
  }
  // Rounded to 12 significant digits, then shown shortest.
  const std::string rounded = fmt::format("{:.11e}", value);
  // One digit before the point and 11 after make the 12. The sum 0.1 + 0.2 becomes
  // 3.00000000000e-01 and reads back as 0.3.
  appendNumberText(out, std::strtod(rounded.c_str(), nullptr));
}

}  // namespace tavro::view
