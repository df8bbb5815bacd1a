/*
 * Pins down the basic value rules that formulas and typed input rest on: cell addresses, error
 * texts, conversions between numbers, text and truth values, decimal rounding, date serials and
 * letter case. Most tests run a table of inputs through one function and stream the input into the
 * failure message, so a failing row names itself. The tests share no state and need no order.
 * Expected numbers are mostly compared exactly, so a last-digit change in formatting, parsing or
 * rounding shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "tavro/address.hpp"
#include "tavro/coerce.hpp"
#include "tavro/dates.hpp"
#include "tavro/raw_input.hpp"
#include "tavro/text_case.hpp"

using namespace tavro;

TEST(ColumnLetters, BothDirections) {
  struct Case { int64_t index; const char* letters; };
  // Column letters count without a zero digit: after Z (25) comes AA (26), and the two-letter
  // names end at 26 + 26 * 26 - 1 = 701. XFD is 24 * 676 + 6 * 26 + 4 - 1 = 16383, the last column
  // accepted.
  for (auto c : {Case{0, "A"}, Case{25, "Z"}, Case{26, "AA"}, Case{701, "ZZ"}, Case{702, "AAA"}, Case{16383, "XFD"}}) {
    EXPECT_EQ(indexToColLetters(c.index), c.letters);
    EXPECT_EQ(colLettersToIndex(c.letters), c.index);
  }
  // An index outside the sheet gives empty text; in the other direction bad letters give -1, so
  // callers have to test for both.
  EXPECT_EQ(indexToColLetters(16384), "");
  EXPECT_EQ(indexToColLetters(-1), "");
  EXPECT_EQ(colLettersToIndex("xfd"), 16383);
  for (const char* bad : {"", "XFE", "AAAA", "A1", "Ä"}) EXPECT_EQ(colLettersToIndex(bad), -1) << bad;
}

TEST(CellRefText, ParsesAndRejects) {
  // Outer spaces, dollar signs and lower case are accepted, and the parsed row and column are
  // zero-based.
  auto a1 = parseCellRef(" $a$1 ");
  ASSERT_TRUE(a1);
  EXPECT_EQ(a1->row, 0);
  EXPECT_EQ(a1->col, 0);
  auto last = parseCellRef("XFD1048576");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->row, 1048575);
  EXPECT_EQ(last->col, 16383);
  auto lead = parseCellRef("A01");
  ASSERT_TRUE(lead);
  EXPECT_EQ(lead->row, 0);
  // The first two lie one past the last row and the last column. Rows start at 1, so A0 fails
  // although the leading zero of A01 is fine, and a space inside the reference is refused while
  // outer ones are not.
  for (const char* bad : {"A1048577", "XFE1", "A0", "AAAA1", "A12345678", "1A", "A$", "A 1", ""})
    EXPECT_FALSE(parseCellRef(bad)) << bad;
  EXPECT_EQ(cellRef(9, 2), "C10");
  // A column without letters empties the whole reference, so a bare row number is never returned.
  // The key below keeps zero-based numbers, row first, unlike the reference text.
  EXPECT_EQ(cellRef(0, 16384), "");
  EXPECT_EQ(cellKey(9, 2), "9:2");
}

TEST(SheetToken, QuotesWhenNeeded) {
  EXPECT_EQ(formulaSheetToken("Sheet1"), "Sheet1");
  EXPECT_EQ(formulaSheetToken("_a.b"), "_a.b");
  EXPECT_EQ(formulaSheetToken("Data Sheet"), "'Data Sheet'");
  // An apostrophe inside a quoted name is doubled, otherwise it would end the quoted name early.
  EXPECT_EQ(formulaSheetToken("Ann's"), "'Ann''s'");
  EXPECT_EQ(formulaSheetToken("2024"), "'2024'");
}

TEST(ErrorShape, TextsOfErrorFormCountAsErrors) {
  // The shape of the text decides, not a list of known codes, so #abc and #X count as errors too.
  for (const char* yes : {"#N/A", "#DIV/0!", "#NULL!", "#abc", "#X", "#NAME?", "#A!#"})
    EXPECT_TRUE(isError(Value(std::string(yes)))) << yes;
  for (const char* no : {"#", "#GETTING_DATA", "N/A", "#A B", "#!", "#A!!", ""})
    EXPECT_FALSE(isError(Value(std::string(no)))) << no;
  EXPECT_TRUE(isError(makeError(ErrorCode::Spill)));
  EXPECT_EQ(errorText(makeError(ErrorCode::Div0)), "#DIV/0!");
  EXPECT_FALSE(isError(Value(1.0)));
}

TEST(NumberText, MatchesJavaScriptString) {
  struct Case { double x; const char* text; };
  // Digits are the fewest that read back as the same double, with an exponent from 1e21 upwards
  // and below 1e-6. Negative zero loses its sign. 9007199254740993 is 2^53 + 1, which no double
  // holds, so the literal itself already becomes ...992.
  const Case cases[] = {
      {0.1 + 0.2, "0.30000000000000004"}, {1e21, "1e+21"}, {1e-7, "1e-7"}, {1e20, "100000000000000000000"},
      {123456789012345680000.0, "123456789012345680000"}, {-0.0, "0"}, {0.000001, "0.000001"},
      {1.5e-7, "1.5e-7"}, {-2.5, "-2.5"}, {1.0 / 3, "0.3333333333333333"}, {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"}, {100, "100"}, {1234.5678, "1234.5678"},
      {2e21, "2e+21"}, {1.2345e21, "1.2345e+21"}, {9007199254740993.0, "9007199254740992"},
      {0.1, "0.1"}, {-1e-7, "-1e-7"}, {std::pow(2.0, 70), "1.1805916207174113e+21"},
  };
  for (const auto& c : cases) EXPECT_EQ(numberToText(c.x), c.text) << c.text;
  EXPECT_EQ(numberToText(std::numeric_limits<double>::infinity()), "Infinity");
  EXPECT_EQ(numberToText(std::nan("")), "NaN");
}

// Whole numbers take a shorter way than fractions; both sides of where it ends.
TEST(NumberText, WholeNumbersAsIntegers) {
  struct Case { double x; const char* text; };
  // The rows sit around 2^53, where doubles stop holding every integer. Beyond it the shortest
  // digits are padded with zeros: 2^60 is 1152921504606846976 but reads 1152921504606847000.
  const Case cases[] = {
      {-42, "-42"}, {1200, "1200"}, {4503599627370497.0, "4503599627370497"},
      {9007199254740991.0, "9007199254740991"}, {-9007199254740991.0, "-9007199254740991"},
      {9007199254740992.0, "9007199254740992"}, {-9007199254740994.0, "-9007199254740994"},
      {1e16, "10000000000000000"}, {123456789012345678.0, "123456789012345680"},
      {std::pow(2.0, 60), "1152921504606847000"},
  };
  for (const auto& c : cases) EXPECT_EQ(numberToText(c.x), c.text) << c.text;
  // The fixed seed makes the sequence the same on every run, so a failure can be repeated.
  std::uint64_t seed = 88172645463325252ull;
  for (int i = 0; i < 20000; ++i) {
    seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
    // Shifting by 11 to 60 leaves between 53 and 4 bits, so each value converts to double without
    // rounding and many lengths are covered. Odd rounds are negative.
    const double x = static_cast<double>(static_cast<long long>(seed >> (11 + i % 50))) * (i % 2 ? -1 : 1);
    const std::string text = numberToText(x);
    // The text must read back as the same double, and as a plain integer without point or
    // exponent.
    ASSERT_EQ(std::strtod(text.c_str(), nullptr), x) << text;
    ASSERT_EQ(text.find_first_of(".e"), std::string::npos) << text;
  }
}

TEST(ToNumber, CoercionTable) {
  struct Case { Value in; Value out; };
  // A single comma is a decimal point, so "1,000" is 1, while two commas are refused. Prefixed
  // hexadecimal takes no sign. Text shaped like an error passes through unchanged. An infinite
  // number gives the Num error, but text that spells or overflows to infinity gives Value.
  const Case cases[] = {
      {std::string(" 12 "), 12.0}, {std::string("1,5"), 1.5}, {std::string("1,000"), 1.0},
      {std::string("1,234,567"), makeError(ErrorCode::Value)}, {std::string(""), 0.0},
      {std::string("   "), 0.0}, {std::string("abc"), makeError(ErrorCode::Value)},
      {std::string("0x10"), 16.0}, {std::string("0b101"), 5.0}, {std::string("0o17"), 15.0},
      {std::string("-0x10"), makeError(ErrorCode::Value)}, {std::string("Infinity"), makeError(ErrorCode::Value)},
      {std::string("1e400"), makeError(ErrorCode::Value)}, {std::string(".5"), 0.5}, {std::string("5."), 5.0},
      {std::string("."), makeError(ErrorCode::Value)}, {std::string("+3e2"), 300.0},
      {std::string("1e"), makeError(ErrorCode::Value)}, {true, 1.0}, {false, 0.0}, {Blank{}, 0.0},
      {std::string("#N/A"), std::string("#N/A")}, {makeError(ErrorCode::Ref), makeError(ErrorCode::Ref)},
      {std::numeric_limits<double>::infinity(), makeError(ErrorCode::Num)},
  };
  for (const auto& c : cases) EXPECT_TRUE(sameValue(toNumber(c.in), c.out)) << toText(c.in);
}

TEST(Truthy, CoercionTable) {
  struct Case { Value in; bool out; };
  // Text is false only when it is blank or spells "false", ignoring case and outer spaces; "abc"
  // is therefore true.
  const Case cases[] = {{std::string("abc"), true}, {std::string("false"), false}, {std::string(" FALSE "), false},
                        {std::string("TRUE"), true}, {std::string(""), false}, {std::string("   "), false},
                        {0.0, false}, {-1.0, true}, {Blank{}, false}, {true, true}};
  for (const auto& c : cases) EXPECT_TRUE(sameValue(truthy(c.in), c.out)) << toText(c.in);
  // An error stays an error, so a condition cannot silently pick a branch.
  EXPECT_TRUE(isErrorOf(truthy(makeError(ErrorCode::NA)), ErrorCode::NA));
}

TEST(ToText, Coercion) {
  EXPECT_EQ(toText(true), "true");
  EXPECT_EQ(toText(false), "false");
  EXPECT_EQ(toText(Blank{}), "");
  EXPECT_EQ(toText(makeError(ErrorCode::NA)), "#N/A");
  EXPECT_EQ(toText(1e21), "1e+21");
}

TEST(RoundDecimal, DecimalDigitsRule) {
  struct Case { double v; double places; double out; };
  // Rounding follows the decimal digits a number shows, not its binary value: 1.005 is stored
  // slightly below 1.005, yet gives 1.01 at two places. Halves move away from zero, and negative
  // places round left of the point, so 1234.5 at -2 is 1200. Extreme place counts must neither
  // overflow nor give NaN.
  const Case cases[] = {{1.005, 2, 1.01}, {-2.5, 0, -3}, {2.5, 0, 3}, {1234.5, -2, 1200}, {0, 5, 0},
                        {1.45, 1, 1.5}, {-1.45, 1, -1.5}, {123.456, 400, 123.456}, {5, -400, 0},
                        {0.1 + 0.2, 15, 0.3}, {1e300, 10, 1e300}, {4.35, 1, 4.4}};
  for (const auto& c : cases) {
    Value r = roundDecimal(c.v, c.places);
    ASSERT_TRUE(isNumber(r)) << c.v;
    EXPECT_EQ(std::get<double>(r), c.out) << c.v << " " << c.places;
  }
  // Already beyond 2^53 after shifting: unchanged.
  EXPECT_EQ(std::get<double>(roundDecimal(12345678901234567.0, 2)), 12345678901234567.0);
}

TEST(DateSerials, Calendar) {
  // Serial 0 is 30 December 1899. There is no 29 February 1900, so 28 February is 60 and 1 March
  // is 61; from that March on the serials agree with Excel's.
  EXPECT_EQ(serialFromCivil(1899, 12, 31), 1);
  EXPECT_EQ(serialFromCivil(1900, 1, 1), 2);
  EXPECT_EQ(serialFromCivil(1900, 2, 28), 60);
  EXPECT_EQ(serialFromCivil(1900, 3, 1), 61);
  EXPECT_EQ(serialFromCivil(2023, 3, 15), 45000);
  // Month 14 of 2024 rolls over into February 2025, whereas excelDateSerial below returns nothing
  // for a date that does not exist, a two-digit year or a fractional part.
  EXPECT_EQ(serialFromCivil(2024, 14, 1), serialFromCivil(2025, 2, 1));
  auto d = civilFromSerial(45000);
  EXPECT_EQ(d.year, 2023);
  EXPECT_EQ(d.month, 3);
  EXPECT_EQ(d.day, 15);
  EXPECT_EQ(*excelDateSerial(2024, 2, 29), double(serialFromCivil(2024, 2, 29)));
  EXPECT_FALSE(excelDateSerial(2023, 2, 29));
  EXPECT_FALSE(excelDateSerial(2024, 4, 31));
  EXPECT_FALSE(excelDateSerial(99, 1, 1));
  EXPECT_FALSE(excelDateSerial(2024.5, 1, 1));
}

TEST(FlexibleNumber, SeparatorsTable) {
  struct Case { const char* text; std::optional<double> out; };
  // With two kinds of separator the last one is the decimal sign; one kind used repeatedly groups
  // digits, and groups need three digits, so "1,23,456" fails. A lone comma is decimal: "1,234" is
  // 1.234. The literals with byte escapes are split because a hex escape would swallow the digits
  // after it.
  const Case cases[] = {
      {"1.234.567", 1234567}, {"1,234,567", 1234567}, {"1.234,5", 1234.5}, {"1,234.5", 1234.5},
      {"1 234,5", 1234.5}, {"1\xC2\xA0" "234,5", 1234.5}, {"1'234'567.25", 1234567.25}, {"1,234", 1.234},
      {"12 34", std::nullopt}, {"-1.5e3", -1500}, {"", std::nullopt}, {"+", std::nullopt}, {"1.2.3", std::nullopt},
      {"1,23,456", std::nullopt}, {"1.234,5,6", std::nullopt}, {"abc", std::nullopt}, {"42", 42},
      {"1\xE2\x80\x99" "000", 1000},
  };
  for (const auto& c : cases) {
    auto r = parseFlexibleNumber(c.text);
    EXPECT_EQ(r.has_value(), c.out.has_value()) << c.text;
    if (r && c.out) {
      EXPECT_DOUBLE_EQ(*r, *c.out) << c.text;
    }
  }
}

TEST(RawInput, TypedTextBecomesContent) {
  auto percent = parseRawInput(std::string("50 %"));
  EXPECT_TRUE(sameValue(percent.value, 0.5));
  EXPECT_EQ(percent.inferredNumFormat, "percent");
  auto euro = parseRawInput(std::string("\xE2\x82\xAC 1.234,50"));
  EXPECT_TRUE(sameValue(euro.value, 1234.5));
  EXPECT_EQ(euro.inferredNumFormat, "currency");
  // Dotted dates are read day first: this is 7 March, not 3 July.
  auto date = parseRawInput(std::string("7.3.2024"));
  EXPECT_TRUE(sameValue(date.value, double(serialFromCivil(2024, 3, 7))));
  EXPECT_EQ(date.inferredNumFormat, "shortDate");
  auto iso = parseRawInput(std::string("2024-3-7"));
  EXPECT_TRUE(sameValue(iso.value, double(serialFromCivil(2024, 3, 7))));
  // A date that does not exist stays the text that was typed.
  auto bad = parseRawInput(std::string("31.2.2024"));
  EXPECT_TRUE(sameValue(bad.value, std::string("31.2.2024")));
  EXPECT_TRUE(sameValue(parseRawInput(std::string(" true ")).value, true));
  // The formula keeps its typed spelling; the reference is not put in upper case here.
  auto f = parseRawInput(std::string("=a1"));
  EXPECT_EQ(f.kind, RawInput::Kind::Formula);
  EXPECT_EQ(f.formula, "=a1");
  // Empty text and a blank both clear the cell, whereas text with outer spaces, further down, is
  // stored with them.
  EXPECT_EQ(parseRawInput(std::string("")).kind, RawInput::Kind::Clear);
  EXPECT_EQ(parseRawInput(Blank{}).kind, RawInput::Kind::Clear);
  EXPECT_TRUE(sameValue(parseRawInput(std::string(" hello ")).value, std::string(" hello ")));
  EXPECT_TRUE(sameValue(parseRawInput(3.0).value, 3.0));
  EXPECT_TRUE(sameValue(parseRawInput(std::string("#N/A")).value, std::string("#N/A")));
}

TEST(TextCase, CroatianLetters) {
  EXPECT_EQ(toLowerText("ČĆŠŽĐ ABC"), "čćšžđ abc");
  EXPECT_EQ(toUpperText("čćšžđ abc"), "ČĆŠŽĐ ABC");
  // ASCII before and after other letters: the plain start is kept when the rest is mapped.
  EXPECT_EQ(toLowerText("ABC ČĆ DEF"), "abc čć def");
  EXPECT_EQ(toUpperText("x\xC3"), "X\xC3");  // a broken sequence stays as it is
  // The emoji takes four bytes in UTF-8 but a surrogate pair in UTF-16, so the length is 1 + 2.
  EXPECT_EQ(utf16Length("a\xF0\x9F\x98\x80"), 3u);
}
