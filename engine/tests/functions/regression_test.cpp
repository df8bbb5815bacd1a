// Two-variable regression, LINEST and TREND.
#include <gtest/gtest.h>

#include "function_table.hpp"

using namespace tavro;
using namespace tavro::testing;

namespace {

// Suits small, well-scaled columns. Rows that solve for two predictors or work near 1e15 pass 1e-9
// instead.
constexpr double kTol = 1e-12;
// Expected for operands whose shapes don't pair up, for too few pairs in some functions, and for
// statistics that need degrees of freedom when none are left.
const Value kNA = makeError(ErrorCode::NA);

// Returned by value, so each test works on its own copy. Column data stays within rows 1 to 5,
// which leaves rows 20 and below free for the query cells. Column Y must stay empty, because two
// rows of TwoVariable rely on it offering no pair.
MapContext book() {
  MapContext ctx;
  fillColumn(ctx, "A", 1, {1.0, 2.0, 3.0, 4.0, 5.0});  // x
  // The means are 3 and 4, the sum of cross products is 6 and that of squared x deviations 10. The
  // slope is therefore 0.6 and the intercept 4 - 0.6 * 3 = 2.2.
  fillColumn(ctx, "B", 1, {2.0, 4.0, 5.0, 4.0, 5.0});  // y
  fillColumn(ctx, "C", 1, {1.0, txt("2"), 3.0});        // text pair is skipped
  // Dropping the middle pair leaves (1,2) and (3,6), with slope 2 and correlation 1. Reading "2"
  // as a number would keep the slope at 2 but lower the correlation to about 0.57, so the CORREL
  // row is the one that notices.
  fillColumn(ctx, "D", 1, {2.0, 9.0, 6.0});
  // Both the difference 2e308 and the squares exceed the largest double, about 1.8e308, so a plain
  // sum of squares over these values becomes infinite.
  fillColumn(ctx, "E", 1, {1e308, -1e308});
  fillColumn(ctx, "F", 1, {1e308, -1e308});
  fillColumn(ctx, "G", 1, {1.0, err(ErrorCode::Div0), 3.0});
  // Exact data y = 2x + 1 and a duplicated predictor column.
  fillColumn(ctx, "H", 1, {1.0, 2.0, 3.0, 4.0});
  fillColumn(ctx, "I", 1, {3.0, 5.0, 7.0, 9.0});
  fillColumn(ctx, "J", 1, {1.0, 2.0, 3.0, 4.0});
  // Two predictors: y = 1 + 2 x1 + 3 x2 exactly.
  fillColumn(ctx, "K", 1, {1.0, 2.0, 3.0, 4.0, 5.0});
  fillColumn(ctx, "L", 1, {2.0, 1.0, 4.0, 3.0, 6.0});
  // The first row is 1 + 2 * 1 + 3 * 2 = 9 and the last 1 + 2 * 5 + 3 * 6 = 29.
  fillColumn(ctx, "M", 1, {9.0, 8.0, 19.0, 18.0, 29.0});
  // A constant column has no variance, so it makes both a correlation and a slope over it divide
  // by zero.
  fillColumn(ctx, "N", 1, {1.0, 1.0, 1.0});
  fillColumn(ctx, "O", 1, {1.0, 2.0, 3.0});
  fillColumn(ctx, "P", 1, {3.0, 4.0});
  fillColumn(ctx, "Q", 1, {1.0, 3.0, 5.0});
  // The deviations are only -1, 0, 1 here and -2, 0, 2 in S, so the covariance is 4/3. Subtracting
  // products of about 1e30, where neighbouring doubles lie about 1.4e14 apart, would lose that
  // result entirely.
  fillColumn(ctx, "R", 1, {1e15 + 1, 1e15 + 2, 1e15 + 3});
  fillColumn(ctx, "S", 1, {1e15 + 2, 1e15 + 4, 1e15 + 6});
  fillColumn(ctx, "T", 1, {1.0, 2.0, 3.0, 4.0});
  fillColumn(ctx, "U", 1, {1.0, 2.0});
  // An all-zero predictor fitted without an intercept leaves the slope undetermined, which LINEST
  // reports as a number error.
  fillColumn(ctx, "V", 1, {0.0, 0.0});
  // W and X are equal, so any split of the slope 2 between them fits the data. The expected result
  // settles it: 2 for W and 0 for X, listed in reverse column order.
  fillColumn(ctx, "W", 1, {1.0, 2.0, 3.0, 4.0});
  fillColumn(ctx, "X", 1, {1.0, 2.0, 3.0, 4.0});
  // Horizontal data and query rows.
  ctx.set("A20", 3.0);
  ctx.set("B20", 5.0);
  ctx.set("C20", 7.0);
  // New x values 5 and 6 along a row; 2x + 1 gives 11 and 13.
  ctx.set("A21", 5.0);
  ctx.set("B21", 6.0);
  // One query point across two columns: x1 = 6 and x2 = 1 give 1 + 12 + 3 = 16. The zeros in row
  // 23 leave just the intercept, 1.
  ctx.set("A22", 6.0);
  ctx.set("B22", 1.0);
  ctx.set("A23", 0.0);
  ctx.set("B23", 0.0);
  // The same 6 and 1 stacked in one column don't make a point for two predictors, so TREND answers
  // "#N/A".
  fillColumn(ctx, "D", 22, {6.0, 1.0});
  return ctx;
}

TEST(Regression, TwoVariable) {
  MapContext ctx = book();
  // Having no pairs differs by function: CORREL divides by zero, SLOPE gives "#N/A". A single pair
  // has a population covariance of 0, but the sample form divides by n - 1 = 0. STEYX divides by n
  // - 2, so two points fail there as well.
  runCases(ctx, {
      {"=CORREL(B1:B5,A1:A5)", 0.77459666924148338, kTol},
      {"=PEARSON(B1:B5,A1:A5)", 0.77459666924148338, kTol},
      {"=RSQ(B1:B5,A1:A5)", 0.6, kTol},
      {"=SLOPE(B1:B5,A1:A5)", 0.6, kTol},
      {"=INTERCEPT(B1:B5,A1:A5)", 2.2, kTol},
      {"=COVARIANCE.P(B1:B5,A1:A5)", 1.2, kTol},
      {"=COVAR(B1:B5,A1:A5)", 1.2, kTol},
      {"=COVARIANCE.S(B1:B5,A1:A5)", 1.5, kTol},
      {"=STEYX(B1:B5,A1:A5)", 0.89442719099991588, kTol},
      {"=FORECAST(6,B1:B5,A1:A5)", 5.8, kTol},
      {"=FORECAST.LINEAR(6,B1:B5,A1:A5)", 5.8, kTol},
      // The pair holding the text "2" is skipped.
      {"=CORREL(C1:C3,D1:D3)", 1.0, kTol},
      {"=SLOPE(D1:D3,C1:C3)", 2.0, kTol},
      // Extreme values of opposite sign stay finite.
      {"=SLOPE(E1:E2,F1:F2)", 1.0, kTol},
      {"=INTERCEPT(E1:E2,F1:F2)", 0.0, kTol},
      {"=SLOPE(B1:B5,A1:A4)", kNA},
      {"=SLOPE(G1:G3,A1:A3)", err(ErrorCode::Div0)},
      {"=CORREL(X1:X3,Y1:Y3)", err(ErrorCode::Div0)},
      {"=SLOPE(X1:X3,Y1:Y3)", kNA},
      {"=CORREL(N1:N3,O1:O3)", err(ErrorCode::Div0)},
      {"=SLOPE(O1:O3,N1:N3)", err(ErrorCode::Div0)},
      {"=COVARIANCE.S(1,2)", err(ErrorCode::Div0)},
      {"=COVARIANCE.P(1,2)", 0.0},
      {"=STEYX(U1:U2,P1:P2)", err(ErrorCode::Div0)},
      {"=STEYX(Q1:Q3,O1:O3)", 0.0},
      {"=FORECAST(1,N1,N1)", kNA},
      {"=FORECAST(\"a\",B1:B5,A1:A5)", err(ErrorCode::Value)},
      {"=CORREL(B1:B5)", err(ErrorCode::Value)},
      {"=COVARIANCE.P(R1:R3,S1:S3)", 4.0 / 3.0, 1e-9},
  });
}

TEST(Regression, Linest) {
  MapContext ctx = book();
  // Without an intercept the slope is sum(xy) / sum(x^2) = 70 / 30, and the totals are taken about
  // zero: for B on A, 79.2 + 6.8 = 86 = sum(y^2). With one, F is 3.6 / (2.4 / 3) = 4.5.
  runCases(ctx, {
      {"=LINEST(I1:I4,H1:H4)", arr(1, 2, {2.0, 1.0}), kTol},
      {"=LINEST(I1:I4)", arr(1, 2, {2.0, 1.0}), kTol},
      {"=LINEST(I1:I4,H1:H4,FALSE)", arr(1, 2, {2.333333333333333, 0.0}), 1e-9},
      // The duplicated predictor gets coefficient 0 (the later copy is rejected).
      {"=LINEST(I1:I4,W1:X4)", arr(1, 3, {0.0, 2.0, 1.0}), 1e-9},
      {"=LINEST(M1:M5,K1:L5)", arr(1, 3, {3.0, 2.0, 1.0}), 1e-9},
      {"=LINEST(B1:B5,A1:A5,TRUE,TRUE)",
       arr(5, 2, {0.6, 2.2, 0.28284271247461901, 0.93808315196468591, 0.6, 0.89442719099991588, 4.5, 3.0, 3.6,
                  2.4}),
       1e-9},
      {"=LINEST(B1:B5,A1:A5,FALSE,TRUE)", arr(5, 2, {1.2, 0.0, 0.17580981459830716, kNA, 0.92093023255813953,
                                                    1.3038404810405297, 46.588235294117647, 4.0, 79.2, 6.8}),
       1e-9},
      {"=LINEST(T1:T4,A20:C20)", kNA},
      {"=LINEST(A1:B2)", kNA},
      {"=LINEST(5)", kNA},
      {"=LINEST(G1:G3,A1:A3)", err(ErrorCode::Div0)},
      {"=LINEST(U1:U2,V1:V2,FALSE)", err(ErrorCode::Num)},
      {"=LINEST(I1:I4,H1:H4,TRUE,TRUE,1)", err(ErrorCode::Value)},
  });
}

// Cells are checked one by one because only some of them are pinned down here.
TEST(Regression, LinestExactFitStatistics) {
  MapContext ctx = book();
  // Perfect fit: SSE is 0, so F is "#NUM!" and R squared is 1.
  Value exact = ctx.eval("=LINEST(I1:I4,H1:H4,TRUE,TRUE)");
  // Must stop the test on failure, since std::get on a value of another type throws.
  ASSERT_TRUE(isArray(exact));
  // Indices are zero-based: row 2 holds R squared and the error of y, row 3 F and the degrees of
  // freedom, row 4 the regression and residual sums of squares.
  const Array& a = *std::get<ArrayPtr>(exact);
  EXPECT_TRUE(sameValue(a.at(2, 0), 1.0));
  EXPECT_TRUE(sameValue(a.at(3, 0), err(ErrorCode::Num)));
  EXPECT_TRUE(sameValue(a.at(3, 1), 2.0));
  EXPECT_TRUE(sameValue(a.at(4, 1), 0.0));
  // No degrees of freedom left: the standard errors are "#N/A".
  Value none = ctx.eval("=LINEST(U1:U2,U1:U2,TRUE,TRUE)");
  // Two points less two coefficients leave 0 degrees of freedom, so the error of y and F, which
  // divide by that count, are missing too.
  ASSERT_TRUE(isArray(none));
  const Array& b = *std::get<ArrayPtr>(none);
  EXPECT_TRUE(sameValue(b.at(1, 0), kNA));
  EXPECT_TRUE(sameValue(b.at(2, 1), kNA));
  EXPECT_TRUE(sameValue(b.at(3, 0), kNA));
}

TEST(Regression, Trend) {
  MapContext ctx = book();
  // The result takes the shape of the new x values, or of the known y when none are given, and a
  // single point gives a plain number. Omitted x values count 1, 2, 3, so 3, 5, 7 continues to 9
  // at x = 4.
  runCases(ctx, {
      {"=TREND(I1:I4,H1:H4)", arr(4, 1, {3.0, 5.0, 7.0, 9.0}), 1e-9},
      {"=TREND(I1:I4,H1:H4,A21:B21)", arr(1, 2, {11.0, 13.0}), 1e-9},
      {"=TREND(A20:C20)", arr(1, 3, {3.0, 5.0, 7.0}), 1e-9},
      {"=TREND(A20:C20,,4)", 9.0, 1e-9},
      {"=TREND(M1:M5,K1:L5,A22:B22)", 16.0, 1e-9},
      {"=TREND(M1:M5,K1:L5,A22:B23)", arr(2, 1, {16.0, 1.0}), 1e-9},
      {"=TREND(M1:M5,K1:L5,D22:D23)", kNA},
      {"=TREND(I1:I4,H1:H4,\"x\")", err(ErrorCode::Value)},
      {"=TREND(I1:I4,H1:H4,1,FALSE)", 2.333333333333333, 1e-9},
  });
}

}  // namespace
