// What a worksheet part says about its lines and view besides the cells: column widths, row
// heights, hidden lines, merged ranges, frozen panes, grid lines and tab colour, in the
// document's keys; plus a count of the sheet features the model does not take from the file.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sheet_lines.hpp"
#include "tavro/model/json_value.hpp"
#include "xml_stream.hpp"

namespace tavro::formats::detail {

// Pixels at 96 dots per inch from a width in characters of the default font's digit (7 px wide,
// as in the programs that write the files) and from a height in points.
double pixelsOfCharacterWidth(double characters, double digitPixels = 7);
double pixelsOfPoints(double points);

class XlsxSheetLayout {
 public:
  explicit XlsxSheetLayout(double digitPixels = 7) : digitPixels_(digitPixels) {}
  // An element outside the cells (columns, views, merges, and what follows the cells).
  void element(std::string_view local, XmlAttributes attributes);
  // A <row> element's attributes; `row` is its zero-based index.
  void row(std::uint64_t row, XmlAttributes attributes);
  // Sets the sheet record's keys.
  void writeInto(tavro::model::JsonObject& sheet) const { lines_.writeInto(sheet); }
  // Features of the sheet left out of the import, by kind ("conditionalFormats").
  [[nodiscard]] const std::map<std::string, std::size_t>& leftOut() const { return leftOut_; }

 private:
  double digitPixels_;
  double defaultRowPoints_ = 15;
  SheetLines lines_;
  bool inView_ = false;
  std::map<std::string, std::size_t> leftOut_;
};

}  // namespace tavro::formats::detail
