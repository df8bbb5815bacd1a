// The grid's reads for the editor: one call per visible rectangle, its arrays handed over as
// typed arrays (one copy each out of WebAssembly memory), never one JavaScript value per cell.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine_access.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/view/viewport.hpp"

using emscripten::val;

namespace {

using tavro::model::Range;
namespace view = tavro::view;

bool isObject(const val& v) {
  return !v.isNull() && !v.isUndefined() && v.typeOf().as<std::string>() == "object";
}

// An integer (possibly negative: the grid may ask past the top-left edge), else nothing.
std::optional<int> integer(const val& v) {
  if (!v.isNumber()) return std::nullopt;
  const double d = v.as<double>();
  if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(d);
}

template <class T>
val copyOut(const char* type, const std::vector<T>& data) {
  return val::global(type).new_(val(emscripten::typed_memory_view(data.size(), data.data())));
}

// Conditional effects as kConditionalStride words each: fill, text colour, the small fields
// (font | icon set << 8 | icon << 16 | bar bits << 24), bar, bar border and axis colours, then
// the bar's start, end and axis as 32-bit floats.
constexpr std::size_t kConditionalStride = 9;

std::uint32_t floatBits(float f) {
  std::uint32_t u = 0;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

std::vector<std::uint32_t> packEffects(const std::vector<view::ConditionalEffect>& effects) {
  std::vector<std::uint32_t> out;
  out.reserve(effects.size() * kConditionalStride);
  for (const view::ConditionalEffect& e : effects) {
    out.insert(out.end(), {e.fill, e.text,
                           std::uint32_t(e.font) | std::uint32_t(e.iconSet) << 8 |
                               std::uint32_t(e.icon) << 16 | std::uint32_t(e.bar) << 24,
                           e.barColor, e.barBorder, e.axisColor, floatBits(e.barFrom),
                           floatBits(e.barTo), floatBits(e.barAxis)});
  }
  return out;
}

// One grid's reader: it keeps the texts of numbers it has shown between frames.
class ViewportHandle {
 public:
  // {range, rows, cols, kinds, numbers, styles, flags, text (Uint16Array), textOffsets,
  // conditional}, or null when refused.
  val read(val engineHandle, std::string sheet, val range) {
    tavro::calc::CalculationEngine* engine = calculationEngineOf(engineHandle);
    if (!engine || !isObject(range)) return val::null();
    auto minRow = integer(range["minRow"]), maxRow = integer(range["maxRow"]);
    auto minCol = integer(range["minCol"]), maxCol = integer(range["maxCol"]);
    if (!minRow || !maxRow || !minCol || !maxCol) return val::null();
    const view::ViewportRead* read =
        reader_.read(*engine, sheet, Range{*minRow, *maxRow, *minCol, *maxCol});
    return read ? toJs(*read) : val::null();
  }

 private:
  static val toJs(const view::ViewportRead& v);
  view::ViewportReader reader_;
};

val ViewportHandle::toJs(const view::ViewportRead& v) {
  val r = val::object();
  r.set("minRow", v.range.minRow);
  r.set("maxRow", v.range.maxRow);
  r.set("minCol", v.range.minCol);
  r.set("maxCol", v.range.maxCol);
  val out = val::object();
  out.set("range", r);
  out.set("rows", v.rows);
  out.set("cols", v.cols);
  out.set("kinds", copyOut("Uint8Array", v.kinds));
  out.set("numbers", copyOut("Float64Array", v.numbers));
  out.set("styles", copyOut("Uint32Array", v.styles));
  out.set("flags", copyOut("Uint16Array", v.flags));
  const auto* units = reinterpret_cast<const std::uint16_t*>(v.text.data());
  out.set(
      "text",
      val::global("Uint16Array").new_(val(emscripten::typed_memory_view(v.text.size(), units))));
  out.set("textOffsets", copyOut("Uint32Array", v.textOffsets));
  out.set("conditional", copyOut("Uint32Array", v.conditional));
  out.set("effects", copyOut("Uint32Array", packEffects(v.effects)));
  return out;
}

val edgeToJs(const view::BorderEdge& e) {
  if (!e.present) return val::null();
  val o = val::object();
  o.set("color", e.color);
  o.set("width", e.width);
  o.set("style", e.style);
  return o;
}

// Style records for pool ids [first, last), as plain objects (the style table is small and
// read once per new id, not per frame).
val readStyles(val engineHandle, double first, double last) {
  tavro::calc::CalculationEngine* engine = calculationEngineOf(engineHandle);
  val out = val::array();
  if (!engine || !engine->workbook() || !(first >= 0) || !(last > first)) return out;
  const auto clip = [](double d) {
    return static_cast<std::uint32_t>(
        std::min(d, double(std::numeric_limits<std::uint32_t>::max())));
  };
  unsigned i = 0;
  for (const view::CellStyleRecord& s :
       view::readStyles(*engine->workbook(), clip(first), clip(last))) {
    val o = val::object();
    o.set("id", s.id);
    o.set("fontFamily", s.fontFamily);
    o.set("fontSize", s.fontSize);
    o.set("bold", s.bold);
    o.set("italic", s.italic);
    o.set("underline", s.underline);
    o.set("strike", s.strike);
    o.set("subscript", s.subscript);
    o.set("superscript", s.superscript);
    o.set("textColor", s.textColor);
    o.set("fillColor", s.fillColor);
    o.set("align", s.align);
    o.set("valign", s.valign);
    o.set("wrap", s.wrap);
    o.set("indent", s.indent);
    o.set("rotation", s.rotation);
    o.set("numFormat", s.numFormat);
    o.set("decimals", s.decimals);
    o.set("currencySymbol", s.currencySymbol);
    o.set("currencyBefore", s.currencyBefore);
    o.set("link", s.link);
    o.set("borderTop", edgeToJs(s.borderTop));
    o.set("borderRight", edgeToJs(s.borderRight));
    o.set("borderBottom", edgeToJs(s.borderBottom));
    o.set("borderLeft", edgeToJs(s.borderLeft));
    out.set(i++, o);
  }
  return out;
}

// {first, sizes: Float64Array, hidden: Uint8Array} for "rows" or "cols", or null.
val readLineSizes(val engineHandle, std::string sheet, std::string axis, val first, val count) {
  tavro::calc::CalculationEngine* engine = calculationEngineOf(engineHandle);
  auto from = integer(first), n = integer(count);
  if (!engine || !engine->workbook() || !from || !n || (axis != "rows" && axis != "cols"))
    return val::null();
  auto sizes =
      view::readLineSizes(*engine->workbook(), sheet,
                          axis == "rows" ? view::LineAxis::Rows : view::LineAxis::Cols, *from, *n);
  if (!sizes) return val::null();
  val out = val::object();
  out.set("first", sizes->first);
  out.set("sizes", copyOut("Float64Array", sizes->sizes));
  out.set("hidden", copyOut("Uint8Array", sizes->hidden));
  return out;
}

}  // namespace

EMSCRIPTEN_BINDINGS(tavro_viewport) {
  emscripten::class_<ViewportHandle>("ViewportHandle")
      .constructor<>()
      .function("read", &ViewportHandle::read);
  emscripten::function("viewportStyles", &readStyles);
  emscripten::function("viewportLineSizes", &readLineSizes);
  emscripten::constant("VIEWPORT_MAX_CELLS", static_cast<double>(view::kMaxViewportCells));
  emscripten::constant("VIEWPORT_EFFECT_STRIDE", static_cast<double>(kConditionalStride));
}
