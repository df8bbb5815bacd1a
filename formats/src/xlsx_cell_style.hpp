#pragma once
// The cell style keys the XLSX export carries, read from a cell's style record. A key whose
// value does not have the expected form is left unset.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tavro/model/json_value.hpp"

namespace tavro::formats {

struct XlsxCellStyle {
  std::optional<std::uint32_t> textColor;  // 0xRRGGBB
  std::optional<std::uint32_t> fillColor;
  bool bold = false;
  bool italic = false;
  bool wrap = false;
  std::optional<double> fontSize;
  std::string fontFamily;      // empty: the default font
  std::string numFormat;       // the format code; empty: general
  bool underline = false;
  bool strike = false;
  int script = 0;  // 1 superscript, 2 subscript
  std::string align, valign;  // model names ("center", "middle"); empty: by value
  int indent = 0;
  int rotation = 0;
  struct Edge {
    int line = 0;  // the writer's border style; 0: none
    std::optional<std::uint32_t> color;
  };
  Edge top, right, bottom, left;

  // Identifies equal styles, so that each distinct style becomes one writer format.
  [[nodiscard]] std::string key() const;
};

XlsxCellStyle readXlsxCellStyle(const tavro::model::JsonValue& style);

// "#" and six hexadecimal digits, else nothing.
std::optional<std::uint32_t> parseHexColor(std::string_view text);

// The number format code of a style's numFormat name; empty for general.
std::string_view xlsxNumberFormatCode(std::string_view name);

}  // namespace tavro::formats
