#pragma once
// The XLSX writer stores 0 as the result of every formula, and readers show a stored result
// without computing the formula. The export therefore takes those results out again.

#include <optional>
#include <string>
#include <string_view>

namespace tavro::formats {

// Removes the <v> element that follows each </f> in a worksheet's XML.
std::string dropFormulaResults(std::string_view worksheetXml);

// Applies dropFormulaResults to every worksheet of the XLSX file at `path`, in place.
// Returns the error text on failure.
std::optional<std::string> dropFormulaResultsInFile(const std::string& path);

}  // namespace tavro::formats
