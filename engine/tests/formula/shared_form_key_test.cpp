// Shared-form keys: the quick path for plain formulas must give exactly the tokenizer's key, or
// formulas that differ would share one compiled tree.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "formula/shared_form.hpp"

namespace tavro {
namespace {

// The tokenizer's key is the reference and the quick one must equal it. Row and column are passed
// because a relative reference depends on the cell its formula stands in.
void expectSameKey(const std::string& text, int row, int col) {
  EXPECT_EQ(sharedFormKey(text, row, col), sharedFormKeyByTokens(text, row, col))
      << text << " at " << row << "," << col;
}

TEST(SharedFormKey, PlainFormulasKeyAsTheTokenizerKeysThem) {
  const char* texts[] = {
      "A1+1", "A1*2+1", "(B2+A3)/2", "$A$1+A$1+$A1", "XFD1048576", "XFE1", "A1048577", "A0",
      "A01", "AAAA1", "a1", "SUM(A1,B2)", "sum(a1)", "LOG10(A1)", "A1 (", "A1(B2)", "LAMBDA(x,x)",
      "A1B", "A1.5", "1.5+A1", "1E5", "2A1", "A1:B2", "1:2", "A:A", "$A:$C", "Sheet1!A1",
      "'S'!A1", "\"A1\"", "A1&\"x\"", "{1,2}", "#N/A", "T[c]", "_x", "TRUE", "RATE*2", "A1%",
      "A1^2-B1", "A1<>B1", "A1>=B1", "  A1  +  1  ", "A1\t+1", "R1C1", "$A$1B", "$A1$", "A$",
      "ABS1", "A1,", ",A1", "A1+", "", "(", "SUM (A1)", "IF(A1>0,A1,-A1)", "A1 B1", "A1!B1",
      "9999999999999999999", "A123456789", "$", "$$A1", "A$$1", "\x01", "A1\x02",
      "VLOOKUP(C1,$A$1:$B$5000,2,FALSE)", "SUMIFS($B$1:$B$9,$A$1:$A$9,7)", "A1:B", "A:B1", "A1:1",
      "FALSE:A1", "Rate!A1", "T[x]", "x$", "TRUE+x", "lambda(x,x)(A1)", "LAMBDA", "Lambda+1"};
  // Positions are zero-based: the first cell, one inside the sheet, and the very last, XFD1048576.
  for (const char* t : texts)
    for (const auto& [row, col] : {std::pair{0, 0}, {5, 3}, {1048575, 16383}}) expectSameKey(t, row, col);
}

TEST(SharedFormKey, RandomTextsKeyAsTheTokenizerKeysThem) {
  // Pieces that meet each other in every order: references, numbers, names, operators.
  const char* pieces[] = {"A",  "B",  "Z", "XF", "AB", "$",   "1",  "0", "9", "10", "1048576",
                          "+",  "-",  "*", "/",  "^",  "&",   "=",  "<", ">", "%",  "(",
                          ")",  ",",  " ", ":",  ".",  "SUM", "(",  "_", "a", "E",  "!",
                          "\"", "IF", "LAMBDA", "$A$1", "A1", "B22", "{", "#", "\t",
                          "FALSE", "TRUE", "$A$1:$B$9", "A1:B2", "x", "Rate", "A:B", "[", "'"};
  // The fixed seed makes each run build the same texts, so a failure can be repeated.
  std::uint32_t seed = 12345;
  const auto next = [&] {
    // Unsigned arithmetic wraps at 32 bits by definition, which this generator relies on.
    seed = seed * 1103515245u + 12345u;
    // Drops the lowest 8 bits, which repeat after short cycles in this kind of generator.
    return (seed >> 8) & 0xFFFFu;
  };
  for (int i = 0; i < 50000; ++i) {
    std::string text;
    // Joins 1 to 8 pieces without separators, so neighbours can merge into new tokens: "A" and
    // "10" become a reference.
    const int count = 1 + int(next() % 8);
    for (int k = 0; k < count; ++k) text += pieces[next() % (sizeof pieces / sizeof *pieces)];
    expectSameKey(text, int(next() % 100), int(next() % 30));
  }
}

}  // namespace
}  // namespace tavro
