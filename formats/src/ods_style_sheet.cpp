/*
 * Collects OpenDocument styles from parser events and answers lookups by style name. startElement
 * keeps track of the open style (family_, current_) or data style (dataName_) and files properties
 * under that name in one map per kind. Nothing is inherited while reading; cellStyle follows the
 * parents, the default style and the data style on first request and caches the result. So the
 * styles must be read before a cell asks for them: a cached record does not change when a later
 * style arrives.
 */
#include "ods_style_sheet.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "odf_names.hpp"

namespace tavro::formats::detail {
namespace {

using tavro::model::JsonObject;
using tavro::model::JsonValue;

constexpr std::string_view kStyle = "urn:oasis:names:tc:opendocument:xmlns:style:1.0|";
constexpr std::string_view kFo = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0|";
constexpr std::string_view kNumber = "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0|";
constexpr std::string_view kTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0|";
constexpr std::string_view kSvg = "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0|";

// The unnamed default cell style, under a key no style name can have.
const std::string kDefaultKey = std::string(1, '\0') + "default";

// Gives the fallback for a missing, unreadable or overflowing number. Reading stops at the first
// character that is no digit, so "90deg" gives 90 and "45.5" gives 45.
int integer(std::optional<std::string_view> text, int fallback) {
  if (!text) return fallback;
  int v = 0;
  const auto r = std::from_chars(text->data(), text->data() + text->size(), v);
  return r.ec == std::errc() ? v : fallback;
}

// Takes just the form "#rrggbb"; other texts, such as "#fff" or "transparent", give an empty
// string. Lower case makes "#FF0000" and "#ff0000" equal when cellStyle compares a style with the
// default.
std::string lowerHex(std::string_view color) {
  if (color.size() != 7 || color[0] != '#' ||
      color.substr(1).find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
    return {};
  std::string out(color);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// "0.74pt solid #000000" as a border record; nothing for "none".
std::optional<JsonValue> border(std::string_view text) {
  // The parts may come in any order, each recognised by its form. A part that fits no form is
  // passed over and leaves the starting values: 1 pixel, solid, black.
  if (text.empty() || text == "none") return std::nullopt;
  double width = 1;
  std::string style = "solid", color = "#000000";
  std::size_t i = 0;
  while (i < text.size()) {
    const auto end = std::min(text.find(' ', i), text.size());
    const auto part = text.substr(i, end - i);
    if (const auto px = odfLengthPixels(part)) {
      width = *px;
    } else if (part == "double") {
      style = "double";
    } else if (part == "dashed" || part == "dotted") {
      style = std::string(part);
    } else if (part == "none" || part == "hidden") {
      return std::nullopt;
    } else if (auto c = lowerHex(part); !c.empty()) {
      color = c;
    }
    // Steps over one space. Two spaces in a row give an empty part, which matches nothing and is
    // skipped.
    i = end + 1;
  }
  // The width is in pixels by now, so the limits below are too: 0.74pt is 0.99 pixels and gives 1,
  // 1.75pt is 2.33 and gives 2, 2.5pt is 3.33 and gives 3. A double line gives 3 whatever its
  // width.
  JsonObject r;
  r.set("color", JsonValue(color));
  // Thin, medium and thick as the other format counts them (0.75, 1.75, 2.5 points).
  r.set("width", JsonValue(style == "double" ? 3.0 : width < 1.9 ? 1.0 : width < 3 ? 2.0 : 3.0));
  r.set("style", JsonValue(style));
  return JsonValue(std::move(r));
}

}  // namespace

// Reads the number, then requires the rest to be exactly a known unit: "12pt" is 12 * 96 / 72 = 16
// pixels. A bare "12", "80%" or an infinite value gives nothing, which callers treat as not set.
std::optional<double> odfLengthPixels(std::string_view text) {
  double value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  const std::string_view unit(r.ptr, static_cast<std::size_t>(text.data() + text.size() - r.ptr));
  if (unit == "in") return value * 96;
  if (unit == "cm") return value * 96 / 2.54;
  if (unit == "mm") return value * 96 / 25.4;
  if (unit == "pt") return value * 96 / 72;
  if (unit == "pc") return value * 16;
  if (unit == "px") return value;
  return std::nullopt;
}

// Writes keys just for the attributes that are present, so that what a style does not mention
// still comes from its parents when cellStyle merges them.
void OdsStyleSheet::cellProperties(std::string_view name, XmlAttributes a, JsonObject& keys) {
  if (odfIs(name, kStyle, "text-properties")) {
    if (odfAttribute(a, kFo, "font-weight").value_or("") == "bold")
      keys.set("bold", JsonValue(true));
    // The false is stored on purpose: it must override a parent's bold in the merge. cellStyle
    // drops flags that are still false at the end. Underline and strike work the same way with
    // "none".
    if (odfAttribute(a, kFo, "font-weight").value_or("") == "normal")
      keys.set("bold", JsonValue(false));
    if (odfAttribute(a, kFo, "font-style").value_or("") == "italic")
      keys.set("italic", JsonValue(true));
    if (const auto u = odfAttribute(a, kStyle, "text-underline-style"))
      keys.set("underline", JsonValue(*u != "none"));
    if (const auto s = odfAttribute(a, kStyle, "text-line-through-style"))
      keys.set("strike", JsonValue(*s != "none"));
    if (const auto c = odfAttribute(a, kFo, "color")) {
      if (auto hex = lowerHex(*c); !hex.empty()) keys.set("textColor", JsonValue(hex));
    }
    // Goes through pixels and back to points. Rounding to two decimals removes the noise of that
    // trip, so "10pt" comes out as 10. A size in percent is ignored.
    if (const auto size = odfAttribute(a, kFo, "font-size")) {
      if (const auto px = odfLengthPixels(*size))
        keys.set("fontSize", JsonValue(std::round(*px * 72 / 96 * 100) / 100));
    }
    std::string family;
    // A face name is looked up in the font declarations, which therefore have to be read first; an
    // undeclared face serves as its own family name. The direct family attribute counts only
    // without a face name.
    if (const auto face = odfAttribute(a, kStyle, "font-name")) {
      const auto found = fontFamilies_.find(std::string(*face));
      family = found != fontFamilies_.end() ? found->second : std::string(*face);
    } else if (const auto f = odfAttribute(a, kFo, "font-family")) {
      family = std::string(*f);
    }
    // Family names with spaces may come quoted: 'My Font' is stored without its quotes.
    family.erase(std::remove(family.begin(), family.end(), '\''), family.end());
    if (!family.empty()) keys.set("fontFamily", JsonValue(family));
    if (const auto pos = odfAttribute(a, kStyle, "text-position")) {
      // Only the start of the text is compared, as a size may follow: "super 58%" is superscript.
      if (pos->rfind("super", 0) == 0) keys.set("superscript", JsonValue(true));
      if (pos->rfind("sub", 0) == 0) keys.set("subscript", JsonValue(true));
    }
  } else if (odfIs(name, kStyle, "table-cell-properties")) {
    if (const auto bg = odfAttribute(a, kFo, "background-color")) {
      if (auto hex = lowerHex(*bg); !hex.empty()) {
        keys.set("fillColor", JsonValue(hex));
      } else if (*bg == "transparent") {
        keys.erase("fillColor");
      }
    }
    if (const auto all = odfAttribute(a, kFo, "border")) {
      for (const char* key : {"borderTop", "borderRight", "borderBottom", "borderLeft"}) {
        if (auto b = border(*all)) {
          keys.set(key, *b);
        } else {
          keys.erase(key);
        }
      }
    }
    // Read after the shorthand above, so a single edge overrides it: border "0.74pt solid #000000"
    // with border-top "none" leaves three edges.
    const std::pair<std::string_view, const char*> edges[] = {{"border-top", "borderTop"},
                                                              {"border-right", "borderRight"},
                                                              {"border-bottom", "borderBottom"},
                                                              {"border-left", "borderLeft"}};
    for (const auto& [attribute, key] : edges) {
      if (const auto text = odfAttribute(a, kFo, attribute)) {
        if (auto b = border(*text)) {
          keys.set(key, *b);
        } else {
          keys.erase(key);
        }
      }
    }
    if (const auto w = odfAttribute(a, kFo, "wrap-option"))
      keys.set("wrap", JsonValue(*w == "wrap"));
    if (const auto v = odfAttribute(a, kStyle, "vertical-align")) {
      if (*v == "top" || *v == "middle") keys.set("valign", JsonValue(*v));
      if (*v == "bottom" || *v == "automatic") keys.erase("valign");
    }
    if (const auto angle = odfAttribute(a, kStyle, "rotation-angle")) {
      // Turns angles above 180 into negative ones: 270 becomes -90, while 90 stays. A full turn of
      // 360 leaves 0 and sets no key.
      const int degrees = integer(angle, 0) % 360;
      if (degrees != 0) keys.set("rotation", JsonValue(degrees > 180 ? degrees - 360 : degrees));
    }
  } else if (odfIs(name, kStyle, "paragraph-properties")) {
    if (const auto align = odfAttribute(a, kFo, "text-align")) {
      if (*align == "center") keys.set("align", JsonValue("center"));
      if (*align == "end" || *align == "right") keys.set("align", JsonValue("right"));
      if (*align == "start" || *align == "left" || *align == "justify")
        keys.set("align", JsonValue("left"));
    }
  }
}

// Tells the elements apart by what is open. Font faces and style tags come first, then anything
// inside an open style belongs to that style, and only with no style open is an element taken as
// part of a data style.
void OdsStyleSheet::startElement(std::string_view name, XmlAttributes a) {
  if (odfIs(name, kStyle, "font-face")) {
    if (const auto n = odfAttribute(a, kStyle, "name")) {
      // Without a family the face name itself is used.
      std::string family(odfAttribute(a, kSvg, "font-family").value_or(*n));
      family.erase(std::remove(family.begin(), family.end(), '\''), family.end());
      fontFamilies_[std::string(*n)] = family;
    }
    return;
  }
  if (odfIs(name, kStyle, "default-style")) {
    // Only the defaults for cells are kept. For other families current_ stays empty, so their
    // properties are not stored.
    inDefault_ = odfAttribute(a, kStyle, "family").value_or("") == "table-cell";
    current_ = inDefault_ ? kDefaultKey : "";
    if (inDefault_) cells_[current_] = Style{};
    family_ = "table-cell";
    return;
  }
  if (odfIs(name, kStyle, "style")) {
    family_ = std::string(odfAttribute(a, kStyle, "family").value_or(""));
    current_ = std::string(odfAttribute(a, kStyle, "name").value_or(""));
    // Only cell styles get an entry here, since parent and data style matter to them alone; other
    // families are stored when a usable property turns up. A later cell style of the same name
    // replaces the earlier one whole.
    if (family_ == "table-cell") {
      Style s;
      s.parent = std::string(odfAttribute(a, kStyle, "parent-style-name").value_or(""));
      s.dataStyle = std::string(odfAttribute(a, kStyle, "data-style-name").value_or(""));
      cells_[current_] = std::move(s);
    }
    return;
  }
  if (!current_.empty()) {
    if (family_ == "table-cell") {
      auto found = cells_.find(current_);
      if (found != cells_.end()) cellProperties(name, a, found->second.keys);
    } else if (family_ == "table-column" && odfIs(name, kStyle, "table-column-properties")) {
      if (const auto w = odfAttribute(a, kStyle, "column-width")) {
        // A width that cannot be read makes no entry, and columnWidth then reports none.
        if (const auto px = odfLengthPixels(*w)) columns_[current_] = *px;
      }
    } else if (family_ == "table-row" && odfIs(name, kStyle, "table-row-properties")) {
      const auto h = odfAttribute(a, kStyle, "row-height");
      const bool optimal =
          odfAttribute(a, kStyle, "use-optimal-row-height").value_or("false") == "true";
      // An optimal height is the program fitting the row to its text: kept only where the
      // row grew past the model's default, since the model does not fit rows itself.
      if (h) {
        // For example, 12pt is 16 pixels: kept when the height was set by hand, dropped when it is
        // optimal.
        if (const auto px = odfLengthPixels(*h); px && (!optimal || *px > 22.5))
          rows_[current_] = *px;
      }
    } else if (family_ == "table" && odfIs(name, kStyle, "table-properties")) {
      // The map holds whether the table is hidden, the reverse of the display attribute; a missing
      // attribute means shown.
      tables_[current_] = odfAttribute(a, kTable, "display").value_or("true") == "false";
    }
    return;
  }
  // Data styles.
  const std::string_view local = localName(name);
  if (name.substr(0, kNumber.size()) != kNumber) return;
  // A tag ending in "-style" opens a data style, and the tags after it refine its format. A plain
  // number style sets no format name yet, so that its number element can decide.
  if (local.size() > 6 && local.substr(local.size() - 6) == "-style") {
    dataName_ = std::string(odfAttribute(a, kStyle, "name").value_or(""));
    DataStyle d;
    if (local == "percentage-style") d.format.numFormat = "percent";
    if (local == "currency-style") d.format.numFormat = "currency";
    if (local == "date-style") {
      d.format.numFormat = "shortDate";
      d.hint = ValueHint::DateTime;
    }
    if (local == "time-style") {
      d.format.numFormat = "time";
      d.hint = ValueHint::Time;
    }
    if (local == "boolean-style") d.format.numFormat = "boolean";
    if (local == "text-style") d.format.numFormat = "text";
    data_[dataName_] = std::move(d);
    return;
  }
  auto found = data_.find(dataName_);
  if (found == data_.end()) return;
  DataStyle& d = found->second;
  if (local == "number" || local == "scientific-number") {
    d.numberSeen = true;
    // A missing count means 0 decimals, and larger ones are cut to 10.
    d.format.decimals = std::clamp(integer(odfAttribute(a, kNumber, "decimal-places"), 0), 0, 10);
    const bool grouped = odfAttribute(a, kNumber, "grouping").value_or("false") == "true";
    if (local == "scientific-number") {
      d.format.numFormat = "scientific";
    } else if (d.format.numFormat.empty() && (grouped || d.format.decimals > 0)) {
      d.format.numFormat = "number";
    } else if (d.format.numFormat.empty()) {
      d.format.decimals = -1;
    }
  } else if (local == "currency-symbol") {
    inSymbol_ = true;
    // The order of the elements is the order on screen: a symbol that comes before the number is
    // written before it.
    d.format.symbolBefore = !d.numberSeen;
  } else if (local == "hours" && d.hint == ValueHint::DateTime) {
    // Hours in a date win over the long form whichever comes first: this line replaces "longDate",
    // and the tests below change the format only while it is still "shortDate".
    d.format.numFormat = "dateTime";
  } else if (local == "day-of-week" && d.hint == ValueHint::DateTime &&
             d.format.numFormat == "shortDate") {
    d.format.numFormat = "longDate";
  } else if (local == "month" && odfAttribute(a, kNumber, "textual").value_or("false") == "true" &&
             d.format.numFormat == "shortDate") {
    d.format.numFormat = "longDate";
  }
}

void OdsStyleSheet::characters(std::string_view text) {
  // A symbol may arrive in several pieces, so they are appended. Once it holds 12 bytes or more,
  // further pieces are ignored.
  if (!inSymbol_) return;
  auto found = data_.find(dataName_);
  if (found != data_.end() && found->second.format.currencySymbol.size() < 12)
    found->second.format.currencySymbol += text;
}

void OdsStyleSheet::endElement(std::string_view name) {
  if (odfIs(name, kStyle, "style") || odfIs(name, kStyle, "default-style")) {
    // Must be cleared, or startElement would take the data styles that follow for properties of
    // this style.
    current_.clear();
    family_.clear();
    inDefault_ = false;
  } else if (odfIs(name, kNumber, "currency-symbol")) {
    inSymbol_ = false;
  }
}

// Returns a reference into resolved_, which stays valid as more styles are added because map
// entries do not move.
const JsonValue& OdsStyleSheet::cellStyle(const std::string& name) {
  static const JsonValue kNone;
  if (name.empty()) return kNone;
  if (auto done = resolved_.find(name); done != resolved_.end()) return done->second;
  // The chain from the default to the style itself, each overriding its parent.
  const auto chainOf = [this](const std::string& start) {
    std::vector<const Style*> chain;
    std::string at = start;
    // The limit ends chains whose parents form a circle, such as a naming b and b naming a. A
    // parent that does not exist ends the chain too.
    while (!at.empty() && chain.size() < 32) {
      const auto found = cells_.find(at);
      if (found == cells_.end()) break;
      chain.push_back(&found->second);
      at = found->second.parent;
    }
    // Comes last, as the most distant ancestor, and is added even when the chain was cut short.
    if (const auto d = cells_.find(kDefaultKey); d != cells_.end()) chain.push_back(&d->second);
    return chain;
  };
  const auto merged = [this](const std::vector<const Style*>& chain) {
    JsonObject keys;
    std::string dataStyle;
    // Goes backwards from the default to the style itself, so that nearer styles overwrite farther
    // ones. The nearest data style that is named wins in the same way.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      for (const auto& m : (*it)->keys.members()) keys.set(m.key, m.value);
      if (!(*it)->dataStyle.empty()) dataStyle = (*it)->dataStyle;
    }
    // The number format is applied once, after the merge, on top of the collected keys.
    if (const auto d = data_.find(dataStyle); d != data_.end())
      applyMappedFormat(d->second.format, keys);
    return keys;
  };
  JsonObject keys = merged(chainOf(name));
  // What the default style says is the workbook's own default look, as the model's is.
  const JsonObject base = merged(chainOf("Default"));
  // Keeps the differences from the default look. If "Default" has font size 10 and its child adds
  // bold, the merged keys are size 10 and bold, and the record holds bold alone. A false flag is
  // left out, as a missing key says the same.
  JsonObject out;
  for (const auto& m : keys.members()) {
    const JsonValue* same = base.find(m.key);
    if (same != nullptr && *same == m.value) continue;
    if (m.value.isBool() && !m.value.asBool()) continue;
    out.set(m.key, m.value);
  }
  // A style without differences is cached as null, so it is not worked out again either.
  return resolved_.emplace(name, out.empty() ? JsonValue() : JsonValue(std::move(out)))
      .first->second;
}

// Takes the nearest data style going up the parents. If that one is unknown the answer is no hint;
// the search does not go on to the next parent.
ValueHint OdsStyleSheet::hintOf(const std::string& name) const {
  std::string at = name;
  for (int depth = 0; !at.empty() && depth < 32; ++depth) {
    const auto found = cells_.find(at);
    if (found == cells_.end()) break;
    if (!found->second.dataStyle.empty()) {
      const auto d = data_.find(found->second.dataStyle);
      return d == data_.end() ? ValueHint::None : d->second.hint;
    }
    at = found->second.parent;
  }
  return ValueHint::None;
}

std::optional<double> OdsStyleSheet::columnWidth(const std::string& name) const {
  const auto found = columns_.find(name);
  return found == columns_.end() ? std::nullopt : std::optional<double>(found->second);
}

std::optional<double> OdsStyleSheet::rowHeight(const std::string& name) const {
  const auto found = rows_.find(name);
  return found == rows_.end() ? std::nullopt : std::optional<double>(found->second);
}

// A table with an unknown style, or with none, counts as shown.
bool OdsStyleSheet::tableHidden(const std::string& name) const {
  const auto found = tables_.find(name);
  return found != tables_.end() && found->second;
}

}  // namespace tavro::formats::detail
