// Regular-expression functions: syntax features, modes, replacement patterns, the pattern
// guard and the step budget, as formula tables.
#include <gtest/gtest.h>

#include "function_table.hpp"

using namespace tavro;
using namespace tavro::testing;

namespace {

// Result when a valid pattern finds nothing to return: "\d" on "abc", or capture mode (2) on a
// pattern that has no group.
Value na() { return err(ErrorCode::NA); }
// One code stands for several causes: a malformed pattern, an option out of range, a shape the
// guard refuses and a spent step budget. A failing row therefore doesn't say which of them was
// hit.
Value bad() { return err(ErrorCode::Value); }

}  // namespace

// Backslashes are doubled for C++ only, so the formula sees \d. The third argument of REGEXTEST
// selects case handling (1 ignores case), while that of REGEXEXTRACT selects the output: first
// match, all matches (1) or the groups of the first match (2).
TEST(RegexFunctions, SyntaxAndModes) {
  MapContext ctx;
  // Zero-length matches must still advance: "x*" on "ab" matches emptily at positions 0, 1 and 2,
  // giving three empty texts. A group that took no part, as (b) in "(a)|(b)", yields an empty
  // text, so the array keeps one cell per group.
  runCases(ctx, {
      {"=REGEXTEST(\"abc123\",\"\\d+\")", true}, {"=REGEXTEST(\"abc\",\"^b\")", false}, {"=REGEXTEST(\"ABC\",\"b\")", false},
      {"=REGEXTEST(\"ABC\",\"b\",1)", true}, {"=REGEXTEST(\"ÄBC\",\"ä\",1)", true}, {"=REGEXTEST(\"abc\",\"b\",2)", bad()},
      {"=REGEXTEST(\"abc\",\"(\")", bad()}, {"=REGEXTEST(\"abc\",\"[a-\")", bad()}, {"=REGEXTEST(\"a\",\"a**\")", bad()},
      {"=REGEXTEST(\"abc\",\"\")", true}, {"=REGEXTEST(1/0,\"a\")", err(ErrorCode::Div0)},
      {"=REGEXTEST(\"foo.bar\",\"o\\.b\")", true}, {"=REGEXTEST(\"a b\",\"a\\sb\")", true}, {"=REGEXTEST(\"word\",\"\\bwor\\B\")", true},
      {"=REGEXTEST(\"x{2}\",\"x{2}\")", false}, {"=REGEXTEST(\"xx\",\"^x{2}$\")", true}, {"=REGEXTEST(\"a{\",\"a{\")", true},
      {"=REGEXEXTRACT(\"price: 42 EUR\",\"\\d+\")", txt("42")}, {"=REGEXEXTRACT(\"abc\",\"\\d\")", na()},
      {"=REGEXEXTRACT(\"a1b22c333\",\"\\d+\",1)", arr(1, 3, {txt("1"), txt("22"), txt("333")})},
      {"=REGEXEXTRACT(\"ab\",\"x*\",1)", arr(1, 3, {txt(""), txt(""), txt("")})},
      {"=REGEXEXTRACT(\"2024-03-15\",\"(\\d+)-(\\d+)-(\\d+)\",2)", arr(1, 3, {txt("2024"), txt("03"), txt("15")})},
      {"=REGEXEXTRACT(\"ab\",\"(a)|(b)\",2)", arr(1, 2, {txt("a"), txt("")})}, {"=REGEXEXTRACT(\"ab\",\"a\",2)", na()},
      {"=REGEXEXTRACT(\"ab\",\"a\",3)", bad()}, {"=REGEXEXTRACT(\"aaa\",\"a+?\")", txt("a")},
      {"=REGEXEXTRACT(\"<b><i>\",\"<.*>\")", txt("<b><i>")}, {"=REGEXEXTRACT(\"<b><i>\",\"<.*?>\")", txt("<b>")},
      {"=REGEXEXTRACT(\"price 10 USD 20 EUR\",\"\\d+(?= EUR)\")", txt("20")},
      {"=REGEXEXTRACT(\"USD10 EUR20\",\"(?<=EUR)\\d+\")", txt("20")}, {"=REGEXEXTRACT(\"a1 b2\",\"(?<!a)\\d\")", txt("2")},
      {"=REGEXEXTRACT(\"ab1\",\"[^a-b]\")", txt("1")}, {"=REGEXEXTRACT(\"abab\",\"(ab)\\1\")", txt("abab")},
      {"=REGEXEXTRACT(\"x-x\",\"(?<c>\\w)-\\k<c>\")", txt("x-x")}, {"=REGEXEXTRACT(\"😀a\",\".\")", txt("😀")},
      {"=REGEXEXTRACT(\"foo\",\"(?:f)(o+)\",2)", arr(1, 1, {txt("oo")})},
  });
}

// The fourth argument picks the occurrence: omitted or 0 replaces all, 2 the second, -1 the last.
// A number past the last match leaves the text unchanged, while a fraction or 16385 is an error.
TEST(RegexFunctions, Replacement) {
  MapContext ctx;
  // With one group, "$10" reads as group 1 followed by "0", giving "a0b". "$9" has no group: it
  // stays literal when an occurrence is given but vanishes when all are replaced. Doubling 20000
  // letters one by one would give 40000 characters, past the 32767 a cell holds, hence the number
  // error.
  runCases(ctx, {
      {"=REGEXREPLACE(\"a1b2\",\"\\d\",\"#\")", txt("a#b#")}, {"=REGEXREPLACE(\"a1b2c3\",\"\\d\",\"#\",2)", txt("a1b#c3")},
      {"=REGEXREPLACE(\"a1b2c3\",\"\\d\",\"#\",-1)", txt("a1b2c#")}, {"=REGEXREPLACE(\"a1\",\"\\d\",\"#\",5)", txt("a1")},
      {"=REGEXREPLACE(\"a\",\"a\",\"b\",1.5)", bad()}, {"=REGEXREPLACE(\"a\",\"a\",\"b\",16385)", bad()},
      {"=REGEXREPLACE(\"John Smith\",\"(\\w+) (\\w+)\",\"$2, $1\")", txt("Smith, John")},
      {"=REGEXREPLACE(\"ab\",\"(?<x>a)\",\"[$<x>$<y>]\")", txt("[a]b")}, {"=REGEXREPLACE(\"ab\",\"a\",\"$$&$&\")", txt("$&ab")},
      {"=REGEXREPLACE(\"ab\",\"(a)\",\"$9\",1)", txt("$9b")}, {"=REGEXREPLACE(\"ab\",\"(a)\",\"$9\")", txt("b")},
      {"=REGEXREPLACE(\"ab\",\"(a)\",\"$10\")", txt("a0b")}, {"=REGEXREPLACE(\"AbA\",\"a\",\"x\",0,1)", txt("xbx")},
      {"=REGEXREPLACE(\"abc\",\"\",\"-\")", txt("-a-b-c-")},
      {"=REGEXREPLACE(REPT(\"a\",20000),\"a\",\"bb\")", err(ErrorCode::Num)},
      {"=REGEXREPLACE(REPT(\"a\",20000),\"a+\",\"$&$&\")", bad()},
  });
}

// No clock is read here; a match without a bound would show as a test that hangs.
TEST(RegexFunctions, PathologicalPatternsStopQuickly) {
  MapContext ctx;
  // The final "!" keeps "$" from matching after the run of letters, so a backtracking matcher
  // tries every split. For "(a+)+" over 40 letters that is 2^39 ways.
  ctx.set("A1", std::string(40, 'a') + "!");
  // The last two rows concern length, not backtracking: a text of 32768 characters and a pattern
  // of 501.
  runCases(ctx, {
      // Refused by shape.
      {"=REGEXTEST(A1,\"(a+)+$\")", bad()}, {"=REGEXTEST(A1,\"(a|aa)*$\")", bad()}, {"=REGEXTEST(A1,\"(a{1,3}){2,}$\")", bad()},
      // Not caught by the shape rule, stopped by the step budget.
      {"=REGEXTEST(A1,\"((a+))+$\")", bad()}, {"=REGEXTEST(A1,\"a*a*a*a*a*a*a*a*b\")", bad()},
      {"=REGEXTEST(REPT(\"a\",32768),\"a\")", bad()}, {"=REGEXTEST(\"a\",REPT(\"a\",501))", bad()},
  });
}
