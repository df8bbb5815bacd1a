/*
 * Cuts formula text into tokens, one for each call, with pos_ as the only state that moves between
 * calls. next(Token&) skips blanks, clears the token and tries the possible forms in a fixed
 * order, because many texts fit more than one of them. A matcher that fails leaves both pos_ and
 * the token untouched, so the next form starts from the same place. The const matchers report an
 * end offset and leave moving pos_ to their caller. Text that fits no form becomes an Invalid
 * token, so every call before the end of the text advances.
 */
#include "formula/tokenizer.hpp"

#include <cmath>
#include <cstdlib>

#include "tavro/address.hpp"
#include "tavro/text_case.hpp"

namespace tavro {

namespace {

// Only ASCII letters count, whatever the locale, so the bytes of an accented letter can neither
// start nor continue a name.
bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isNameStart(char c) {
  return isLetter(c) || c == '_';
}
// A dot may continue a name but not start one: ERROR.TYPE is one name, while .5 is left to the
// number branch.
bool isNameChar(char c) {
  return isLetter(c) || isDigit(c) || c == '_' || c == '.';
}

std::string upperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return out;
}

// Upper-cases into an existing text, keeping its capacity.
void assignUpper(std::string& out, std::string_view s) {
  out.assign(s.data(), s.size());
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
}

}  // namespace

bool isBlankChar(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Returns `at` itself when no name starts there; callers compare the two to detect that.
size_t Tokenizer::nameEnd(size_t at) const {
  if (at >= src_.size() || !isNameStart(src_[at])) return at;
  size_t i = at + 1;
  while (i < src_.size() && isNameChar(src_[i])) ++i;
  return i;
}

// An A1 reference with optional "$" marks at `at`, not followed by a name character.
bool Tokenizer::matchRefAt(size_t at, size_t& endOut, CellPoint& cell) const {
  size_t i = at;
  if (i < src_.size() && src_[i] == '$') ++i;
  // Reads up to one letter more than the three allowed, so that ABCD1 is seen as too long and
  // refused instead of being cut short. The digits below work the same way, with a limit of seven.
  size_t ls = i;
  while (i < src_.size() && isLetter(src_[i]) && i - ls < 4) ++i;
  if (i - ls < 1 || i - ls > 3) return false;
  if (i < src_.size() && src_[i] == '$') ++i;
  size_t ds = i;
  while (i < src_.size() && isDigit(src_[i]) && i - ds < 8) ++i;
  if (i - ds < 1 || i - ds > 7) return false;
  // Without this test A1B or A1_x would yield the reference A1 and leave a stray tail.
  if (i < src_.size() && isNameChar(src_[i])) return false;
  // The right shape is not enough: text that parseCellRef refuses is no reference, and next() may
  // still take it as a name.
  auto parsed = parseCellRef(src_.substr(at, i - at));
  if (!parsed) return false;
  cell = *parsed;
  endOut = i;
  return true;
}

// Cheap look-ahead for the common case: an area needs ":" right after its first run of
// letters or digits.
bool Tokenizer::mayBeArea(size_t at) const {
  // For A1:B2 the letter run stops at "1", not at ":", so the answer is no and A1 becomes an
  // ordinary Ref.
  size_t i = at;
  if (i < src_.size() && src_[i] == '$') ++i;
  if (i >= src_.size()) return false;
  if (isLetter(src_[i])) {
    while (i < src_.size() && isLetter(src_[i])) ++i;
  } else if (isDigit(src_[i])) {
    while (i < src_.size() && isDigit(src_[i])) ++i;
  } else {
    return false;
  }
  return i < src_.size() && src_[i] == ':';
}

bool Tokenizer::matchAreaAt(size_t at, size_t& endOut, Token& t) const {
  if (!mayBeArea(at)) return false;
  // One end: optional "$", then letters only (a column) or digits only (a row).
  auto end = [&](size_t i, bool letters, int32_t& index, size_t& after) {
    if (i < src_.size() && src_[i] == '$') ++i;
    const size_t from = i;
    while (i < src_.size() && i - from < 8 && (letters ? isLetter(src_[i]) : isDigit(src_[i]))) ++i;
    const size_t len = i - from;
    // The length limit also bounds the row sum below, which reaches 9999999 at most.
    if (len == 0 || len > (letters ? 3u : 7u)) return false;
    std::string_view part = src_.substr(from, len);
    if (letters) {
      index = colLettersToIndex(part);
      if (index < 0 || index >= kMaxCols) return false;
    } else {
      int64_t n = 0;
      for (char ch : part) n = n * 10 + (ch - '0');
      // Rows are written from 1 but stored from 0, so row 0 is refused and row 5 becomes index 4.
      if (n < 1 || n > kMaxRows) return false;
      index = int32_t(n - 1);
    }
    after = i;
    return true;
  };
  size_t i = at;
  // The first end decides between letters and digits and the second must agree, so A:5 is no area.
  size_t probe = i < src_.size() && src_[i] == '$' ? i + 1 : i;
  if (probe >= src_.size()) return false;
  const bool letters = isLetter(src_[probe]);
  if (!letters && !isDigit(src_[probe])) return false;
  int32_t first = 0, second = 0;
  size_t after = 0;
  if (!end(i, letters, first, after) || after >= src_.size() || src_[after] != ':') return false;
  if (!end(after + 1, letters, second, after)) return false;
  // What follows can show that this was no area: A:B1 goes on with a digit, A:IF( is a call, and
  // in Jan:Mar!A1 the letters are sheet names.
  if (after < src_.size() && (isNameChar(src_[after]) || src_[after] == '!' || src_[after] == '('))
    return false;
  // The ends keep the order they were written in: C:A gives column 2 in cell and column 0 in
  // cellEnd. The token is written only from here on, after the last check that can fail.
  if (letters) {
    t.cell = {0, first};
    t.cellEnd = {kMaxRows - 1, second};
    t.whole = kWholeColumns;
  } else {
    t.cell = {first, 0};
    t.cellEnd = {second, kMaxCols - 1};
    t.whole = kWholeRows;
  }
  endOut = after;
  return true;
}

bool Tokenizer::matchErrorLiteral(Token& t) {
  static constexpr std::string_view kErrors[] = {"#NULL!",  "#DIV/0!", "#VALUE!", "#REF!",
                                                 "#NAME?",  "#NUM!",   "#N/A",    "#GETTING_DATA",
                                                 "#SPILL!", "#CALC!",  "#CYCLE!"};
  // Letter case is ignored when comparing, and the token gets the listed spelling, so #n/a yields
  // #N/A.
  for (std::string_view e : kErrors) {
    if (src_.size() - pos_ < e.size()) continue;
    if (upperAscii(src_.substr(pos_, e.size())) != e) continue;
    t.kind = Tok::ErrorLit;
    t.text = std::string(e);
    t.end = pos_ = pos_ + e.size();
    return true;
  }
  return false;
}

bool Tokenizer::matchQualifiedRef(Token& t) {
  size_t i = pos_;
  std::string sheet;
  if (src_[i] == '\'') {
    size_t j = i + 1;
    bool closed = false;
    while (j < src_.size()) {
      if (src_[j] == '\'') {
        // A doubled quote stands for one quote inside the name: 'It''s'!A1 gives the sheet It's.
        if (j + 1 < src_.size() && src_[j + 1] == '\'') {
          sheet += '\'';
          j += 2;
          continue;
        }
        closed = true;
        ++j;
        break;
      }
      sheet += src_[j++];
    }
    if (!closed || sheet.empty()) return false;
    i = j;
  } else {
    size_t e = nameEnd(i);
    if (e == i) return false;
    // A span of sheets such as Jan:Mar!A1 becomes one qualifier, "Jan:Mar". If no "!" follows the
    // second name, e stays at the colon and the match fails below.
    if (e < src_.size() && src_[e] == ':') {
      size_t e2 = nameEnd(e + 1);
      if (e2 > e + 1 && e2 < src_.size() && src_[e2] == '!') e = e2;
    }
    sheet = std::string(src_.substr(i, e - i));
    i = e;
  }
  if (i >= src_.size() || src_[i] != '!') return false;
  size_t refEnd = 0;
  CellPoint cell;
  // A single cell is tried before an area, and its result goes to locals, so a failed try leaves
  // no trace in the token.
  if (!matchRefAt(i + 1, refEnd, cell)) {
    if (!matchAreaAt(i + 1, refEnd, t)) return false;
    t.kind = Tok::Area;
    t.begin = pos_;
    t.end = refEnd;
    // The sheet part keeps its typed case; only the area after the "!" is upper-cased.
    t.text = std::string(src_.substr(pos_, i + 1 - pos_)) +
             upperAscii(src_.substr(i + 1, refEnd - i - 1));
    t.sheet = std::make_shared<const std::string>(std::move(sheet));
    pos_ = refEnd;
    return true;
  }
  t.kind = Tok::Ref;
  t.begin = pos_;
  t.end = refEnd;
  t.text = std::string(src_.substr(pos_, refEnd - pos_));
  t.cell = cell;
  t.sheet = std::make_shared<const std::string>(std::move(sheet));
  pos_ = refEnd;
  return true;
}

bool Tokenizer::matchStructured(Token& t) {
  size_t i = pos_;
  size_t nameStop = i;
  if (src_[i] != '[') {
    nameStop = nameEnd(i);
    if (nameStop == i || nameStop >= src_.size() || src_[nameStop] != '[') return false;
  }
  int depth = 0;
  size_t j = nameStop;
  // Counts nested brackets to find the one closing the first. In Sales[[Qty]:[Price]] the depth
  // runs 1, 2, 1, 2, 1, 0, giving the table name Sales and the spec [[Qty]:[Price]]. The table
  // name is empty when the text starts with "[".
  for (; j < src_.size(); ++j) {
    if (src_[j] == '[')
      ++depth;
    else if (src_[j] == ']' && --depth == 0)
      break;
  }
  if (j >= src_.size()) return false;
  t.kind = Tok::Structured;
  t.begin = pos_;
  t.end = j + 1;
  t.text = std::string(src_.substr(pos_, j + 1 - pos_));
  t.tableName = std::string(src_.substr(pos_, nameStop - pos_));
  t.spec = std::string(src_.substr(nameStop, j + 1 - nameStop));
  pos_ = j + 1;
  return true;
}

void Tokenizer::next(Token& t) {
  while (pos_ < src_.size() && isBlankChar(src_[pos_])) ++pos_;
  // The token is refilled in place, keeping the capacity of its texts.
  t.kind = Tok::Eof;
  t.number = 0;
  t.cell = {};
  t.cellEnd = {};
  t.whole = 0;
  t.text.clear();
  t.sheet.reset();
  t.tableName.clear();
  t.spec.clear();
  t.begin = pos_;
  if (pos_ >= src_.size()) {
    t.kind = Tok::Eof;
    t.end = pos_;
    return;
  }
  char c = src_[pos_];
  if (c == '"') {
    size_t j = pos_ + 1;
    std::string& text = t.text;
    while (j < src_.size()) {
      if (src_[j] == '"') {
        if (j + 1 < src_.size() && src_[j + 1] == '"') {
          text += '"';
          j += 2;
          continue;
        }
        ++j;
        break;
      }
      text += src_[j++];
    }
    t.kind = Tok::String;
    t.end = pos_ = j;
    return;
  }
  if (c == '#' && matchErrorLiteral(t)) return;
  // Areas come before numbers and names; otherwise 2:5 would begin with the number 2 and A:C with
  // the name A.
  if (isDigit(c) || c == '$' || isLetter(c)) {
    size_t e = 0;
    if (matchAreaAt(pos_, e, t)) {
      t.kind = Tok::Area;
      assignUpper(t.text, src_.substr(pos_, e - pos_));
      t.end = pos_ = e;
      return;
    }
  }
  if (isDigit(c) || (c == '.' && pos_ + 1 < src_.size() && isDigit(src_[pos_ + 1]))) {
    size_t j = pos_;
    while (j < src_.size() && isDigit(src_[j])) ++j;
    if (j < src_.size() && src_[j] == '.') {
      ++j;
      while (j < src_.size() && isDigit(src_[j])) ++j;
    }
    if (j < src_.size() && (src_[j] == 'e' || src_[j] == 'E')) {
      // The exponent is taken only if a digit follows it. In 1E+ the number ends after 1, and E
      // starts the next token.
      size_t k = j + 1;
      if (k < src_.size() && (src_[k] == '+' || src_[k] == '-')) ++k;
      if (k < src_.size() && isDigit(src_[k])) {
        while (k < src_.size() && isDigit(src_[k])) ++k;
        j = k;
      }
    }
    t.kind = Tok::Number;
    t.text.assign(src_.data() + pos_, j - pos_);
    // Whole numbers of up to 15 digits are exact as doubles: no strtod for the 1 in =A1+1.
    if (t.text.size() <= 15 &&
        t.text.find_first_not_of("0123456789") == std::string::npos) {
      double whole = 0;
      for (char d : t.text) whole = whole * 10 + (d - '0');
      t.number = whole;
    } else {
      // strtod needs a terminated text, which t.text is and a view into the source need not be.
      t.number = std::strtod(t.text.c_str(), nullptr);
    }
    t.end = pos_ = j;
    return;
  }
  // A name before "(" is a function name even when it looks like a cell, as LOG10( does, so this
  // comes before the reference tests. Blanks may stand between; the "(" is left for the next call.
  if (isNameStart(c)) {
    size_t e = nameEnd(pos_);
    size_t k = e;
    while (k < src_.size() && isBlankChar(src_[k])) ++k;
    if (k < src_.size() && src_[k] == '(') {
      t.kind = Tok::Ident;
      assignUpper(t.text, src_.substr(pos_, e - pos_));
      t.end = pos_ = e;
      return;
    }
  }
  // Qualified references come before plain ones: in Q1!A1 the sheet name would otherwise be taken
  // as cell Q1.
  if (c == '\'' || isNameStart(c)) {
    if (matchQualifiedRef(t)) return;
  }
  if (c == '$' || isLetter(c)) {
    size_t e = 0;
    CellPoint cell;
    if (matchRefAt(pos_, e, cell)) {
      t.kind = Tok::Ref;
      assignUpper(t.text, src_.substr(pos_, e - pos_));
      t.cell = cell;
      t.end = pos_ = e;
      return;
    }
  }
  if (c == '[' || isNameStart(c)) {
    if (matchStructured(t)) return;
  }
  if (isNameStart(c)) {
    size_t e = nameEnd(pos_);
    t.kind = Tok::Ident;
    assignUpper(t.text, src_.substr(pos_, e - pos_));
    t.end = pos_ = e;
    return;
  }
  // Pairs are tried before single characters, or <= would split into two operators. Since !=
  // becomes <>, later code meets one spelling of "not equal".
  if (pos_ + 1 < src_.size()) {
    std::string_view two = src_.substr(pos_, 2);
    if (two == "<=" || two == ">=" || two == "<>" || two == "!=") {
      t.kind = Tok::Op;
      t.text = two == "!=" ? "<>" : std::string(two);
      t.end = pos_ = pos_ + 2;
      return;
    }
  }
  t.end = pos_ + 1;
  t.text.assign(1, c);
  switch (c) {
    case '+':
    case '-':
    case '*':
    case '/':
    case '^':
    case '%':
    case '&':
    case '=':
    case '<':
    case '>':
      t.kind = Tok::Op;
      break;
    case '(':
      t.kind = Tok::LParen;
      break;
    case ')':
      t.kind = Tok::RParen;
      break;
    case ',':
      t.kind = Tok::Comma;
      break;
    case ':':
      t.kind = Tok::Colon;
      break;
    case '{':
      t.kind = Tok::LBrace;
      break;
    case '}':
      t.kind = Tok::RBrace;
      break;
    case ';':
      t.kind = Tok::Semicolon;
      break;
    default: {
      // One whole UTF-8 character, so that messages stay valid text.
      size_t len = 1;
      unsigned char u = static_cast<unsigned char>(c);
      if (u >= 0xF0)
        len = 4;
      else if (u >= 0xE0)
        len = 3;
      else if (u >= 0xC0)
        len = 2;
      // A sequence cut off by the end of the text is shortened to the bytes that are there.
      if (pos_ + len > src_.size()) len = src_.size() - pos_;
      t.kind = Tok::Invalid;
      t.text = std::string(src_.substr(pos_, len));
      t.end = pos_ + len;
    }
  }
  pos_ = t.end;
  return;
}

Token Tokenizer::next() {
  Token t;
  next(t);
  return t;
}

}  // namespace tavro
