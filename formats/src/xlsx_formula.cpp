/*
 * Turns formula text stored in an XLSX file into a formula with a leading "=", and moves the
 * relative references of a formula that is reused in another cell. Both entry points run the same
 * scanner, which walks the text once, copies quoted and bracketed stretches whole and hands words
 * and numbers to their own steps. Helpers split a reference into a column and a row part, move
 * them and write them back. With shifting off, storage prefixes on names are all the scanner
 * changes.
 */
#include <array>
#include <cctype>
#include <optional>

#include "formula_scan.hpp"
#include "formula_text.hpp"

namespace tavro::formats::detail {
namespace {

constexpr std::int64_t kColumns = 16384;
constexpr std::int64_t kRows = 1048576;
constexpr std::string_view kRefError = "#REF!";

// Bytes from 0x80 up count as word characters, so a UTF-8 name stays in one piece. The casts
// matter because the ctype calls are undefined for negative char values.
bool isWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.' || c == '$' ||
         c == '\\' || static_cast<unsigned char>(c) >= 0x80;
}
bool isWordStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$' || c == '\\' ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
char upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (upper(text[i]) != upper(prefix[i])) return false;
  }
  return true;
}

// Prefixes can be stacked, so the passes repeat until none matches: "_xlfn._xlws.SORT" loses both
// and gives "SORT".
std::string_view stripPrefixes(std::string_view word) {
  // _xlop. marks an optional LAMBDA parameter.
  static constexpr std::array<std::string_view, 4> kPrefixes = {"_xlfn.", "_xlws.", "_xlpm.",
                                                                "_xlop."};
  for (bool again = true; again;) {
    again = false;
    for (std::string_view prefix : kPrefixes) {
      if (startsWithNoCase(word, prefix)) {
        word.remove_prefix(prefix.size());
        again = true;
      }
    }
  }
  return word;
}

struct Part {
  bool absolute = false;
  std::int64_t index = 0;  // zero-based
};

// Letters are base-26 digits counted from A = 1, so "AB" is 1 * 26 + 2 = 28 and its index 27. Text
// past column 16384 gives nullopt, so a longer word is treated as a name.
std::optional<Part> columnPart(std::string_view text) {
  Part part;
  if (!text.empty() && text.front() == '$') {
    part.absolute = true;
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 3) return std::nullopt;
  std::int64_t col = 0;
  for (char c : text) {
    if (std::isalpha(static_cast<unsigned char>(c)) == 0) return std::nullopt;
    col = col * 26 + (upper(c) - 'A' + 1);
  }
  if (col > kColumns) return std::nullopt;
  part.index = col - 1;
  return part;
}

std::optional<Part> rowPart(std::string_view text) {
  Part part;
  if (!text.empty() && text.front() == '$') {
    part.absolute = true;
    text.remove_prefix(1);
  }
  // At most seven digits and no leading zero, which keeps the sum small before it is checked
  // against kRows.
  if (text.empty() || text.size() > 7 || text.front() == '0') return std::nullopt;
  std::int64_t row = 0;
  for (char c : text) {
    if (!isDigit(c)) return std::nullopt;
    row = row * 10 + (c - '0');
  }
  if (row > kRows) return std::nullopt;
  part.index = row - 1;
  return part;
}

std::string columnName(std::int64_t index) {
  std::string name;
  // The letters have no zero digit, hence the n - 1: index 27 starts with n = 28, gives 'B', goes
  // on with n = 1, gives 'A', and the name is "AB".
  for (std::int64_t n = index + 1; n > 0; n = (n - 1) / 26) {
    name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return name;
}

// Moves a part; false when it leaves the sheet.
bool move(Part& part, std::int64_t by, std::int64_t limit) {
  // An absolute part was checked against the sheet when it was parsed, so it can stay without
  // another check.
  if (part.absolute) return true;
  part.index += by;
  return part.index >= 0 && part.index < limit;
}

std::string columnText(const Part& part) {
  return (part.absolute ? "$" : "") + columnName(part.index);
}
std::string rowText(const Part& part) {
  return (part.absolute ? "$" : "") + std::to_string(part.index + 1);
}

// A1-style cell reference such as B7, $B7 or B$7.
std::optional<std::string> shiftCell(std::string_view word, std::int64_t rows, std::int64_t cols) {
  std::size_t split = word.size();
  // The row starts at the first digit or at a '$' that is not the first character: "$B$7" splits
  // into "$B" and "$7".
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (isDigit(word[i]) || (word[i] == '$' && i > 0)) {
      split = i;
      break;
    }
  }
  auto col = columnPart(word.substr(0, split));
  auto row = rowPart(word.substr(split));
  // nullopt means the word is no cell reference and the caller keeps it as it is. A real reference
  // that leaves the sheet, such as A1 moved up one row, gives #REF! instead.
  if (!col || !row) return std::nullopt;
  if (!move(*col, cols, kColumns) || !move(*row, rows, kRows)) return std::string(kRefError);
  return columnText(*col) + rowText(*row);
}

// Reads text_ from pos_ on and builds out_. It keeps a view, so the text must outlive it, and
// run() moves the result away, so an object serves for one run.
class Shifter {
 public:
  Shifter(std::string_view text, std::int64_t rows, std::int64_t cols, bool shifting)
      : text_(text), rows_(rows), cols_(cols), shifting_(shifting) {}

  std::string run() {
    out_.reserve(text_.size());
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      // In 'Sheet 1'!A1 the quoted name is copied untouched, the '!' falls to the last branch and
      // A1 is then read as a word.
      if (c == '"' || c == '\'') {
        copyTo(quotedEnd(text_, pos_));
      } else if (c == '[') {
        copyTo(bracketEnd(text_, pos_));
      } else if (isWordStart(c)) {
        word();
      } else if (isDigit(c)) {
        number();
      } else {
        out_.push_back(c);
        ++pos_;
      }
    }
    return std::move(out_);
  }

 private:
  void copyTo(std::size_t end) {
    out_.append(text_.substr(pos_, end - pos_));
    pos_ = end;
  }

  std::size_t wordEnd(std::size_t at) const {
    while (at < text_.size() && isWordChar(text_[at])) ++at;
    return at;
  }
  [[nodiscard]] char at(std::size_t i) const { return i < text_.size() ? text_[i] : '\0'; }

  // A column range (A:C) or row range (2:5); the other end must be of the same kind, and a
  // range of sheet names (Jan:Mar!A1) is left alone.
  bool lineRange(std::size_t firstEnd, bool columns) {
    // A false result leaves pos_ and out_ untouched, so the caller can go on to read the same text
    // in another way.
    if (!shifting_ || at(firstEnd) != ':') return false;
    const std::size_t secondStart = firstEnd + 1;
    const std::size_t secondEnd = wordEnd(secondStart);
    if (secondEnd == secondStart || at(secondEnd) == '!' || at(secondEnd) == '(') return false;
    const auto first = text_.substr(pos_, firstEnd - pos_);
    const auto second = text_.substr(secondStart, secondEnd - secondStart);
    auto a = columns ? columnPart(first) : rowPart(first);
    auto b = columns ? columnPart(second) : rowPart(second);
    if (!a || !b) return false;
    const std::int64_t by = columns ? cols_ : rows_;
    const std::int64_t limit = columns ? kColumns : kRows;
    // One end off the sheet voids the whole range: A:C moved one column left becomes a single
    // #REF!.
    if (!move(*a, by, limit) || !move(*b, by, limit)) {
      out_.append(kRefError);
    } else if (columns) {
      out_.append(columnText(*a) + ":" + columnText(*b));
    } else {
      out_.append(rowText(*a) + ":" + rowText(*b));
    }
    pos_ = secondEnd;
    return true;
  }

  void word() {
    const std::size_t end = wordEnd(pos_);
    const std::string_view raw = text_.substr(pos_, end - pos_);
    const std::string_view name = stripPrefixes(raw);
    const char next = at(end);
    // LOG10 would also parse as column LOG, row 10; the '(' after it keeps the function name from
    // being shifted.
    const bool plainUse = next != '(' && next != '!' && next != '[';
    if (shifting_ && plainUse) {
      // Row ranges written $2:$5 begin with '$' and so arrive here, not in number(). The ends of
      // A1:B2 are neither columns nor rows alone, so shiftCell moves them one after the other.
      if (lineRange(end, true) || lineRange(end, false)) return;
      if (auto moved = shiftCell(name, rows_, cols_)) {
        out_.append(*moved);
        pos_ = end;
        return;
      }
    }
    out_.append(name);
    pos_ = end;
  }

  void number() {
    const std::size_t end = wordEnd(pos_);
    if (lineRange(end, false)) return;
    // A number with an exponent sign (1E+5) continues past the word characters.
    std::size_t stop = end;
    if ((at(stop) == '+' || at(stop) == '-') && (at(stop - 1) == 'E' || at(stop - 1) == 'e')) {
      stop = wordEnd(stop + 1);
    }
    copyTo(stop);
  }

  std::string_view text_;
  std::int64_t rows_;
  std::int64_t cols_;
  bool shifting_;
  std::size_t pos_ = 0;
  std::string out_;
};

}  // namespace

// Dropping a leading "=" before adding one makes "SUM(A1)" and "=SUM(A1)" give the same result;
// "_xlfn.CONCAT(A1)" becomes "=CONCAT(A1)".
std::string xlsxFormula(std::string_view stored) {
  while (!stored.empty() && stored.front() == '=') stored.remove_prefix(1);
  return "=" + Shifter(stored, 0, 0, false).run();
}

std::string shiftFormula(std::string_view formula, std::int64_t rows, std::int64_t cols) {
  // With rows = 1 and cols = 0, "=A1+$B$2" becomes "=A2+$B$2"; the "=" passes through the scanner
  // like any other sign.
  if (rows == 0 && cols == 0) return std::string(formula);
  return Shifter(formula, rows, cols, true).run();
}

}  // namespace tavro::formats::detail
