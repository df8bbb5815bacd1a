// Cell and range addresses as OpenDocument writes them: $'Sheet'.$A$1, the sheet name quoted
// with inner quotes doubled.
#pragma once

#include <string>
#include <string_view>

#include "tavro/model/range.hpp"

namespace tavro::document {

std::string odsColumnLetters(long col);
// 'Sheet name' with inner quotes doubled.
std::string odsQuotedSheet(std::string_view sheet);
// The sheet as a plain address writes it: bare when it is a simple identifier that cannot be
// read as a reference (not "A1", "R1C1", "TRUE"), else quoted.
std::string odsSheetReference(std::string_view sheet);
// Sheet.A1 or Sheet.A1:Sheet.B2 (no dollar signs), the form of chart and conditional-format
// ranges.
std::string odsPlainRange(std::string_view sheet, const model::Range& range);
// $'Sheet'.$A$1
std::string odsCellAddress(std::string_view sheet, long row, long col);
// $'Sheet'.$A$1:$'Sheet'.$B$2
std::string odsRangeAddress(std::string_view sheet, const model::Range& range);

}  // namespace tavro::document
