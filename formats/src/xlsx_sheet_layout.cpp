/*
 * Gathers a worksheet's layout from its XML: element() picks elements by local name, row() takes
 * the rows, and both add to lines_, while leftOut_ counts features that are not carried over.
 * Order matters twice: sheetFormatPr has to come before the rows, whose heights are compared with
 * its default, and sheetView before its pane. Sizes equal to the model's defaults are not
 * recorded.
 */
#include "xlsx_sheet_layout.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "workbook_builder.hpp"
#include "xlsx_parts.hpp"

namespace tavro::formats::detail {
namespace {

using tavro::model::JsonArray;
using tavro::model::JsonObject;
using tavro::model::JsonValue;

// Reads a leading number and falls back when there is none or it is out of range. The finite test
// is needed because from_chars also accepts inf and nan.
double number(std::optional<std::string_view> text, double fallback) {
  if (!text) return fallback;
  double value = 0;
  const auto r = std::from_chars(text->data(), text->data() + text->size(), value);
  return r.ec == std::errc() && std::isfinite(value) ? value : fallback;
}

bool truth(std::optional<std::string_view> text) {
  return text && (*text == "1" || *text == "true");
}

}  // namespace

// The inner term adds about half a pixel before truncation, which rounds to the nearest pixel.
// With digits 7 px wide, 10.1 characters are 70.7 px and become 71.
double pixelsOfCharacterWidth(double characters, double digitPixels) {
  return std::trunc((256 * characters + std::trunc(128.0 / digitPixels)) / 256 * digitPixels);
}

double pixelsOfPoints(double points) {
  return points * 96 / 72;
}

void XlsxSheetLayout::element(std::string_view local, XmlAttributes a) {
  if (local == "sheetFormatPr") {
    defaultRowPoints_ = number(attribute(a, "defaultRowHeight"), 15);
  } else if (local == "col") {
    const double first = number(attribute(a, "min"), 0), last = number(attribute(a, "max"), 0);
    if (first < 1 || last < first) return;
    // min and max are one-based and inclusive, while begin is zero-based and end exclusive: 2 to 4
    // covers columns 1, 2 and 3. The cap limits an element that spans the whole sheet to kMaxLines
    // entries.
    const auto begin = static_cast<std::uint64_t>(first) - 1;
    const auto end =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(last),
                                std::min(kLastImportCol + 1, begin + SheetLines::kMaxLines));
    const bool hidden = truth(attribute(a, "hidden"));
    const auto width = attribute(a, "width");
    const double px = width ? pixelsOfCharacterWidth(number(width, 0), digitPixels_) : 0;
    for (std::uint64_t c = begin; c < end; ++c) {
      if (hidden) lines_.hiddenCols.push_back(c);
      // A hidden column keeps the model's default width, to come back at when shown.
      if (width && px > 0 && std::fabs(px - SheetLines::kDefaultColPixels) > 0.01)
        lines_.colWidths.emplace_back(c, std::clamp(px, 28.0, 480.0));
    }
  } else if (local == "sheetView") {
    inView_ = true;
    if (attribute(a, "showGridLines").value_or("1") == "0") lines_.hideGrid = true;
  } else if (local == "pane" && inView_) {
    const auto state = attribute(a, "state").value_or("");
    // Only in a frozen pane are the splits counts of columns and rows; in a plain split they are
    // distances.
    if (state == "frozen" || state == "frozenSplit") {
      lines_.freezeCols = static_cast<std::uint64_t>(
          std::clamp(number(attribute(a, "xSplit"), 0), 0.0, double(kLastImportCol)));
      lines_.freezeRows = static_cast<std::uint64_t>(
          std::clamp(number(attribute(a, "ySplit"), 0), 0.0, double(kLastImportRow)));
    }
  } else if (local == "tabColor") {
    const auto rgb = attribute(a, "rgb").value_or("");
    // The value is ARGB and its first two digits, the alpha, are dropped: FF4472C4 becomes
    // #4472c4.
    if (rgb.size() == 8 &&
        rgb.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos) {
      lines_.tabColor = "#" + std::string(rgb.substr(2));
      for (char& c : lines_.tabColor)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  } else if (local == "mergeCell") {
    const auto ref = attribute(a, "ref").value_or("");
    const auto colon = ref.find(':');
    std::uint64_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (colon == std::string_view::npos || !parseCellName(ref.substr(0, colon), r1, c1) ||
        !parseCellName(ref.substr(colon + 1), r2, c2))
      return;
    // A merge that reaches past the import limits is dropped whole, not cut to fit.
    if (std::max(r1, r2) > kLastImportRow || std::max(c1, c2) > kLastImportCol) return;
    if (lines_.merges.size() < SheetLines::kMaxMerges)
      lines_.merges.push_back(
          {std::min(r1, r2), std::max(r1, r2), std::min(c1, c2), std::max(c1, c2)});
  } else if (local == "conditionalFormatting") {
    ++leftOut_["conditionalFormats"];
  } else if (local == "dataValidation") {
    ++leftOut_["dataValidations"];
  } else if (local == "hyperlink") {
    ++leftOut_["hyperlinks"];
  }
}

void XlsxSheetLayout::row(std::uint64_t row, XmlAttributes a) {
  if (row > kLastImportRow) return;
  if (truth(attribute(a, "hidden"))) lines_.hiddenRows.push_back(row);
  const auto ht = attribute(a, "ht");
  if (!ht) return;
  const double points = number(ht, 0);
  if (points <= 0) return;
  // A height the program chose for the row's font is the default; only a height set by hand,
  // or one unlike the sheet's default, is the row's own.
  if (!truth(attribute(a, "customHeight")) && std::fabs(points - defaultRowPoints_) < 0.01) return;
  // The height is limited before it is compared with the default: 30 points become 40 px, and
  // anything above 409.5 points becomes 546 px.
  const double px = std::clamp(pixelsOfPoints(points), 16.0, 546.0);
  if (std::fabs(px - SheetLines::kDefaultRowPixels) > 0.01) lines_.rowHeights.emplace_back(row, px);
}

}  // namespace tavro::formats::detail
