// Formula texts as stored in foreign files, rewritten into the editor's formula language.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavro::formats::detail {

// An Office Open XML formula: one leading "=", and the prefixes that files put on newer
// function names and LAMBDA parameters ("_xlfn.", "_xlws.", "_xlpm.") removed outside strings.
std::string xlsxFormula(std::string_view stored);

// A shared formula as it applies to a cell `rows` and `cols` away from the cell that stores
// it: relative row and column parts of its references move by the offset; absolute parts stay.
// A reference moved off the sheet becomes "#REF!". Strings, sheet names, structured
// references and function names are left alone. Works on the text with or without "=".
std::string shiftFormula(std::string_view formula, std::int64_t rows, std::int64_t cols);

// An OpenDocument formula (of:= or oooc:= prefix, bracketed references, ";" separators).
std::string odsFormula(std::string_view stored);

}  // namespace tavro::formats::detail
