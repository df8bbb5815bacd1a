// The number-format engine used directly, as the grid does: compile once, format many values.
#include <gtest/gtest.h>

#include <cmath>

#include "tavro/number_format.hpp"

using namespace tavro;

TEST(NumberFormat, CompiledCodeFormatsManyValues) {
  // The sections serve positive, negative and zero values. The choice is made before rounding:
  // 0.004 gives "0.00" rather than "-", and -0.004 keeps its brackets.
  NumberFormat f("#,##0.00;(#,##0.00);\"-\"");
  ASSERT_TRUE(f.valid());
  struct Case {
    double value;
    const char* expected;
  } cases[] = {{1234.5, "1,234.50"}, {-1234.5, "(1,234.50)"}, {0, "-"}, {0.004, "0.00"}, {-0.004, "(0.00)"}};
  for (const auto& c : cases) {
    FormattedText out = f.format(c.value);
    ASSERT_TRUE(out.ok()) << c.value;
    EXPECT_EQ(out.text, c.expected) << c.value;
  }
}

TEST(NumberFormat, InvalidCodesAndValues) {
  // Among these are an unclosed quote, an unclosed bracket and five sections.
  for (const char* code : {"", "[>3]0", "0\"x", "0;0;0;0;0", "0 0", "[Red"}) {
    NumberFormat f(code);
    EXPECT_FALSE(f.valid()) << code;
    EXPECT_FALSE(f.format(1).ok()) << code;
  }
  EXPECT_FALSE(formatNumber(std::nan(""), "0").ok());
  EXPECT_FALSE(formatNumber(-1, "yyyy").ok());
  // Day comes first: serial 45356 is 5 March 2024.
  EXPECT_EQ(formatNumber(45356, "d/m/yyyy").text, "5/3/2024");
}
