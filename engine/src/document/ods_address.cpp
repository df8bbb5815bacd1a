#include "document/ods_address.hpp"

namespace tavro::document {

std::string odsColumnLetters(long col) {
  std::string out;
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

std::string odsCellAddress(std::string_view sheet, long row, long col) {
  return "$" + odsQuotedSheet(sheet) + ".$" + odsColumnLetters(col) + "$" + std::to_string(row + 1);
}

std::string odsRangeAddress(std::string_view sheet, const model::Range& range) {
  return odsCellAddress(sheet, range.minRow, range.minCol) + ":" +
         odsCellAddress(sheet, range.maxRow, range.maxCol);
}

}  // namespace tavro::document
