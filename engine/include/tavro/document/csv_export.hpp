// Comma-separated text: one sheet's shown values, as other programs read them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::model {
class WorkbookModel;
}
namespace tavro::calc {
class CalculationEngine;
}

namespace tavro::document {

struct CsvOptions {
  // "comma", "semicolon" or "tab"; any other name means comma.
  std::string delimiter = "comma";
  // Starts the text with U+FEFF.
  bool bom = false;
  // A text beginning with "=", "+", "-" or "@" gets a leading apostrophe, so that a program
  // opening the file does not run it as a formula.
  bool guardFormulaText = true;
};

// The delimiter character for a delimiter name.
char csvDelimiter(std::string_view name);

// Fields joined by the delimiter, rows by CR LF, no line break after the last row; a field
// holding the delimiter, a quote or a line break is quoted with inner quotes doubled. Texts are
// written as given (the apostrophe guard is applied by the sheet export, which knows which
// fields are texts).
std::string buildCsv(const std::vector<std::vector<std::string>>& rows, const CsvOptions& options);

// The sheet's used range (spilled results included), row by row: a formula's result, the stored
// value, or an empty field. Only positions that show something are read. Nothing for an
// unknown sheet.
std::optional<std::string> exportSheetCsv(const model::WorkbookModel& workbook,
                                          calc::CalculationEngine& engine, std::string_view sheetId,
                                          const CsvOptions& options);

}  // namespace tavro::document
