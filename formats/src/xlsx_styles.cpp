/*
 * Turns the styles part of a workbook into one style record per cell format, and the theme part
 * into the twelve colours those formats may refer to. The theme has to be read first, since
 * colours are resolved to "#rrggbb" text while the styles are parsed. StylesHandler gathers number
 * format codes, fonts, fills and borders into tables and builds a record from them as each xf of
 * cellXfs ends, so the tables must precede cellXfs in the part. XlsxCellStyles then fits a record
 * to the kind of a cell's value and keeps the result for later cells.
 */
#include "xlsx_styles.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

#include "number_format_kind.hpp"
#include "number_format_map.hpp"
#include "xml_stream.hpp"

namespace tavro::formats::detail {
namespace {

using tavro::model::JsonObject;
using tavro::model::JsonValue;

// The legacy palette that "indexed" colours refer to.
constexpr std::array<std::uint32_t, 64> kIndexed = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

// Gives the fallback when the attribute is absent, does not begin with a number or overflows an
// int. from_chars accepts no leading space or plus sign, and whatever follows the number is
// ignored.
int parseInt(std::optional<std::string_view> text, int fallback) {
  if (!text) return fallback;
  int value = 0;
  const auto r = std::from_chars(text->data(), text->data() + text->size(), value);
  return r.ec == std::errc() ? value : fallback;
}

double parseDouble(std::optional<std::string_view> text, double fallback) {
  if (!text) return fallback;
  double value = 0;
  const auto r = std::from_chars(text->data(), text->data() + text->size(), value);
  // from_chars also reads "nan" and "inf", and a NaN would pass through the clamp in color() into
  // the colour arithmetic, so only finite values count.
  return r.ec == std::errc() && std::isfinite(value) ? value : fallback;
}

std::optional<std::uint32_t> parseHex(std::string_view text) {
  if (text.size() == 8) text = text.substr(2);  // ARGB: the alpha is not kept
  if (text.size() != 6) return std::nullopt;
  std::uint32_t value = 0;
  const auto r = std::from_chars(text.data(), text.data() + 6, value, 16);
  // The end pointer is compared too, so text that merely begins as hex, such as "12345G", gives no
  // colour. "FF4472C4" has lost its first two digits by now and gives 0x4472C4.
  if (r.ec != std::errc() || r.ptr != text.data() + 6) return std::nullopt;
  return value;
}

// A boolean child such as <b/> or <b val="0"/>.
bool flagOn(XmlAttributes attributes) {
  const auto v = attribute(attributes, "val");
  return !v || (*v != "0" && *v != "false");
}

// An empty family or colour and a size of 0 mean that the part gave none; build() then writes no
// key for them.
struct Font {
  std::string family;
  double size = 0;
  bool bold = false, italic = false, underline = false, strike = false;
  bool superscript = false, subscript = false;
  std::string color;
};

// The style keeps the file's own word, such as "mediumDashed", until edgeRecord() translates it;
// an empty one means no line on that side.
struct Edge {
  std::string style;
  std::string color;
};

struct Border {
  Edge left, right, top, bottom;
};

// The numbers are kept as the file gives them, so build() compares font, fill and border with the
// sizes of their tables before using them as positions.
struct Xf {
  int numFmt = 0, font = 0, fill = 0, border = 0;
  std::string horizontal, vertical;
  bool wrap = false;
  double indent = 0, rotation = 0;
};

class StylesHandler : public XmlHandler {
 public:
  StylesHandler(const ThemeColors& theme, std::vector<XlsxCellFormat>& out)
      : theme_(theme), out_(out) {}

  void startElement(std::string_view name, XmlAttributes a) override {
    const auto local = localName(name);
    // The same child names occur under several parents: xf also in cellStyleXfs, font and fill
    // also in dxfs. Tracking the section keeps those out of the tables, whose positions are what
    // fontId, fillId and borderId count.
    if (local == "numFmts" || local == "fonts" || local == "fills" || local == "borders" ||
        local == "cellXfs" || local == "cellStyleXfs" || local == "dxfs") {
      section_ = std::string(local);
      return;
    }
    if (section_ == "numFmts" && local == "numFmt") {
      // A missing or unreadable id is filed under -1 and not 0, because 0 is what an xf without a
      // number format falls back to.
      codes_[parseInt(attribute(a, "numFmtId"), -1)] =
          std::string(attribute(a, "formatCode").value_or(""));
    } else if (section_ == "fonts") {
      fontChild(local, a);
    } else if (section_ == "fills") {
      if (local == "fill") {
        // Every fill takes a place, even one that ends up without a colour, so that later fillId
        // values still point at the right entry.
        fills_.emplace_back();
        solid_ = false;
      } else if (local == "patternFill") {
        // In a solid pattern the foreground colour is what covers the cell. Other patterns keep no
        // colour and leave the entry empty.
        solid_ = attribute(a, "patternType").value_or("") == "solid";
      } else if (local == "fgColor" && solid_ && !fills_.empty()) {
        fills_.back() = color(a);
      }
    } else if (section_ == "borders") {
      if (local == "border") {
        borders_.emplace_back();
        // Adding a border may move the whole vector, so a pointer to an edge of an earlier border
        // must be dropped here.
        edge_ = nullptr;
      } else if (!borders_.empty() && (local == "left" || local == "start")) {
        openEdge(borders_.back().left, a);
      } else if (!borders_.empty() && (local == "right" || local == "end")) {
        openEdge(borders_.back().right, a);
      } else if (!borders_.empty() && local == "top") {
        openEdge(borders_.back().top, a);
      } else if (!borders_.empty() && local == "bottom") {
        openEdge(borders_.back().bottom, a);
      } else if (local == "color" && edge_ != nullptr) {
        edge_->color = color(a);
      } else {
        edge_ = nullptr;  // diagonal lines are not kept
      }
    } else if (section_ == "cellXfs") {
      if (local == "xf") {
        // Alignment is optional, so without this reset an xf that has none would inherit the
        // alignment of the one before it.
        xf_ = Xf{};
        xf_.numFmt = parseInt(attribute(a, "numFmtId"), 0);
        xf_.font = parseInt(attribute(a, "fontId"), 0);
        xf_.fill = parseInt(attribute(a, "fillId"), 0);
        xf_.border = parseInt(attribute(a, "borderId"), 0);
      } else if (local == "alignment") {
        xf_.horizontal = std::string(attribute(a, "horizontal").value_or(""));
        xf_.vertical = std::string(attribute(a, "vertical").value_or(""));
        const auto wrap = attribute(a, "wrapText");
        xf_.wrap = wrap && (*wrap == "1" || *wrap == "true");
        xf_.indent = parseDouble(attribute(a, "indent"), 0);
        xf_.rotation = parseDouble(attribute(a, "textRotation"), 0);
      }
    }
  }

  // To be called after the parse. Keeps the caller's family or size where the first font lacks
  // one, and both when the part lists no fonts.
  void defaultFont(XlsxDefaultFont& font) const {
    if (fonts_.empty()) return;
    if (!fonts_.front().family.empty()) font.family = fonts_.front().family;
    if (fonts_.front().size > 0) font.points = fonts_.front().size;
  }

  void endElement(std::string_view name) override {
    const auto local = localName(name);
    if (local == section_) {
      // No later section is used, so the parse can stop here.
      if (section_ == "cellXfs") done = true;
      section_.clear();
    } else if (section_ == "cellXfs" && local == "xf") {
      // Checked before the push: 65536 formats pass, and the next one ends the parse with the
      // message.
      if (out_.size() >= kMaxFormats) {
        failureText = std::string("The workbook has more cell formats than this build reads.");
        return;
      }
      // Built at the end tag because the alignment child has not been seen when xf starts. The
      // position in out_ is the format index, so each xf must add exactly one entry.
      out_.push_back(build(xf_));
    }
  }

 private:
  static constexpr std::size_t kMaxFormats = 65536;

  void fontChild(std::string_view local, XmlAttributes a) {
    if (local == "font") {
      fonts_.emplace_back();
      return;
    }
    if (fonts_.empty()) return;
    Font& f = fonts_.back();
    if (local == "name") {
      f.family = std::string(attribute(a, "val").value_or(""));
    } else if (local == "sz") {
      f.size = parseDouble(attribute(a, "val"), 0);
    } else if (local == "b") {
      f.bold = flagOn(a);
    } else if (local == "i") {
      f.italic = flagOn(a);
    } else if (local == "strike") {
      f.strike = flagOn(a);
    } else if (local == "u") {
      // A bare <u/> means a single underline. Double and accounting underlines also become a plain
      // one.
      f.underline = attribute(a, "val").value_or("single") != "none";
    } else if (local == "vertAlign") {
      // One attribute decides both flags, so "baseline" clears the two of them.
      const auto v = attribute(a, "val").value_or("");
      f.superscript = v == "superscript";
      f.subscript = v == "subscript";
    } else if (local == "color") {
      f.color = color(a);
    }
  }

  // Remembers the edge so that its color child, which arrives as a separate event, finds where to
  // go. The pointer leads into borders_ and holds only until the next border is added.
  void openEdge(Edge& edge, XmlAttributes a) {
    edge.style = std::string(attribute(a, "style").value_or(""));
    edge_ = &edge;
  }

  // The first attribute present decides, in the order rgb, theme, indexed: an unreadable rgb gives
  // an empty string without trying the theme. For an empty colour build() writes no key, while
  // edgeRecord() falls back to black.
  std::string color(XmlAttributes a) const {
    const double tint = std::clamp(parseDouble(attribute(a, "tint"), 0), -1.0, 1.0);
    if (const auto rgb = attribute(a, "rgb")) {
      if (const auto value = parseHex(*rgb)) return tintedColor(*value, tint);
      return {};
    }
    if (const auto theme = attribute(a, "theme")) {
      const int index = parseInt(theme, -1);
      if (index >= 0 && index < static_cast<int>(theme_.size()))
        return tintedColor(theme_[static_cast<std::size_t>(index)], tint);
      return {};
    }
    if (const auto indexed = attribute(a, "indexed")) {
      const int index = parseInt(indexed, -1);
      if (index >= 0 && index < static_cast<int>(kIndexed.size()))
        return tintedColor(kIndexed[static_cast<std::size_t>(index)], tint);
    }
    return {};  // automatic and system colours: the default
  }

  // Translates the file's line names into a width and one of four styles. A name not matched
  // below, such as "thin", stays solid with width 1.
  static JsonValue edgeRecord(const Edge& e) {
    JsonObject r;
    r.set("color", JsonValue(e.color.empty() ? std::string("#000000") : e.color));
    double width = 1;
    std::string style = "solid";
    if (e.style == "medium" || e.style == "mediumDashed" || e.style == "mediumDashDot" ||
        e.style == "mediumDashDotDot" || e.style == "slantDashDot")
      width = 2;
    if (e.style == "thick") width = 3;
    if (e.style == "double") {
      width = 3;
      style = "double";
    }
    // The first letter is left out because its case varies: "dashed" and "mediumDashed" share
    // "ashed", "dashDot" and "slantDashDot" share "ashDot". The width is already set, so
    // "mediumDashed" ends as dashed with width 2.
    if (e.style.find("ashed") != std::string::npos || e.style.find("ashDot") != std::string::npos)
      style = "dashed";
    if (e.style == "dotted" || e.style == "hair") style = "dotted";
    r.set("width", JsonValue(width));
    r.set("style", JsonValue(style));
    return JsonValue(std::move(r));
  }

  // Writes only what departs from the default look, so a plain format can end with an empty
  // record, which styled() reports as unstyled. An index outside its table is skipped and the rest
  // of the format still applies.
  XlsxCellFormat build(const Xf& x) const {
    XlsxCellFormat out;
    JsonObject& s = out.style;
    std::string code;
    // A code defined in the part wins over the built-in code of the same id.
    if (const auto found = codes_.find(x.numFmt); found != codes_.end()) {
      code = found->second;
      out.hint = hintForFormatCode(code);
    } else {
      code = std::string(builtinFormatCode(x.numFmt));
      out.hint = hintForBuiltinFormat(x.numFmt);
    }
    applyMappedFormat(mapFormatCode(code), s);

    if (x.font >= 0 && static_cast<std::size_t>(x.font) < fonts_.size()) {
      const Font& f = fonts_[static_cast<std::size_t>(x.font)];
      const Font base = fonts_.empty() ? Font{} : fonts_.front();
      // Family and size are compared with the first font, the workbook's default, and left out
      // when equal; the tolerance absorbs rounding in sizes written as decimals.
      if (!f.family.empty() && f.family != base.family) s.set("fontFamily", JsonValue(f.family));
      if (f.size > 0 && std::fabs(f.size - base.size) > 0.01) s.set("fontSize", JsonValue(f.size));
      if (f.bold) s.set("bold", JsonValue(true));
      if (f.italic) s.set("italic", JsonValue(true));
      if (f.underline) s.set("underline", JsonValue(true));
      if (f.strike) s.set("strike", JsonValue(true));
      if (f.superscript) s.set("superscript", JsonValue(true));
      if (f.subscript) s.set("subscript", JsonValue(true));
      // Black is the default text colour of both programs.
      if (!f.color.empty() && f.color != "#000000") s.set("textColor", JsonValue(f.color));
    }
    if (x.fill >= 0 && static_cast<std::size_t>(x.fill) < fills_.size()) {
      const std::string& fill = fills_[static_cast<std::size_t>(x.fill)];
      if (!fill.empty()) s.set("fillColor", JsonValue(fill));
    }
    if (x.border >= 0 && static_cast<std::size_t>(x.border) < borders_.size()) {
      const Border& b = borders_[static_cast<std::size_t>(x.border)];
      const auto put = [&s](std::string_view key, const Edge& e) {
        if (!e.style.empty() && e.style != "none") s.set(key, edgeRecord(e));
      };
      put("borderTop", b.top);
      put("borderRight", b.right);
      put("borderBottom", b.bottom);
      put("borderLeft", b.left);
    }
    if (x.horizontal == "left" || x.horizontal == "center" || x.horizontal == "right") {
      s.set("align", JsonValue(x.horizontal));
    } else if (x.horizontal == "centerContinuous" || x.horizontal == "distributed") {
      // Alignments without a counterpart among left, center and right are mapped to one of them.
      // Others, such as "general", set no key.
      s.set("align", JsonValue("center"));
    } else if (x.horizontal == "justify") {
      s.set("align", JsonValue("left"));
    }
    // Bottom is the files' default and stands for the model's own default.
    if (x.vertical == "top") {
      s.set("valign", JsonValue(x.vertical));
    } else if (x.vertical == "center") {
      s.set("valign", JsonValue("middle"));
    }
    if (x.wrap) s.set("wrap", JsonValue(true));
    if (x.indent > 0) s.set("indent", JsonValue(std::min(x.indent, 250.0)));
    // A value of 135 becomes 90 - 135 = -45. Values above 180 set nothing, among them 255, which
    // the format uses for stacked letters.
    if (x.rotation != 0 && x.rotation <= 180) {
      // 91..180 stand for 1..90 degrees downwards.
      s.set("rotation", JsonValue(x.rotation > 90 ? 90 - x.rotation : x.rotation));
    }
    return out;
  }

  // Held by reference, as is the output vector, so both must outlive the handler.
  const ThemeColors& theme_;
  std::vector<XlsxCellFormat>& out_;
  std::string section_;
  std::map<int, std::string> codes_;
  std::vector<Font> fonts_;
  std::vector<std::string> fills_;
  std::vector<Border> borders_;
  Edge* edge_ = nullptr;
  bool solid_ = false;
  Xf xf_;
};

// A slot element such as accent1 only selects the slot; the colour comes from the srgbClr or
// sysClr element nested in it. Elements outside clrScheme are ignored.
class ThemeHandler : public XmlHandler {
 public:
  explicit ThemeHandler(ThemeColors& out) : out_(out) {}
  void startElement(std::string_view name, XmlAttributes a) override {
    const auto local = localName(name);
    if (local == "clrScheme") {
      inScheme_ = true;
      return;
    }
    if (!inScheme_) return;
    // Light comes before dark here, unlike in the theme part itself, because a position in this
    // list is the number that a cell's theme attribute gives.
    static constexpr std::array<std::string_view, 12> kSlots = {
        "lt1",     "dk1",     "lt2",     "dk2",     "accent1", "accent2",
        "accent3", "accent4", "accent5", "accent6", "hlink",   "folHlink"};
    for (std::size_t i = 0; i < kSlots.size(); ++i)
      if (local == kSlots[i]) slot_ = static_cast<int>(i);
    if (slot_ < 0) return;
    std::optional<std::string_view> value;
    if (local == "srgbClr") value = attribute(a, "val");
    // For a system colour "val" is a name such as "windowText"; the RGB value last used for it is
    // in lastClr.
    if (local == "sysClr") value = attribute(a, "lastClr");
    if (value) {
      if (const auto rgb = parseHex(*value)) out_[static_cast<std::size_t>(slot_)] = *rgb;
      // Cleared even when the colour was unreadable, so nothing further is stored until another
      // slot element begins.
      slot_ = -1;
    }
  }
  void endElement(std::string_view name) override {
    if (localName(name) == "clrScheme") done = true;
  }

 private:
  ThemeColors& out_;
  bool inScheme_ = false;
  int slot_ = -1;
};

}  // namespace

ThemeColors defaultThemeColors() {
  return {0xFFFFFF, 0x000000, 0xE7E6E6, 0x44546A, 0x4472C4, 0xED7D31,
          0xA5A5A5, 0xFFC000, 0x5B9BD5, 0x70AD47, 0x0563C1, 0x954F72};
}

// A missing part is no failure and leaves `out` as it was. Slots without a readable colour also
// keep their earlier value, so `out` should be filled beforehand, for instance from
// defaultThemeColors().
std::optional<std::string> readThemeColors(ZipEntries& archive, std::string_view part,
                                           ThemeColors& out) {
  if (!archive.has(part)) return std::nullopt;
  ThemeHandler handler(out);
  return parseXmlEntry(archive, part, handler);
}

std::optional<std::string> readCellFormats(ZipEntries& archive, std::string_view part,
                                           const ThemeColors& theme,
                                           std::vector<XlsxCellFormat>& out,
                                           XlsxDefaultFont& font) {
  if (!archive.has(part)) return std::nullopt;
  StylesHandler handler(theme, out);
  auto failure = parseXmlEntry(archive, part, handler);
  // Runs after a failed parse too, with the fonts read so far; `out` may likewise hold the formats
  // completed before the failure.
  handler.defaultFont(font);
  return failure;
}

std::optional<std::string> readCellFormatsText(std::string_view xml, const ThemeColors& theme,
                                               std::vector<XlsxCellFormat>& out,
                                               XlsxDefaultFont& font) {
  StylesHandler handler(theme, out);
  auto failure = parseXmlText(xml, handler);
  handler.defaultFont(font);
  return failure;
}

double XlsxDefaultFont::digitPixels() const {
  // A size of 0 or less, or of 410 and more, is replaced by 11 points.
  const double size = points > 0 && points < 410 ? points : 11;
  // The programs that write these files measure the digit of the font itself; for the usual
  // families its share of the em is fixed, and the two commonest defaults give 7 pixels.
  // Excel's defaults over the years (Arial 10, Calibri 11, Aptos Narrow 11) all draw 7 px digits.
  if ((family == "Calibri" || family == "Arial" || family == "Liberation Sans" ||
       family == "Carlito" || family == "Aptos" || family == "Aptos Narrow") &&
      (size == 10 || size == 11))
    return 7;
  double share = 0.55;
  if (family.rfind("DejaVu Sans", 0) == 0 || family == "Verdana") share = 0.636;
  if (family == "Calibri") share = 0.507;
  if (family == "Arial" || family == "Liberation Sans" || family == "Helvetica") share = 0.556;
  if (family.rfind("Times", 0) == 0 || family == "Liberation Serif") share = 0.5;
  if (family.rfind("DejaVu Serif", 0) == 0) share = 0.636;
  // Points become pixels at 96 per inch, then the digit's share of the em applies: Times New Roman
  // at 12 points has an em of 16 px and a digit of 8 px.
  return size * 96 / 72 * share;
}

// The sizes are taken from the member formats_, since the parameter has been moved from. This
// relies on formats_ being declared first in the class.
XlsxCellStyles::XlsxCellStyles(std::vector<XlsxCellFormat> formats)
    : formats_(std::move(formats)), made_(formats_.size()), madeMask_(formats_.size(), 0) {}

// The reference leads into made_, which is never resized after construction, so it stays valid as
// long as this object. An index past the last format gives a shared null value.
const JsonValue& XlsxCellStyles::style(std::size_t format, ValueHint hint, bool formula) {
  static const JsonValue kNone;
  if (format >= formats_.size()) return kNone;
  // Slot 4 belongs to formulas whatever their hint, so the hints must number 0 to 3. Each slot has
  // its own bit in the format's mask, telling whether its record has been made.
  const std::size_t slot = formula ? 4 : static_cast<std::size_t>(hint);
  if ((madeMask_[format] & (1u << slot)) == 0) {
    JsonObject s = styleForValue(formats_[format].style, hint, formula);
    made_[format][slot] = JsonValue(std::move(s));
    madeMask_[format] = static_cast<std::uint8_t>(madeMask_[format] | (1u << slot));
  }
  return made_[format][slot];
}

std::string tintedColor(std::uint32_t rgb, double tint) {
  double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0,
         b = (rgb & 0xFF) / 255.0;
  if (tint != 0) {
    // Through hue, saturation and lightness: the tint moves the lightness only.
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    double h = 0, s = 0, l = (mx + mn) / 2;
    if (mx != mn) {
      const double d = mx - mn;
      s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
      if (mx == r) {
        h = (g - b) / d + (g < b ? 6 : 0);
      } else if (mx == g) {
        h = (b - r) / d + 2;
      } else {
        h = (r - g) / d + 4;
      }
      h /= 6;
    }
    // A negative tint scales the lightness towards 0, a positive one moves it towards 1. White
    // with -0.25 gives 0.75 and "#bfbfbf"; black with 0.5 gives 0.5 and "#808080".
    l = tint < 0 ? l * (1 + tint) : l * (1 - tint) + tint;
    // Gives one channel from its place t on the colour circle, between the low value p and the
    // high value q. Callers shift the hue by at most a third, so a single wrap brings t back into
    // 0..1.
    const auto hue = [](double p, double q, double t) {
      if (t < 0) t += 1;
      if (t > 1) t -= 1;
      if (t < 1.0 / 6) return p + (q - p) * 6 * t;
      if (t < 0.5) return q;
      if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
      return p;
    };
    if (s == 0) {
      r = g = b = l;
    } else {
      const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
      const double p = 2 * l - q;
      r = hue(p, q, h + 1.0 / 3);
      g = hue(p, q, h);
      b = hue(p, q, h - 1.0 / 3);
    }
  }
  const auto byte = [](double v) {
    return static_cast<unsigned>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  };
  // Seven characters and the terminating null fill the buffer exactly; byte() keeps each channel
  // within two hex digits.
  char out[8];
  std::snprintf(out, sizeof out, "#%02x%02x%02x", byte(r), byte(g), byte(b));
  return out;
}

}  // namespace tavro::formats::detail
