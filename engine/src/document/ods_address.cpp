/*
 * Builds the address texts of OpenDocument from zero-based rows and columns. The dollar form used
 * by odsCellAddress and odsRangeAddress quotes the sheet name in all cases, while odsPlainRange
 * goes through odsSheetReference, which quotes only where needed.
 */
#include "document/ods_address.hpp"

#include <algorithm>
#include <cctype>

namespace tavro::document {

std::string odsColumnLetters(long col) {
  std::string out;
  // Letters have no zero digit, hence the n - 1 in each step. Column 27 starts with n = 28 and
  // gives B, then n = 1 gives A in front: AB.
  for (long n = col + 1; n > 0; n = (n - 1) / 26)
    out.insert(out.begin(), static_cast<char>('A' + (n - 1) % 26));
  return out;
}

std::string odsQuotedSheet(std::string_view sheet) {
  std::string out = "'";
  for (char c : sheet) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

std::string odsSheetReference(std::string_view sheet) {
  const auto alpha = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  bool simple = !sheet.empty() && (alpha(sheet[0]) || sheet[0] == '_') &&
                std::all_of(sheet.begin(), sheet.end(),
                            [&](char c) { return alpha(c) || digit(c) || c == '_'; });
  if (simple) {
    // Letters then digits ("A1", "XFD3"), R1C1 forms and the logical names read as references.
    std::size_t i = 0;
    while (i < sheet.size() && alpha(sheet[i])) ++i;
    const bool cellLike =
        i > 0 && i < sheet.size() &&
        std::all_of(sheet.begin() + static_cast<std::ptrdiff_t>(i), sheet.end(), digit);
    std::string upper(sheet);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool r1c1 = upper.size() >= 2 && (upper[0] == 'R' || upper[0] == 'C') &&
                      std::all_of(upper.begin() + 1, upper.end(),
                                  [&](char c) { return digit(c) || c == 'R' || c == 'C'; });
    // Left bare, such a name could be read as a cell or a logical value instead of a sheet; the
    // test ignores case, so r1c1 and true are quoted too.
    if (cellLike || r1c1 || upper == "TRUE" || upper == "FALSE") simple = false;
  }
  return simple ? std::string(sheet) : odsQuotedSheet(sheet);
}

std::string odsPlainRange(std::string_view sheet, const model::Range& range) {
  const std::string s = odsSheetReference(sheet);
  std::string out = s + "." + odsColumnLetters(range.minCol) + std::to_string(range.minRow + 1);
  // A single cell is written once; a longer range repeats the sheet name before its second corner.
  if (!range.isSingleCell())
    out += ":" + s + "." + odsColumnLetters(range.maxCol) + std::to_string(range.maxRow + 1);
  return out;
}

std::string odsCellAddress(std::string_view sheet, long row, long col) {
  return "$" + odsQuotedSheet(sheet) + ".$" + odsColumnLetters(col) + "$" + std::to_string(row + 1);
}

std::string odsRangeAddress(std::string_view sheet, const model::Range& range) {
  return odsCellAddress(sheet, range.minRow, range.minCol) + ":" +
         odsCellAddress(sheet, range.maxRow, range.maxCol);
}

}  // namespace tavro::document
