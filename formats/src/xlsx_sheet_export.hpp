// The parts of an XLSX export beyond cell values: the rest of a cell format, a sheet's lines,
// merges, panes and tab, and the workbook's hidden sheets and defined names.
#pragma once

#include <xlsxwriter.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "tavro/model/json_value.hpp"
#include "xlsx_cell_style.hpp"

namespace tavro::formats {

// Underline, strike, script, alignment, indent, rotation and borders.
void applyExtendedStyle(lxw_format* format, const XlsxCellStyle& style);
// The formats of whole rows and columns that carry a default style of their own.
struct LineFormats {
  std::map<std::uint32_t, lxw_format*> rows;
  std::map<std::uint32_t, lxw_format*> cols;
};

// Column widths and row heights (pixels) with the lines' own formats, hidden lines, merges,
// frozen panes, grid lines and tab colour of one sheet record. Entries of the wrong form are
// skipped. A line is written once, so its size and its format do not replace each other.
std::optional<std::string> writeSheetLayout(lxw_worksheet* sheet,
                                            const tavro::model::JsonValue& record,
                                            const LineFormats& lineFormats);
// Hidden sheets (never all of them) and the defined names that stand for a range or formula.
std::optional<std::string> writeWorkbookLayout(lxw_workbook* workbook,
                                               const tavro::model::JsonValue& document);

}  // namespace tavro::formats
