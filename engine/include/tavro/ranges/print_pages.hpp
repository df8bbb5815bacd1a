// Page splitting of one sheet for printing: the print areas (or the printable used range) cut
// into pages from the row heights and column widths, the layout's margins, repeated titles,
// headings, manual breaks and scaling (a fixed percentage, or the largest scale that fits the
// requested number of pages). One call answers the whole page grid.
#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "tavro/described.hpp"
#include "tavro/model/range.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/outcome.hpp"

namespace tavro::ranges {

struct PrintPagesRequest {
  std::string sheet;
};

struct PrintPage {
  int area = 0;  // index into PrintGrid::areas
  int rowStart = 0;
  int rowEnd = 0;  // inclusive
  int colStart = 0;
  int colEnd = 0;
  // The page starts after the repeated title rows (columns), which print above (left of) it.
  bool titleRows = false;
  bool titleCols = false;
};

struct PrintGrid {
  std::vector<model::Range> areas;
  std::vector<PrintPage> pages;  // in print order
  double scale = 1;              // 1 = 100 %
  bool fitted = false;
  // Paper and content sizes in print pixels (96 per inch), orientation applied.
  double paperWidth = 0;
  double paperHeight = 0;
  double contentWidth = 0;
  double contentHeight = 0;
  // Manual breaks on the area's pages (none on a fitted axis): indices that start a page.
  std::vector<int> rowBreaks;
  std::vector<int> colBreaks;
};

inline constexpr double kPrintDpi = 96;
inline constexpr double kRowHeadingWidth = 38;
inline constexpr double kColHeadingHeight = 22;
inline constexpr long long kMaxPrintCells = 120'000;
inline constexpr int kMaxPagesPerAxis = 200;
inline constexpr int kMaxSheetPages = 200;

inline constexpr std::string_view kPrintTooLarge =
    "Print area is too large for preview (120,000 cells total maximum).";
inline constexpr std::string_view kPrintNoRoom =
    "The margins leave too little space for a cell or repeated titles at the minimum scale.";
inline constexpr std::string_view kPrintTooManyPages = "Preview would contain more than 200 pages.";
inline constexpr std::string_view kPrintMarginsNoRoom =
    "Margins must leave room for content on the selected paper.";
inline constexpr std::string_view kPrintNoSheet = "The sheet does not exist.";

// Paper width and height in inches, portrait; A4 for an unknown name.
std::pair<double, double> paperInches(std::string_view paperSize);

// The used range widened to every chart, object and sparkline (a sheet without any: A1).
model::Range printableUsedRange(const model::WorkbookModel& model, const model::Sheet& sheet);

// The same pages for the same layout, sizes and cells come from a small cache: the preview
// and the page-break overlay ask at every paint.
Outcome<PrintGrid> printPages(const model::WorkbookModel& model, const PrintPagesRequest& request);

// One axis cut into pages (exposed for tests): `sizes` are the items' sizes (0 for hidden),
// `breaks` flags items that start a page; answers the first index of every page.
struct AxisCut {
  std::vector<int> starts;
  bool overflow = false;  // an item (or the titles) did not fit a page even alone
  bool tooMany = false;   // more than kMaxPagesPerAxis pages
};
struct AxisSpec {
  std::vector<double> sizes;
  std::vector<bool> breaks;
  double available = 0;  // content size in print pixels
  double heading = 0;
  double titles = 0;   // total size of the repeated titles
  int firstIndex = 0;  // the absolute index of sizes[0]
  int titleLast = -1;  // absolute index of the last title line (-1: no titles)
};
AxisCut cutAxis(const AxisSpec& axis, double scale);

}  // namespace tavro::ranges

namespace tavro {

template <>
struct Described<ranges::PrintPagesRequest> {
  static constexpr auto fields = std::make_tuple(field("sheet", &ranges::PrintPagesRequest::sheet));
};

template <>
struct Described<ranges::PrintPage> {
  static constexpr auto fields = std::make_tuple(
      field("area", &ranges::PrintPage::area), field("rowStart", &ranges::PrintPage::rowStart),
      field("rowEnd", &ranges::PrintPage::rowEnd), field("colStart", &ranges::PrintPage::colStart),
      field("colEnd", &ranges::PrintPage::colEnd),
      field("titleRows", &ranges::PrintPage::titleRows),
      field("titleCols", &ranges::PrintPage::titleCols));
};

template <>
struct Described<ranges::PrintGrid> {
  static constexpr auto fields = std::make_tuple(
      field("areas", &ranges::PrintGrid::areas), field("pages", &ranges::PrintGrid::pages),
      field("scale", &ranges::PrintGrid::scale), field("fitted", &ranges::PrintGrid::fitted),
      field("paperWidth", &ranges::PrintGrid::paperWidth),
      field("paperHeight", &ranges::PrintGrid::paperHeight),
      field("contentWidth", &ranges::PrintGrid::contentWidth),
      field("contentHeight", &ranges::PrintGrid::contentHeight),
      field("rowBreaks", &ranges::PrintGrid::rowBreaks),
      field("colBreaks", &ranges::PrintGrid::colBreaks));
};

}  // namespace tavro
