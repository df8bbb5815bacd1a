/*
 * Turns cell style records into the automatic-style XML of an ODS file and hands back the names
 * that cells refer to. nameFor drives the work: it gets the data style from numberStyleFor,
 * gathers the cell, paragraph and text attributes as strings, and appends a new style only when
 * that combination has not been seen. Records are remembered by address first and by attribute
 * text second, so a record must stay alive and unchanged while the collector is in use. xml()
 * returns what has been gathered so far, so it has to come after the last nameFor call whose style
 * is needed.
 */
#include "document/ods_styles.hpp"

#include <algorithm>
#include <cmath>

#include "document/xml_text.hpp"

namespace tavro::document {
namespace {

using model::JsonObject;
using model::JsonValue;

// A missing key and a value of the wrong type both give empty text, so callers test for emptiness
// alone.
std::string textOf(const JsonObject& s, std::string_view key) {
  const JsonValue* v = s.find(key);
  return v != nullptr && v->isString() ? v->asString() : std::string();
}

// The value must be a JSON boolean; a number 1 or the text "true" counts as off.
bool flag(const JsonObject& s, std::string_view key) {
  const JsonValue* v = s.find(key);
  return v != nullptr && v->isBool() && v->asBool();
}

// Only #RRGGBB is written; anything else could be read as a different colour.
std::string colour(const JsonObject& s, std::string_view key) {
  std::string c = textOf(s, key);
  if (c.size() != 7 || c[0] != '#') return {};
  for (std::size_t i = 1; i < 7; ++i) {
    // Lower-casing in place makes #FFAA00 and #ffaa00 yield the same attribute text, so the two
    // cells share one style.
    char& h = c[i];
    if (h >= 'A' && h <= 'F') h = static_cast<char>(h - 'A' + 'a');
    if (!((h >= '0' && h <= '9') || (h >= 'a' && h <= 'f'))) return {};
  }
  return c;
}

int decimalsOf(const JsonObject& s) {
  const JsonValue* v = s.find("decimals");
  if (v == nullptr || !v->isFiniteNumber()) return 2;
  return static_cast<int>(std::clamp(std::floor(v->asNumber()), 0.0, 12.0));
}

// The minimum equals the number of decimal places, so trailing zeros are shown: with two decimals
// 1.5 appears as 1.50.
std::string numberPart(int decimals, bool grouping) {
  std::string out = "<number:number number:decimal-places=\"" + std::to_string(decimals) +
                    "\" number:min-decimal-places=\"" + std::to_string(decimals) +
                    "\" number:min-integer-digits=\"1\"";
  if (grouping) out += " number:grouping=\"true\"";
  return out + "/>";
}

// The long form pads day, month and time parts to two digits, gives a four-digit year and, on a
// textual month, the full name.
constexpr std::string_view kTwo = " number:style=\"long\"";

std::string textPart(std::string_view t) {
  std::string out = "<number:text>";
  appendXmlText(out, t);
  return out + "</number:text>";
}

// The body and element name of the number style for a format; empty for none.
std::pair<std::string, std::string> numberStyleBody(std::string_view kind, int decimals,
                                                    const std::string& symbol, bool before) {
  const std::string two(kTwo);
  if (kind == "number") return {"number:number-style", numberPart(decimals, true)};
  if (kind == "percent") {
    return {"number:percentage-style", numberPart(decimals, false) + textPart("%")};
  }
  if (kind == "scientific") {
    return {"number:number-style",
            "<number:scientific-number number:decimal-places=\"" + std::to_string(decimals) +
                "\" number:min-decimal-places=\"" + std::to_string(decimals) +
                "\" number:min-integer-digits=\"1\" "
                "number:min-exponent-digits=\"2\"/>"};
  }
  if (kind == "currency" || kind == "accounting") {
    // Without a symbol there is nothing for a currency element to hold, so this becomes a plain
    // number style with a literal suffix, and the requested position has no effect.
    if (symbol.empty()) return {"number:number-style", numberPart(decimals, true) + textPart(" €")};
    std::string sign = "<number:currency-symbol>";
    appendXmlText(sign, symbol);
    sign += "</number:currency-symbol>";
    return {"number:currency-style", before ? sign + textPart(" ") + numberPart(decimals, true)
                                            : numberPart(decimals, true) + textPart(" ") + sign};
  }
  if (kind == "shortDate" || kind == "date") {
    return {"number:date-style", "<number:day" + two + "/>" + textPart(".") + "<number:month" +
                                     two + "/>" + textPart(".") + "<number:year" + two + "/>"};
  }
  if (kind == "longDate") {
    return {"number:date-style", "<number:day" + two + "/>" + textPart(" ") + "<number:month" +
                                     two + " number:textual=\"true\"/>" + textPart(" ") +
                                     "<number:year" + two + "/>"};
  }
  if (kind == "time") {
    return {"number:time-style", "<number:hours" + two + "/>" + textPart(":") + "<number:minutes" +
                                     two + "/>" + textPart(":") + "<number:seconds" + two + "/>"};
  }
  // A date style may hold time parts too, so date and time fit in one element. The year comes
  // first here, unlike the day-first forms above.
  if (kind == "dateTime") {
    return {"number:date-style", "<number:year" + two + "/>" + textPart("-") + "<number:month" +
                                     two + "/>" + textPart("-") + "<number:day" + two + "/>" +
                                     textPart(" ") + "<number:hours" + two + "/>" + textPart(":") +
                                     "<number:minutes" + two + "/>"};
  }
  // An unknown or missing format gives an empty element name, which numberStyleFor takes as "write
  // no style".
  return {};
}

// fo:border-* attributes of the four edges: a colour text, or a record of colour, width in
// pixels and line style, as the grid paints them.
std::string bordersOf(const JsonObject& style) {
  // The edges are visited in a fixed order, so equal borders give equal text whatever the order of
  // keys in the record. The style lookup in nameFor depends on that.
  std::string out;
  const std::pair<const char*, const char*> edges[] = {{"borderTop", "fo:border-top"},
                                                       {"borderRight", "fo:border-right"},
                                                       {"borderBottom", "fo:border-bottom"},
                                                       {"borderLeft", "fo:border-left"}};
  for (const auto& [key, attribute] : edges) {
    const JsonValue* v = style.find(key);
    if (v == nullptr) continue;
    std::string color;
    double width = 1;
    std::string line = "solid";
    if (v->isString()) {
      color = v->asString();
    } else if (v->isObject()) {
      const JsonObject& o = v->asObject();
      color = textOf(o, "color");
      // The default applies when the record has no colour text at all; a malformed colour is kept
      // here and makes the check below skip the edge.
      if (color.empty()) color = "#69756f";
      if (const JsonValue* w = o.find("width"); w != nullptr && w->isFiniteNumber())
        width = std::clamp(w->asNumber(), 0.5, 6.0);
      const std::string kind = textOf(o, "style");
      if (kind == "dashed" || kind == "dotted" || kind == "double") line = kind;
    } else {
      continue;
    }
    // The text goes into the attribute unescaped, so it must be exactly a # and six hex digits.
    // The search starts at 1 to pass over the #.
    if (color.size() != 7 || color[0] != '#' ||
        color.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
      continue;
    // Thin, medium and thick lines as the other programs write them.
    const char* points = width < 1.5 ? "0.74pt" : width < 2.5 ? "1.76pt" : "2.49pt";
    // A double line has one fixed thickness, whatever width the record gives.
    if (line == "double") points = "2.6pt";
    out += std::string(" ") + attribute + "=\"" + points + " " + line + " " + color + "\"";
  }
  return out;
}

}  // namespace

// Formats are cached under kind, decimals, position and symbol, for example "currency|2|a€". A
// kind that needs no style is cached as well, with an empty name.
std::string OdsStyles::numberStyleFor(const JsonObject& style) {
  const std::string kind = textOf(style, "numFormat");
  const int decimals = decimalsOf(style);
  // The symbol the cell names (the editor's currency preference).
  const std::string symbol = textOf(style, "currencySymbol");
  const bool before = textOf(style, "currencyPosition") == "before";
  const std::string key = kind + "|" + std::to_string(decimals) + "|" + (before ? "b" : "a") + symbol;
  if (auto it = numberByKey_.find(key); it != numberByKey_.end()) return it->second;
  auto [element, body] = numberStyleBody(kind, decimals, symbol, before);
  std::string name;
  if (!element.empty()) {
    // The number comes from the cache size before insertion. Cached empty names count too, so
    // numbers may skip, but they stay unique because the map only grows.
    name = "N" + std::to_string(numberByKey_.size() + 1);
    numberXml_ += "<" + element + " style:name=\"" + name + "\"";
    // Elapsed hours: 36 hours stay 36:00:00 rather than 12:00:00.
    if (kind == "time") numberXml_ += " number:truncate-on-overflow=\"false\"";
    numberXml_ += ">" + body + "</" + element + ">";
  }
  numberByKey_.emplace(key, name);
  return name;
}

// The returned reference points into byRecord_ or at none_. References to unordered_map elements
// survive rehashing, so it stays valid through later calls.
const std::string& OdsStyles::nameFor(const JsonObject* style) {
  if (style == nullptr) return none_;
  if (auto it = byRecord_.find(style); it != byRecord_.end()) return it->second;
  const std::string dataStyle = numberStyleFor(*style);
  std::string cellProps, paraProps, textProps;
  if (auto fill = colour(*style, "fillColor"); !fill.empty()) {
    cellProps += " fo:background-color=\"" + fill + "\"";
  }
  if (flag(*style, "wrap")) cellProps += " fo:wrap-option=\"wrap\"";
  cellProps += bordersOf(*style);
  const std::string valign = textOf(*style, "valign");
  if (valign == "top" || valign == "middle" || valign == "bottom") {
    cellProps += " style:vertical-align=\"" + valign + "\"";
  }
  const std::string align = textOf(*style, "align");
  // Left and right are written as start and end. An unrecognised alignment writes nothing and
  // leaves the parent style in force.
  if (align == "left") paraProps = " fo:text-align=\"start\"";
  if (align == "center") paraProps = " fo:text-align=\"center\"";
  if (align == "right") paraProps = " fo:text-align=\"end\"";
  if (align == "justify") paraProps = " fo:text-align=\"justify\"";
  if (flag(*style, "bold")) textProps += " fo:font-weight=\"bold\"";
  if (flag(*style, "italic")) textProps += " fo:font-style=\"italic\"";
  if (flag(*style, "underline")) {
    textProps +=
        " style:text-underline-style=\"solid\" style:text-underline-width=\"auto\""
        " style:text-underline-color=\"font-color\"";
  }
  // Both key spellings are accepted for the same effect.
  if (flag(*style, "strikethrough") || flag(*style, "strike")) {
    textProps += " style:text-line-through-style=\"solid\"";
  }
  if (auto color = colour(*style, "textColor"); !color.empty()) {
    textProps += " fo:color=\"" + color + "\"";
  }
  const JsonValue* size = style->find("fontSize");
  if (size != nullptr && size->isFiniteNumber()) {
    // Sizes become whole points, with halves rounded up: 10.5 gives 11. The clamp comes first so
    // that the cast stays in range.
    const double pt = std::clamp(size->asNumber(), 1.0, 240.0);
    textProps += " fo:font-size=\"" + std::to_string(static_cast<int>(std::round(pt))) + "pt\"";
  }
  const std::string family = textOf(*style, "fontFamily");
  if (!family.empty()) {
    textProps += " style:font-name=\"";
    // The family is free text from the record, so it is escaped for both attributes.
    appendXmlAttribute(textProps, family);
    textProps += "\" fo:font-family=\"";
    appendXmlAttribute(textProps, family);
    textProps += "\"";
  }
  const std::string key = dataStyle + "|" + cellProps + "|" + paraProps + "|" + textProps;
  // A record with nothing to write is remembered with an empty name, so its next lookup ends at
  // the address check.
  if (dataStyle.empty() && cellProps.empty() && paraProps.empty() && textProps.empty()) {
    return byRecord_.emplace(style, std::string()).first->second;
  }
  auto found = byKey_.find(key);
  if (found == byKey_.end()) {
    // Only written styles enter byKey_, so these names run without gaps: ce1, ce2, ce3.
    const std::string name = "ce" + std::to_string(byKey_.size() + 1);
    cellXml_ += "<style:style style:name=\"" + name +
                "\" style:family=\"table-cell\" style:parent-style-name=\"Default\"";
    if (!dataStyle.empty()) cellXml_ += " style:data-style-name=\"" + dataStyle + "\"";
    cellXml_ += ">";
    if (!cellProps.empty()) cellXml_ += "<style:table-cell-properties" + cellProps + "/>";
    if (!paraProps.empty()) cellXml_ += "<style:paragraph-properties" + paraProps + "/>";
    if (!textProps.empty()) cellXml_ += "<style:text-properties" + textProps + "/>";
    cellXml_ += "</style:style>";
    found = byKey_.emplace(key, name).first;
  }
  // Storing the name under the address too lets later cells with this record skip building the
  // strings.
  return byRecord_.emplace(style, found->second).first->second;
}

// Number styles come first, so each data style stands before the cell styles that refer to it by
// name.
std::string OdsStyles::xml() const {
  return numberXml_ + cellXml_;
}

}  // namespace tavro::document
