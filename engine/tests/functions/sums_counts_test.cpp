// MIN, MAX, PRODUCT, SUMSQ, COUNTBLANK, SUMPRODUCT and the pairing sums as formula tables.
#include <gtest/gtest.h>

#include "function_table.hpp"

using namespace tavro;
using namespace tavro::testing;

namespace {

// Column A mixes a number, numeric text, a logical, a gap and another number, so one range shows
// how each function reads every kind.
MapContext sumsBook() {
  MapContext ctx;
  fillColumn(ctx, "A", 1, {1.0, txt("2"), true});  // A4 empty
  ctx.set("A5", 5.0);
  fillColumn(ctx, "C", 1, {10.0, 20.0, 30.0, 40.0, 50.0});
  fillColumn(ctx, "D", 1, {1.0, err(ErrorCode::Div0), 3.0});
  fillColumn(ctx, "B", 1, {txt("x"), txt("y")});
  // MAX(1,E1) hands this text back as its result, where ordinary text such as "abc" is skipped.
  ctx.set("E1", txt("#X"));
  // The empty text from a formula and the explicit Blank in G1 both count as blank, which makes
  // COUNTBLANK(F1:G1) 2.
  ctx.setFormula("F1", "=\"\"");
  ctx.set("G1", Blank{});
  return ctx;
}

// A list without numbers gives 0, even for PRODUCT. MAX(-5,-3) being -3 means that 0 can't be the
// starting value of the search.
TEST(SumsAndCounts, NumberLists) {
  MapContext ctx = sumsBook();
  runCases(ctx, {
      // Numeric text counts even from a cell; logicals and other texts are skipped.
      {"=MIN(A1:A5)", 1.0}, {"=MAX(A1:A5)", 5.0}, {"=PRODUCT(A1:A5)", 10.0}, {"=SUMSQ(A1:A5)", 30.0},
      {"=MIN(A2)", 2.0}, {"=MAX(\"7\",\"abc\",TRUE)", 7.0}, {"=MIN(TRUE,-1)", -1.0},
      {"=MIN()", 0.0}, {"=MAX(B1:B2)", 0.0}, {"=PRODUCT()", 0.0}, {"=SUMSQ()", 0.0},
      {"=MIN(D1:D3)", err(ErrorCode::Div0)}, {"=MAX(1,E1)", txt("#X")}, {"=MAX(Nope!A1:A2)", err(ErrorCode::Ref)},
      {"=PRODUCT(1E200,1E200)", err(ErrorCode::Num)}, {"=SUMSQ(1E200)", err(ErrorCode::Num)},
      {"=MAX(-5,-3)", -3.0}, {"=SUMSQ(3,4)", 25.0},
  });
}

// Cells never set count too, 3 rows by 2 columns in H1:I3. An error inside a range is merely not
// blank, but an error as the argument itself is returned.
TEST(SumsAndCounts, CountBlank) {
  MapContext ctx = sumsBook();
  runCases(ctx, {
      {"=COUNTBLANK(A1:A5)", 1.0}, {"=COUNTBLANK(F1:G1)", 2.0}, {"=COUNTBLANK(C1:C5)", 0.0},
      {"=COUNTBLANK(H1:I3)", 6.0}, {"=COUNTBLANK(Nope!A1:A2)", err(ErrorCode::Ref)},
      {"=COUNTBLANK(D1:D3)", 0.0}, {"=COUNTBLANK(1/0)", err(ErrorCode::Div0)},
  });
}

// The first case is 10*1 + 20*2 + 30*1 = 80. When sizes differ and a range also holds an error,
// the error is reported before the mismatch.
TEST(SumsAndCounts, SumProduct) {
  MapContext ctx = sumsBook();
  runCases(ctx, {
      // Plain-number readings: "2" counts 2, TRUE counts 1, text and blanks 0.
      {"=SUMPRODUCT(C1:C3,A1:A3)", 80.0}, {"=SUMPRODUCT(A4:A5,C4:C5)", 250.0}, {"=SUMPRODUCT(B1:B2)", 0.0},
      {"=SUMPRODUCT(C1:C5)", 150.0}, {"=SUMPRODUCT(C1:C3,C1:C3,C1:C3)", 36000.0},
      {"=SUMPRODUCT(C1:C2,C1:C3)", err(ErrorCode::Value)}, {"=SUMPRODUCT()", err(ErrorCode::Value)},
      {"=SUMPRODUCT(C1:C3,D1:D3)", err(ErrorCode::Div0)}, {"=SUMPRODUCT(C1:C2,D1:D3)", err(ErrorCode::Div0)},
      {"=SUMPRODUCT(C1:C2*2)", 60.0}, {"=SUMPRODUCT(3,4)", 12.0},
  });
}

TEST(SumsAndCounts, PairingSums) {
  MapContext ctx = sumsBook();
  // These columns are filled here and not in sumsBook because the blank count over H1:I3 relies on
  // them being empty. Doubles near 1E16 are 2 apart, so a plain running sum would lose the 1 and
  // end at 0.
  fillColumn(ctx, "H", 1, {1e8, 1.0, 0.0});
  fillColumn(ctx, "I", 1, {0.0, 0.0, 1e8});
  // Unlike SUMPRODUCT, the text "2" and TRUE don't count as numbers here, so the first case keeps
  // one pair: (10 - 1) squared is 81. Ranges of different size give #N/A, not #VALUE!.
  runCases(ctx, {
      // Pairs with a non-number on either side are skipped.
      {"=SUMXMY2(C1:C3,A1:A3)", 81.0}, {"=SUMX2PY2(C1:C2,C4:C5)", 4600.0}, {"=SUMX2MY2(C1:C2,C4:C5)", -3600.0},
      {"=SUMX2MY2(3,-3)", 0.0}, {"=SUMXMY2(C1:C2,C1:C3)", err(ErrorCode::NA)},
      {"=SUMXMY2(C1:C3)", err(ErrorCode::Value)}, {"=SUMXMY2(C1:C3,)", err(ErrorCode::Value)}, {"=SUMXMY2(Z9,Z10)", 0.0},
      {"=SUMXMY2(C1:C3,C1:C3,C1:C3)", err(ErrorCode::Value)}, {"=SUMXMY2(1/0,C1)", err(ErrorCode::Div0)},
      {"=SUMXMY2(D1:D3,C1:C3)", err(ErrorCode::Div0)}, {"=SUMXMY2(C1:C2,B1:B2)", 0.0},
      // Terms 1E16, 1 and -1E16: compensated summation keeps the 1.
      {"=SUMX2MY2(H1:H3,I1:I3)", 1.0},
  });
}

}  // namespace
