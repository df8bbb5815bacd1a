// Which spreadsheet number formats show a number as a date or a time.
#pragma once

#include <string_view>

#include "workbook_builder.hpp"

namespace tavro::formats::detail {

// Office Open XML built-in format ids (those without a format code in the file).
ValueHint hintForBuiltinFormat(int id);
// A format code such as "dd/mm/yyyy", "[h]:mm" or "0.00".
ValueHint hintForFormatCode(std::string_view code);

}  // namespace tavro::formats::detail
