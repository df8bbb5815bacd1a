// Page layout and print settings of each sheet in OpenDocument form: table styles "ta" + n
// pointing to master pages "mp" + n with page layouts "pm" + n (paper, margins, scaling, page
// order, centring, printed grid and headings, header and footer regions), the print ranges,
// manual page breaks and print titles.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tavro::model {
struct Sheet;
class WorkbookModel;
}  // namespace tavro::model

namespace tavro::document {

struct OdsSheetPage {
  std::string printRanges;  // the table's print-ranges attribute value, or empty
  std::set<int> rowBreaks;  // rows (columns) that start a new page
  std::set<int> colBreaks;
  std::optional<std::pair<int, int>> titleRows;  // header rows / columns, first and last
  std::optional<std::pair<int, int>> titleCols;
  std::vector<std::string> warnings;  // feature texts for the export warnings
};

OdsSheetPage odsSheetPage(const model::Sheet& sheet);

// content.xml: the automatic table styles, one per sheet.
std::string odsTableStylesXml(const model::WorkbookModel& workbook);
// styles.xml: the page layouts (automatic styles) and the master pages.
std::string odsPageLayoutsXml(const model::WorkbookModel& workbook);
std::string odsMasterPagesXml(const model::WorkbookModel& workbook);

// Header and footer text with its codes as OpenDocument fields (exposed for tests).
std::string odsHeaderParagraph(std::string_view text);

}  // namespace tavro::document
