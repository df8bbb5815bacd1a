// What the file exporters read from a sheet: the positions that show something (stored cells
// and the cells of spilled array results, never the empty rest of the used rectangle), the value
// each shows, and the text a date or time number is shown as.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tavro/value.hpp"

namespace tavro::model {
struct Sheet;
}
namespace tavro::calc {
class CalculationEngine;
}

namespace tavro::document {

struct ExportCell {
  int row = 0;
  int col = 0;
  bool stored = false;  // false: a cell of a spilled result without a record
};

// Row-major, without duplicates. Spills of the sheet's dynamic arrays are computed first.
std::vector<ExportCell> exportCells(calc::CalculationEngine& engine, const model::Sheet& sheet);

// The value a position shows: a formula's result (the top-left value of an array), the stored
// value, or a spilled value.
Value shownValue(calc::CalculationEngine& engine, const model::Sheet& sheet, const ExportCell& at);

// The format code a date or time number format is shown with; empty for other formats.
std::string_view dateTimeCode(std::string_view numFormat);

// The text a value shows in exported text: shortest round-trip numbers (date and time formats
// as their display text), TRUE/FALSE, error texts.
std::string exportText(const Value& v, std::string_view numFormat);

}  // namespace tavro::document
