/*
 * Turns each sheet's stored page layout into OpenDocument print markup. Three writers walk the
 * workbook's sheets in the same order and number them from 1, which ties a table style to its
 * master page and that to its page layout, so the numbering has to change in all three or in none.
 * A separate per-sheet call returns print ranges, page breaks and print titles as data, with
 * warnings for settings it drops. Header and footer text passes through a small parser that swaps
 * ampersand codes for document fields.
 */
#include "document/ods_page_styles.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "document/ods_address.hpp"
#include "document/xml_text.hpp"
#include "tavro/model/record_fields.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::document {
namespace {

using model::flagAt;
using model::JsonValue;
using model::numberAt;
using model::textAt;

constexpr int kMaxBreakRow = 100'000;
constexpr int kMaxBreakCol = 16'383;
constexpr int kMaxTitleEnd = 10'000;

// Falls back to one shared default when the stored layout is not an object. The result is a
// reference into the sheet or to the static default, so the sheet must outlive it.
const JsonValue& layoutOf(const model::Sheet& sheet) {
  static const JsonValue fallback = model::defaultPageLayout();
  return sheet.features->pageLayout.isObject() ? sheet.features->pageLayout : fallback;
}

std::string cm(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3fcm", value);
  return buffer;
}

// Width then height in portrait. A4, an empty size and names not listed here all end at 21 by
// 29.7.
std::pair<double, double> paperCm(const std::string& size) {
  if (size == "A3") return {29.7, 42};
  if (size == "A5") return {14.8, 21};
  if (size == "Letter") return {21.59, 27.94};
  if (size == "Legal") return {21.59, 35.56};
  return {21, 29.7};
}

// Margins in inches, clamped to 0..10 and kept to three decimals, in centimetres.
double marginCm(const JsonValue* margins, const char* key, double fallback) {
  const double inches = std::clamp(numberAt(margins, key, fallback), 0.0, 10.0);
  return std::round(inches * 1000) / 1000 * 2.54;
}

std::optional<std::pair<int, int>> span(const JsonValue& layout, const char* key) {
  const JsonValue* s = layout.get(key);
  if (!s || !s->isObject()) return std::nullopt;
  // A missing start becomes -1 and is refused below, while a missing end repeats the start, so
  // {start: 0} means the single row or column 0.
  const double start = numberAt(s, "start", -1);
  const double end = numberAt(s, "end", start);
  if (start < 0 || end < start) return std::nullopt;
  return std::pair{static_cast<int>(start), static_cast<int>(end)};
}

// Decides both the margins in odsPageLayoutsXml and the header or footer element in
// odsMasterPagesXml. Both must use the same test, or space would be reserved for a band that is
// not shown.
bool hasBand(const JsonValue* band) {
  for (const char* k : {"left", "center", "right"})
    if (!textAt(band, k).empty()) return true;
  return false;
}

void appendBand(std::string& out, const char* element, const JsonValue* band) {
  out += "<style:";
  out += element;
  out += '>';
  for (const auto& [key, region] :
       {std::pair{"left", "region-left"}, std::pair{"center", "region-center"},
        std::pair{"right", "region-right"}}) {
    const std::string text = textAt(band, key);
    if (text.empty()) continue;
    out += "<style:";
    out += region;
    out += '>';
    // The cut at 255 bytes is made on the raw text with its codes, before the parser expands them
    // into longer markup.
    out += odsHeaderParagraph(std::string_view(text).substr(0, 255));
    out += "</style:";
    out += region;
    out += '>';
  }
  out += "</style:";
  out += element;
  out += '>';
}

}  // namespace

// Scans the text once, collecting literal characters in plain and writing a field for each known
// code. "Page &P" becomes the text "Page " followed by a page-number element. In the switch,
// continue means the code is fully consumed, and break leaves the decision to the field test after
// it.
std::string odsHeaderParagraph(std::string_view text) {
  std::string out = "<text:p>";
  std::string plain;
  // Literal text is escaped here, while fields are ready markup and go to out directly. It must
  // run before each field and once at the end, or text would land after the field it precedes or
  // be lost.
  const auto flush = [&] {
    appendXmlText(out, plain);
    plain.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&' || i + 1 >= text.size()) {
      plain += text[i];
      continue;
    }
    const char code = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
    const char* field = nullptr;
    switch (code) {
      case '&':
        plain += '&';
        ++i;
        continue;
      case 'P':
        field = "<text:page-number>1</text:page-number>";
        break;
      case 'N':
        field = "<text:page-count>1</text:page-count>";
        break;
      case 'A':
        field = "<text:sheet-name>Sheet1</text:sheet-name>";
        break;
      case 'F':
        field = "<text:title>Title</text:title>";
        break;
      case 'Z':
        field = "<text:file-name text:display=\"full\">File</text:file-name>";
        break;
      case 'D':
        field = "<text:date/>";
        break;
      case 'T':
        field = "<text:time/>";
        break;
      // Formatting codes and pictures have no plain form: they are left out.
      case 'B':
      case 'I':
      case 'U':
      case 'E':
      case 'S':
      case 'X':
      case 'Y':
      case 'G':
        ++i;
        continue;
      case 'K':
        // Six hex digits must follow the K. Moving 7 here and 1 in the loop skips all 8
        // characters, so "&KFF0000Red" leaves "Red". With fewer digits the ampersand and the K
        // stay as text.
        if (i + 8 <= text.size() &&
            std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i + 2),
                        text.begin() + static_cast<std::ptrdiff_t>(i + 8),
                        [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; })) {
          i += 7;
          continue;
        }
        break;
      case '"': {
        const std::size_t end = text.find('"', i + 2);
        if (end != std::string_view::npos) {
          i = end;
          continue;
        }
        break;
      }
      default:
        // A number of up to three digits is dropped: "&12Total" leaves "Total", and "&1234" leaves
        // "4". Setting i to j - 1 lets the loop increment land on the first character kept.
        if (std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
          std::size_t j = i + 1;
          while (j < text.size() && j < i + 4 && std::isdigit(static_cast<unsigned char>(text[j])))
            ++j;
          i = j - 1;
          continue;
        }
    }
    if (field) {
      flush();
      out += field;
      ++i;
    } else {
      // Only the ampersand is written. The character after it is read in the next round as
      // ordinary text, so "&Q" comes out unchanged.
      plain += '&';
    }
  }
  flush();
  out += "</text:p>";
  return out;
}

OdsSheetPage odsSheetPage(const model::Sheet& sheet) {
  const JsonValue& layout = layoutOf(sheet);
  OdsSheetPage page;
  if (const JsonValue* areas = layout.get("printAreas"); areas && areas->isArray()) {
    for (const auto& a : areas->asArray()) {
      if (!a.isObject()) continue;
      if (!page.printRanges.empty()) page.printRanges += ' ';
      page.printRanges += odsRangeAddress(sheet.name, model::normalizeRange(a));
    }
  }
  bool outside = false;
  const auto breaks = [&](const char* key, int limit, std::set<int>& into) {
    if (const JsonValue* list = layout.get(key); list && list->isArray()) {
      for (const auto& b : list->asArray()) {
        if (!b.isFiniteNumber()) continue;
        const double v = b.asNumber();
        // Accepts whole numbers from 1 to the limit; the set sorts them and drops duplicates. A
        // value such as 0 or 2.5 raises the warning, while an entry that is not a finite number is
        // passed over silently.
        if (v >= 1 && v <= limit && std::floor(v) == v)
          into.insert(static_cast<int>(v));
        else
          outside = true;
      }
    }
  };
  breaks("rowBreaks", kMaxBreakRow, page.rowBreaks);
  breaks("colBreaks", kMaxBreakCol, page.colBreaks);
  if (outside) page.warnings.emplace_back("out-of-range manual page break(s)");
  bool lateTitles = false;
  for (const auto& [key, into] :
       {std::pair{"repeatRows", &page.titleRows}, std::pair{"repeatCols", &page.titleCols}}) {
    const auto s = span(layout, key);
    if (!s) continue;
    // Only a span that starts at the first row or column is kept, and its end must stay below
    // 10,000. Rows 0 to 1 pass, rows 2 to 3 only set the warning flag.
    if (s->first == 0 && s->second < kMaxTitleEnd)
      *into = s;
    else
      lateTitles = true;
  }
  if (lateTitles)
    page.warnings.emplace_back("print-title row/column ranges starting after the first row/column");
  // Zero for both directions gives no page count to fit to. The same case fails fitValid in
  // odsPageLayoutsXml, which then writes the percentage scale.
  if (flagAt(&layout, "fitToPage", false) && numberAt(&layout, "fitToWidth", 1) == 0 &&
      numberAt(&layout, "fitToHeight", 0) == 0)
    page.warnings.emplace_back("invalid fit-to-pages settings");
  return page;
}

std::string odsTableStylesXml(const model::WorkbookModel& workbook) {
  std::string out;
  std::size_t n = 0;
  for (const auto& sheet : workbook.sheets()) {
    const std::string number = std::to_string(++n);
    out += "<style:style style:name=\"ta" + number +
           "\" style:family=\"table\" style:master-page-name=\"mp" + number +
           "\"><style:table-properties table:display=\"";
    out += sheet->features->hidden ? "false" : "true";
    out += "\" style:writing-mode=\"lr-tb\"/></style:style>";
  }
  return out;
}

std::string odsPageLayoutsXml(const model::WorkbookModel& workbook) {
  std::string out;
  std::size_t n = 0;
  for (const auto& sheet : workbook.sheets()) {
    const JsonValue& layout = layoutOf(*sheet);
    auto [w, h] = paperCm(textAt(&layout, "paperSize"));
    const bool landscape = textAt(&layout, "orientation") == "landscape";
    // Sizes come in portrait, so landscape A4 is written as 29.7 by 21 cm.
    if (landscape) std::swap(w, h);
    const JsonValue* m = layout.get("margins");
    const double top = marginCm(m, "top", 0.75);
    const double bottom = marginCm(m, "bottom", 0.75);
    const double header = marginCm(m, "header", 0.3);
    const double footer = marginCm(m, "footer", 0.3);
    const bool hasHeader = hasBand(layout.get("header"));
    const bool hasFooter = hasBand(layout.get("footer"));
    out += "<style:page-layout style:name=\"pm" + std::to_string(++n) +
           "\"><style:page-layout-properties";
    out += " fo:page-width=\"" + cm(w) + "\" fo:page-height=\"" + cm(h) + "\"";
    out += landscape ? " style:print-orientation=\"landscape\""
                     : " style:print-orientation=\"portrait\"";
    // With a header (footer) the page margin is the header margin and the band fills the rest.
    out += " fo:margin-top=\"" + cm(hasHeader ? std::min(header, top) : top) + "\"";
    out += " fo:margin-bottom=\"" + cm(hasFooter ? std::min(footer, bottom) : bottom) + "\"";
    out += " fo:margin-left=\"" + cm(marginCm(m, "left", 0.7)) + "\"";
    out += " fo:margin-right=\"" + cm(marginCm(m, "right", 0.7)) + "\"";
    std::string print = "annotations charts drawings formulas objects zero-values";
    if (flagAt(&layout, "printGridlines", false)) print += " grid";
    if (flagAt(&layout, "printHeadings", false)) print += " headers";
    out += " style:print=\"" + print + "\"";
    out += textAt(&layout, "pageOrder") == "overThenDown" ? " style:print-page-order=\"ltr\""
                                                          : " style:print-page-order=\"ttb\"";
    const bool ch = flagAt(&layout, "centerHorizontal", false);
    const bool cv = flagAt(&layout, "centerVertical", false);
    out += std::string(" style:table-centering=\"") +
           (ch && cv ? "both"
            : ch     ? "horizontal"
            : cv     ? "vertical"
                     : "none") +
           "\"";
    const double fw = numberAt(&layout, "fitToWidth", 1);
    const double fh = numberAt(&layout, "fitToHeight", 0);
    // Both counts must be whole numbers from 0 to 100 and at least one above 0. The defaults,
    // width 1 and height 0, pass as scale-to-X 1 and scale-to-Y 0.
    const bool fitValid = flagAt(&layout, "fitToPage", false) && fw >= 0 && fw <= 100 && fh >= 0 &&
                          fh <= 100 && std::floor(fw) == fw && std::floor(fh) == fh &&
                          (fw > 0 || fh > 0);
    if (fitValid) {
      out += " style:scale-to-X=\"" + std::to_string(static_cast<int>(fw)) +
             "\" style:scale-to-Y=\"" + std::to_string(static_cast<int>(fh)) + "\"";
    } else {
      const double scale = std::clamp(std::round(numberAt(&layout, "scale", 100)), 10.0, 400.0);
      out += " style:scale-to=\"" + std::to_string(static_cast<int>(scale)) + "%\"";
    }
    out += "/>";
    // Writes the header or footer style so that page margin plus band height equals the sheet's
    // own margin. With top 0.75 in and header 0.3 in that is 0.762 + 1.143 = 1.905 cm, so cells
    // start where they would without a header. A band that is not shown gets height 0.
    const auto band = [&](const char* element, bool shown, double edge, double margin) {
      out += "<style:";
      out += element;
      out += "><style:header-footer-properties fo:min-height=\"";
      out += cm(shown ? std::max(0.0, margin - edge) : 0);
      out += "\" fo:margin-left=\"0cm\" fo:margin-right=\"0cm\"";
      out += std::string(element) == "header-style" ? " fo:margin-bottom=\"0cm\""
                                                    : " fo:margin-top=\"0cm\"";
      out += "/></style:";
      out += element;
      out += '>';
    };
    band("header-style", hasHeader, std::min(header, top), top);
    band("footer-style", hasFooter, std::min(footer, bottom), bottom);
    out += "</style:page-layout>";
  }
  return out;
}

std::string odsMasterPagesXml(const model::WorkbookModel& workbook) {
  std::string out;
  std::size_t n = 0;
  for (const auto& sheet : workbook.sheets()) {
    const JsonValue& layout = layoutOf(*sheet);
    const std::string number = std::to_string(++n);
    out += "<style:master-page style:name=\"mp" + number + "\" style:page-layout-name=\"pm" +
           number + "\">";
    if (hasBand(layout.get("header")))
      appendBand(out, "header", layout.get("header"));
    else
      out += "<style:header style:display=\"false\"/>";
    if (hasBand(layout.get("footer")))
      appendBand(out, "footer", layout.get("footer"));
    else
      out += "<style:footer style:display=\"false\"/>";
    out += "</style:master-page>";
  }
  return out;
}

}  // namespace tavro::document
