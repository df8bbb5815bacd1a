// TEXT through the formula entry point: argument rules, sections, digits, dates and times.
#include <gtest/gtest.h>

#include "../formula/map_context.hpp"
#include "tavro/coerce.hpp"

using namespace tavro;
using tavro::testing::MapContext;

namespace {

// No tolerance is needed, since TEXT yields either a text or an error and both are compared
// exactly.
struct Case {
  const char* formula;
  Value expected;
};

// Builds a std::string first, so the Value holds text of its own and not a character pointer.
Value text(const char* s) { return std::string(s); }
Value err(ErrorCode c) { return makeError(c); }

// Every table gets a fresh context with the same two cells, so the cases can refer to A1 and A2
// without any setup of their own.
void runTable(std::initializer_list<Case> cases) {
  MapContext ctx;
  ctx.set("A1", 45356.75);  // 5 March 2024 18:00
  // A number stored as text, to show that TEXT converts it before formatting, whereas "abc" gives
  // #VALUE!.
  ctx.set("A2", text("1234.5"));
  for (const auto& c : cases) {
    Value got = ctx.eval(c.formula);
    // A failed expectation does not stop the loop, so one run reports every wrong row of the
    // table.
    EXPECT_TRUE(sameValue(got, c.expected)) << c.formula << " gave " << toText(got) << ", expected "
                                            << toText(c.expected);
  }
}

}  // namespace

// An error in either argument is passed on as it is. Formats outside the supported grammar give
// #VALUE!: conditions, locale tags, an unclosed quote, a fifth section, or digit places split by a
// space. A range stands for its first cell, so A1:A2 formats 45356.75 and rounds it to 45357.
TEST(TextFunction, ArgumentsAndErrors) {
  runTable({
      {"=TEXT(1)", err(ErrorCode::Value)},
      {"=TEXT(1,\"0\",2)", err(ErrorCode::Value)},
      {"=TEXT(1/0,\"0\")", err(ErrorCode::Div0)},
      {"=TEXT(1,NA())", err(ErrorCode::NA)},
      {"=TEXT(\"abc\",\"0\")", err(ErrorCode::Value)},
      {"=TEXT(A2,\"#,##0.0\")", text("1,234.5")},
      {"=TEXT(TRUE,\"0.0\")", text("1.0")},
      {"=TEXT(5,0)", err(ErrorCode::Value)},
      {"=TEXT(5,\"\")", err(ErrorCode::Value)},
      {"=TEXT(5,REPT(\"0\",513))", err(ErrorCode::Value)},
      {"=TEXT(5,\"[>3]0\")", err(ErrorCode::Value)},
      {"=TEXT(5,\"[$-409]0\")", err(ErrorCode::Value)},
      {"=TEXT(5,\"0\"\"abc\")", err(ErrorCode::Value)},
      {"=TEXT(5,\"0;0;0;0;0\")", err(ErrorCode::Value)},
      {"=TEXT(5,\"0.0000000000000000\")", err(ErrorCode::Value)},
      {"=TEXT(5,\"0 0\")", err(ErrorCode::Value)},
      {"=TEXT(A1:A2,\"0\")", text("45357")},
  });
}

// Sections run positive, negative, zero, text. A negative section receives the magnitude, so -5
// under "0;(0)" is "(5)"; without one, a minus is put in front, even before plain letters as in
// "-abc". A section that is present but empty gives empty text. Colour tags leave no output, and a
// semicolon inside quotes does not split sections.
TEST(TextFunction, SectionsAndTags) {
  runTable({
      {"=TEXT(1234.5,\"General\")", text("1234.5")},
      {"=TEXT(-0.1,\"GENERAL\")", text("-0.1")},
      {"=TEXT(-5,\"0;(0)\")", text("(5)")},
      {"=TEXT(-5,\"0\")", text("-5")},
      {"=TEXT(0,\"0;-0;\"\"zero\"\"\")", text("zero")},
      {"=TEXT(-3,\"0;\")", text("")},
      {"=TEXT(3,\"0;\")", text("3")},
      {"=TEXT(0,\"0;(0);\")", text("")},
      {"=TEXT(7,\"0;0;0;@\")", text("7")},
      {"=TEXT(3,\"[Red]0.0\")", text("3.0")},
      {"=TEXT(-3,\"0;[BLUE](0)\")", text("(3)")},
      {"=TEXT(5,\"\"\"a;b\"\"0\")", text("a;b5")},
      {"=TEXT(5,\"abc\")", text("abc")},
      {"=TEXT(-5,\"abc\")", text("-abc")},
  });
}

// A 0 forces a digit while # drops an insignificant zero, though the decimal point stays, as in
// "12.". Each unescaped % multiplies by 100, so 0.5 with two of them is 5000%%. A comma right
// after the integer digits divides by 1000, turning 1234567 into 1,235, but after decimal places
// commas are printed literally.
TEST(TextFunction, DigitPatterns) {
  runTable({
      {"=TEXT(0.5,\"#,##0.00\")", text("0.50")},
      {"=TEXT(0.256,\"0.0%\")", text("25.6%")},
      {"=TEXT(0.5,\"0%\")", text("50%")},
      {"=TEXT(0.5,\"0%%\")", text("5000%%")},
      {"=TEXT(1234567.891,\"#,##0.00\")", text("1,234,567.89")},
      {"=TEXT(1234567,\"#,##0,\")", text("1,235")},
      {"=TEXT(1534567,\"0,,\")", text("2")},
      {"=TEXT(1234567,\"0.0,,\")", text("1234567.0,,")},
      {"=TEXT(5,\"000\")", text("005")},
      {"=TEXT(12345,\"0\")", text("12345")},
      {"=TEXT(0,\"#\")", text("")},
      {"=TEXT(0,\"#.##\")", text(".")},
      {"=TEXT(12,\"#.#\")", text("12.")},
      {"=TEXT(1/3,\"#.#\")", text("0.3")},
      {"=TEXT(1.5,\"0.0#\")", text("1.5")},
      {"=TEXT(1.234,\"0.0#\")", text("1.23")},
      {"=TEXT(1.2,\"0.??\")", text("1.2")},
      {"=TEXT(5,\"\"\"Total: \"\"0\")", text("Total: 5")},
      {"=TEXT(5,\"0\"\" kg\"\"\")", text("5 kg")},
      {"=TEXT(5,\"0\\%\")", text("5%")},
      {"=TEXT(-12,\"$#,##0_);($#,##0)\")", text("($12)")},
      // "_x" keeps the room of x as one space, so positives line up with bracketed negatives.
      {"=TEXT(12,\"#,##0_);(#,##0)\")", text("12 ")}, {"=TEXT(12,\"_-0\")", text(" 12")},
      {"=TEXT(1.23456E+19,\"#,##0\")", text("12,345,600,000,000,000,000")},
      {"=TEXT(1E+25,\"0\")", text("10000000000000000000000000")},
      {"=TEXT(5,\"0000000000000000000000000\")", text("000000000000000000005")},
  });
}

// Rounding uses the decimal digits of the number, not its binary value: 1.005 is stored slightly
// below 1.005 and must still give 1.01. A carry may add a digit and a separator, as 9999.5 becomes
// 10,000. The minus is dropped once every printed digit is zero, so -0.001 under "0" is "0", while
// scientific form keeps it.
TEST(TextFunction, RoundingIsHalfAwayFromZeroOnDecimalDigits) {
  runTable({
      {"=TEXT(2.5,\"0\")", text("3")},
      {"=TEXT(-2.5,\"0\")", text("-3")},
      {"=TEXT(1.005,\"0.00\")", text("1.01")},
      {"=TEXT(0.125,\"0.00\")", text("0.13")},
      {"=TEXT(999.96,\"0.0\")", text("1000.0")},
      {"=TEXT(9999.5,\"#,##0\")", text("10,000")},
      {"=TEXT(0.0005,\"0.000%\")", text("0.050%")},
      {"=TEXT(-0.001,\"0\")", text("0")},
      {"=TEXT(-0.001,\"0.00E+0\")", text("-1.00E-3")},
      {"=TEXT(-0.004,\"0.00%\")", text("-0.40%")},
      {"=TEXT(-0.00004,\"0.00%\")", text("0.00%")},
      {"=TEXT(0.4,\"#\")", text("")},
  });
}

// E+ prints the exponent's sign in both directions, E- only when it is negative. The zeros after
// it set a minimum width. Rounding the mantissa can raise the exponent: 9.99 rounds to 10.0 and is
// printed as 1.0E+01.
TEST(TextFunction, Scientific) {
  runTable({
      {"=TEXT(1234567,\"0.00E+00\")", text("1.23E+06")},
      {"=TEXT(0.000123,\"0.00E+00\")", text("1.23E-04")},
      {"=TEXT(12,\"0.00E+0\")", text("1.20E+1")},
      {"=TEXT(-12,\"0.00E+0\")", text("-1.20E+1")},
      {"=TEXT(0,\"0.00E+00\")", text("0.00E+00")},
      {"=TEXT(123,\"0.0E-0\")", text("1.2E2")},
      {"=TEXT(0.0123,\"0.0E-0\")", text("1.2E-2")},
      {"=TEXT(9.99,\"0.0E+00\")", text("1.0E+01")},
      {"=TEXT(1.5,\"0E+0\")", text("2E+0")},
      {"=TEXT(123456,\"\"\"x\"\"0.0E+000\"\" y\"\"\")", text("x1.2E+005 y")},
      {"=TEXT(1,\"0.0000000000000000E+0\")", err(ErrorCode::Value)},
  });
}

// An m means minutes after hours or before seconds, even with spaces around the colon, and the
// month otherwise, so "mm hh" starts with the month. A lone "m" comes back as the letter.
// Bracketed units count elapsed time without wrapping: 1.5 days under [h] is 36, and 0.0625 days
// under [mm] is 90.
TEST(TextFunction, DatesAndTimes) {
  // Serial 60 is 29 February 1900, a day the real calendar lacks, so 59 and 61 lie on either side
  // of it and 0 shows as 1899-12-30. Serials below 0 or above 2958465 fail. Times are rounded to
  // the second before being split, so 0.99999999 carries into day 1 at 00:00:00.
  runTable({
      {"=TEXT(45356,\"dd.mm.yyyy\")", text("05.03.2024")},
      {"=TEXT(A1,\"yyyy-mm-dd hh:mm:ss\")", text("2024-03-05 18:00:00")},
      {"=TEXT(45356,\"dddd, mmmm d, yyyy\")", text("Tuesday, March 5, 2024")},
      {"=TEXT(45356,\"ddd mmm yy\")", text("Tue Mar 24")},
      {"=TEXT(45356,\"m/d/y\")", text("3/5/24")},
      {"=TEXT(45356,\"yyy\")", text("2024")},
      {"=TEXT(45356,\"d mmmmm\")", text("5 M")}, {"=TEXT(45356,\"ddddd/mmmmm/yyyyy\")", text("Tuesday/M/2024")},
      {"=TEXT(45356,\"d mmmmmm\")", text("5 March")},
      {"=TEXT(45356,\"d \"\"de\"\" mmmm\")", text("5 de March")},
      {"=TEXT(45356,\"YYYY-MM-DD\")", text("2024-03-05")},
      {"=TEXT(0.5,\"h:mm AM/PM\")", text("12:00 PM")},
      {"=TEXT(0,\"h:mm AM/PM\")", text("12:00 AM")},
      {"=TEXT(0.25,\"hh:mm am/pm\")", text("06:00 AM")},
      {"=TEXT(0.75,\"h AM/PM\")", text("6 PM")},
      {"=TEXT(1.5,\"[h]:mm\")", text("36:00")},
      {"=TEXT(0.0625,\"[mm]:ss\")", text("90:00")},
      {"=TEXT(0.001,\"[ss]\")", text("86")},
      {"=TEXT(2,\"[hhhh]\")", text("0048")},
      {"=TEXT(60,\"d mmmm yyyy\")", text("29 February 1900")},
      {"=TEXT(1,\"yyyy-mm-dd dddd\")", text("1900-01-01 Sunday")},
      {"=TEXT(59,\"yyyy-mm-dd\")", text("1900-02-28")},
      {"=TEXT(61,\"yyyy-mm-dd\")", text("1900-03-01")},
      {"=TEXT(0,\"yyyy-mm-dd\")", text("1899-12-30")},
      {"=TEXT(2958465,\"yyyy-mm-dd\")", text("9999-12-31")},
      {"=TEXT(2958466,\"yyyy\")", err(ErrorCode::Value)},
      {"=TEXT(-1,\"yyyy\")", err(ErrorCode::Value)},
      {"=TEXT(0.99999999,\"d hh:mm:ss\")", text("1 00:00:00")},
      {"=TEXT(0.5104166667,\"h:mm\")", text("12:15")},
      {"=TEXT(0.5104166667,\"h : mm\")", text("12 : 15")},
      {"=TEXT(0.0006944444,\"mm:ss\")", text("01:00")},
      {"=TEXT(45356.5104166667,\"m/yy\")", text("3/24")},
      {"=TEXT(45356,\"m\")", text("m")},
      {"=TEXT(45356.5104166667,\"mm hh\")", text("03 12")},
      {"=TEXT(45356.5104166667,\"[h]:m\")", text("1088556:15")},
      {"=TEXT(45356,\"dd\\d\")", text("05d")},
  });
}
