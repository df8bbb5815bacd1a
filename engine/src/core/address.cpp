/*
 * Converts between zero-based row and column indexes and the one-based A1 text of formulas, and
 * renders sheet names and map keys as text. parseCellRef marks off the letters and digits of a
 * reference and hands the letters to colLettersToIndex; cellRef goes the other way through
 * indexToColLetters. Failures come back as an empty string, -1 or nullopt, so callers have to test
 * the result.
 */
#include "tavro/address.hpp"

#include "tavro/coerce.hpp"

namespace tavro {

std::string indexToColLetters(int64_t index) {
  if (index < 0 || index + 1 > kMaxCols) return {};
  std::string out;
  int64_t n = index + 1;
  // Bijective base 26 has no zero digit, hence n - 1 before both the remainder and the division.
  // Index 27 gives n = 28, writes 'B', leaves n = 1, then puts 'A' in front: "AB".
  while (n > 0) {
    out.insert(out.begin(), char('A' + (n - 1) % 26));
    n = (n - 1) / 26;
  }
  return out;
}

int32_t colLettersToIndex(std::string_view letters) {
  // Three letters reach at most 18278, so n cannot overflow before the kMaxCols test.
  if (letters.empty() || letters.size() > 3) return -1;
  int32_t n = 0;
  for (char ch : letters) {
    char c = (ch >= 'a' && ch <= 'z') ? char(ch - 32) : ch;
    if (c < 'A' || c > 'Z') return -1;
    n = n * 26 + (c - 'A' + 1);
  }
  return n - 1 < kMaxCols ? n - 1 : -1;
}

namespace {
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::optional<CellPoint> parseCellRef(std::string_view text) {
  std::string_view s = trimText(text);
  size_t i = 0;
  // The '$' markers are accepted and dropped: "$B$3" and "B3" both give row 2, column 1.
  if (i < s.size() && s[i] == '$') ++i;
  size_t ls = i;
  while (i < s.size() && isLetter(s[i])) ++i;
  size_t le = i;
  if (le - ls < 1 || le - ls > 3) return std::nullopt;
  if (i < s.size() && s[i] == '$') ++i;
  size_t ds = i;
  while (i < s.size() && isDigit(s[i])) ++i;
  if (i != s.size() || i - ds < 1 || i - ds > 7) return std::nullopt;
  int32_t col = colLettersToIndex(s.substr(ls, le - ls));
  int64_t rowNumber = 0;
  for (size_t k = ds; k < i; ++k) rowNumber = rowNumber * 10 + (s[k] - '0');
  int64_t row = rowNumber - 1;
  if (col < 0 || row < 0 || row >= kMaxRows) return std::nullopt;
  return CellPoint{int32_t(row), col};
}

std::string cellRef(int64_t row, int64_t col) {
  std::string letters = indexToColLetters(col);
  if (letters.empty()) return {};
  return letters + std::to_string(row + 1);
}

// A name that is not a plain identifier is quoted, with inner quotes doubled: O'Neil becomes
// 'O''Neil'.
std::string formulaSheetToken(std::string_view name) {
  bool plain = !name.empty() && (isLetter(name[0]) || name[0] == '_');
  for (size_t i = 1; plain && i < name.size(); ++i) {
    char c = name[i];
    plain = isLetter(c) || isDigit(c) || c == '_' || c == '.';
  }
  if (plain) return std::string(name);
  std::string out = "'";
  for (char c : name) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return out;
}

std::string cellKey(int64_t row, int64_t col) { return std::to_string(row) + ":" + std::to_string(col); }

}  // namespace tavro
