/*
 * Turns a sheet's charts and drawing objects into OpenDocument drawing XML, keyed by the cell they
 * are anchored to. odsSheetDrawings sorts the records by stacking order, places each one and
 * builds a frame, line or shape; charts become embedded chart documents where their source allows
 * it, else pictures. Along the way OdsDrawingState collects what the package needs besides:
 * picture and chart parts, manifest entries, styles and flags for the markers in use. Sheets of
 * one file have to share one state, and its styles are complete only after the last sheet.
 */
#include "document/ods_drawings.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>

#include "document/ods_address.hpp"
#include "document/ods_sheet_features.hpp"
#include "document/xml_text.hpp"
#include "tavro/calc/calculation_engine.hpp"
#include "tavro/charts/chart_source.hpp"
#include "tavro/coerce.hpp"
#include "tavro/document/base64.hpp"
#include "tavro/model/picture_refs.hpp"
#include "tavro/model/record_fields.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::document {
namespace {

using model::flagAt;
using model::JsonValue;
using model::numberAt;
using model::textAt;

// Highest zero-based row an anchor may have, and the highest a chart's source may reach if the
// chart is to stay linked to the cells.
constexpr int kMaxRow = 100'000;
constexpr std::size_t kMaxPictureText = 8 * 1024 * 1024;
constexpr std::size_t kMaxRichText = 200'000;
const char* const kPalette[] = {"#4A90A4", "#50A578", "#E3AA54", "#B86AA6", "#9A9A5B", "#4D7CBB"};

// Accepts only a # and six hex digits, such as #4A90A4. Colours that pass are written into
// attributes without escaping, so a looser check would let markup characters into the XML.
bool isHex(const std::string& v) {
  return v.size() == 7 && v[0] == '#' && std::all_of(v.begin() + 1, v.end(), [](char c) {
           return std::isxdigit(static_cast<unsigned char>(c)) != 0;
         });
}

// Converts pixels at 96 per inch to centimetres: 96 px give 2.540cm and 440 px, the default chart
// width, give 11.642cm.
std::string cm(double px) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3fcm", px * 2.54 / 96.0);
  return buffer;
}

std::string pt(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2fpt", value);
  return buffer;
}

struct Picture {
  std::string extension;
  std::string mediaType;
  std::string base64;
};

// PNG, JPEG and GIF data addresses; anything else is not a picture this writer stores.
std::optional<Picture> pictureOf(const std::string& src) {
  if (src.size() > kMaxPictureText) return std::nullopt;
  static const std::pair<const char*, Picture> kinds[] = {
      {"data:image/png;base64,", {"png", "image/png", {}}},
      {"data:image/jpeg;base64,", {"jpg", "image/jpeg", {}}},
      {"data:image/jpg;base64,", {"jpg", "image/jpeg", {}}},
      {"data:image/gif;base64,", {"gif", "image/gif", {}}},
  };
  for (const auto& [prefix, kind] : kinds) {
    const std::string_view p(prefix);
    if (src.size() <= p.size()) continue;
    bool match = true;
    // The prefix is compared without regard to case; the table holds lower case, so only src needs
    // folding.
    for (std::size_t i = 0; i < p.size() && match; ++i)
      match = std::tolower(static_cast<unsigned char>(src[i])) == p[i];
    if (!match) continue;
    Picture out = kind;
    out.base64 = src.substr(p.size());
    // Decoding is only a test here: the bytes are thrown away and the Base64 text is stored. No
    // other prefix could match, so a failed decode ends the search.
    if (!decodeBase64(out.base64)) return std::nullopt;
    return out;
  }
  return std::nullopt;
}

struct Placement {
  int row = 0;
  int col = 0;
  double x = 0, y = 0, width = 0, height = 0;
};

// Reads where a drawing sits and how large it is, in pixels. A record without an anchor object, or
// with a cell outside the accepted rows and columns, gives nullopt, and the caller counts it as
// unsupported; negative offsets become 0 and sizes are forced into range.
std::optional<Placement> placementOf(const JsonValue& record, double defaultWidth,
                                     double defaultHeight, bool clampPicture) {
  const JsonValue* anchor = record.get("anchor");
  if (!anchor || !anchor->isObject()) return std::nullopt;
  Placement p;
  p.row = static_cast<int>(numberAt(anchor, "row", 0));
  p.col = static_cast<int>(numberAt(anchor, "col", 0));
  if (p.row < 0 || p.row > kMaxRow || p.col < 0 || p.col >= model::MAX_COLS) return std::nullopt;
  p.x = std::max(0.0, numberAt(anchor, "offsetX", 0));
  p.y = std::max(0.0, numberAt(anchor, "offsetY", 0));
  p.width = numberAt(&record, "width", defaultWidth);
  p.height = numberAt(&record, "height", defaultHeight);
  // Pictures are held to 20 to 3000 pixels a side. Other drawings may reach 4000 and may have a
  // height of 0, which a horizontal line needs.
  if (clampPicture) {
    p.width = std::clamp(p.width, 20.0, 3000.0);
    p.height = std::clamp(p.height, 20.0, 3000.0);
  } else {
    p.width = std::clamp(p.width, 1.0, 4000.0);
    p.height = std::clamp(p.height, 0.0, 4000.0);
  }
  return p;
}

// Shared by frames, rectangles, ellipses and polygons; lines are written with end points instead.
// An empty style name leaves the style attribute out.
std::string frameAttributes(const Placement& p, std::size_t z, const std::string& style) {
  std::string out = " draw:z-index=\"" + std::to_string(z) + "\"";
  if (!style.empty()) out += " draw:style-name=\"" + style + "\"";
  out += " svg:width=\"" + cm(p.width) + "\" svg:height=\"" + cm(p.height) + "\" svg:x=\"" +
         cm(p.x) + "\" svg:y=\"" + cm(p.y) + "\"";
  return out;
}

// Gives equal property XML one shared name. The map leads from the XML to the name, and a new
// entry is numbered by the map's size after insertion: the first graphic style is gr1, the next
// different one gr2. Removing entries would make names repeat.
std::string styleName(std::map<std::string, std::string>& styles, const char* prefix,
                      const std::string& key) {
  auto [it, added] = styles.try_emplace(key);
  if (added) it->second = prefix + std::to_string(styles.size());
  return it->second;
}

// Fill, stroke, text and paragraph properties of a shape, line or text box.
std::string graphicKey(const JsonValue& o, OdsDrawingState& state, bool textBox) {
  std::string graphic = "draw:fill=\"";
  const std::string fillType = textAt(&o, "fillType");
  const std::string fill = textAt(&o, "fillColor");
  if (fillType == "none" || fill == "transparent" || !isHex(fill))
    graphic += "none\"";
  else
    graphic += "solid\" draw:fill-color=\"" + fill + "\"";
  const double lineWidth = std::clamp(numberAt(&o, "lineWidth", 1), 0.0, 8.0);
  const std::string lineStyle = textAt(&o, "lineStyle");
  if (lineWidth == 0) {
    graphic += " draw:stroke=\"none\"";
  } else if (lineStyle == "dash" || lineStyle == "dashed") {
    // The dash pattern is only named here. Setting state.dashes makes odsDrawingStylesXml write
    // the definitions, without which the name would point to nothing.
    graphic += " draw:stroke=\"dash\" draw:stroke-dash=\"TavroDash\"";
    state.dashes = true;
  } else if (lineStyle == "dot" || lineStyle == "dotted") {
    graphic += " draw:stroke=\"dash\" draw:stroke-dash=\"TavroDot\"";
    state.dashes = true;
  } else {
    graphic += " draw:stroke=\"solid\"";
  }
  const std::string lineColor = textAt(&o, "lineColor");
  graphic +=
      " svg:stroke-color=\"" + (isHex(lineColor) ? lineColor : std::string("#33413b")) + "\"";
  graphic += " svg:stroke-width=\"" + cm(lineWidth) + "\"";
  if (textAt(&o, "type") == "line" && textAt(&o, "lineKind") == "arrow") {
    graphic += " draw:marker-end=\"TavroArrow\" draw:marker-end-width=\"0.3cm\"";
    state.arrowMarker = true;
  }
  std::string text, paragraph;
  if (textBox) {
    const std::string valign = textAt(&o, "verticalAlign");
    graphic += std::string(" draw:textarea-vertical-align=\"") +
               (valign == "middle" || valign == "center" ? "middle"
                : valign == "bottom"                     ? "bottom"
                                                         : "top") +
               "\"";
    const std::string pad = cm(std::clamp(numberAt(&o, "padding", 7), 0.0, 48.0));
    graphic += " fo:padding-top=\"" + pad + "\" fo:padding-bottom=\"" + pad +
               "\" fo:padding-left=\"" + pad + "\" fo:padding-right=\"" + pad + "\"";
    const std::string color = textAt(&o, "textColor");
    if (isHex(color)) text += " fo:color=\"" + color + "\"";
    // Font sizes are taken as pixels, and 0.75 turns them into points: 16 becomes 12.00pt. The
    // clamp applies to the points.
    if (const JsonValue* size = o.get("fontSize"); size && size->isFiniteNumber())
      text += " fo:font-size=\"" + pt(std::clamp(size->asNumber() * 0.75, 3.0, 180.0)) + "\"";
    std::string family = textAt(&o, "fontFamily");
    // Only letters, digits, spaces, hyphens and commas stay, so a quote in the family list cannot
    // end the attribute, which is written without escaping.
    family.erase(std::remove_if(family.begin(), family.end(),
                                [](char c) {
                                  return !(std::isalnum(static_cast<unsigned char>(c)) ||
                                           c == ' ' || c == '-' || c == ',');
                                }),
                 family.end());
    if (!family.empty()) text += " fo:font-family=\"" + family.substr(0, 90) + "\"";
    if (flagAt(&o, "bold", false)) text += " fo:font-weight=\"bold\"";
    if (flagAt(&o, "italic", false)) text += " fo:font-style=\"italic\"";
    if (flagAt(&o, "underline", false)) text += " style:text-underline-style=\"solid\"";
    if (flagAt(&o, "strikethrough", false)) text += " style:text-line-through-style=\"solid\"";
    const std::string align = textAt(&o, "textAlign");
    if (align == "left" || align == "center" || align == "right" || align == "justify")
      paragraph = " fo:text-align=\"" +
                  std::string(align == "left"    ? "start"
                              : align == "right" ? "end"
                                                 : align) +
                  "\"";
  }
  // The complete property XML is the key, so two objects that look alike share one style.
  // Paragraph and text properties are added only when present; automaticStylesXml later wraps the
  // key in its style element.
  std::string key = "<style:graphic-properties " + graphic + "/>";
  if (!paragraph.empty()) key += "<style:paragraph-properties" + paragraph + "/>";
  if (!text.empty()) key += "<style:text-properties" + text + "/>";
  return styleName(state.graphicStyles, "gr", key);
}

// Outlines on a grid of 100 by 100, matching the viewBox written with them, so a polygon stretches
// to the width and height of its object. Shape names found neither here nor among the rectangle
// and ellipse cases are reported as unsupported.
const std::pair<const char*, const char*> kPolygons[] = {
    {"triangle", "50,0 100,100 0,100"},
    {"diamond", "50,0 100,50 50,100 0,50"},
    {"pentagon", "50,0 100,38 81,100 19,100 0,38"},
    {"hexagon", "25,0 75,0 100,50 75,100 25,100 0,50"},
    {"octagon", "30,0 70,0 100,30 100,70 70,100 30,100 0,70 0,30"},
    {"parallelogram", "20,0 100,0 80,100 0,100"},
    {"trapezoid", "20,0 80,0 100,100 0,100"},
    {"chevron", "0,0 55,0 100,50 55,100 0,100 45,50"},
    {"cross", "35,0 65,0 65,35 100,35 100,65 65,65 65,100 35,100 35,65 0,65 0,35 35,35"},
    {"star", "50,0 61,35 98,35 68,57 79,95 50,72 21,95 32,57 2,35 39,35"},
    {"arrow-right", "0,25 60,25 60,0 100,50 60,100 60,75 0,75"},
    {"arrow-left", "40,0 40,25 100,25 100,75 40,75 40,100 0,50"},
    {"arrow-up", "50,0 100,40 75,40 75,100 25,100 25,40 0,40"},
    {"arrow-down", "25,0 75,0 75,60 100,60 50,100 0,60 25,60"},
};

// --- rich text ---

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Writes one code point as one to four UTF-8 bytes; 0x20AC falls in the third case and becomes E2
// 82 AC. The caller has to keep out surrogates and values above 0x10FFFF, as decodeEntities does,
// since nothing is checked here.
void appendUtf8(std::string& out, unsigned long cp) {
  if (cp < 0x80)
    out += static_cast<char>(cp);
  else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Entities: the named five and nbsp, and numeric ones that are valid code points.
std::string decodeEntities(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    const std::size_t semi = s.find(';', i);
    // A semicolon more than ten bytes on is taken to belong to later text. Only the & is copied
    // then and the scan goes on right behind it, which leaves the text as written.
    if (semi == std::string_view::npos || semi - i > 10) {
      out += '&';
      continue;
    }
    const std::string name = lower(s.substr(i + 1, semi - i - 1));
    static const std::pair<const char*, const char*> named[] = {
        {"amp", "&"},   {"lt", "<"},   {"gt", ">"},
        {"quot", "\""}, {"apos", "'"}, {"nbsp", "\xC2\xA0"}};
    bool done = false;
    for (const auto& [n, v] : named)
      if (name == n) {
        out += v;
        done = true;
      }
    if (!done && name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x';
      const std::string digits = name.substr(hex ? 2 : 1);
      char* end = nullptr;
      const unsigned long cp =
          digits.empty() ? 0 : std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
      // The whole number must have been read, hence the test of *end; end stays null when no
      // digits follow. Hex 41 gives the letter A, while 0, surrogates and values past 0x10FFFF are
      // refused and stay as written.
      if (end && *end == '\0' && cp > 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
        appendUtf8(out, cp);
        done = true;
      }
    }
    if (!done) {
      out += '&';
      continue;
    }
    i = semi;
  }
  return out;
}

}  // namespace

// Reads text-box HTML into paragraphs of formatted runs in one forward scan. Tags for bold,
// italic, underline, strike and span go on a stack with the format they produce; unknown tags are
// dropped while their text stays, and script-like elements lose their content as well. The result
// holds at least one paragraph, which may be empty.
std::vector<std::vector<RichRun>> richParagraphs(std::string_view html) {
  html = html.substr(0, std::min(html.size(), kMaxRichText));
  std::vector<std::vector<RichRun>> paragraphs(1);
  struct Format {
    bool bold = false, italic = false, underline = false, strike = false;
  };
  std::vector<std::pair<std::string, Format>> stack;  // open inline elements
  Format now;
  std::string skipUntil;  // inside an element whose content is dropped
  // A run takes the format in force at this moment. Its entities are decoded only now, after the
  // tags were split off, so an encoded less-than sign becomes text and cannot start a tag.
  const auto addText = [&](std::string_view raw) {
    if (raw.empty()) return;
    RichRun run{decodeEntities(raw), now.bold, now.italic, now.underline, now.strike, false};
    paragraphs.back().push_back(std::move(run));
  };
  std::size_t i = 0;
  while (i < html.size()) {
    if (html[i] != '<') {
      const std::size_t next = html.find('<', i);
      const std::string_view text =
          html.substr(i, next == std::string_view::npos ? std::string_view::npos : next - i);
      if (skipUntil.empty()) addText(text);
      if (next == std::string_view::npos) break;
      i = next;
      continue;
    }
    // Comments come before ordinary tags since they may contain a > of their own. An unclosed one
    // takes the rest of the input.
    if (html.substr(i, 4) == "<!--") {
      const std::size_t end = html.find("-->", i + 4);
      i = end == std::string_view::npos ? html.size() : end + 3;
      continue;
    }
    const std::size_t close = html.find('>', i);
    // A tag that never closes, as may be left by the cut at the size limit, ends the scan and is
    // dropped.
    if (close == std::string_view::npos) break;
    std::string_view tag = html.substr(i + 1, close - i - 1);
    i = close + 1;
    const bool ending = !tag.empty() && tag[0] == '/';
    if (ending) tag.remove_prefix(1);
    std::size_t nameEnd = 0;
    while (nameEnd < tag.size() && std::isalnum(static_cast<unsigned char>(tag[nameEnd])))
      ++nameEnd;
    const std::string name = lower(tag.substr(0, nameEnd));
    // Inside dropped content no tag counts except the closing one of the element that started it.
    if (!skipUntil.empty()) {
      if (ending && name == skipUntil) skipUntil.clear();
      continue;
    }
    if (!ending && (name == "script" || name == "style" || name == "iframe" || name == "object" ||
                    name == "svg")) {
      if (tag.empty() || tag.back() != '/') skipUntil = name;
      continue;
    }
    if (name == "br") {
      paragraphs.back().push_back(RichRun{{}, false, false, false, false, true});
      continue;
    }
    if (name == "p" || name == "div" || name == "li") {
      // Opening tags start nothing here; a closing one begins a new paragraph only if the current
      // one has runs, so nested closings such as li and then div add no blank paragraph.
      if (ending && !paragraphs.back().empty()) paragraphs.emplace_back();
      continue;
    }
    // Starts from the format in force, so nested elements add up: i inside b is bold and italic. A
    // span changes nothing by itself but still goes on the stack, so that its closing tag finds
    // its own entry.
    Format f = now;
    if (name == "b" || name == "strong")
      f.bold = true;
    else if (name == "i" || name == "em")
      f.italic = true;
    else if (name == "u")
      f.underline = true;
    else if (name == "s" || name == "strike" || name == "del")
      f.strike = true;
    else if (name != "span")
      continue;
    if (ending) {
      // Closes the nearest open element of that name with everything opened inside it, then
      // returns to the format below. After b, i and a closing b both have ended, and a later
      // closing i finds no entry and is ignored.
      for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (it->first != name) continue;
        // std::next(it).base() is the forward iterator to the element that it refers to; it.base()
        // alone would be one too far and leave that element open.
        stack.erase(std::next(it).base(), stack.end());
        now = stack.empty() ? Format{} : stack.back().second;
        break;
      }
      continue;
    }
    const std::string attrs = lower(tag.substr(nameEnd));
    if (attrs.find("font-weight:bold") != std::string::npos ||
        attrs.find("font-weight: bold") != std::string::npos)
      f.bold = true;
    if (attrs.find("italic") != std::string::npos) f.italic = true;
    if (attrs.find("underline") != std::string::npos) f.underline = true;
    if (attrs.find("line-through") != std::string::npos) f.strike = true;
    stack.emplace_back(name, f);
    now = f;
  }
  // The last closing tag can leave an empty paragraph behind; it is removed, but one paragraph
  // stays in any case.
  while (!paragraphs.empty() && paragraphs.back().empty() && paragraphs.size() > 1)
    paragraphs.pop_back();
  return paragraphs;
}

namespace {

// Writes the paragraphs of a text box, from html when the record has it as a string, else from
// text line by line. The flag complex is only ever set, never cleared, so odsSheetDrawings can
// give one warning for the whole sheet.
std::string textBoxContent(const JsonValue& o, OdsDrawingState& state, bool& complex) {
  std::string out;
  const JsonValue* html = o.get("html");
  if (html && html->isString()) {
    const std::string& h = html->asString();
    if (lower(h).find("<img") != std::string::npos ||
        lower(h).find("<video") != std::string::npos ||
        lower(h).find("<table") != std::string::npos)
      complex = true;
    for (const auto& paragraph : richParagraphs(h)) {
      out += "<text:p>";
      for (const RichRun& run : paragraph) {
        if (run.lineBreak) {
          out += "<text:line-break/>";
          continue;
        }
        std::string props;
        if (run.bold) props += " fo:font-weight=\"bold\"";
        if (run.italic) props += " fo:font-style=\"italic\"";
        if (run.underline) props += " style:text-underline-style=\"solid\"";
        if (run.strike) props += " style:text-line-through-style=\"solid\"";
        std::string escaped;
        std::string plain;
        // Tabs have to become elements, so the text between them is escaped piece by piece;
        // escaping the element as well would show it as text.
        for (char c : run.text) {
          if (c == '\t') {
            appendXmlText(escaped, plain);
            plain.clear();
            escaped += "<text:tab/>";
          } else {
            plain += c;
          }
        }
        appendXmlText(escaped, plain);
        if (props.empty()) {
          out += escaped;
        } else {
          const std::string name =
              styleName(state.textStyles, "rt", "<style:text-properties" + props + "/>");
          out += "<text:span text:style-name=\"" + name + "\">" + escaped + "</text:span>";
        }
      }
      out += "</text:p>";
    }
    return out;
  }
  const std::string text = textAt(&o, "text");
  std::size_t start = 0;
  // The piece after the final line break is handled before the loop ends, so empty text still
  // reaches appendOdsParagraph once.
  while (true) {
    const std::size_t nl = text.find('\n', start);
    appendOdsParagraph(out, std::string_view(text).substr(
                                start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

// Stores the picture as a package part with a manifest entry and returns the image element, which
// the caller puts into a frame. The running number keeps the paths of all sheets apart; the true
// goes with Base64 content, where the chart parts pass false with their XML.
std::string pictureFrame(const Picture& picture, OdsDrawingState& state) {
  const std::string path =
      "Pictures/tavro-" + std::to_string(++state.pictures) + "." + picture.extension;
  state.parts.push_back({path, picture.base64, true});
  state.manifest += "<manifest:file-entry manifest:full-path=\"" + path +
                    "\" manifest:media-type=\"" + picture.mediaType + "\"/>";
  return "<draw:image xlink:href=\"" + path +
         "\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/>";
}

// --- charts ---

struct ChartTable {
  // Row r of the embedded table holds categories[r] and then values[s][r] for each series s,
  // headed by names[s]. names and values have the same length; an empty optional is a gap without
  // a number.
  std::vector<std::string> categories;
  std::vector<std::string> names;
  std::vector<std::vector<std::optional<double>>> values;  // per series
};

// Decides whether a chart can be written as an editable one. Stacking, separate series sources, a
// secondary axis and mixed series types rule it out, which leaves only a snapshot picture.
bool chartEditable(const JsonValue& chart, const model::Range& source) {
  static const char* types[] = {"column", "bar", "line", "area", "pie", "doughnut"};
  const std::string type = textAt(&chart, "type");
  if (std::none_of(std::begin(types), std::end(types), [&](const char* t) { return type == t; }))
    return false;
  const std::string stack = textAt(&chart, "stackMode");
  if (!stack.empty() && stack != "none") return false;
  for (const char* key : {"seriesRefs", "seriesSources", "secondaryAxisSeries", "seriesTypes"}) {
    const JsonValue* v = chart.get(key);
    if (v && v->isArray() && !v->asArray().empty()) {
      // Per-series types that are all the chart's own type change nothing.
      if (std::string_view(key) == "seriesTypes" &&
          std::all_of(v->asArray().begin(), v->asArray().end(),
                      [&](const JsonValue& t) { return !t.isString() || t.asString() == type; }))
        continue;
      return false;
    }
  }
  const long rows = source.maxRow - source.minRow + 1;
  const long cols = source.maxCol - source.minCol + 1;
  // A header and at least one data line are needed both ways. The cell limit works beside the
  // other two: 302 rows by 19 columns are 5738 and pass, 302 by 20 are 6040 and do not.
  return rows >= 2 && rows <= 302 && cols >= 2 && cols <= 32 && rows * cols <= 6000;
}

// Collects the chart's data as readChartData gives it. Fails when the data cannot be read, holds
// no finite number, or has no series or more than 16; the caller then falls back to a picture.
std::optional<ChartTable> chartTable(calc::CalculationEngine& engine, const model::Sheet& sheet,
                                     const JsonValue& chart) {
  const auto data = charts::readChartData(engine, sheet.id, chart);
  if (!data.ok()) return std::nullopt;
  ChartTable t;
  if (const JsonValue* c = data.value->get("categories"); c && c->isArray())
    for (const auto& v : c->asArray())
      t.categories.push_back(v.isString() ? v.asString() : std::string());
  bool anyNumber = false;
  if (const JsonValue* s = data.value->get("series"); s && s->isArray()) {
    for (const auto& series : s->asArray()) {
      t.names.push_back(textAt(&series, "name"));
      std::vector<std::optional<double>> values;
      if (const JsonValue* v = series.get("values"); v && v->isArray())
        for (const auto& x : v->asArray()) {
          if (x.isFiniteNumber()) {
            values.emplace_back(x.asNumber());
            anyNumber = true;
          } else {
            values.emplace_back(std::nullopt);
          }
        }
      t.values.push_back(std::move(values));
    }
  }
  if (!anyNumber || t.names.empty() || t.names.size() > 16) return std::nullopt;
  for (std::size_t i = 0; i < t.names.size(); ++i)
    if (t.names[i].empty()) t.names[i] = "Series " + std::to_string(i + 1);
  // Missing categories are numbered from 1 by the length of the first series; front() exists
  // because names and values grow together and names is not empty here.
  if (t.categories.empty())
    for (std::size_t i = 0; i < t.values.front().size(); ++i)
      t.categories.push_back(std::to_string(i + 1));
  return t;
}

// Takes two corners as row and column pairs and reorders them for Range, which is filled with both
// rows before both columns.
std::string chartAddress(const std::string& sheet, int r1, int c1, int r2, int c2) {
  return odsPlainRange(sheet, model::Range{r1, r2, c1, c2});
}

// Builds the content.xml of one chart. When linked is true the addresses point at the source
// cells, otherwise at the table inside the chart; that table is written in both cases.
std::string chartContent(const JsonValue& chart, const ChartTable& t, const std::string& sheetName,
                         const model::Range& source, bool linked) {
  const std::string type = textAt(&chart, "type");
  const bool pie = type == "pie" || type == "doughnut";
  const std::string cls = type == "line"       ? "chart:line"
                          : type == "area"     ? "chart:area"
                          : type == "pie"      ? "chart:circle"
                          : type == "doughnut" ? "chart:ring"
                                               : "chart:bar";
  const double width = std::clamp(numberAt(&chart, "width", 440), 50.0, 4000.0);
  const double height = std::clamp(numberAt(&chart, "height", 280), 50.0, 4000.0);
  const bool byRows = textAt(&chart, "dataOrientation") == "rows";
  std::string styles =
      "<style:style style:name=\"plot\" style:family=\"chart\"><style:chart-properties "
      "chart:vertical=\"";
  styles += type == "bar" ? "true" : "false";
  styles += "\"/></style:style>";
  std::vector<std::string> colors;
  if (const JsonValue* c = chart.get("seriesColors"); c && c->isArray())
    for (const auto& v : c->asArray())
      colors.push_back(v.isString() && isHex(v.asString()) ? v.asString() : std::string());
  // A pie or ring has a single series whose slices are coloured by category, so its styles s1, s2
  // and on count categories; in other charts they count series.
  const std::size_t seriesCount = pie ? 1 : t.names.size();
  for (std::size_t i = 0; i < (pie ? t.categories.size() : seriesCount); ++i) {
    std::string color = i < colors.size() && !colors[i].empty() ? colors[i] : kPalette[i % 6];
    styles += "<style:style style:name=\"s" + std::to_string(i + 1) +
              "\" style:family=\"chart\"><style:graphic-properties draw:fill-color=\"" + color +
              "\" svg:stroke-color=\"" + color + "\"/></style:style>";
  }
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content"
      " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
      " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
      " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
      " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
      " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
      " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
      " xmlns:xlink=\"http://www.w3.org/1999/xlink\""
      " xmlns:chart=\"urn:oasis:names:tc:opendocument:xmlns:chart:1.0\""
      " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
      " office:version=\"1.3\"><office:automatic-styles>" +
      styles + "</office:automatic-styles><office:body><office:chart>";
  out += "<chart:chart svg:width=\"" + cm(width) + "\" svg:height=\"" + cm(height) +
         "\" chart:class=\"" + cls + "\">";
  if (const std::string title = textAt(&chart, "title");
      !title.empty() && flagAt(&chart, "showTitle", true)) {
    out += "<chart:title><text:p>";
    appendXmlText(out, title);
    out += "</text:p></chart:title>";
  }
  if (flagAt(&chart, "showLegend", true)) {
    const std::string pos = textAt(&chart, "legendPosition");
    out += "<chart:legend chart:legend-position=\"" +
           std::string(pos == "left"     ? "start"
                       : pos == "top"    ? "top"
                       : pos == "bottom" ? "bottom"
                                         : "end") +
           "\"/>";
  }
  // Addresses of the source when linked, else of the local table.
  const auto local = [&](int r1, int c1, int r2, int c2) {
    return chartAddress("local-table", r1, c1, r2, c2);
  };
  const int n = static_cast<int>(t.categories.size());
  // For a linked source A1:C5 with series in columns, the categories are A2:A5 and the first
  // series has values B2:B5 and label B1. With series in rows they are B1:C1, B2:C2 and A2. The
  // local table has a header row and a category column too, so four categories again lie at A2:A5
  // there.
  const auto categoriesAddress = [&] {
    if (!linked) return local(1, 0, n, 0);
    return byRows ? chartAddress(sheetName, source.minRow, source.minCol + 1, source.minRow,
                                 source.maxCol)
                  : chartAddress(sheetName, source.minRow + 1, source.minCol, source.maxRow,
                                 source.minCol);
  };
  const auto valuesAddress = [&](int s) {
    if (!linked) return local(1, s + 1, n, s + 1);
    return byRows ? chartAddress(sheetName, source.minRow + 1 + s, source.minCol + 1,
                                 source.minRow + 1 + s, source.maxCol)
                  : chartAddress(sheetName, source.minRow + 1, source.minCol + 1 + s, source.maxRow,
                                 source.minCol + 1 + s);
  };
  const auto labelAddress = [&](int s) {
    if (!linked) return local(0, s + 1, 0, s + 1);
    return byRows ? chartAddress(sheetName, source.minRow + 1 + s, source.minCol,
                                 source.minRow + 1 + s, source.minCol)
                  : chartAddress(sheetName, source.minRow, source.minCol + 1 + s, source.minRow,
                                 source.minCol + 1 + s);
  };
  out +=
      "<chart:plot-area chart:style-name=\"plot\" chart:data-source-has-labels=\"both\" "
      "table:cell-range-address=\"";
  appendXmlAttribute(out, linked ? chartAddress(sheetName, source.minRow, source.minCol,
                                                source.maxRow, source.maxCol)
                                 : local(0, 0, n, static_cast<int>(t.names.size())));
  out += "\">";
  // Pies get no axes, so their categories are written as a domain inside the series below instead
  // of on the x axis.
  if (!pie) {
    out +=
        "<chart:axis chart:dimension=\"x\" chart:name=\"primary-x\"><chart:categories "
        "table:cell-range-address=\"";
    appendXmlAttribute(out, categoriesAddress());
    out += "\"/></chart:axis><chart:axis chart:dimension=\"y\" chart:name=\"primary-y\"/>";
  }
  for (std::size_t s = 0; s < seriesCount; ++s) {
    out += "<chart:series chart:style-name=\"s" + std::to_string(s + 1) + "\" chart:class=\"" +
           cls + "\" chart:values-cell-range-address=\"";
    appendXmlAttribute(out, valuesAddress(static_cast<int>(s)));
    out += "\" chart:label-cell-address=\"";
    appendXmlAttribute(out, labelAddress(static_cast<int>(s)));
    out += "\">";
    if (pie) {
      out += "<chart:domain table:cell-range-address=\"";
      appendXmlAttribute(out, categoriesAddress());
      out += "\"/>";
      for (std::size_t p = 0; p < t.categories.size(); ++p)
        out += "<chart:data-point chart:style-name=\"s" + std::to_string(p + 1) + "\"/>";
    }
    out += "</chart:series>";
  }
  out += "</chart:plot-area>";
  // The embedded table: first column the categories, then one column per series.
  out +=
      "<table:table "
      "table:name=\"local-table\"><table:table-header-columns><table:table-column/></"
      "table:table-header-columns>"
      "<table:table-columns><table:table-column table:number-columns-repeated=\"" +
      std::to_string(t.names.size()) +
      "\"/></table:table-columns><table:table-header-rows><table:table-row>"
      "<table:table-cell "
      "office:value-type=\"string\"><text:p>Categories</text:p></table:table-cell>";
  for (const auto& name : t.names) {
    out += "<table:table-cell office:value-type=\"string\">";
    appendOdsParagraph(out, name);
    out += "</table:table-cell>";
  }
  out += "</table:table-row></table:table-header-rows><table:table-rows>";
  for (int r = 0; r < n; ++r) {
    out += "<table:table-row><table:table-cell office:value-type=\"string\">";
    appendOdsParagraph(out, t.categories[static_cast<std::size_t>(r)]);
    out += "</table:table-cell>";
    for (const auto& series : t.values) {
      // The number of categories decides the number of rows: a shorter series ends in empty cells,
      // and values beyond the last category are left out.
      const std::optional<double> v = static_cast<std::size_t>(r) < series.size()
                                          ? series[static_cast<std::size_t>(r)]
                                          : std::nullopt;
      if (!v) {
        out += "<table:table-cell/>";
        continue;
      }
      std::string number;
      appendNumberText(number, *v);
      out += "<table:table-cell office:value-type=\"float\" office:value=\"" + number +
             "\"><text:p>" + number + "</text:p></table:table-cell>";
    }
    out += "</table:table-row>";
  }
  out +=
      "</table:table-rows></table:table></chart:chart></office:chart></office:body></"
      "office:document-content>";
  return out;
}

}  // namespace

std::string OdsDrawingState::automaticStylesXml() const {
  std::string out;
  for (const auto& [key, name] : graphicStyles)
    out += "<style:style style:name=\"" + name + "\" style:family=\"graphic\">" + key +
           "</style:style>";
  for (const auto& [key, name] : textStyles)
    out +=
        "<style:style style:name=\"" + name + "\" style:family=\"text\">" + key + "</style:style>";
  return out;
}

// Defines the marker and dash patterns that graphicKey refers to by name, as far as its flags ask
// for them; both dash patterns come together.
std::string odsDrawingStylesXml(const OdsDrawingState& state) {
  std::string out;
  if (state.arrowMarker)
    out +=
        "<draw:marker draw:name=\"TavroArrow\" svg:viewBox=\"0 0 20 30\" svg:d=\"M10 0l10 "
        "30h-20z\"/>";
  if (state.dashes)
    out +=
        "<draw:stroke-dash draw:name=\"TavroDash\" draw:style=\"rect\" draw:dots1=\"1\" "
        "draw:dots1-length=\"0.35cm\" draw:distance=\"0.16cm\"/>"
        "<draw:stroke-dash draw:name=\"TavroDot\" draw:style=\"round\" draw:dots1=\"1\" "
        "draw:dots1-length=\"0.05cm\" draw:distance=\"0.12cm\"/>";
  return out;
}

// Goes through the drawings from back to front. Each is appended to the content of its anchor cell
// or only counted as dropped or unsupported. The counters declared here cover this sheet and
// become its warnings, while those in state run on from sheet to sheet.
OdsSheetDrawings odsSheetDrawings(const model::WorkbookModel& wb, calc::CalculationEngine& engine,
                                  const model::Sheet& sheet, OdsDrawingState& state) {
  OdsSheetDrawings out;
  const model::SheetFeatures& f = *sheet.features;
  struct Item {
    double z;
    bool chart;
    const JsonValue* record;
  };
  std::vector<Item> items;
  for (const auto& c : f.charts) items.push_back({numberAt(&c, "zIndex", 0), true, &c});
  for (const auto& o : f.objects) items.push_back({numberAt(&o, "zIndex", 0), false, &o});
  // Equal zIndex values keep the order of insertion, charts before objects. The indices written
  // are counted up from 0, so only the order of the original numbers matters.
  std::stable_sort(items.begin(), items.end(),
                   [](const Item& a, const Item& b) { return a.z < b.z; });
  std::size_t unsupported = 0, snapshots = 0, dropped = 0, embeddedTables = 0;
  bool complex = false;
  std::size_t z = 0;
  for (const Item& item : items) {
    if (item.chart) {
      const JsonValue& chart = *item.record;
      const auto place = placementOf(chart, 440, 280, false);
      if (!place) {
        ++unsupported;
        continue;
      }
      const JsonValue* sourceValue = chart.get("sourceRange");
      const std::string sourceSheetId = textAt(&chart, "sourceSheetId");
      // A chart without a source sheet id reads its own sheet. A table is built only when a sheet
      // was found, so sourceSheet is not null wherever table is set.
      const model::Sheet* sourceSheet =
          sourceSheetId.empty() ? &sheet : wb.sheetById(sourceSheetId);
      std::optional<ChartTable> table;
      model::Range source{};
      if (sourceValue && sourceValue->isObject() && sourceSheet) {
        source = model::normalizeRange(*sourceValue);
        if (chartEditable(chart, source)) table = chartTable(engine, sheet, chart);
        const std::string type = textAt(&chart, "type");
        // A pie is written with one series only, so a table with more is given up in favour of the
        // snapshot.
        if (table && (type == "pie" || type == "doughnut") && table->names.size() != 1)
          table.reset();
      }
      const auto given = state.given.find(textAt(&chart, "id"));
      const std::string snapshot =
          given != state.given.end() ? given->second : textAt(&chart, "exportDataUrl");
      const auto picture = snapshot.empty() ? std::nullopt : pictureOf(snapshot);
      // operator[] creates the entry at once, so the last branch has to erase it again if it is
      // still empty; a cell without drawings then stays absent.
      std::string& cell = out.cellContent[odsPositionKey(place->row, place->col)];
      if (table) {
        // Linking needs both a header row and a label column, since the addresses in chartContent
        // count on them. Otherwise the chart is still editable, but on its own copy of the
        // numbers, and a warning counts it.
        const bool linked = flagAt(&chart, "firstRowHeaders", true) &&
                            flagAt(&chart, "firstColLabels", true) && source.maxRow <= kMaxRow;
        // The folder number runs on over all sheets sharing the state, and the parts, the manifest
        // and the href below must use the same one.
        const std::string folder = "Object " + std::to_string(++state.objects);
        state.parts.push_back({folder + "/content.xml",
                               chartContent(chart, *table, sourceSheet->name, source, linked),
                               false});
        state.parts.push_back(
            {folder + "/styles.xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles "
             "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
             "office:version=\"1.3\"/>",
             false});
        state.manifest += "<manifest:file-entry manifest:full-path=\"" + folder +
                          "/\" manifest:version=\"1.3\" "
                          "manifest:media-type=\"application/vnd.oasis.opendocument.chart\"/>"
                          "<manifest:file-entry manifest:full-path=\"" +
                          folder +
                          "/content.xml\" manifest:media-type=\"text/xml\"/><manifest:file-entry "
                          "manifest:full-path=\"" +
                          folder + "/styles.xml\" manifest:media-type=\"text/xml\"/>";
        ++state.editableCharts;
        if (linked)
          ++state.linkedCharts;
        else
          ++embeddedTables;
        cell += "<draw:frame" + frameAttributes(*place, z++, "") + "><draw:object";
        if (linked) {
          cell += " draw:notify-on-update-of-ranges=\"";
          appendXmlAttribute(cell, chartAddress(sourceSheet->name, source.minRow, source.minCol,
                                                source.maxRow, source.maxCol));
          cell += '"';
        }
        cell += " xlink:href=\"./" + folder +
                "\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/>";
        // The snapshot follows the object inside the same frame, as a substitute for readers that
        // cannot show the chart.
        if (picture) cell += pictureFrame(*picture, state);
        cell += "</draw:frame>";
      } else if (picture) {
        // The place was read with the wider limits for charts; shown as a picture, the chart gets
        // the picture limits.
        Placement p = *place;
        p.width = std::clamp(p.width, 20.0, 3000.0);
        p.height = std::clamp(p.height, 20.0, 3000.0);
        cell += "<draw:frame" + frameAttributes(p, z++, "") + ">" + pictureFrame(*picture, state) +
                "</draw:frame>";
        ++state.chartSnapshots;
        ++snapshots;
      } else {
        ++dropped;
        if (cell.empty()) out.cellContent.erase(odsPositionKey(place->row, place->col));
      }
      continue;
    }
    const JsonValue o = model::withPictures(*item.record, wb.pools().pictures);
    const std::string type = textAt(&o, "type");
    const bool picture = type == "image" || type == "qr" || type == "barcode" || type == "qrcode";
    const auto place = placementOf(o, 180, 100, picture);
    if (!place) {
      ++unsupported;
      continue;
    }
    std::string xml;
    if (picture || (type == "text" && o.get("src"))) {
      // The record's own src comes first, and a picture given for its id is tried only if src is
      // not usable; for charts the given one comes first.
      auto pic = pictureOf(textAt(&o, "src"));
      // Other picture types come drawn as PNG by the editor.
      if (const auto drawn = state.given.find(textAt(&o, "id")); !pic && drawn != state.given.end())
        pic = pictureOf(drawn->second);
      if (!pic) {
        ++unsupported;
        continue;
      }
      xml = "<draw:frame" + frameAttributes(*place, z++, "") + ">" + pictureFrame(*pic, state) +
            "</draw:frame>";
    } else if (type == "text") {
      const std::string style = graphicKey(o, state, true);
      xml = "<draw:frame" + frameAttributes(*place, z++, style) + "><draw:text-box>" +
            textBoxContent(o, state, complex) + "</draw:text-box></draw:frame>";
    } else if (type == "line") {
      const std::string kind = textAt(&o, "lineKind");
      if (!kind.empty() && kind != "line" && kind != "straight" && kind != "arrow") {
        ++unsupported;
        continue;
      }
      const std::string style = graphicKey(o, state, false);
      // Lines run from left to right, by default downwards, and up swaps the two heights. With y
      // 20 and height 50 an upward line goes from y 70 to y 20, and an arrowhead sits at that
      // second point.
      const bool up = textAt(&o, "direction") == "up";
      xml = "<draw:line draw:z-index=\"" + std::to_string(z++) + "\" draw:style-name=\"" + style +
            "\" svg:x1=\"" + cm(place->x) + "\" svg:y1=\"" +
            cm(place->y + (up ? place->height : 0)) + "\" svg:x2=\"" + cm(place->x + place->width) +
            "\" svg:y2=\"" + cm(place->y + (up ? 0 : place->height)) + "\"/>";
    } else if (type == "shape") {
      const std::string shape = textAt(&o, "shape");
      const std::string style = graphicKey(o, state, false);
      // z is used here without being raised; that happens once the shape is known, so an unknown
      // one leaves no gap in the numbers.
      const std::string attrs = frameAttributes(*place, z, style);
      if (shape == "rectangle" || shape == "rect") {
        xml = "<draw:rect" + attrs + "/>";
      } else if (shape == "roundedrectangle" || shape == "roundrect" ||
                 shape == "roundedRectangle") {
        xml = "<draw:rect" + attrs + " draw:corner-radius=\"0.18cm\"/>";
      } else if (shape == "ellipse" || shape == "circle" || shape == "oval") {
        xml = "<draw:ellipse" + attrs + "/>";
      } else {
        const auto poly = std::find_if(std::begin(kPolygons), std::end(kPolygons),
                                       [&](const auto& p) { return shape == p.first; });
        if (poly == std::end(kPolygons)) {
          ++unsupported;
          continue;
        }
        xml = "<draw:polygon" + attrs + " svg:viewBox=\"0 0 100 100\" draw:points=\"" +
              poly->second + "\"/>";
      }
      ++z;
    } else {
      ++unsupported;
      continue;
    }
    // Several drawings can share an anchor cell, so the XML is appended, in stacking order.
    out.cellContent[odsPositionKey(place->row, place->col)] += xml;
  }
  if (embeddedTables)
    out.warnings.push_back(
        std::to_string(embeddedTables) +
        " editable chart(s) contain an embedded data snapshot (not linked to source cells)");
  if (snapshots)
    out.warnings.push_back(std::to_string(snapshots) +
                           " advanced chart(s) exported as static images");
  if (dropped)
    out.warnings.push_back(std::to_string(dropped) + " chart(s) could not be rendered for export");
  if (unsupported)
    out.warnings.push_back(std::to_string(unsupported) + " unsupported drawing object(s)");
  if (complex)
    out.warnings.emplace_back(
        "embedded media and complex HTML within text frames are not exported");
  return out;
}

}  // namespace tavro::document
