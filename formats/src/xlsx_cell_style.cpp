/*
 * Reads a cell's JSON style record into a flat struct and turns that struct into a string by which
 * equal styles are found. Fields are checked one by one, so a malformed value leaves its own field
 * at the default and the rest still count. A field added to the struct must also go into key(), or
 * two styles that differ only there would be taken for one.
 */
#include "xlsx_cell_style.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "number_format_map.hpp"
#include "tavro/model/json_text.hpp"

namespace tavro::formats {

using tavro::model::JsonValue;

// Each digit moves the sum up by four bits, so "#1A2B3C" gives 0x1A2B3C, or 1715004. The length
// test allows six digits, which keeps the result below 2^24.
std::optional<std::uint32_t> parseHexColor(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  std::uint32_t rgb = 0;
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
  // An unlisted name gives the same empty code as general, so a caller cannot tell the two apart.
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
  // A null `wrap` counts as absent, but false does not: `wrap` false beside `wrapText` true gives
  // no wrapping.
  if (wrap == nullptr || wrap->isNull()) wrap = style.get("wrapText");
  out.wrap = wrap != nullptr && wrap->isTrue();
  if (const JsonValue* v = style.get("fontSize"); v && v->isFiniteNumber()) {
    // A size outside 1 to 409, the range Excel takes, is dropped and not clamped, so the default
    // size applies.
    if (v->asNumber() >= 1 && v->asNumber() <= 409) out.fontSize = v->asNumber();
  }
  if (const JsonValue* v = style.get("fontFamily"); v && v->isString()) {
    out.fontFamily = v->asString();
  }
  out.numFormat = detail::exportFormatCode(style);
  const auto truth = [&style](std::string_view key) {
    const JsonValue* v = style.get(key);
    return v != nullptr && v->isTrue();
  };
  // The second key is read only when the first is missing or null. A first value of the wrong type
  // gives empty text without trying the second.
  const auto text = [&style](std::string_view key, std::string_view other = {}) {
    const JsonValue* v = style.get(key);
    if ((v == nullptr || v->isNull()) && !other.empty()) v = style.get(other);
    return v != nullptr && v->isString() ? v->asString() : std::string();
  };
  out.underline = truth("underline");
  out.strike = truth("strike") || truth("strikethrough");
  // Subscript wins when both are set.
  out.script = truth("subscript") ? 2 : truth("superscript") ? 1 : 0;
  out.align = text("align", "horizontalAlign");
  out.valign = text("valign", "verticalAlign");
  if (const JsonValue* v = style.get("indent"); v && v->isFiniteNumber()) {
    // Clamping comes before the cast, since converting a double too large for an int is undefined.
    // The cast cuts the fraction: 2.7 gives 2, and 40 gives 15.
    out.indent = static_cast<int>(std::clamp(v->asNumber(), 0.0, 15.0));
  }
  if (const JsonValue* v = style.get("rotation"); v && v->isFiniteNumber()) {
    out.rotation = static_cast<int>(std::clamp(v->asNumber(), -90.0, 90.0));
  }
  // Reads one border in either of two forms: a colour string, which means a thin line, or a record
  // with colour, width and style. A string that is no colour gives no border. A record always
  // gives a line; without a colour string it takes the fixed fallback colour.
  const auto edge = [&style](std::string_view key) {
    XlsxCellStyle::Edge e;
    const JsonValue* v = style.get(key);
    if (v == nullptr) return e;
    if (v->isString()) {
      if (auto c = parseHexColor(v->asString())) {
        e.line = 1;  // thin
        e.color = c;
      }
      return e;
    }
    if (!v->isObject()) return e;
    const JsonValue* color = v->get("color");
    e.color = color != nullptr && color->isString() ? parseHexColor(color->asString())
                                                    : parseHexColor("#69756f");
    const JsonValue* w = v->get("width");
    const double width = w != nullptr && w->isFiniteNumber() ? w->asNumber() : 1;
    const JsonValue* kind = v->get("style");
    const std::string k = kind != nullptr && kind->isString() ? kind->asString() : "solid";
    // The writer's numbering: 1 thin, 2 medium, 3 dashed, 4 dotted, 5 thick, 6 double,
    // 8 medium dashed.
    if (k == "double") {
      e.line = 6;
    } else if (k == "dotted") {
      e.line = 4;
    } else if (k == "dashed") {
      e.line = width >= 2 ? 8 : 3;
    } else {
      // Widths fall into three steps: 2.5 gives medium, 3 gives thick, and anything below 2, zero
      // included, gives thin.
      e.line = width >= 3 ? 5 : width >= 2 ? 2 : 1;
    }
    return e;
  };
  out.top = edge("borderTop");
  out.right = edge("borderRight");
  out.bottom = edge("borderBottom");
  out.left = edge("borderLeft");
  return out;
}

// Joins the fields in a fixed order. A style that is only bold starts with "-|-|b--||--0": no
// colours, the three flags, no font size, then underline, strike and script.
std::string XlsxCellStyle::key() const {
  std::string k;
  const auto color = [&k](const std::optional<std::uint32_t>& c) {
    // An unset colour must differ from black, which is written as 0.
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
  k += underline ? 'u' : '-';
  k += strike ? 's' : '-';
  k += static_cast<char>('0' + script);
  k += '|' + align + '|' + valign + '|' + std::to_string(indent) + '|' + std::to_string(rotation);
  for (const Edge* e : {&top, &right, &bottom, &left}) {
    k += '|' + std::to_string(e->line);
    color(e->color);
  }
  // The format code may hold any character: it is closed by its length.
  k += std::to_string(numFormat.size()) + ':' + numFormat;
  k += '|';
  // Last, so that any character of the family name cannot make two styles collide.
  k += fontFamily;
  return k;
}

}  // namespace tavro::formats
