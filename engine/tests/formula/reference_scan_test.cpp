// The reference scan used for rewriting must find exactly the references the formula
// tokenizer reads, or a rewrite would touch text the evaluator does not see as a reference.
#include "formula/reference_scan.hpp"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace tavro::rewrite {
namespace {

// Covers ASCII only; bytes of multi-byte characters do not count as name characters here.
bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.';
}

// Endpoint of a tokenizer reference token, for comparison.
std::string describe(std::string_view code, const Token& t) {
  // The tokenizer sees the text after the equals sign, while the scan counts from the sign itself,
  // hence the added one: the A1 in =A1 is token 0 to 2 and prints as 1-3@1.
  std::ostringstream s;
  const std::string_view text = code.substr(t.begin, t.end - t.begin);
  // The last exclamation mark is the separator, since a quoted sheet name may contain one itself.
  std::size_t cell = text.rfind('!');
  cell = cell == std::string_view::npos ? 0 : cell + 1;
  s << t.begin + 1 << '-' << t.end + 1 << '@' << t.begin + 1 + cell << ' ';
  if (t.sheet) s << '[' << *t.sheet << "] " << text.substr(0, cell - 1) << ' ';
  // The first flag is the column's anchor. The search for the row's anchor starts one character
  // later so that it cannot find the same $ again.
  s << (text[cell] == '$') << (text.find('$', cell + 1) != std::string_view::npos) << ' '
    << t.cell.row << ',' << t.cell.col;
  return s.str();
}

// Prints in the same layout as the token version, so the two sides can be compared as plain
// strings.
std::string describe(const Endpoint& e) {
  std::ostringstream s;
  s << e.begin << '-' << e.end << '@' << e.refBegin << ' ';
  if (e.qualified) s << '[' << e.sheet << "] " << e.qualifier << ' ';
  s << e.colAbs << e.rowAbs << ' ' << e.row << ',' << e.col;
  return s.str();
}

// Both ends of a whole-column or whole-row token, as the scan describes them.
std::string describeArea(std::string_view code, const Token& t) {
  const std::string_view text = code.substr(t.begin, t.end - t.begin);
  std::size_t cell = text.rfind('!');
  cell = cell == std::string_view::npos ? 0 : cell + 1;
  // Searching from the cell part skips a colon inside a run of sheets.
  const std::size_t colon = text.find(':', cell);
  const bool cols = t.whole == kWholeColumns;
  std::ostringstream s;
  s << t.begin + 1 << '-' << t.begin + 1 + colon << '@' << t.begin + 1 + cell << ' ';
  if (t.sheet) s << '[' << *t.sheet << "] " << text.substr(0, cell - 1) << ' ';
  const bool firstAbs = text[cell] == '$', secondAbs = text[colon + 1] == '$';
  // These stream insertions print two flags side by side and do not shift bits. The axis that is
  // not written counts as anchored and spans the sheet, from 0 at the first end to the last line
  // at the second.
  if (cols)
    s << firstAbs << 1 << ' ' << 0 << ',' << t.cell.col;
  else
    s << 1 << firstAbs << ' ' << t.cell.row << ',' << 0;
  s << " : " << t.begin + 2 + colon << '-' << t.end + 1 << '@' << t.begin + 2 + colon << ' ';
  if (cols)
    s << secondAbs << 1 << ' ' << kMaxRows - 1 << ',' << t.cellEnd.col;
  else
    s << 1 << secondAbs << ' ' << t.cellEnd.row << ',' << kMaxCols - 1;
  return s.str();
}

// The sites as read from the tokenizer's tokens.
std::vector<std::string> oracle(std::string_view formula) {
  std::vector<std::string> out;
  if (formula.empty() || formula.front() != '=') return out;
  const std::string_view code = formula.substr(1);
  std::vector<Token> tokens;
  tokenizeCode(code, tokens);
  // A reference is dropped when it is glued to a preceding name character, or when it is
  // unqualified and the next token is an opening parenthesis, as in A1 (2).
  const auto usable = [&](std::size_t i) {
    const Token& t = tokens[i];
    if (t.kind != Tok::Ref) return false;
    if (t.begin > 0 && isNameChar(code[t.begin - 1])) return false;
    if (!t.sheet && i + 1 < tokens.size() && tokens[i + 1].kind == Tok::LParen) return false;
    return true;
  };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.kind == Tok::Area && !(t.begin > 0 && isNameChar(code[t.begin - 1]))) {
      out.push_back(describeArea(code, t));
      continue;
    }
    if (!usable(i)) continue;
    if (i + 1 < tokens.size() && tokens[i + 1].kind == Tok::Colon) {
      // A range counts only when both ends touch the colon. In A1 :B2 the left end is skipped and
      // the loop goes on to report B2 alone.
      const bool adjacent = tokens[i + 1].begin == tokens[i].end && i + 2 < tokens.size() &&
                            tokens[i + 2].begin == tokens[i + 1].end && usable(i + 2);
      if (!adjacent) continue;
      out.push_back(describe(code, tokens[i]) + " : " + describe(code, tokens[i + 2]));
      // Together with the loop's own step this passes the colon and the right end, so A1:B2:C3
      // yields A1:B2 and then C3.
      i += 2;
      continue;
    }
    out.push_back(describe(code, tokens[i]));
  }
  return out;
}

std::vector<std::string> scanned(std::string_view formula) {
  std::vector<RefSite> sites;
  scanSites(formula, sites);
  std::vector<std::string> out;
  for (const RefSite& s : sites)
    out.push_back(s.b ? describe(s.a) + " : " + describe(*s.b) : describe(s.a));
  return out;
}

TEST(ReferenceScan, FindsWhatTheTokenizerReads) {
  // Some literals are split after a hex escape because an escape takes in every hex digit that
  // follows, and the A of A1 is one.
  const char* fixed[] = {
      "=A1+$B$2:C$3",
      "='My Sheet'!A1:'It''s'!B2",
      "=Sheet1:Sheet3!A1+SUM('First:Last'!B2:C4)",
      "=LOG10(100)+A1 (2)+$A$1(2)",
      "=A1 :B2+C3: D4+E5:F",
      "=\"A1\"&T[A1]&[@B2]&\"x\"\"A1\"",
      "=1E5+E5+1.5E+3A1+.5",
      "=XFD1+XFE1+A0+A1048576+A10485760+a01",
      "=\xC3\xA9"
      "A1+\xE2"
      "A1",
      "=''!A1+''''!B1+'open!A1",
      "=_x.y!A1+x.A1+A1.5",
      "=a1<=b1<>c1!=d1",
      "=SUM(A:A,$B:$C,3:5)+Sheet2!C:D+'My sheet'!$2:2+XFD:XFE+1:1048577",
  };
  for (const char* f : fixed) EXPECT_EQ(scanned(f), oracle(f)) << f;

  // Joined at random, these fragments also form malformed text such as open quotes and stray
  // brackets, on which both readings must still agree.
  const char* pieces[] = {"A1",      "$B$20",   "c3",     "XFD9",     "xfe1",   "AA0", "Sheet1!",
                          "'a b'!",  "'x''y'!", "S1:S2!", "'p:q'!",   ":",      " ",   "(",
                          ")",       ",",       "+",      "\"",       "\"A1\"", "[",   "]",
                          "T[",      "@",       "1",      "1e",       ".",      "$",   "!",
                          "'",       "LOG10(",  "_n",     "\xC3\xA9", "<=",     "!=",  "Q2.",
                          "1048576", "1048577"};
  std::mt19937 rng(11);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> length(1, 12);
  for (int n = 0; n < 20000; ++n) {
    std::string f = "=";
    for (int k = length(rng); k > 0; --k) f += pieces[pick(rng)];
    // Stops at the first mismatch and prints its formula; the seed is fixed.
    ASSERT_EQ(scanned(f), oracle(f)) << f;
  }
}

}  // namespace
}  // namespace tavro::rewrite
