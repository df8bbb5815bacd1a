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
// $'Sheet'.$A$1
std::string odsCellAddress(std::string_view sheet, long row, long col);
// $'Sheet'.$A$1:$'Sheet'.$B$2
std::string odsRangeAddress(std::string_view sheet, const model::Range& range);

}  // namespace tavro::document
