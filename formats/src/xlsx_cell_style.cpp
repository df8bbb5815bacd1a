/*
 * Reads a JSON style record into the plain fields the XLSX export needs, and gives equal styles
 * equal keys. readXlsxCellStyle() checks each field by itself, so one malformed value leaves only
 * its own field at the default. It uses the colour and number format helpers, and key() then joins
 * the resulting fields.
 */
#include "xlsx_cell_style.hpp"

#include <array>
#include <utility>

#include "tavro/model/json_text.hpp"

namespace tavro::formats {

using tavro::model::JsonValue;

std::optional<std::uint32_t> parseHexColor(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  std::uint32_t rgb = 0;
  // Each digit shifts the earlier ones up by four bits, so "#ff8000" becomes 0xFF8000. Six digits
  // fill 24 bits and cannot overflow.
  for (char c : text.substr(1)) {
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    rgb = rgb * 16 + digit;
  }
  return rgb;
}

// The returned view points at a string literal, so a style can hold it without owning a copy. An
// unknown name gives an empty view, which means general.
std::string_view xlsxNumberFormatCode(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kCodes = {{
      {"text", "@"},
      {"number", "0.00"},
      {"percent", "0.00%"},
      {"scientific", "0.00E+00"},
      {"date", "yyyy-mm-dd"},
      {"shortDate", "yyyy-mm-dd"},
      {"longDate", "dddd, mmmm d, yyyy"},
      {"time", "[h]:mm:ss"},
      {"dateTime", "yyyy-mm-dd hh:mm:ss"},
  }};
  for (const auto& [known, code] : kCodes) {
    if (known == name) return code;
  }
  return {};
}

XlsxCellStyle readXlsxCellStyle(const JsonValue& style) {
  XlsxCellStyle out;
  if (!style.isObject()) return out;
  if (const JsonValue* v = style.get("textColor"); v && v->isString()) {
    out.textColor = parseHexColor(v->asString());
  }
  if (const JsonValue* v = style.get("fillColor"); v && v->isString()) {
    out.fillColor = parseHexColor(v->asString());
  }
  if (const JsonValue* v = style.get("bold")) out.bold = v->isTrue();
  if (const JsonValue* v = style.get("italic")) out.italic = v->isTrue();
  // The editor writes `wrap`; older documents carry `wrapText`. A present `wrap` decides.
  const JsonValue* wrap = style.get("wrap");
  // A null wrap counts as absent, but an explicit false does not: wrap false with wrapText true
  // gives no wrapping.
  if (wrap == nullptr || wrap->isNull()) wrap = style.get("wrapText");
  out.wrap = wrap != nullptr && wrap->isTrue();
  if (const JsonValue* v = style.get("fontSize"); v && v->isFiniteNumber()) {
    // Sizes outside 1 to 409 are dropped, not clamped, and the default size then applies.
    if (v->asNumber() >= 1 && v->asNumber() <= 409) out.fontSize = v->asNumber();
  }
  if (const JsonValue* v = style.get("fontFamily"); v && v->isString()) {
    out.fontFamily = v->asString();
  }
  if (const JsonValue* v = style.get("numFormat"); v && v->isString()) {
    out.numFormat = xlsxNumberFormatCode(v->asString());
  }
  return out;
}

// Unset fields still leave a mark or an empty slot between bars, so neighbouring fields cannot run
// together. Bold red text in Arial with nothing else set gives "16711680|-|b--|||Arial".
std::string XlsxCellStyle::key() const {
  std::string k;
  const auto color = [&k](const std::optional<std::uint32_t>& c) {
    k += c ? std::to_string(*c) : std::string("-");
    k += '|';
  };
  color(textColor);
  color(fillColor);
  k += bold ? 'b' : '-';
  k += italic ? 'i' : '-';
  k += wrap ? 'w' : '-';
  k += '|';
  if (fontSize) tavro::model::appendJsonNumber(k, *fontSize);
  k += '|';
  k += numFormat;
  k += '|';
  // Last, so that any character of the family name cannot make two styles collide.
  k += fontFamily;
  return k;
}

}  // namespace tavro::formats
