// The sheet layout an ODS file carries beyond its cells: column widths and hidden columns as
// runs of table columns, row heights and hidden rows (filtered ones included) as row styles,
// and the view settings (frozen panes, grid lines) of settings.xml.
#pragma once

#include <cstdint>
#include <functional>

#include <map>
#include <string>
#include <vector>

namespace tavro::model {
struct SheetFeatures;
class WorkbookModel;
}  // namespace tavro::model

namespace tavro::document {

struct OdsSheetPage;

class OdsLineStyles {
 public:
  // "co" + n for a column width, "ro" + n for a row height, shared by equal widths or heights.
  // A page break before the line makes a style of its own.
  const std::string& column(double widthPx, bool pageBreak = false);
  const std::string& row(double heightPx, bool pageBreak = false);
  [[nodiscard]] std::string xml() const;

 private:
  std::map<long long, std::string> columns_;
  std::map<long long, std::string> rows_;
  std::string xml_;
};

// The rows that need more than a plain row: a custom height or hidden.
struct SpecialRow {
  int row = 0;
  std::string attributes;  // table:style-name and table:visibility
};

// The last column the sheet's layout needs (a width or a hidden column); -1 for none.
int lastLayoutColumn(const model::SheetFeatures& features);

// The automatic cell style name for a style pool id ("" for none).
using CellStyleName = std::function<std::string(std::uint32_t styleId)>;

// Table columns 0..lastCol in runs of equal width, hidden state and default cell style.
// Print-title columns are wrapped as header columns and break columns start a page.
void appendColumns(std::string& out, const model::SheetFeatures& features, int lastCol,
                   OdsLineStyles& styles, const CellStyleName& cellStyle,
                   const OdsSheetPage* page = nullptr);

// Rows with a custom height, hidden, or a default cell style, in ascending order.
// With a page, break rows and print-title rows are special too.
std::vector<SpecialRow> specialRows(const model::SheetFeatures& features, OdsLineStyles& styles,
                                    const CellStyleName& cellStyle,
                                    const OdsSheetPage* page = nullptr);

// settings.xml: one view with each sheet's frozen panes and grid lines.
std::string settingsXml(const model::WorkbookModel& workbook);

}  // namespace tavro::document
