// Style records by pool id, resolved to the fields the grid paints.
#include <algorithm>
#include <cmath>

#include "display_text.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/view/viewport.hpp"

namespace tavro::view {

using model::JsonObject;
using model::JsonValue;

namespace {

// The alternative key is read only when the main one is missing or null. A value of the wrong type
// under the main key gives empty text and does not fall through.
std::string text(const JsonObject& s, std::string_view key, std::string_view alternative = {}) {
  const JsonValue* v = s.find(key);
  if ((!v || v->isNull()) && !alternative.empty()) v = s.find(alternative);
  return v && v->isString() ? v->asString() : std::string();
}

// Only a JSON true counts; a 1 or the text "true" does not.
bool truth(const JsonObject& s, std::string_view key) {
  const JsonValue* v = s.find(key);
  return v && v->isTrue();
}

// Chooses between the keys as text does; a value that is not a finite number gives the fallback.
double number(const JsonObject& s, std::string_view key, std::string_view alternative,
              double fallback) {
  const JsonValue* v = s.find(key);
  if ((!v || v->isNull()) && !alternative.empty()) v = s.find(alternative);
  return v && v->isFiniteNumber() ? v->asNumber() : fallback;
}

// An edge is stored either as a string, which is its colour, or as an object with colour, width
// and style. A missing key, an empty string or any other kind gives an absent edge.
BorderEdge border(const JsonObject& s, std::string_view key) {
  BorderEdge edge;
  const JsonValue* v = s.find(key);
  if (!v) return edge;
  if (v->isString()) {
    if (v->asString().empty()) return edge;
    edge.present = true;
    edge.color = v->asString();
    edge.style = "solid";
    return edge;
  }
  if (!v->isObject()) return edge;
  const JsonObject& o = v->asObject();
  // Any object makes the edge present, even an empty one, which gets the default colour, width 1
  // and a solid line.
  edge.present = true;
  edge.color = text(o, "color");
  if (edge.color.empty()) edge.color = "#69756f";
  edge.width = std::max(0.0, number(o, "width", {}, 1));
  const std::string style = text(o, "style");
  // A style name outside these three is drawn solid.
  edge.style = (style == "dashed" || style == "dotted" || style == "double") ? style : "solid";
  return edge;
}

}  // namespace

// Builds a record from the raw style, replacing missing or unusable fields so that the reader
// needs no checks of its own.
CellStyleRecord resolveStyle(std::uint32_t id, const JsonObject& s) {
  CellStyleRecord r;
  r.id = id;
  r.fontFamily = text(s, "fontFamily");
  // A missing size becomes 11; 4 is raised to 8 and 100 is lowered to 72.
  r.fontSize = std::clamp(number(s, "fontSize", {}, 11), 8.0, 72.0);
  r.bold = truth(s, "bold");
  r.italic = truth(s, "italic");
  r.underline = truth(s, "underline");
  r.strike = truth(s, "strike") || truth(s, "strikethrough");
  r.subscript = truth(s, "subscript");
  // When a style sets both, subscript wins, so a record never has both.
  r.superscript = truth(s, "superscript") && !r.subscript;
  r.textColor = text(s, "textColor");
  r.fillColor = text(s, "fillColor");
  if (r.fillColor == "transparent") r.fillColor.clear();
  r.align = text(s, "align", "horizontalAlign");
  r.valign = text(s, "valign", "verticalAlign");
  const JsonValue* wrap = s.find("wrap");
  // The older-style key counts only if wrap is missing or null: a wrap of false beats a wrapText
  // of true.
  if (!wrap || wrap->isNull()) wrap = s.find("wrapText");
  r.wrap = wrap && wrap->isTrue();
  r.indent = std::max(0.0, number(s, "indent", {}, 0));
  r.rotation = number(s, "rotation", "textRotation", 0);
  r.numFormat = text(s, "numFormat");
  if (r.numFormat == "general") r.numFormat.clear();
  r.decimals = decimalsOf(&s);
  // Without currency keys the record's currency fields keep their defaults.
  if (auto c = currencyOf(s)) {
    r.currencySymbol = std::move(c->symbol);
    r.currencyBefore = c->before;
  }
  r.link = text(s, "link");
  r.borderTop = border(s, "borderTop");
  r.borderRight = border(s, "borderRight");
  r.borderBottom = border(s, "borderBottom");
  r.borderLeft = border(s, "borderLeft");
  return r;
}

// Reads ids from first up to but not including last, cut at the pool's size. The records follow id
// order, so entry k has id first + k; a first at or past the end gives an empty list.
std::vector<CellStyleRecord> readStyles(const model::WorkbookModel& model, std::uint32_t first,
                                        std::uint32_t last) {
  const model::StylePool& pool = model.pools().styles;
  const auto end = static_cast<std::uint32_t>(std::min<std::size_t>(last, pool.size()));
  std::vector<CellStyleRecord> out;
  for (std::uint32_t id = first; id < end; ++id) out.push_back(resolveStyle(id, pool.style(id)));
  return out;
}

}  // namespace tavro::view
