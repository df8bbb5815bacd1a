// Text functions: positions in UTF-16 units, error arguments, the text cap, number reading and
// splitting, as formula tables.
#include <gtest/gtest.h>

#include "function_table.hpp"

using namespace tavro;
using namespace tavro::testing;

namespace {

// The expected #N/A, used below for a delimiter that is not found and for the cell that fills up a
// short row of a split.
Value na() { return err(ErrorCode::NA); }
// The expected #VALUE! for arguments a function refuses, kept apart from errors such as #DIV/0!
// that come in through an argument.
Value bad() { return err(ErrorCode::Value); }

// A2 and B3 are left unset, so A1:A3 and A1:B3 have gaps, while B2 holds an empty text. The
// joining cases depend on that difference, and D1:D2 lets a range serve as a list of delimiters.
// Filling a gap here changes their expected texts.
MapContext sheet() {
  MapContext ctx;
  ctx.set("A1", txt("a"));
  ctx.set("A3", txt("c"));
  // The number is read as the text 1.5 where a text is wanted, which is why LEN(B1) is 3.
  ctx.set("B1", 1.5);
  ctx.set("B2", txt(""));
  ctx.set("C1", txt("x,y"));
  ctx.set("D1", txt("-"));
  ctx.set("D2", txt("+"));
  return ctx;
}

}  // namespace

// Lengths and positions count UTF-16 units: the emoji has LEN 2 and CODE 55357, its first unit,
// while UNICODE reads the pair as 128512. UNICHAR(55296) names half of such a pair and is refused.
// CHAR and CODE use Windows-1252 between 128 and 159, so the euro sign is 128 there but 8364 to
// UNICODE.
TEST(TextFunctions, PiecesAndPositions) {
  MapContext ctx = sheet();
  // An error argument is passed on by LEN but read as its text by FIND and EXACT, so
  // FIND(1/0,"a#DIV/0!") is 2. A start past the end differs by function: MID gives an empty text,
  // REPLACE appends, FIND refuses. SUBSTITUTE goes on after each match, so "aaa" with "aa"
  // replaced by "b" becomes "ba".
  runCases(ctx, {
      {"=LEN(\"héllo\")", 5.0}, {"=LEN(\"😀\")", 2.0}, {"=LEN(1/0)", err(ErrorCode::Div0)}, {"=LEN(B1)", 3.0},
      {"=LEFT(\"abc\")", txt("a")}, {"=LEFT(\"abc\",5)", txt("abc")}, {"=LEFT(\"abc\",-1)", bad()},
      {"=RIGHT(\"abc\",2)", txt("bc")}, {"=RIGHT(\"abc\",0)", txt("")}, {"=RIGHT(\"é1\",1)", txt("1")},
      {"=MID(\"abcdef\",2,3)", txt("bcd")}, {"=MID(\"abc\",0,1)", bad()}, {"=MID(\"abc\",5,1)", txt("")},
      {"=MID(\"abc\",2,-1)", bad()}, {"=MID(\"abc\",2)", txt("")},
      {"=TRIM(\"  a \t\n b   c  \")", txt("a b c")}, {"=UPPER(\"straße é\")", txt("STRAßE É")},
      {"=LOWER(\"ÀB\")", txt("àb")}, {"=PROPER(\"hello wORLD o'neil 2nd élan\")", txt("Hello World O'Neil 2Nd Élan")},
      {"=FIND(\"b\",\"abcb\")", 2.0}, {"=FIND(\"b\",\"abcb\",3)", 4.0}, {"=FIND(\"B\",\"abc\")", bad()},
      {"=FIND(\"\",\"abc\",4)", 4.0}, {"=FIND(\"a\",\"abc\",5)", bad()}, {"=FIND(\"a\",\"abc\",0)", bad()},
      {"=SEARCH(\"b*d\",\"abcde\")", 2.0}, {"=SEARCH(\"B\",\"abc\")", 2.0}, {"=SEARCH(\"?c\",\"abc\")", 2.0},
      {"=SEARCH(\"x*\",\"abc\")", bad()}, {"=SEARCH(\"c\",\"abcabc\",4)", 6.0}, {"=FIND(1/0,\"a#DIV/0!\")", 2.0},
      {"=REPLACE(\"abcdef\",2,3,\"X\")", txt("aXef")}, {"=REPLACE(\"abc\",9,1,\"Z\")", txt("abcZ")},
      {"=REPLACE(\"abc\",0,1,\"Z\")", bad()},
      {"=SUBSTITUTE(\"a-b-c\",\"-\",\"+\")", txt("a+b+c")}, {"=SUBSTITUTE(\"a-b-c\",\"-\",\"+\",2)", txt("a-b+c")},
      {"=SUBSTITUTE(\"a-b\",\"-\",\"+\",3)", txt("a-b")}, {"=SUBSTITUTE(\"aaa\",\"aa\",\"b\")", txt("ba")},
      {"=SUBSTITUTE(\"abc\",\"\",\"x\")", txt("abc")}, {"=SUBSTITUTE(\"a\",\"a\",\"b\",0)", bad()},
      {"=EXACT(\"a\",\"A\")", false}, {"=EXACT(1/0,\"#DIV/0!\")", true}, {"=EXACT(1,\"1\")", true},
      {"=CLEAN(\"a\"&CHAR(10)&\"b\"&CHAR(7))", txt("ab")},
      {"=CHAR(65)", txt("A")}, {"=CHAR(128)", txt("€")}, {"=CHAR(150)", txt("–")}, {"=CHAR(159)", txt("Ÿ")},
      {"=CHAR(129)", txt("\u0081")}, {"=CHAR(160)", txt("\u00a0")}, {"=CODE(\"€\")", 128.0}, {"=CODE(\"Ÿ\")", 159.0},
      {"=UNICODE(\"€\")", 8364.0}, {"=CODE(CHAR(153))", 153.0}, {"=CHAR(0)", bad()}, {"=CHAR(256)", bad()}, {"=UNICHAR(128512)", txt("😀")},
      {"=UNICHAR(55296)", bad()}, {"=CODE(\"A\")", 65.0}, {"=CODE(\"\")", bad()}, {"=UNICODE(\"😀\")", 128512.0},
      {"=CODE(\"😀\")", 55357.0}, {"=CODE(TRUE)", 116.0},
  });
}

// The cap is 32767 units and is met from both sides: 30000 + 2767 fits exactly, and one more "b"
// is refused. REPT steps over it, from 32766 at 16383 repeats to 32768 at 16384. The last cases
// reach it by separators and growth: 20000 + 1 + 20000, a doubled 20000, and one unit put into a
// full text.
TEST(TextFunctions, JoiningAndTheLengthCap) {
  MapContext ctx = sheet();
  // With FALSE, TEXTJOIN keeps an empty text written as an argument ("a--b"), yet the empty B2 and
  // the unset cells of A1:B3 add no separator in either mode.
  runCases(ctx, {
                    {"=CONCAT(A1:A3,\"-\",B1)", txt("ac-1.5")},
                    {"=CONCATENATE(\"a\",TRUE,1/0)", err(ErrorCode::Div0)},
                    {"=TEXTJOIN(\",\",FALSE,A1:B3)", txt("a,1.5,c")},
                    {"=TEXTJOIN(\"-\",FALSE,\"a\",\"\",\"b\")", txt("a--b")},
                    {"=TEXTJOIN(\"-\",TRUE,\"a\",\"\",\"b\")", txt("a-b")},
                    {"=TEXTJOIN(\",\",TRUE,A1:B3)", txt("a,1.5,c")},
                    {"=TEXTJOIN(\"\",TRUE)", bad()},
                    {"=LEN(REPT(\"ab\",16383))", 32766.0},
                    {"=REPT(\"ab\",16384)", bad()},
                    {"=REPT(\"a\",-1)", bad()},
                    {"=REPT(\"x\",2.9)", txt("xx")},
                    {"=LEN(CONCAT(REPT(\"a\",30000),REPT(\"b\",2767)))", 32767.0},
                    {"=CONCAT(REPT(\"a\",30000),REPT(\"b\",2768))", bad()},
                    {"=TEXTJOIN(\",\",TRUE,REPT(\"a\",20000),REPT(\"b\",20000))", bad()},
                    {"=SUBSTITUTE(REPT(\"a\",20000),\"a\",\"bb\")", bad()},
                    {"=REPLACE(REPT(\"a\",32767),1,0,\"b\")", bad()},
                });
}

// VALUE works out which separator is the decimal one: in "(1.234,5 €)" the last is the comma, the
// dot groups, and the parentheses make it -1234.5. NUMBERVALUE is told its separators and refuses
// equal ones; each percent sign divides by 100, so "2.5%%" is 0.00025.
TEST(TextFunctions, NumbersFromText) {
  MapContext ctx = sheet();
  runCases(ctx, {
      {"=VALUE(\"(1.234,5 €)\")", -1234.5}, {"=VALUE(\"12%\")", 0.12}, {"=VALUE(\"1,234,567.5\")", 1234567.5},
      {"=VALUE(\"$ 12\")", 12.0}, {"=VALUE(\"1,5\")", 1.5}, {"=VALUE(\" 42 \")", 42.0}, {"=VALUE(\"\")", bad()},
      {"=VALUE(\"abc\")", bad()}, {"=VALUE(\"1e3\")", 1000.0}, {"=VALUE(\"1 234\")", 1234.0},
      {"=NUMBERVALUE(\"1.234,5\",\",\",\".\")", 1234.5}, {"=NUMBERVALUE(\"2.5%%\")", 0.00025},
      {"=NUMBERVALUE(\"1 000.5\")", 1000.5}, {"=NUMBERVALUE(\"1,5\",\",\",\",\")", bad()},
      {"=NUMBERVALUE(\"1.2.3\")", bad()}, {"=NUMBERVALUE(\".5\")", 0.5}, {"=NUMBERVALUE(\"-3\")", -3.0},
      {"=NUMBERVALUE(\"1\",\"\")", bad()},
      {"=T(\"a\")", txt("a")}, {"=T(1)", txt("")}, {"=T(A1:B1)", arr(1, 2, {txt("a"), txt("")})},
      {"=T()", bad()}, {"=T(Z9)", txt("")},
  });
}

// A split that leaves rows of unequal length is padded to a rectangle: "a,b;c" gives a second row
// of "c" and #N/A, or "c" and the padding argument. When empty pieces are skipped and no piece is
// left, the answer is #CALC!.
TEST(TextFunctions, SplittingAroundDelimiters) {
  MapContext ctx = sheet();
  // A fractional instance is rounded down, not toward zero: -1.2 becomes -2, the second "x" from
  // the end, and 1.6 becomes 1.
  runCases(ctx, {
      {"=TEXTSPLIT(\"a,b;c\",\",\",\";\")", arr(2, 2, {txt("a"), txt("b"), txt("c"), na()})},
      {"=TEXTSPLIT(\"a,,b\",\",\")", arr(1, 3, {txt("a"), txt(""), txt("b")})},
      {"=TEXTSPLIT(\"a,,b\",\",\",,TRUE)", arr(1, 2, {txt("a"), txt("b")})},
      {"=TEXTSPLIT(\"aXbxc\",\"x\",,,1)", arr(1, 3, {txt("a"), txt("b"), txt("c")})},
      {"=TEXTSPLIT(\"a-b+c\",D1:D2)", arr(1, 3, {txt("a"), txt("b"), txt("c")})},
      {"=TEXTSPLIT(\"a;b\",,\";\")", arr(2, 1, {txt("a"), txt("b")})},
      {"=TEXTSPLIT(\"a,b;c\",\",\",\";\",,,\"-\")", arr(2, 2, {txt("a"), txt("b"), txt("c"), txt("-")})},
      {"=TEXTSPLIT(\"abc\",\"\")", bad()}, {"=TEXTSPLIT(\"a\",\",\",,,2)", bad()},
      {"=TEXTSPLIT(\",\",\",\",,TRUE)", err(ErrorCode::Calc)},
      {"=TEXTBEFORE(\"a-b-c\",\"-\")", txt("a")}, {"=TEXTBEFORE(\"a-b-c\",\"-\",-1)", txt("a-b")},
      {"=TEXTAFTER(\"a-b-c\",\"-\",2)", txt("c")}, {"=TEXTAFTER(\"a-b-c\",\"-\",3)", na()},
      {"=TEXTAFTER(\"a-b-c\",\"-\",3,,,\"none\")", txt("none")}, {"=TEXTBEFORE(\"a-b\",\"-\",0)", bad()},
      {"=TEXTBEFORE(\"aXb\",\"x\",1,1)", txt("a")}, {"=TEXTBEFORE(\"aXb\",\"x\")", na()},
      {"=TEXTBEFORE(\"a-b\",\"+\",1,0,TRUE)", txt("a-b")}, {"=TEXTAFTER(\"a-b+c\",D1:D2)", txt("b+c")},
      {"=TEXTBEFORE(\"abc\",\"\")", bad()},
      // Excel's saved answers: a fractional instance counts down, matchEnd with a negative
      // instance hits the text's start, a delimiter longer than the text and a matchEnd other
      // than 0 or 1 are refused.
      {"=TEXTAFTER(\"1 x 2 x 3\",\"x\",-1.2)", txt(" 2 x 3")}, {"=TEXTBEFORE(\"1 x 2 x 3\",\"x\",1.6)", txt("1 ")},
      {"=TEXTAFTER(\"abc\",\"z\",-1,0,1)", txt("abc")}, {"=TEXTBEFORE(\"abc\",\"z\",-1,0,1)", txt("")},
      {"=TEXTAFTER(\"del\",\"deli\",1)", bad()}, {"=TEXTAFTER(\"del\",\"deli\")", na()}, {"=TEXTAFTER(\"abc\",\"z\",1,0,2)", bad()},
  });
}
