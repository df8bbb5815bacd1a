/*
 * Turns a sheet's layout into OpenDocument markup: column elements, attributes for rows that
 * differ from the default, and the view settings that hold frozen panes and gridlines. The column
 * and row passes ask an OdsLineStyles for a style name, and the first request for a given size and
 * break state appends the matching style definition to its buffer. That buffer therefore has to be
 * read with xml() after those passes, or the names they wrote would have no definition. Page
 * breaks and print titles come in through an optional page record. settingsXml works from the
 * workbook alone and shares no state with the rest.
 */
#include "document/ods_sheet_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "document/ods_page_styles.hpp"
#include "document/xml_text.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::document {
namespace {

constexpr double kMinWidth = 15;
constexpr double kMaxWidth = 1200;
constexpr double kMinHeight = 12;
constexpr double kMaxHeight = 1200;
constexpr int kMaxFrozenRows = 1'048'575;
constexpr int kMaxFrozenCols = 16'383;

// Pixels at 96 per inch, written in centimetres with three decimals.
std::string centimetres(double px) {
  char buffer[32];
  // 96 px is one inch, so it gives 2.540cm, and 64 px gives 1.693cm.
  std::snprintf(buffer, sizeof buffer, "%.3fcm", px * 2.54 / 96.0);
  return buffer;
}

// Equal sizes share a style: the key is the size in thousandths of a pixel.
long long sizeKey(double px) {
  // Rounding to an integer gives an exact map key: 64 and 64.0004 both become 64000 and count as
  // the same size.
  return std::llround(px * 1000.0);
}

// The finite test has to come before the clamp, since NaN compares false with both limits and
// would pass through. The fallback is returned as it is, without clamping.
double clampedOr(const double* value, double fallback, double lo, double hi) {
  if (value == nullptr || !std::isfinite(*value)) return fallback;
  return std::clamp(*value, lo, hi);
}

// The value is written without escaping, so callers must pass text that needs none, such as
// numbers and fixed words.
void item(std::string& out, const char* name, const char* type, const std::string& value) {
  out += "<config:config-item config:name=\"";
  out += name;
  out += "\" config:type=\"";
  out += type;
  out += "\">";
  out += value;
  out += "</config:config-item>";
}

}  // namespace

// A width of 64 px gets key 128000, or 128001 with a page break before it, so the two variants
// never share a style. The size is read after the insertion, which makes the first name co1 and
// keeps later ones distinct.
const std::string& OdsLineStyles::column(double widthPx, bool pageBreak) {
  // Odd keys are the breaking variants.
  const auto [it, added] = columns_.try_emplace(sizeKey(widthPx) * 2 + (pageBreak ? 1 : 0));
  if (added) {
    it->second = "co" + std::to_string(columns_.size());
    xml_ += "<style:style style:name=\"" + it->second +
            "\" style:family=\"table-column\"><style:table-column-properties "
            "fo:break-before=\"" +
            (pageBreak ? "page" : "auto") + "\" style:column-width=\"" + centimetres(widthPx) +
            "\"/></style:style>";
  }
  return it->second;
}

// Uses the same key scheme as column(), with its own map and name prefix. Optimal height is
// switched off so that a reader keeps the stored height and does not fit the row to its content.
const std::string& OdsLineStyles::row(double heightPx, bool pageBreak) {
  const auto [it, added] = rows_.try_emplace(sizeKey(heightPx) * 2 + (pageBreak ? 1 : 0));
  if (added) {
    it->second = "ro" + std::to_string(rows_.size());
    xml_ += "<style:style style:name=\"" + it->second +
            "\" style:family=\"table-row\"><style:table-row-properties "
            "fo:break-before=\"" +
            (pageBreak ? "page" : "auto") + "\" style:row-height=\"" + centimetres(heightPx) +
            "\" style:use-optimal-row-height=\"false\"/></style:style>";
  }
  return it->second;
}

std::string OdsLineStyles::xml() const {
  return xml_;
}

// Returns -1 when no column has a width, a hidden flag or a style; appendColumns then writes
// nothing unless the page record extends the range.
int lastLayoutColumn(const model::SheetFeatures& f) {
  int last = -1;
  for (const auto& [col, width] : f.colWidths.entries()) last = std::max(last, col);
  f.hiddenCols.forEach([&](int col) { last = std::max(last, col); });
  for (const auto& [col, style] : f.colStyles.entries()) last = std::max(last, col);
  return std::min(last, model::MAX_COLS - 1);
}

void appendColumns(std::string& out, const model::SheetFeatures& f, int lastCol,
                   OdsLineStyles& styles, const CellStyleName& cellStyle,
                   const OdsSheetPage* page) {
  const auto breaksAt = [&](int col) { return page != nullptr && page->colBreaks.count(col) != 0; };
  const int titleLast = page != nullptr && page->titleCols ? page->titleCols->second : -1;
  // Titles and breaks may lie beyond the last column passed in. The range must reach the last
  // title column, or the header group opened below would not be closed.
  if (titleLast >= 0) lastCol = std::max(lastCol, titleLast);
  if (page != nullptr && !page->colBreaks.empty())
    lastCol = std::max(lastCol, *page->colBreaks.rbegin());
  const auto styleOf = [&](int col) {
    const std::uint32_t* id = f.colStyles.find(col);
    return id ? *id : 0u;
  };
  int col = 0;
  while (col <= lastCol) {
    const double width =
        clampedOr(f.colWidths.find(col), model::DEFAULT_COL_WIDTH, kMinWidth, kMaxWidth);
    const bool hidden = f.hiddenCols.contains(col);
    const std::uint32_t style = styleOf(col);
    // With uniform columns 0 to 5 and titles ending at column 1, the runs are 0-1 and 2-5. Without
    // titles, titleLast + 1 is 0, which `end` never equals, so that test has no effect.
    int end = col + 1;
    // Runs end where the width, the hidden state or the default cell style changes.
    // A run also ends before a break and at the edge of the print titles.
    while (end <= lastCol &&
           sizeKey(clampedOr(f.colWidths.find(end), model::DEFAULT_COL_WIDTH, kMinWidth,
                             kMaxWidth)) == sizeKey(width) &&
           f.hiddenCols.contains(end) == hidden && styleOf(end) == style && !breaksAt(end) &&
           end != titleLast + 1) {
      ++end;
    }
    std::string cellDefault = style ? cellStyle(style) : std::string();
    // Both style id 0 and an id for which the callback gives no name end up as "Default".
    if (cellDefault.empty()) cellDefault = "Default";
    if (col == 0 && titleLast >= 0) out += "<table:table-header-columns>";
    out += "<table:table-column table:style-name=\"" + styles.column(width, breaksAt(col)) + "\"";
    if (end - col > 1)
      out += " table:number-columns-repeated=\"" + std::to_string(end - col) + "\"";
    if (hidden) out += " table:visibility=\"collapse\"";
    out += " table:default-cell-style-name=\"" + cellDefault + "\"/>";
    // This test is enough to close the group because no run crosses the title edge, so one run
    // ends exactly there.
    if (end == titleLast + 1) out += "</table:table-header-columns>";
    col = end;
  }
}

// Gathers row numbers from every source first, then builds one entry per row in ascending order. A
// title row with no other property still gets an entry, with empty attributes.
std::vector<SpecialRow> specialRows(const model::SheetFeatures& f, OdsLineStyles& styles,
                                    const CellStyleName& cellStyle, const OdsSheetPage* page) {
  std::vector<int> rows;
  const auto breaksAt = [&](int row) { return page != nullptr && page->rowBreaks.count(row) != 0; };
  if (page != nullptr) {
    rows.insert(rows.end(), page->rowBreaks.begin(), page->rowBreaks.end());
    // Every title row is written on its own, so the header-rows group can enclose them.
    if (page->titleRows)
      for (int r = page->titleRows->first; r <= page->titleRows->second; ++r) rows.push_back(r);
  }
  for (const auto& [row, height] : f.rowHeights.entries()) rows.push_back(row);
  for (const auto& [row, style] : f.rowStyles.entries()) rows.push_back(row);
  f.hiddenRows.forEach([&](int row) { rows.push_back(row); });
  f.filteredRows.forEach([&](int row) { rows.push_back(row); });
  // Sorting must come first, because unique drops only neighbouring duplicates; a row that is both
  // styled and hidden was pushed twice.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::vector<SpecialRow> out;
  out.reserve(rows.size());
  for (const int row : rows) {
    if (row < 0 || row >= model::MAX_ROWS) continue;
    SpecialRow special{row, {}};
    if (const double* height = f.rowHeights.find(row);
        height != nullptr && std::isfinite(*height)) {
      special.attributes += " table:style-name=\"" +
                            styles.row(std::clamp(*height, kMinHeight, kMaxHeight), breaksAt(row)) +
                            "\"";
    } else if (breaksAt(row)) {
      // A break can only be carried by a row style, so a row without a usable height gets one at
      // the default height.
      special.attributes +=
          " table:style-name=\"" + styles.row(model::DEFAULT_ROW_HEIGHT, true) + "\"";
    }
    // Rows hidden by hand and rows hidden by the filter are written alike, and a row in both sets
    // gets the attribute once.
    if (f.hiddenRows.contains(row) || f.filteredRows.contains(row)) {
      special.attributes += " table:visibility=\"collapse\"";
    }
    if (const std::uint32_t* style = f.rowStyles.find(row)) {
      if (const std::string name = cellStyle(*style); !name.empty())
        special.attributes += " table:default-cell-style-name=\"" + name + "\"";
    }
    out.push_back(std::move(special));
  }
  return out;
}

std::string settingsXml(const model::WorkbookModel& workbook) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  out +=
      "<office:document-settings "
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\" "
      "office:version=\"1.3\"><office:settings>"
      "<config:config-item-set config:name=\"ooo:view-settings\">"
      "<config:config-item-map-indexed config:name=\"Views\"><config:config-item-map-entry>";
  item(out, "ViewId", "string", "view1");
  out += "<config:config-item-map-named config:name=\"Tables\">";
  std::size_t number = 0;
  for (const auto& sheet : workbook.sheets()) {
    ++number;
    const model::SheetFeatures& f = *sheet->features;
    // Negative counts become 0, which the items below write as no split.
    const int rows = std::clamp(f.freezeRows, 0, kMaxFrozenRows);
    const int cols = std::clamp(f.freezeCols, 0, kMaxFrozenCols);
    out += "<config:config-item-map-entry config:name=\"";
    // The counter advances for named sheets too, so an unnamed third sheet becomes Sheet3. Names
    // are free text and need attribute escaping.
    appendXmlAttribute(out, sheet->name.empty() ? "Sheet" + std::to_string(number) : sheet->name);
    out += "\">";
    item(out, "HorizontalSplitMode", "short", cols > 0 ? "2" : "0");
    item(out, "VerticalSplitMode", "short", rows > 0 ? "2" : "0");
    item(out, "HorizontalSplitPosition", "int", std::to_string(cols));
    item(out, "VerticalSplitPosition", "int", std::to_string(rows));
    // Two frozen columns are 0 and 1, so the right pane starts at index 2: the count also serves
    // as the first unfrozen index, and likewise for rows.
    item(out, "PositionRight", "int", std::to_string(cols));
    item(out, "PositionBottom", "int", std::to_string(rows));
    item(out, "ShowGrid", "boolean", f.showGridlines ? "true" : "false");
    out += "</config:config-item-map-entry>";
  }
  out +=
      "</config:config-item-map-named></config:config-item-map-entry>"
      "</config:config-item-map-indexed></config:config-item-set></office:settings>"
      "</office:document-settings>";
  return out;
}

}  // namespace tavro::document
