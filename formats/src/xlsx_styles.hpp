// The cell formats of an Office Open XML styles part as the model's style records: number
// format, font, fill, borders and alignment, one record per format index so that cells
// sharing a format share one record.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavro/model/json_value.hpp"
#include "workbook_builder.hpp"
#include "zip_entries.hpp"

namespace tavro::formats::detail {

struct XlsxCellFormat {
  ValueHint hint = ValueHint::None;
  tavro::model::JsonObject style;  // empty: the workbook's default look
};

// The twelve colours of the workbook's theme, in the order cells refer to them
// (light 1, dark 1, light 2, dark 2, accents 1 to 6, links).
using ThemeColors = std::array<std::uint32_t, 12>;
ThemeColors defaultThemeColors();
std::optional<std::string> readThemeColors(ZipEntries& archive, std::string_view part,
                                           ThemeColors& out);

// The workbook's default font (the first of the part), which column widths are counted in.
struct XlsxDefaultFont {
  std::string family = "Calibri";
  double points = 11;
  // Width in pixels of a digit of that font, the unit of column widths.
  [[nodiscard]] double digitPixels() const;
};

// The font of format 0 is the workbook's default and is not written into the records.
std::optional<std::string> readCellFormats(ZipEntries& archive, std::string_view part,
                                           const ThemeColors& theme,
                                           std::vector<XlsxCellFormat>& out, XlsxDefaultFont& font);
// The same over the part's text (tests and fuzzing).
std::optional<std::string> readCellFormatsText(std::string_view xml, const ThemeColors& theme,
                                               std::vector<XlsxCellFormat>& out,
                                               XlsxDefaultFont& font);

// The style record each cell gets from its format index and the kind of its value, made once
// per pair and copied into the cells.
class XlsxCellStyles {
 public:
  explicit XlsxCellStyles(std::vector<XlsxCellFormat> formats);
  [[nodiscard]] bool styled(std::size_t format) const {
    return format < formats_.size() && !formats_[format].style.empty();
  }
  // `hint` is the value's kind (Text for texts and errors); a formula cell passes `formula`,
  // whose style never forces text.
  const tavro::model::JsonValue& style(std::size_t format, ValueHint hint, bool formula = false);

 private:
  std::vector<XlsxCellFormat> formats_;
  std::vector<std::array<tavro::model::JsonValue, 5>> made_;
  std::vector<std::uint8_t> madeMask_;
};

// "#rrggbb" with a tint of -1..1 applied to its lightness, as spreadsheet colours carry it.
std::string tintedColor(std::uint32_t rgb, double tint);

}  // namespace tavro::formats::detail
