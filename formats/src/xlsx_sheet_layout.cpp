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

double number(std::optional<std::string_view> text, double fallback) {
  if (!text) return fallback;
  double value = 0;
  const auto r = std::from_chars(text->data(), text->data() + text->size(), value);
  return r.ec == std::errc() && std::isfinite(value) ? value : fallback;
}

bool truth(std::optional<std::string_view> text) {
  return text && (*text == "1" || *text == "true");
}

// The sizes of the model's own default lines, which are not stored.
constexpr double kDefaultColPixels = 96;
constexpr double kDefaultRowPixels = 22;
// A column range may run to the last column; beyond this many lines the rest keep the default.
constexpr std::uint64_t kMaxSizedLines = 16384;

JsonValue pairs(const std::vector<std::pair<std::uint64_t, double>>& list) {
  JsonArray out;
  out.reserve(list.size());
  for (const auto& [index, size] : list) {
    JsonArray pair;
    pair.emplace_back(static_cast<std::int64_t>(index));
    pair.emplace_back(std::round(size * 100) / 100);
    out.emplace_back(std::move(pair));
  }
  return JsonValue(std::move(out));
}

JsonValue indices(const std::vector<std::uint64_t>& list) {
  JsonArray out;
  out.reserve(list.size());
  for (auto i : list) out.emplace_back(static_cast<std::int64_t>(i));
  return JsonValue(std::move(out));
}

}  // namespace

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
    const auto begin = static_cast<std::uint64_t>(first) - 1;
    const auto end = std::min<std::uint64_t>(static_cast<std::uint64_t>(last),
                                             std::min(kLastImportCol + 1, begin + kMaxSizedLines));
    const bool hidden = truth(attribute(a, "hidden"));
    const auto width = attribute(a, "width");
    const double px = width ? pixelsOfCharacterWidth(number(width, 0), digitPixels_) : 0;
    for (std::uint64_t c = begin; c < end; ++c) {
      if (hidden) hiddenCols_.push_back(c);
      // A hidden column keeps the model's default width, to come back at when shown.
      if (width && px > 0 && std::fabs(px - kDefaultColPixels) > 0.01)
        colWidths_.emplace_back(c, std::clamp(px, 28.0, 480.0));
    }
  } else if (local == "sheetView") {
    inView_ = true;
    if (attribute(a, "showGridLines").value_or("1") == "0") hideGrid_ = true;
  } else if (local == "pane" && inView_) {
    const auto state = attribute(a, "state").value_or("");
    if (state == "frozen" || state == "frozenSplit") {
      freezeCols_ = static_cast<std::uint64_t>(
          std::clamp(number(attribute(a, "xSplit"), 0), 0.0, double(kLastImportCol)));
      freezeRows_ = static_cast<std::uint64_t>(
          std::clamp(number(attribute(a, "ySplit"), 0), 0.0, double(kLastImportRow)));
    }
  } else if (local == "tabColor") {
    const auto rgb = attribute(a, "rgb").value_or("");
    if (rgb.size() == 8 &&
        rgb.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos) {
      tabColor_ = "#" + std::string(rgb.substr(2));
      for (char& c : tabColor_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  } else if (local == "mergeCell") {
    const auto ref = attribute(a, "ref").value_or("");
    const auto colon = ref.find(':');
    std::uint64_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (colon == std::string_view::npos || !parseCellName(ref.substr(0, colon), r1, c1) ||
        !parseCellName(ref.substr(colon + 1), r2, c2))
      return;
    if (std::max(r1, r2) > kLastImportRow || std::max(c1, c2) > kLastImportCol) return;
    if (merges_.size() < kMaxSizedLines * 4)
      merges_.push_back({std::min(r1, r2), std::max(r1, r2), std::min(c1, c2), std::max(c1, c2)});
  } else if (local == "conditionalFormatting") {
    ++leftOut_["conditional formats"];
  } else if (local == "dataValidation") {
    ++leftOut_["data validations"];
  } else if (local == "hyperlink") {
    ++leftOut_["hyperlinks"];
  }
}

void XlsxSheetLayout::row(std::uint64_t row, XmlAttributes a) {
  if (row > kLastImportRow) return;
  if (truth(attribute(a, "hidden"))) hiddenRows_.push_back(row);
  const auto ht = attribute(a, "ht");
  if (!ht) return;
  const double points = number(ht, 0);
  if (points <= 0) return;
  // A height the program chose for the row's font is the default; only a height set by hand,
  // or one unlike the sheet's default, is the row's own.
  if (!truth(attribute(a, "customHeight")) && std::fabs(points - defaultRowPoints_) < 0.01) return;
  const double px = std::clamp(pixelsOfPoints(points), 16.0, 546.0);
  if (std::fabs(px - kDefaultRowPixels) > 0.01) rowHeights_.emplace_back(row, px);
}

void XlsxSheetLayout::writeInto(JsonObject& sheet) const {
  if (!colWidths_.empty()) sheet.set("colWidths", pairs(colWidths_));
  if (!rowHeights_.empty()) sheet.set("rowHeights", pairs(rowHeights_));
  if (!hiddenCols_.empty()) sheet.set("hiddenCols", indices(hiddenCols_));
  if (!hiddenRows_.empty()) sheet.set("hiddenRows", indices(hiddenRows_));
  if (!merges_.empty()) {
    JsonArray list;
    list.reserve(merges_.size());
    for (const auto& m : merges_) {
      JsonObject r;
      r.set("minRow", JsonValue(static_cast<std::int64_t>(m[0])));
      r.set("maxRow", JsonValue(static_cast<std::int64_t>(m[1])));
      r.set("minCol", JsonValue(static_cast<std::int64_t>(m[2])));
      r.set("maxCol", JsonValue(static_cast<std::int64_t>(m[3])));
      list.emplace_back(std::move(r));
    }
    sheet.set("merges", JsonValue(std::move(list)));
  }
  if (freezeRows_ > 0 || freezeCols_ > 0) {
    JsonObject f;
    f.set("rows", JsonValue(static_cast<std::int64_t>(freezeRows_)));
    f.set("cols", JsonValue(static_cast<std::int64_t>(freezeCols_)));
    sheet.set("freeze", JsonValue(std::move(f)));
  }
  if (hideGrid_) sheet.set("showGridlines", JsonValue(false));
  if (!tabColor_.empty()) sheet.set("tabColor", JsonValue(tabColor_));
}

}  // namespace tavro::formats::detail
