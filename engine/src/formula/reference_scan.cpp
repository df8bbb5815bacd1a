#include "formula/reference_scan.hpp"

#include "tavro/address.hpp"
#include "tavro/model/range.hpp"
#include "tavro/text_case.hpp"

namespace tavro::rewrite {

namespace {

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

// Splits a Ref token (offsets relative to the code) into qualifier and cell part.
Endpoint endpointOf(std::string_view code, const Token& t) {
  Endpoint e;
  e.begin = t.begin + 1;
  e.end = t.end + 1;
  std::size_t i = t.end;
  while (i > t.begin && isAsciiDigit(code[i - 1])) --i;
  if (i > t.begin && code[i - 1] == '$') {
    e.rowAbs = true;
    --i;
  }
  while (i > t.begin && isAsciiLetter(code[i - 1])) --i;
  if (i > t.begin && code[i - 1] == '$') {
    e.colAbs = true;
    --i;
  }
  e.refBegin = i + 1;
  if (t.sheet) {
    e.qualified = true;
    e.sheet = *t.sheet;
    e.qualifier = code.substr(t.begin, i - 1 - t.begin);
  }
  e.row = t.cell.row;
  e.col = t.cell.col;
  return e;
}

}  // namespace

bool onSheet(std::int64_t row, std::int64_t col) {
  return row >= 0 && row < model::MAX_ROWS && col >= 0 && col < model::MAX_COLS;
}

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

std::string cellText(bool colAbs, bool rowAbs, std::int64_t row, std::int64_t col) {
  std::string s;
  if (colAbs) s += '$';
  s += indexToColLetters(col);
  if (rowAbs) s += '$';
  s += std::to_string(row + 1);
  return s;
}

std::string endpointText(std::string_view formula, const Endpoint& e, std::int64_t row,
                         std::int64_t col) {
  if (!onSheet(row, col)) return "#REF!";
  if (row == e.row && col == e.col) return std::string(formula.substr(e.begin, e.end - e.begin));
  std::string s(formula.substr(e.begin, e.refBegin - e.begin));
  s += cellText(e.colAbs, e.rowAbs, row, col);
  return s;
}

void tokenizeCode(std::string_view code, std::vector<Token>& out) {
  out.clear();
  Tokenizer tz(code);
  for (;;) {
    Token t = tz.next();
    if (t.kind == Tok::Eof) break;
    out.push_back(std::move(t));
  }
}

void findSites(std::string_view formula, const std::vector<Token>& tokens,
               std::vector<RefSite>& out) {
  out.clear();
  const std::string_view code = formula.substr(1);
  const auto usable = [&](std::size_t i) {
    const Token& t = tokens[i];
    if (t.kind != Tok::Ref) return false;
    // A name character right before it makes it part of something else (1A1).
    if (t.begin > 0 && isWordChar(code[t.begin - 1])) return false;
    // Unqualified and called like a function: not a reference.
    if (!t.sheet && i + 1 < tokens.size() && tokens[i + 1].kind == Tok::LParen) return false;
    return true;
  };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (!usable(i)) continue;
    const Token& first = tokens[i];
    const bool colonNext = i + 1 < tokens.size() && tokens[i + 1].kind == Tok::Colon;
    if (colonNext) {
      const Token& colon = tokens[i + 1];
      const bool adjacent = colon.begin == first.end && i + 2 < tokens.size() &&
                            tokens[i + 2].begin == colon.end && usable(i + 2);
      // An endpoint followed by ":" that is not a range of two endpoints stays as written.
      if (!adjacent) continue;
      RefSite site;
      site.a = endpointOf(code, first);
      site.b = endpointOf(code, tokens[i + 2]);
      site.begin = site.a.begin;
      site.end = site.b->end;
      out.push_back(std::move(site));
      i += 2;
      continue;
    }
    RefSite site;
    site.a = endpointOf(code, first);
    site.begin = site.a.begin;
    site.end = site.a.end;
    out.push_back(std::move(site));
  }
}

}  // namespace tavro::rewrite
