// What an OpenDocument table says about its lines besides the cells: columns (widths, hidden,
// default cell styles), rows (heights, hidden), merged areas; and the workbook's frozen panes
// (in its settings part) and named ranges.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ods_style_sheet.hpp"
#include "sheet_lines.hpp"
#include "xml_stream.hpp"
#include "zip_entries.hpp"

namespace tavro::formats::detail {

class OdsSheetLayout {
 public:
  void column(XmlAttributes attributes, const OdsStyleSheet& styles);
  void row(std::uint64_t row, std::uint64_t repeat, XmlAttributes attributes,
           const OdsStyleSheet& styles);
  void merge(std::uint64_t row, std::uint64_t col, std::uint64_t rows, std::uint64_t cols);
  // The style a cell without its own takes from its column.
  [[nodiscard]] const std::string& columnCellStyle(std::uint64_t col) const;
  SheetLines& lines() { return lines_; }

 private:
  struct ColumnRun {
    std::uint64_t first, count;
    std::string cellStyle;
  };
  std::vector<ColumnRun> columns_;
  std::uint64_t nextCol_ = 0;
  SheetLines lines_;
};

// Frozen rows and columns by table name, from the view settings.
std::optional<std::string> readOdsFrozenPanes(
    ZipEntries& archive, std::map<std::string, std::pair<std::uint64_t, std::uint64_t>>& out);

// "$Sheet.$A$1:.$B$2" to its sheet name and zero-based area.
struct OdsArea {
  std::string sheet;
  std::uint64_t minRow, maxRow, minCol, maxCol;
};
std::optional<OdsArea> parseOdsArea(std::string_view address);

}  // namespace tavro::formats::detail
