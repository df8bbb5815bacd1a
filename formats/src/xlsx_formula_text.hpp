#pragma once
// Formula text as an XLSX file stores it. Functions added to the format after its first
// edition are stored with the "_xlfn." prefix (FILTER and SORT with "_xlfn._xlws."); without
// it, readers take them for unknown names and show #NAME?.

#include <string>
#include <string_view>

namespace tavro::formats {

std::string xlsxFormulaText(std::string_view formula);

}  // namespace tavro::formats
