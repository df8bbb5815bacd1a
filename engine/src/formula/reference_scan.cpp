/*
 * Finds the cell references in a formula and writes them back as text. scanSites runs Lexer over
 * the code after the "=", keeps a window of three lexemes and joins reference, ":" and reference
 * into one site; sites come out in text order. Lexeme offsets count from the code, while Endpoint
 * and RefSite offsets count from the formula and are one higher. The other functions compare sheet
 * names, split and join sheet runs and build cell text from zero-based rows and columns. Lexer has
 * to draw the same token boundaries as the formula tokenizer.
 */
#include "formula/reference_scan.hpp"

#include <algorithm>
#include <charconv>

#include "tavro/address.hpp"
#include "tavro/model/range.hpp"
#include "tavro/text_case.hpp"

namespace tavro::rewrite {

namespace {

// Characters that continue a name. One of these touching a would-be reference on either side makes
// it part of something else.
bool isWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.';
}

bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isNameStart(char c) {
  return isAsciiLetter(c) || c == '_';
}

// What the site search needs to know of a token.
enum class Lex : std::uint8_t { Ref, Area, Colon, LParen, Other };

// Row, column and `second` are zero-based. Lexeme offsets do not count the "=", and endpointOf
// adds it.
struct Lexeme {
  Lex kind = Lex::Other;
  std::size_t begin = 0;  // offsets in the code (after "=")
  std::size_t end = 0;
  std::size_t refBegin = 0;  // Ref: where the cell part starts
  bool qualified = false;
  bool quoted = false;
  bool colAbs = false;
  bool rowAbs = false;
  std::int64_t row = 0;
  std::int64_t col = 0;
  // Area: whole columns or rows; the second end and where it starts.
  std::uint8_t whole = 0;
  // Offset of the second end, just past the ":".
  std::size_t secondBegin = 0;
  bool secondAbs = false;
  std::int64_t second = 0;
};

// Token boundaries as the formula tokenizer draws them, rule for rule, so that a reference is
// found exactly where the evaluator reads one.
class Lexer {
 public:
  explicit Lexer(std::string_view code) : s_(code) {}

  // The order of the tests decides the reading. Strings come first so that their contents are
  // skipped, areas before numbers so that 2:5 is not read as the number 2, and function names
  // before references so that LOG10( is not taken for a cell. Returns false at the end of the
  // code.
  bool next(Lexeme& t) {
    while (pos_ < s_.size() && isBlankChar(s_[pos_])) ++pos_;
    if (pos_ >= s_.size()) return false;
    // The caller reuses window slots, so fields left from an earlier lexeme have to be cleared.
    t = Lexeme{};
    t.begin = pos_;
    const char c = s_[pos_];
    if (c == '"') return finish(t, stringEnd(pos_));
    if ((isAsciiDigit(c) || c == '$' || isAsciiLetter(c)) && areaAt(pos_, t)) {
      t.kind = Lex::Area;
      t.refBegin = pos_;
      return finish(t, t.end);
    }
    if (isAsciiDigit(c) || (c == '.' && pos_ + 1 < s_.size() && isAsciiDigit(s_[pos_ + 1])))
      return finish(t, numberEnd(pos_));
    if (isNameStart(c)) {
      const std::size_t e = nameEnd(pos_);
      std::size_t k = e;
      while (k < s_.size() && isBlankChar(s_[k])) ++k;
      // Blanks may stand between the name and the "(". The lexeme still ends with the name, so the
      // "(" comes out as a lexeme of its own.
      if (k < s_.size() && s_[k] == '(') return finish(t, e);  // a function name
    }
    if ((c == '\'' || isNameStart(c)) && qualifiedRef(t)) return finish(t, t.end);
    if ((c == '$' || isAsciiLetter(c)) && refAt(pos_, t)) {
      t.kind = Lex::Ref;
      t.refBegin = pos_;
      return finish(t, t.end);
    }
    if (c == '[' || isNameStart(c)) {
      // The bracketed part is taken as one lexeme, so a column called A1 in Table[A1] is not
      // reported as a cell.
      if (const std::size_t e = structuredEnd(pos_)) return finish(t, e);
    }
    if (isNameStart(c)) return finish(t, nameEnd(pos_));
    if (pos_ + 1 < s_.size()) {
      const std::string_view two = s_.substr(pos_, 2);
      if (two == "<=" || two == ">=" || two == "<>" || two == "!=") return finish(t, pos_ + 2);
    }
    if (c == '(') t.kind = Lex::LParen;
    if (c == ':') t.kind = Lex::Colon;
    // Anything else is one character; a UTF-8 lead byte takes its whole sequence.
    std::size_t len = 1;
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0xF0) {
      len = 4;
    } else if (u >= 0xE0) {
      len = 3;
    } else if (u >= 0xC0) {
      len = 2;
    }
    // The limit matters when the text ends in the middle of a sequence.
    return finish(t, std::min(pos_ + len, s_.size()));
  }

 private:
  // Each caller passes an end beyond pos_, which is what keeps the scan moving forward.
  bool finish(Lexeme& t, std::size_t end) {
    t.end = end;
    pos_ = end;
    return true;
  }

  std::size_t nameEnd(std::size_t at) const {
    if (at >= s_.size() || !isNameStart(s_[at])) return at;
    std::size_t i = at + 1;
    while (i < s_.size() && isWordChar(s_[i])) ++i;
    return i;
  }

  // A doubled quote is part of the string, so "a""b" is one lexeme. An unclosed string runs to the
  // end of the code.
  std::size_t stringEnd(std::size_t at) const {
    std::size_t j = at + 1;
    while (j < s_.size()) {
      if (s_[j] == '"') {
        if (j + 1 < s_.size() && s_[j + 1] == '"') {
          j += 2;
          continue;
        }
        return j + 1;
      }
      ++j;
    }
    return j;
  }

  std::size_t numberEnd(std::size_t at) const {
    std::size_t j = at;
    while (j < s_.size() && isAsciiDigit(s_[j])) ++j;
    if (j < s_.size() && s_[j] == '.') {
      ++j;
      while (j < s_.size() && isAsciiDigit(s_[j])) ++j;
    }
    if (j < s_.size() && (s_[j] == 'e' || s_[j] == 'E')) {
      // An "e" belongs to the number only if a digit follows, with or without a sign: 1e+5 is
      // taken whole, but 1e+ ends after the 1.
      std::size_t k = j + 1;
      if (k < s_.size() && (s_[k] == '+' || s_[k] == '-')) ++k;
      if (k < s_.size() && isAsciiDigit(s_[k])) {
        while (k < s_.size() && isAsciiDigit(s_[k])) ++k;
        j = k;
      }
    }
    return j;
  }

  // 0 when there is no structured reference at `at`.
  std::size_t structuredEnd(std::size_t at) const {
    std::size_t open = at;
    if (s_[at] != '[') {
      open = nameEnd(at);
      if (open == at || open >= s_.size() || s_[open] != '[') return 0;
    }
    int depth = 0;
    for (std::size_t j = open; j < s_.size(); ++j) {
      if (s_[j] == '[') {
        ++depth;
      } else if (s_[j] == ']' && --depth == 0) {
        return j + 1;
      }
    }
    return 0;
  }

  // An A1 reference with optional "$" marks at `at`, not followed by a name character and on
  // the sheet; sets the cell fields and t.end.
  bool refAt(std::size_t at, Lexeme& t) const {
    std::size_t i = at;
    const bool colAbs = i < s_.size() && s_[i] == '$';
    if (colAbs) ++i;
    const std::size_t letters = i;
    std::int64_t col = 0;
    // Up to four letters are read although three are allowed, so that a longer word is seen and
    // refused and not cut short. The digits below work the same way, with eight read and seven
    // allowed.
    while (i < s_.size() && isAsciiLetter(s_[i]) && i - letters < 4) {
      // Letters are digits 1 to 26 in base 26, and | 0x20 makes them lower case: AB gives 1 * 26 +
      // 2 = 28, stored as column 27.
      col = col * 26 + ((s_[i] | 0x20) - 'a' + 1);
      ++i;
    }
    if (i - letters < 1 || i - letters > 3) return false;
    const bool rowAbs = i < s_.size() && s_[i] == '$';
    if (rowAbs) ++i;
    const std::size_t digits = i;
    std::int64_t row = 0;
    while (i < s_.size() && isAsciiDigit(s_[i]) && i - digits < 8) {
      row = row * 10 + (s_[i] - '0');
      ++i;
    }
    if (i - digits < 1 || i - digits > 7) return false;
    // Refuses A1B and A1.x, which are names.
    if (i < s_.size() && isWordChar(s_[i])) return false;
    // Also refuses row 0: A0 would be row -1.
    if (!onSheet(row - 1, col - 1)) return false;
    // Fields are set only after every test has passed, so a failed attempt leaves the lexeme ready
    // for the next kind to be tried.
    t.colAbs = colAbs;
    t.rowAbs = rowAbs;
    t.row = row - 1;
    t.col = col - 1;
    t.end = i;
    return true;
  }

  // Whole columns ($A:C) or whole rows (2:$5), as the formula tokenizer reads them.
  bool areaAt(std::size_t at, Lexeme& t) const {
    // Reads one end: an optional "$", then only letters or only digits as `letters` asks, within
    // the sheet. `after` is set only on success.
    const auto end = [&](std::size_t i, bool letters, bool& abs, std::int64_t& index,
                         std::size_t& after) {
      abs = i < s_.size() && s_[i] == '$';
      if (abs) ++i;
      const std::size_t from = i;
      index = 0;
      while (i < s_.size() && i - from < 8 &&
             (letters ? isAsciiLetter(s_[i]) : isAsciiDigit(s_[i]))) {
        index = letters ? index * 26 + ((s_[i] | 0x20) - 'a' + 1) : index * 10 + (s_[i] - '0');
        ++i;
      }
      const std::size_t len = i - from;
      if (len == 0 || len > (letters ? 3u : 7u)) return false;
      --index;
      if (index < 0 || index >= (letters ? model::MAX_COLS : model::MAX_ROWS)) return false;
      after = i;
      return true;
    };
    const std::size_t probe = at < s_.size() && s_[at] == '$' ? at + 1 : at;
    if (probe >= s_.size()) return false;
    // The first character decides for both ends, so a column cannot be paired with a row.
    const bool letters = isAsciiLetter(s_[probe]);
    if (!letters && !isAsciiDigit(s_[probe])) return false;
    bool abs1 = false, abs2 = false;
    std::int64_t first = 0, second = 0;
    std::size_t after = 0;
    // The ":" must follow at once; a blank before it rules out an area.
    if (!end(at, letters, abs1, first, after) || after >= s_.size() || s_[after] != ':')
      return false;
    const std::size_t secondBegin = after + 1;
    if (!end(secondBegin, letters, abs2, second, after)) return false;
    // A "!" here means that the text was a run of sheets, as in Jan:Feb!A1, which is left to
    // qualifiedRef. A "(" makes the second part a function name, and a name character makes it
    // something longer, as in A:C1.
    if (after < s_.size() && (isWordChar(s_[after]) || s_[after] == '!' || s_[after] == '('))
      return false;
    t.whole = letters ? kWholeColumns : kWholeRows;
    t.secondBegin = secondBegin;
    // The axis not written never moves: it is marked absolute.
    if (letters) {
      // Row 0 stands in for the unwritten axis here; scanSites gives the second end the last row,
      // so that together they span the sheet.
      t.colAbs = abs1;
      t.rowAbs = true;
      t.col = first;
      t.row = 0;
      t.second = second;
    } else {
      t.rowAbs = abs1;
      t.colAbs = true;
      t.row = first;
      t.col = 0;
      t.second = second;
    }
    t.secondAbs = abs2;
    t.end = after;
    return true;
  }

  // 'Quoted name'!A1, Name!A1 or First:Last!A1.
  bool qualifiedRef(Lexeme& t) const {
    // Sets the cell fields through areaAt or refAt but not pos_, which `finish` moves afterwards.
    std::size_t i = pos_;
    if (s_[i] == '\'') {
      std::size_t j = i + 1;
      bool closed = false;
      std::size_t chars = 0;
      while (j < s_.size()) {
        if (s_[j] == '\'') {
          // A doubled quote is one character of the name and does not close it.
          if (j + 1 < s_.size() && s_[j + 1] == '\'') {
            ++chars;
            j += 2;
            continue;
          }
          closed = true;
          ++j;
          break;
        }
        ++chars;
        ++j;
      }
      // An unclosed quote or an empty name is no qualifier.
      if (!closed || chars == 0) return false;
      t.quoted = true;
      i = j;
    } else {
      std::size_t e = nameEnd(i);
      if (e == i) return false;
      if (e < s_.size() && s_[e] == ':') {
        const std::size_t e2 = nameEnd(e + 1);
        // The second name is taken only if a "!" follows it. Otherwise the ":" stays outside the
        // qualifier, and the "!" test below fails at it.
        if (e2 > e + 1 && e2 < s_.size() && s_[e2] == '!') e = e2;
      }
      i = e;
    }
    if (i >= s_.size() || s_[i] != '!') return false;
    if (areaAt(i + 1, t)) {
      t.kind = Lex::Area;
      t.qualified = true;
      t.refBegin = i + 1;
      return true;
    }
    if (!refAt(i + 1, t)) return false;
    t.kind = Lex::Ref;
    t.qualified = true;
    t.refBegin = i + 1;
    return true;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

// The sheet name a qualifier stands for: quotes removed, doubled quotes made single.
std::string sheetNameOf(std::string_view qualifier, bool quoted) {
  if (!quoted) return std::string(qualifier);
  std::string name;
  name.reserve(qualifier.size());
  // Starts after the opening quote and stops before the closing one. Inside, the first quote of a
  // pair is kept and the second skipped, so 'It''s' gives It's.
  for (std::size_t i = 1; i + 1 < qualifier.size(); ++i) {
    name += qualifier[i];
    if (qualifier[i] == '\'') ++i;
  }
  return name;
}

Endpoint endpointOf(std::string_view code, const Lexeme& t) {
  Endpoint e;
  // The + 1 on these offsets counts the "=" that the code leaves out.
  e.begin = t.begin + 1;
  e.end = t.end + 1;
  e.refBegin = t.refBegin + 1;
  e.colAbs = t.colAbs;
  e.rowAbs = t.rowAbs;
  e.row = t.row;
  e.col = t.col;
  e.whole = t.whole;
  if (t.qualified) {
    e.qualified = true;
    // The character before refBegin is the "!", which is not part of the qualifier.
    e.qualifier = code.substr(t.begin, t.refBegin - 1 - t.begin);
    e.sheet = sheetNameOf(e.qualifier, t.quoted);
  }
  return e;
}

}  // namespace

// Takes zero-based coordinates; negative ones are off the sheet.
bool onSheet(std::int64_t row, std::int64_t col) {
  return row >= 0 && row < model::MAX_ROWS && col >= 0 && col < model::MAX_COLS;
}

// Compares without regard to case. The first pass folds ASCII only and needs no allocation; a
// mismatch there proves nothing for other letters, so toLowerText has the last word.
bool sameSheetName(std::string_view a, std::string_view b) {
  if (a.size() == b.size()) {
    bool same = true;
    for (std::size_t i = 0; i < a.size() && same; ++i) {
      char x = a[i], y = b[i];
      if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
      if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
      same = x == y;
    }
    if (same) return true;
  }
  return toLowerText(a) == toLowerText(b);
}

// A run has exactly one ":" with text on both sides; "A:B:C" and "A:" give no value. The result
// points into `sheet`, which has to outlive it.
std::optional<SheetSpan> sheetSpanOf(std::string_view sheet) {
  const std::size_t colon = sheet.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const SheetSpan span{sheet.substr(0, colon), sheet.substr(colon + 1)};
  if (span.first.empty() || span.last.empty() || span.last.find(':') != std::string_view::npos)
    return std::nullopt;
  return span;
}

std::string sheetSpanToken(std::string_view first, std::string_view last) {
  std::string run(first);
  run += ':';
  run += last;
  // The run is written bare only if neither name needs quoting. Otherwise it goes to
  // formulaSheetToken as one name, so that quotes do not land around a single end.
  if (formulaSheetToken(first) == first && formulaSheetToken(last) == last) return run;
  return formulaSheetToken(run);
}

void appendCellText(std::string& out, bool colAbs, bool rowAbs, std::int64_t row,
                    std::int64_t col) {
  if (colAbs) out += '$';
  char letters[4];
  std::size_t n = 0;
  // Letters come out last first and are then written in reverse. Column 27 starts as c = 28,
  // giving B, then c = 1, giving A, which reads AB.
  for (std::int64_t c = col + 1; c > 0 && n < sizeof letters; c = (c - 1) / 26)
    letters[n++] = static_cast<char>('A' + (c - 1) % 26);
  while (n > 0) out += letters[--n];
  if (rowAbs) out += '$';
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, row + 1);
  out.append(digits, written.ptr);
}

std::string cellText(bool colAbs, bool rowAbs, std::int64_t row, std::int64_t col) {
  std::string s;
  appendCellText(s, colAbs, rowAbs, row, col);
  return s;
}

// Writes the endpoint as it reads at a new position, keeping its "$" marks.
void appendEndpointText(std::string& out, std::string_view formula, const Endpoint& e,
                        std::int64_t row, std::int64_t col) {
  if (!onSheet(row, col)) {
    // The qualifier is dropped as well, so the result is a bare #REF!.
    out += "#REF!";
  } else if (row == e.row && col == e.col) {
    // An endpoint that did not move is copied as typed, including the case of its letters.
    out.append(formula.substr(e.begin, e.end - e.begin));
  } else {
    // The sheet qualifier and its "!", empty for an unqualified endpoint.
    out.append(formula.substr(e.begin, e.refBegin - e.begin));
    if (e.whole == kWholeColumns) {
      // Only the written axis: letters of a whole column, digits of a whole row.
      appendCellText(out, e.colAbs, false, -1, col);
      // Row -1 is printed as the single character "0", which is removed here, leaving for example
      // "$C".
      out.resize(out.size() - 1);
    } else if (e.whole == kWholeRows) {
      if (e.rowAbs) out += '$';
      char digits[24];
      const auto written = std::to_chars(digits, digits + sizeof digits, row + 1);
      out.append(digits, written.ptr);
    } else {
      appendCellText(out, e.colAbs, e.rowAbs, row, col);
    }
  }
}

std::string endpointText(std::string_view formula, const Endpoint& e, std::int64_t row,
                         std::int64_t col) {
  std::string s;
  appendEndpointText(s, formula, e, row, col);
  return s;
}

// Runs the formula tokenizer itself, for callers that need whole tokens such as structured
// references. The Eof token is not stored.
void tokenizeCode(std::string_view code, std::vector<Token>& out) {
  out.clear();
  Tokenizer tz(code);
  for (;;) {
    Token t = tz.next();
    if (t.kind == Tok::Eof) break;
    out.push_back(std::move(t));
  }
}

void scanSites(std::string_view formula, std::vector<RefSite>& out) {
  out.clear();
  // Text without a leading "=" is no formula and has no sites.
  if (formula.empty() || formula.front() != '=') return;
  const std::string_view code = formula.substr(1);
  Lexer lexer(code);
  // A sliding window of three lexemes: a candidate, a possible ":" and a second end.
  Lexeme window[3];
  std::size_t filled = 0;
  const auto refill = [&] {
    while (filled < 3 && lexer.next(window[filled])) ++filled;
  };
  const auto drop = [&](std::size_t n) {
    // Moves the remaining lexemes to the front, so that the candidate is at index 0 in each pass.
    for (std::size_t k = n; k < filled; ++k) window[k - n] = window[k];
    filled -= n;
  };
  // Whether window[i] can be a reference endpoint (window[i + 1] must be loaded if it exists).
  const auto usable = [&](std::size_t i) {
    const Lexeme& t = window[i];
    if (t.kind != Lex::Ref) return false;
    // Refuses a reference glued to what comes before it: in 2A1 the lexer ends the number at 2 and
    // then sees A1.
    if (t.begin > 0 && isWordChar(code[t.begin - 1])) return false;
    if (!t.qualified && i + 1 < filled && window[i + 1].kind == Lex::LParen) return false;
    return true;
  };
  for (refill(); filled > 0; refill()) {
    if (window[0].kind == Lex::Area) {
      const Lexeme& t = window[0];
      if (t.begin == 0 || !isWordChar(code[t.begin - 1])) {
        RefSite site;
        site.a = endpointOf(code, t);
        Endpoint b;
        b.begin = b.refBegin = t.secondBegin + 1;
        b.end = t.end + 1;
        b.whole = t.whole;
        if (t.whole == kWholeColumns) {
          b.colAbs = t.secondAbs;
          b.rowAbs = true;
          b.col = t.second;
          // The first end starts at row 0, so a whole column spans every row of the sheet.
          b.row = model::MAX_ROWS - 1;
        } else {
          b.rowAbs = t.secondAbs;
          b.colAbs = true;
          b.row = t.second;
          b.col = model::MAX_COLS - 1;
        }
        // endpointOf gave the first end the whole area, so it is cut back to the ":". In "=A:C"
        // secondBegin is 2, and the first end covers only offset 1.
        site.a.end = t.secondBegin;  // offsets of the code are one less than of the formula
        site.b = std::move(b);
        site.whole = t.whole;
        site.begin = site.a.begin;
        site.end = site.b->end;
        out.push_back(std::move(site));
      }
      drop(1);
      continue;
    }
    if (!usable(0)) {
      drop(1);
      continue;
    }
    if (filled > 1 && window[1].kind == Lex::Colon) {
      // The second end's own check needs the lexeme after it.
      Lexeme after;
      // This takes a fourth lexeme out of the lexer, so both paths below have to put it back into
      // the window or it would be skipped.
      const bool more = filled == 3 && lexer.next(after);
      // A range needs its three parts touching. A second end followed by "(" is a function name
      // unless it is qualified.
      const bool adjacent = window[1].begin == window[0].end && filled == 3 &&
                            window[2].begin == window[1].end && window[2].kind == Lex::Ref &&
                            !isWordChar(code[window[2].begin - 1]) &&
                            (window[2].qualified || !more || after.kind != Lex::LParen);
      if (adjacent) {
        RefSite site;
        site.a = endpointOf(code, window[0]);
        site.b = endpointOf(code, window[2]);
        site.begin = site.a.begin;
        site.end = site.b->end;
        out.push_back(std::move(site));
        filled = 0;
        if (more) window[filled++] = after;
        continue;
      }
      // An endpoint followed by ":" that is not a range of two endpoints stays as written.
      drop(1);
      // A slot is free here, since `after` was read only with a full window and one lexeme has
      // just been dropped.
      if (more) window[filled++] = after;
      continue;
    }
    RefSite site;
    site.a = endpointOf(code, window[0]);
    site.begin = site.a.begin;
    site.end = site.a.end;
    out.push_back(std::move(site));
    drop(1);
  }
}

}  // namespace tavro::rewrite
