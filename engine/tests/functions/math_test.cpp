// Mathematics and trigonometry as formula tables.
#include <gtest/gtest.h>

#include <set>

#include "function_table.hpp"

using namespace tavro;
using namespace tavro::testing;

namespace {

// Checks mathematical and trigonometric formulas, with each test evaluating a table against a
// fresh mathBook. Rows without a tolerance must match exactly; kTol is given where the result goes
// through library functions or several roundings. Random functions cannot be compared with fixed
// values, so apart from their argument errors they are sampled and checked for range, shape and
// the volatile mark they leave on the context.
constexpr double kTol = 1e-14;
constexpr double kPi = 3.14159265358979323846;

MapContext mathBook() {
  MapContext ctx;
  fillColumn(ctx, "A", 1, {1.0, txt("2"), true});
  // A4 is skipped and stays blank. A direct reference to it is passed over, so GCD(C1,A4) is 10,
  // but inside A4:A5 it counts as zero, which makes the LCM 0 and leaves the GCD at 5.
  ctx.set("A5", 5.0);
  fillColumn(ctx, "C", 1, {10.0, 20.0});
  // One column gives three outcomes for functions that work element by element: SQRTPI returns 0
  // for the zero, "#VALUE!" for the text and "#NUM!" for -1, without one failure spoiling its
  // neighbours.
  fillColumn(ctx, "D", 1, {0.0, txt("x"), -1.0});
  return ctx;
}

// Signs separate the related functions: MOD follows the divisor, -3 - 2 * floor(-1.5) = 1;
// QUOTIENT cuts -3.5 to -3; INT goes down from -1.5 to -2. Results too large for a double, such as
// EXP(1000), become "#NUM!" rather than infinity. ABS of a range uses its first cell, unlike
// SQRTPI.
TEST(Mathematics, Elementary) {
  MapContext ctx = mathBook();
  runCases(ctx, {
      {"=ABS(-2)", 2.0}, {"=ABS(\"-3\")", 3.0}, {"=ABS(\"abc\")", err(ErrorCode::Value)}, {"=ABS(1/0)", err(ErrorCode::Div0)},
      {"=ABS(C1:C2)", 10.0}, {"=SIGN(-0.5)", -1.0}, {"=SIGN(0)", 0.0}, {"=SIGN(3)", 1.0},
      {"=SQRT(16)", 4.0}, {"=SQRT(-1)", err(ErrorCode::Num)},
      {"=SQRTPI(1)", std::sqrt(kPi), kTol}, {"=SQRTPI(-1)", err(ErrorCode::Num)}, {"=SQRTPI(1,2)", err(ErrorCode::Value)},
      {"=SQRTPI(D1:D3)", arr(3, 1, {0.0, err(ErrorCode::Value), err(ErrorCode::Num)})},
      {"=POWER(2,10)", 1024.0}, {"=POWER(-8,1/3)", err(ErrorCode::Num)}, {"=POWER(10,400)", err(ErrorCode::Num)},
      {"=EXP(1)", std::exp(1.0), kTol}, {"=EXP(1000)", err(ErrorCode::Num)},
      {"=LN(1)", 0.0}, {"=LN(0)", err(ErrorCode::Num)}, {"=LOG(1000)", 3.0}, {"=LOG(8,2)", 3.0, kTol},
      {"=LOG(8,1)", err(ErrorCode::Num)}, {"=LOG(8,-2)", err(ErrorCode::Num)}, {"=LOG(-8)", err(ErrorCode::Num)},
      {"=LOG10(0.001)", -3.0}, {"=LOG10(0)", err(ErrorCode::Num)},
      {"=MOD(-3,2)", 1.0}, {"=MOD(3,-2)", -1.0}, {"=MOD(5.5,2)", 1.5}, {"=MOD(5,0)", err(ErrorCode::Div0)},
      {"=MOD(6,3)", 0.0}, {"=QUOTIENT(-7,2)", -3.0}, {"=QUOTIENT(7,0)", err(ErrorCode::Div0)},
      {"=INT(-1.5)", -2.0}, {"=INT(1.9)", 1.0}, {"=PI()", kPi},
  });
}

// ROUND takes halves away from zero, and 1.005 must give 1.01 although its stored value lies
// slightly below the half. MROUND takes halves upwards: 5 by 2 is 6, but -5 by -2 is -4. For
// negative numbers the third argument reverses the direction, so CEILING of -4.5 moves from -4 to
// -5 and FLOOR from -5 to -4.
TEST(Mathematics, Rounding) {
  MapContext ctx = mathBook();
  runCases(ctx, {
      {"=ROUND(2.5,0)", 3.0}, {"=ROUND(-2.5,0)", -3.0}, {"=ROUND(1.005,2)", 1.01}, {"=ROUND(1.05*(0.0284+0.0046)-0.0284,4)", 0.0063}, {"=ROUND(1234.5,-2)", 1200.0},
      {"=ROUND(1.45,1.9)", 1.5}, {"=ROUND(7.5)", 8.0},
      {"=ROUNDUP(-1.21,1)", -1.3}, {"=ROUNDUP(7.123,1)", 7.2}, {"=ROUNDUP(1234567,-3)", 1235000.0},
      {"=ROUNDDOWN(7.123,-1)", 0.0}, {"=ROUNDDOWN(-1.29,1)", -1.2}, {"=ROUNDUP(1.5,400)", 1.5},
      // Binary noise of the scaling (4.35 * 100 = 434.99999999999994) must not move the result.
      {"=ROUNDUP(1.1,1)", 1.1}, {"=ROUNDDOWN(4.35,2)", 4.35}, {"=TRUNC(4.35,2)", 4.35},
      {"=TRUNC(-8.9)", -8.0}, {"=TRUNC(1234.5,-2)", 1200.0}, {"=TRUNC(0.123456,3)", 0.123},
      {"=MROUND(7,-2)", err(ErrorCode::Num)}, {"=MROUND(10,3)", 9.0}, {"=MROUND(5,2)", 6.0},
      {"=MROUND(-5,-2)", -4.0}, {"=MROUND(5,0)", 0.0}, {"=MROUND(,5)", err(ErrorCode::NA)}, {"=MROUND(5,)", err(ErrorCode::NA)}, {"=MROUND(1.3,0.2)", 1.4},
      {"=CEILING(-4.5,1)", -4.0}, {"=CEILING(-4.5,1,1)", -5.0}, {"=CEILING(4.5,-2)", 6.0}, {"=CEILING(4.5,0)", 0.0},
      {"=CEILING(2.1)", 3.0}, {"=CEILING.MATH(-4.5)", -4.0}, {"=CEILING(0.1+0.2,0.1)", 0.3},
      {"=FLOOR(-4.5,1)", -5.0}, {"=FLOOR(-4.5,1,1)", -4.0}, {"=FLOOR.MATH(2.5)", 2.0}, {"=FLOOR(7,2)", 6.0},
      {"=FLOOR(1/0,1)", err(ErrorCode::Div0)},
      {"=EVEN(1.5)", 2.0}, {"=EVEN(-1)", -2.0}, {"=EVEN(0)", 0.0}, {"=EVEN(2)", 2.0},
      {"=ODD(0)", 1.0}, {"=ODD(2)", 3.0}, {"=ODD(-1.5)", -3.0}, {"=ODD(1)", 1.0},
  });
}

// The limits come from the double type: 170! is the largest factorial that fits, and twice
// 9007199254740991 passes 2^53, beyond which whole numbers are no longer all exact. COMBIN(60,30)
// is above that too, hence its tolerance. COMBINA(3,2) equals COMBIN(4,2) = 6. Fractions are cut
// first, so COMBIN(5.9,2.9) is 10.
TEST(Mathematics, IntegersAndCounting) {
  MapContext ctx = mathBook();
  runCases(ctx, {
      {"=GCD(12,18)", 6.0}, {"=GCD()", 0.0}, {"=GCD(-1,2)", err(ErrorCode::Num)}, {"=GCD(12.7,18)", 6.0},
      {"=GCD(A1:A5)", err(ErrorCode::Value)}, {"=GCD(0,0)", 0.0},
      // Excel: a reference to a blank cell is passed over, blanks inside a range are zeros,
      // logicals and non-numeric texts are "#VALUE!", an empty argument "#N/A".
      {"=LCM(C1,C2,A4)", 20.0}, {"=GCD(C1,A4)", 10.0}, {"=LCM(A4)", err(ErrorCode::Value)},
      {"=LCM(A4:A5)", 0.0}, {"=GCD(A4:A5)", 5.0}, {"=LCM(A2,C1)", 10.0}, {"=LCM(A3,C1)", err(ErrorCode::Value)},
      {"=GCD({4,\"eight\",12})", err(ErrorCode::Value)}, {"=GCD({4,TRUE,12})", err(ErrorCode::Value)},
      {"=GCD(\"\",5)", err(ErrorCode::Value)}, {"=LCM(,5)", err(ErrorCode::NA)},
      {"=GCD(1E+100,1E+50)", err(ErrorCode::Num)}, {"=LCM(D2,2)", err(ErrorCode::Value)}, {"=GCD(C1:C2,\"15\")", 5.0},
      {"=LCM(4,6)", 12.0}, {"=LCM(0,5)", 0.0}, {"=LCM(3)", 3.0}, {"=LCM()", 0.0},
      {"=LCM(9007199254740991,2)", err(ErrorCode::Num)}, {"=LCM(4,-6)", err(ErrorCode::Num)},
      {"=FACT(5)", 120.0}, {"=FACT(0)", 1.0}, {"=FACT(5.9)", 120.0}, {"=FACT(-1)", err(ErrorCode::Num)},
      {"=FACT(171)", err(ErrorCode::Num)}, {"=FACT(170)", 7.257415615307994e306, 1e-13},
      {"=FACTDOUBLE(7)", 105.0}, {"=FACTDOUBLE(8)", 384.0}, {"=FACTDOUBLE(0)", 1.0}, {"=FACTDOUBLE(301)", err(ErrorCode::Num)},
      {"=COMBIN(5,2)", 10.0}, {"=COMBIN(5,5)", 1.0}, {"=COMBIN(2,5)", err(ErrorCode::Num)}, {"=COMBIN(-1,1)", err(ErrorCode::Num)},
      {"=COMBIN(60,30)", 118264581564861424.0, 1e-14}, {"=COMBIN(5.9,2.9)", 10.0},
      {"=COMBINA(3,2)", 6.0}, {"=COMBINA(0,0)", 1.0}, {"=COMBINA(0,1)", err(ErrorCode::Num)},
      {"=PERMUT(5,2)", 20.0}, {"=PERMUT(2,3)", err(ErrorCode::Num)}, {"=PERMUTATIONA(3,2)", 9.0},
      {"=PERMUTATIONA(3,5)", err(ErrorCode::Num)},
      {"=DELTA(5,5)", 1.0}, {"=DELTA(5)", 0.0}, {"=DELTA(0)", 1.0}, {"=DELTA()", err(ErrorCode::Value)},
      {"=DELTA(,1)", err(ErrorCode::Value)}, {"=DELTA(1,2,3)", err(ErrorCode::Value)},
      {"=GESTEP(5,4)", 1.0}, {"=GESTEP(-1)", 0.0}, {"=GESTEP(\"a\")", err(ErrorCode::Value)},
      {"=DELTA(C1:C2,10)", arr(2, 1, {1.0, 0.0})}, {"=GESTEP(15,C1:C2)", arr(2, 1, {1.0, 0.0})},
  });
}

// Fractional bounds are narrowed to the whole numbers between them: 1.5 to 2.5 leaves only 2,
// while 1.2 to 1.8 leaves none and is "#NUM!".
TEST(Mathematics, RandomNumbers) {
  MapContext ctx = mathBook();
  runCases(ctx, {
      {"=RANDBETWEEN(1,1)", 1.0}, {"=RANDBETWEEN(1.5,2.5)", 2.0}, {"=RANDBETWEEN(2,1)", err(ErrorCode::Num)},
      {"=RANDBETWEEN(1.2,1.8)", err(ErrorCode::Num)}, {"=RANDBETWEEN(1)", err(ErrorCode::Value)},
      {"=RANDARRAY(0)", err(ErrorCode::Value)}, {"=RANDARRAY(1.5)", err(ErrorCode::Value)},
      {"=RANDARRAY(1,1,5,5)", err(ErrorCode::Value)}, {"=RANDARRAY(1,1,1.2,1.8,TRUE)", err(ErrorCode::Value)},
      {"=RANDARRAY(1000,1000)", err(ErrorCode::Value)}, {"=RANDARRAY(1,1,0,1,FALSE,1)", err(ErrorCode::Value)},
  });
  // Read after the table above has run, so that its evaluations do not count towards the 200
  // expected below.
  int before = ctx.volatileMarks;
  std::set<double> seen;
  for (int i = 0; i < 200; ++i) {
    Value v = ctx.eval("=RANDBETWEEN(-2,2)");
    // Stops the test before std::get, which would throw on a result that is not a number.
    ASSERT_TRUE(isNumber(v));
    seen.insert(std::get<double>(v));
  }
  // Equality of the sets shows two things at once: both ends are reachable and nothing falls
  // outside. With even draws, the chance that one of five values is missing after 200 is about
  // 2e-19.
  EXPECT_EQ(seen, (std::set<double>{-2, -1, 0, 1, 2}));
  // Exactly one mark per evaluation is expected, neither none nor several.
  EXPECT_EQ(ctx.volatileMarks, before + 200);

  Value a = ctx.eval("=RANDARRAY(2,3,3,4,TRUE)");
  ASSERT_TRUE(isArray(a));
  const Array& grid = *std::get<ArrayPtr>(a);
  EXPECT_EQ(grid.rows, 2);
  EXPECT_EQ(grid.cols, 3);
  // In whole-number mode both bounds may occur, unlike the fractional mode below, where the upper
  // bound is excluded.
  for (const Value& v : grid.values) EXPECT_TRUE(sameValue(v, 3.0) || sameValue(v, 4.0));
  Value u = ctx.eval("=RANDARRAY(50,1,-1,1)");
  for (const Value& v : std::get<ArrayPtr>(u)->values) {
    double d = std::get<double>(v);
    EXPECT_TRUE(d >= -1 && d < 1) << d;
  }
  // Without arguments the result is a single number below 1; SUM reduces it to a scalar for the
  // comparison.
  EXPECT_TRUE(sameValue(ctx.eval("=SUM(RANDARRAY())<1"), true));
}

// ATAN2 takes x before y, the reverse of the C function: (-1,0) is pi and (0,-1) is -pi/2. With -0
// as y the answer must stay pi, where C's atan2 would return -pi for a negative zero.
TEST(Trigonometry, ScalarFunctions) {
  MapContext ctx = mathBook();
  runCases(ctx, {
      {"=SIN(0)", 0.0}, {"=COS(0)", 1.0}, {"=TAN(PI()/4)", 1.0, kTol}, {"=ATAN(1)", kPi / 4},
      {"=ASIN(1)", kPi / 2}, {"=ASIN(2)", err(ErrorCode::Num)}, {"=ACOS(-1)", kPi}, {"=ACOS(-1.01)", err(ErrorCode::Num)},
      {"=DEGREES(PI())", 180.0}, {"=RADIANS(180)", kPi}, {"=SIN(\"x\")", err(ErrorCode::Value)},
      {"=ATAN2(1,1)", kPi / 4}, {"=ATAN2(0,0)", err(ErrorCode::Div0)}, {"=ATAN2(-1,0)", kPi},
      {"=ATAN2(-1,-0)", kPi}, {"=ATAN2(0,-1)", -kPi / 2}, {"=ATAN2(1)", err(ErrorCode::Value)},
      {"=ATAN2(C1:C2,0)", arr(2, 1, {0.0, 0.0})},
  });
}

// COT and SEC refuse arguments from 2^27 = 134217728 in size; one below is accepted, with a wider
// tolerance. COSH(1000) overflows to "#NUM!", but its reciprocal SECH(1000) is 0. ACOT stays
// between 0 and pi, so ACOT(-1) is 3 pi / 4 and not the -pi / 4 that atan(1 / x) would give.
TEST(Trigonometry, HyperbolicAndReciprocal) {
  MapContext ctx = mathBook();
  runCases(ctx, {
      {"=SINH(1)", std::sinh(1.0), kTol}, {"=COSH(0)", 1.0}, {"=TANH(1)", std::tanh(1.0), kTol},
      {"=ASINH(1)", std::asinh(1.0), kTol}, {"=ACOSH(1)", 0.0}, {"=ACOSH(0.5)", err(ErrorCode::Num)},
      {"=ATANH(0.5)", std::atanh(0.5), kTol}, {"=ATANH(1)", err(ErrorCode::Num)}, {"=COSH(1000)", err(ErrorCode::Num)},
      {"=SINH(1,2)", err(ErrorCode::Value)}, {"=SINH()", err(ErrorCode::Value)},
      {"=COSH(D1:D3)", arr(3, 1, {1.0, err(ErrorCode::Value), std::cosh(1.0)})},
      {"=COT(0)", err(ErrorCode::Div0)}, {"=COT(1)", 1 / std::tan(1.0), kTol}, {"=COT(134217728)", err(ErrorCode::Num)},
      {"=COT(134217727)", 1 / std::tan(134217727.0), 1e-9},
      {"=COTH(0)", err(ErrorCode::Div0)}, {"=CSC(0)", err(ErrorCode::Div0)}, {"=CSCH(0)", err(ErrorCode::Div0)},
      {"=CSC(1)", 1 / std::sin(1.0), kTol}, {"=CSCH(1)", 1 / std::sinh(1.0), kTol}, {"=COTH(2)", 1 / std::tanh(2.0), kTol},
      {"=SEC(0)", 1.0}, {"=SECH(0)", 1.0}, {"=SEC(-134217728)", err(ErrorCode::Num)}, {"=SECH(1000)", 0.0},
      {"=ACOT(0)", kPi / 2}, {"=ACOT(-1)", 3 * kPi / 4, kTol}, {"=ACOT(1)", kPi / 4},
      {"=ACOTH(2)", 0.5493061443340549, kTol}, {"=ACOTH(1)", err(ErrorCode::Num)}, {"=ACOTH(-0.5)", err(ErrorCode::Num)},
  });
}

}  // namespace
