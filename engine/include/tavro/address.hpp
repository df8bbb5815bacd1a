#pragma once
// Column letters, A1 text and sheet names inside formulas.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tavro/value.hpp"

namespace tavro {

// "A" for 0 ... "XFD" for 16383; the empty text outside the sheet.
std::string indexToColLetters(int64_t index);
// One to three letters A-Z (either case) to a zero-based index; -1 when invalid.
int32_t colLettersToIndex(std::string_view letters);
// "$a$1" and "A01" read as A1; trimmed; nothing for invalid text or positions off the sheet.
std::optional<CellPoint> parseCellRef(std::string_view text);
// "C10" for row 9, column 2; the empty text when the column is invalid.
std::string cellRef(int64_t row, int64_t col);
// A sheet name as written in formulas: plain when it is a name, else quoted with '' doubling.
std::string formulaSheetToken(std::string_view name);
// "row:col", the key of the model's cell maps.
std::string cellKey(int64_t row, int64_t col);

}  // namespace tavro
