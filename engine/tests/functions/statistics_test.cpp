// Descriptive statistics, SUBTOTAL and AGGREGATE as formula tables.
#include <gtest/gtest.h>

#include <set>

#include "function_table.hpp"

using namespace tavro;
using namespace tavro::testing;

namespace {

// Allowed error for cases whose result goes through divisions, roots or scaling, given as the
// third member of a row.
constexpr double kTol = 1e-12;

// Column E stays empty here, so E1:E3 stands for a range without numbers: RANK.EQ answers #N/A on
// it, PERCENTILE.INC #NUM! and TRIMMEAN #DIV/0!.
MapContext dataBook() {
  MapContext ctx;
  fillColumn(ctx, "A", 1, {1.0, 2.0, 3.0, 4.0});
  fillColumn(ctx, "B", 1, {1.0, 5.0, 9.0});
  fillColumn(ctx, "C", 1, {txt("2"), true, 4.0, txt("x"), 6.0});  // text and logical in cells
  // VAR.S, PERCENTRANK.INC, TRIMMEAN and FREQUENCY return the error in D2, while LARGE passes over
  // it: of 1 and 3 the second largest is 1.
  fillColumn(ctx, "D", 1, {1.0, err(ErrorCode::Div0), 3.0});
  fillColumn(ctx, "F", 1, {1.0, 2.0, 2.0, 3.0});
  fillColumn(ctx, "G", 1, {1.0, 2.0, 3.0, 4.0, 100.0});
  fillColumn(ctx, "H", 1, {1.0, 2.0, 3.0, 4.0, 5.0});
  // The bins are out of order on purpose of the case: counts come back in the order the bins are
  // given, so 3 takes 2 and 3, 1 takes 1, and the rest is 4 and 5.
  fillColumn(ctx, "I", 1, {3.0, 1.0});
  fillColumn(ctx, "J", 1, {2.0, 2.0});
  fillColumn(ctx, "K", 1, {txt("x"), 2.0});
  return ctx;
}

// The values near 1E15 need deviations from the mean, because their squares near 1E30 no longer
// resolve a difference of 1. For 1 to 4 the mean is 2.5 and the squared deviations add up to 5, so
// VAR.P is 5/4 and STDEV.S the root of 5/3. With 1E300 and -1E300 the variance overflows to #NUM!,
// yet the deviation 1E300 still fits, so it can't be taken as the root of a finished variance.
TEST(Statistics, Dispersion) {
  MapContext ctx = dataBook();
  runCases(ctx, {
      {"=VAR.S(1E15+1,1E15+2,1E15+3)", 1.0},
      {"=VAR.P(1,2,3,4)", 1.25, kTol},
      {"=STDEV.P(5,5,5)", 0.0},
      {"=STDEV.S(5)", err(ErrorCode::Div0)},
      {"=STDEV.P()", err(ErrorCode::Div0)},
      {"=STDEV.S(A1:A4)", 1.2909944487358056, kTol},
      {"=DEVSQ(A1:A4)", 5.0, kTol},
      {"=AVEDEV(A1:A4)", 1.0, kTol},
      {"=AVEDEV(4,4)", 0.0},
      // Numeric text in cells counts, logicals and other texts are skipped.
      {"=VAR.S(C1:C5)", 4.0, kTol},
      {"=VAR.S(D1:D3)", err(ErrorCode::Div0)},
      {"=VAR.P(1E300,-1E300)", err(ErrorCode::Num)},
      {"=STDEV.P(1E300,-1E300)", 1e300, kTol},
  });
}

// Without numbers the functions differ: MEDIAN gives 0, MODE.SNGL #N/A and HARMEAN #NUM!. A tie in
// MODE.SNGL goes to the value met first, so 2,1,1,2 gives 2, but a higher count wins over
// position. HARMEAN(1,4,4) is 3 / (1 + 0.25 + 0.25) = 2.
TEST(Statistics, CentralValuesAndOrder) {
  MapContext ctx = dataBook();
  runCases(ctx, {
      {"=MEDIAN(1,2,3,4)", 2.5},
      {"=MEDIAN(3,1,2)", 2.0},
      {"=MEDIAN(A1:A4,\"x\")", 2.5},
      {"=MEDIAN(\"x\")", 0.0},
      {"=MODE.SNGL(1,2,3)", err(ErrorCode::NA)},
      {"=MODE.SNGL(2,1,1,2)", 2.0},
      {"=MODE.SNGL(1,2,2,1,1)", 1.0},
      {"=MODE.SNGL()", err(ErrorCode::NA)},
      {"=LARGE(B1:B3,1)", 9.0},
      {"=LARGE(B1:B3,3)", 1.0},
      {"=SMALL(C1:C5,1)", 4.0},  // LARGE and SMALL ignore numeric texts
      {"=SMALL(B1:B3,4)", err(ErrorCode::Num)},
      {"=SMALL(B1:B3,0)", err(ErrorCode::Num)},
      {"=LARGE(D1:D3,2)", 1.0},
      {"=GEOMEAN(1,4)", 2.0, kTol},
      {"=GEOMEAN(1,0)", err(ErrorCode::Num)},
      {"=HARMEAN(1,4,4)", 2.0, kTol},
      {"=HARMEAN()", err(ErrorCode::Num)},
      {"=STANDARDIZE(5,3,2)", 1.0},
      {"=STANDARDIZE(5,3,0)", err(ErrorCode::Num)},
  });
}

// RANK.EQ is one more than the number of values ahead, so 7 ranks second in 1, 5, 9 without being
// there, whereas RANK.AVG wants a match. The two 2s in column F hold places 2 and 3 in either
// direction, which averages to 2.5.
TEST(Statistics, Ranks) {
  MapContext ctx = dataBook();
  runCases(ctx, {
      {"=RANK.EQ(7,B1:B3)", 2.0},
      {"=RANK.EQ(9,B1:B3)", 1.0},
      {"=RANK.EQ(9,B1:B3,1)", 3.0},
      {"=RANK.AVG(7,B1:B3)", err(ErrorCode::NA)},
      {"=RANK.AVG(2,F1:F4)", 2.5},
      {"=RANK.AVG(2,F1:F4,1)", 2.5},
      {"=RANK.EQ(2,F1:F4)", 2.0},
      {"=RANK.EQ(1,E1:E3)", err(ErrorCode::NA)},
      {"=RANK.EQ(4,C1:C5)", 2.0},  // the numeric text 2 counts, TRUE does not
  });
}

TEST(Statistics, Percentiles) {
  MapContext ctx = dataBook();
  runCases(ctx, {
      {"=PERCENTILE.INC(A1:A4,0.5)", 2.5},
      {"=PERCENTILE.INC(A1:A4,0)", 1.0},
      {"=PERCENTILE.INC(A1:A4,1)", 4.0},
      {"=PERCENTILE.INC(A1:A4,1.1)", err(ErrorCode::Num)},
      {"=PERCENTILE.INC(E1:E4,0.5)", err(ErrorCode::Num)},
      {"=PERCENTILE.INC(7,0.3)", 7.0},
      {"=PERCENTILE.EXC(A1:A4,0.1)", err(ErrorCode::Num)},
      {"=PERCENTILE.EXC(A1:A4,0.4)", 2.0, kTol},
      {"=QUARTILE.INC(A1:A4,1)", 1.75},
      {"=QUARTILE.INC(A1:A4,5)", err(ErrorCode::Num)},
      {"=QUARTILE.EXC(A1:A4,1)", 1.25},
      {"=QUARTILE.EXC(A1:A4,0)", err(ErrorCode::Num)},
      {"=PERCENTRANK.INC(A1:A4,2)", 0.333},
      {"=PERCENTRANK.INC(A1:A4,2.5)", 0.5},
      {"=PERCENTRANK.INC(A1:A4,2,5)", 0.33333},
      {"=PERCENTRANK.INC(A1:A4,5)", err(ErrorCode::NA)},
      {"=PERCENTRANK.INC(A1:A4,2,0)", err(ErrorCode::Num)},
      {"=PERCENTRANK.EXC(A1:A4,2)", 0.4},
      {"=PERCENTRANK.INC(D1:D3,1)", err(ErrorCode::Div0)},
      {"=PERCENTRANK.INC(A1:A4)", err(ErrorCode::Value)},
  });
}

// SKEW needs three values, KURT four, and both need some spread. Adding 1E15 to the values must
// leave KURT unchanged, and 1E308 must not overflow when deviations are raised to a power.
// TRIMMEAN drops 0.4 * 5 = 2 values, one at each end, leaving the mean of 2, 3 and 4.
TEST(Statistics, ShapeAndTrimmedMean) {
  MapContext ctx = dataBook();
  runCases(ctx, {
      {"=SKEW(1,2,3,10)", 1.763632614803888, 1e-12},
      {"=SKEW.P(1,2,3,10)", 1.0182337649086284, 1e-12},
      {"=KURT(1,2,3,10)", 3.2280000000000015, 1e-12},
      {"=KURT(1E15+1,1E15+2,1E15+3,1E15+10)", 3.2280000000000015, 1e-12},
      {"=SKEW(1,2)", err(ErrorCode::Div0)},
      {"=KURT(1,2,3)", err(ErrorCode::Div0)},
      {"=SKEW(4,4,4)", err(ErrorCode::Div0)},
      {"=SKEW(1E308,-1E308,0)", 0.0, 1e-12},
      {"=TRIMMEAN(G1:G5,0.4)", 3.0},
      {"=TRIMMEAN(G1:G5,0)", 22.0},
      {"=TRIMMEAN(A1:A4,1.5)", err(ErrorCode::Num)},
      {"=TRIMMEAN(D1:D3,0.1)", err(ErrorCode::Div0)},
      {"=TRIMMEAN(E1:E3,0.1)", err(ErrorCode::Div0)},
  });
}

// The result has one row more than the bins, for values above the largest. A repeated bin counts 0
// after its first occurrence, and a text bin keeps its row with 0.
TEST(Statistics, Frequency) {
  MapContext ctx = dataBook();
  runCases(ctx, {
      {"=FREQUENCY(H1:H5,I1:I2)", arr(3, 1, {2.0, 1.0, 2.0})},
      {"=FREQUENCY(H1:H3,J1:J2)", arr(3, 1, {2.0, 0.0, 1.0})},
      {"=FREQUENCY(A1:A4,K1:K2)", arr(3, 1, {0.0, 2.0, 2.0})},
      {"=FREQUENCY(D1:D3,H1)", err(ErrorCode::Div0)},
      {"=FREQUENCY(A1:A4)", err(ErrorCode::Value)},
  });
}

// A workbook whose row 2 (1-based) is hidden.
class HiddenRowBook : public MapContext {
 public:
  // Row numbers count from zero, so inserting 1 hides row 2 of the sheet.
  std::set<int32_t> hiddenRows;
  // The sheet name is ignored, so a listed row is hidden on whichever sheet is asked about.
  RowVisibility getRowVisibility(int32_t row, std::string_view) override {
    RowVisibility v;
    v.hidden = hiddenRows.count(row) > 0;
    return v;
  }
};

// Option 5 leaves out the hidden row (1 + 3 = 4), option 6 the errors, option 0 nested subtotals,
// and option 4 nothing. Functions 14, 16, 17 and 19 take a further argument after the range; 14
// without it is #VALUE!. If dropping errors leaves no number, as for B2 alone, the answer is
// #NUM!.
TEST(Statistics, SubtotalAndAggregate) {
  HiddenRowBook ctx;
  fillColumn(ctx, "A", 1, {1.0, 2.0, 3.0});
  ctx.hiddenRows.insert(1);
  fillColumn(ctx, "B", 1, {1.0, err(ErrorCode::Div0), 3.0});
  // C1 evaluates to 6, so a sum over C1:C2 shows whether it was counted: 16 with it, 10 without.
  ctx.setFormula("C1", "=SUBTOTAL(9,A1:A3)");
  ctx.set("C2", 10.0);
  fillColumn(ctx, "E", 1, {txt("5"), 4.0, true});
  runCases(ctx, {
      {"=SUBTOTAL(109,A1:A3)", 6.0},
      {"=SUBTOTAL(9,A1:A3)", 6.0},
      {"=SUBTOTAL(6,A1:A3)", err(ErrorCode::Value)},
      {"=SUBTOTAL(1,A1:A3)", 2.0},
      {"=SUBTOTAL(2,E1:E3)", 1.0},
      {"=SUBTOTAL(3,E1:E3)", 3.0},
      {"=SUBTOTAL(4,E1:E3,A1:A3)", 4.0},
      {"=SUBTOTAL(9,B1:B3)", err(ErrorCode::Div0)},
      {"=AGGREGATE(9,5,A1:A3)", 4.0},
      {"=AGGREGATE(9,4,A1:A3)", 6.0},
      {"=AGGREGATE(9,6,B1:B3)", 4.0},
      {"=AGGREGATE(9,4,B1:B3)", err(ErrorCode::Div0)},
      {"=AGGREGATE(9,0,C1:C2)", 10.0},  // the nested SUBTOTAL cell is skipped
      {"=AGGREGATE(9,4,C1:C2)", 16.0},
      {"=AGGREGATE(4,0,A1:A3,B1)", 3.0},
      {"=AGGREGATE(14,6,B1:B3,2)", 1.0},
      {"=AGGREGATE(16,4,A1:A3,0.5)", 2.0},
      {"=AGGREGATE(17,4,A1:A3,4)", 3.0},
      {"=AGGREGATE(19,4,A1:A3,4)", err(ErrorCode::Num)},
      {"=AGGREGATE(14,4,A1:A3)", err(ErrorCode::Value)},
      {"=AGGREGATE(14,6,B2,1)", err(ErrorCode::Num)},
      {"=AGGREGATE(20,4,A1:A3)", err(ErrorCode::Value)},
      {"=AGGREGATE(9,8,A1:A3)", err(ErrorCode::Value)},
      {"=AGGREGATE(9,4)", err(ErrorCode::Value)},
      {"=AGGREGATE(12,4,A1:A3)", 2.0},
      {"=AGGREGATE(12,4,E1:E1)", err(ErrorCode::Num)},
      {"=AGGREGATE(6,4,A1:A3)", 6.0},
      {"=AGGREGATE(7,4,A1:A3)", 1.0},
      {"=AGGREGATE(3,4,E1:E3)", 3.0},
  });
}

}  // namespace
