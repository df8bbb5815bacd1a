// Probability distributions and their inverses; reference values from high-precision
// evaluation of the defining formulas.
#include <gtest/gtest.h>

#include "function_table.hpp"

using namespace tavro;
using namespace tavro::testing;

namespace {

// Checks density, cumulative and inverse functions of continuous and discrete distributions
// against fixed reference values. Each test hands runCases a table of formulas, most of them with
// kTol as the tolerance and some with a looser or tighter one. Pairs of rows often check each
// other, since an inverse is given the probability that its distribution row produced. The last
// test has no reference value: it compares two routes to the same sum.
constexpr double kTol = 1e-9;
// Expected for parameters outside a distribution's domain, for infinite densities and for a
// NORM.DIST call with too few arguments.
const Value kNum = makeError(ErrorCode::Num);

TEST(Distributions, Normal) {
  MapContext ctx;
  // Without its flag, NORM.S.DIST gives the density, 1/sqrt(2*pi) at 0. Probabilities of exactly 0
  // and 1 are refused by the inverse, as the quantile would be infinite. GAUSS is the cumulative
  // value less 0.5.
  runCases(ctx, {
      {"=NORM.S.DIST(1.5,TRUE)", 0.93319279873114193, kTol},
      {"=NORM.S.DIST(-10,TRUE)", 7.6198530241605260e-24, 1e-7},
      {"=NORM.S.DIST(0,TRUE)", 0.5},
      {"=NORM.S.DIST(0)", 0.3989422804014327, kTol},
      {"=NORM.S.INV(0.975)", 1.9599639845400542, 1e-12},
      {"=NORM.S.INV(1E-10)", -6.3613409024040562, 1e-12},
      {"=NORM.S.INV(0)", kNum},
      {"=NORM.S.INV(1)", kNum},
      {"=NORM.DIST(42,40,1.5,FALSE)", 0.10934004978399575, kTol},
      {"=NORM.DIST(42,40,1.5,TRUE)", 0.9087887802741321, kTol},
      {"=NORM.DIST(42,40)", kNum},
      {"=NORM.DIST(42,40,-1,TRUE)", kNum},
      {"=NORM.INV(0.908789,40,1.5)", 42.000002198, 1e-8},
      {"=NORM.INV(0.5,40,0)", kNum},
      {"=PHI(0.75)", 0.30113743215480440, kTol},
      {"=GAUSS(2)", 0.47724986805182079, kTol},
      {"=LOGNORM.DIST(4,3.5,1.2,TRUE)", 0.039083555706800468, kTol},
      {"=LOGNORM.DIST(0,3.5,1.2,TRUE)", kNum},
      {"=LOGNORM.INV(0.039084,3.5,1.2)", 4.0000252186806354, kTol},
      {"=NORM.S.DIST(\"x\",TRUE)", err(ErrorCode::Value)},
      {"=NORM.S.DIST(1/0,TRUE)", err(ErrorCode::Div0)},
  });
}

TEST(Distributions, StudentChiSquaredAndF) {
  MapContext ctx;
  // The two-tailed value is twice the right tail: 2 * 0.0273225 = 0.0546449. T.DIST.2T refuses a
  // negative x, while T.DIST.RT accepts it and gives 1 - 0.0273225. The chi-squared density at 0
  // depends on the degrees of freedom: infinite for 1, hence the error, 0.5 for 2 and 0 for 3.
  runCases(ctx, {
      {"=T.DIST(1.5,5,TRUE)", 0.90304815987876328, kTol},
      {"=T.DIST(1.5,5,FALSE)", 0.12451734464635514, kTol},
      {"=T.DIST(0,5,TRUE)", 0.5},
      {"=T.DIST(1,0.5,TRUE)", kNum},
      {"=T.DIST.2T(1.96,60)", 0.054644929736529251, kTol},
      {"=T.DIST.2T(-1,60)", kNum},
      {"=T.DIST.RT(1.96,60)", 0.027322464868264626, kTol},
      {"=T.DIST.RT(-1.96,60)", 0.97267753513173537, kTol},
      {"=T.INV(0.75,2)", 0.81649658092772603, kTol},
      {"=T.INV(0.25,2)", -0.81649658092772603, kTol},
      {"=T.INV.2T(0.05,10)", 2.2281388519862747, kTol},
      {"=T.INV.2T(1,10)", 0.0, 1e-6},
      {"=T.INV.2T(0,10)", kNum},
      {"=CHISQ.DIST(0.5,1,TRUE)", 0.52049987781304654, kTol},
      {"=CHISQ.DIST(2,3,FALSE)", 0.20755374871029735, kTol},
      {"=CHISQ.DIST(0,2,FALSE)", 0.5},
      {"=CHISQ.DIST(0,1,FALSE)", kNum},
      {"=CHISQ.DIST(0,3,FALSE)", 0.0},
      {"=CHISQ.DIST(-1,3,TRUE)", kNum},
      {"=CHISQ.DIST.RT(18.307,10)", 0.050000589091398120, kTol},
      {"=CHISQ.DIST.RT(200,10)", 1.6139305336977305e-37, 1e-9},  // small upper tail keeps its digits
      {"=CHISQ.INV(0.93,1)", 3.2830202867595355, kTol},
      {"=CHISQ.INV.RT(0.05,10)", 18.307038053275147, kTol},
      {"=CHISQ.INV(1,10)", kNum},
      {"=F.DIST(15.2069,6,4,TRUE)", 0.99000004300276269, kTol},
      {"=F.DIST(15.2069,6,4,FALSE)", 0.0012237917087831732, kTol},
      {"=F.DIST.RT(15.2069,6,4)", 0.0099999569972373114, kTol},
      {"=F.DIST(-1,6,4,TRUE)", kNum},
      {"=F.INV(0.01,6,4)", 0.10930991412457854, kTol},
      {"=F.INV.RT(0.01,6,4)", 15.206864861157530, kTol},
  });
}

TEST(Distributions, BetaAndGamma) {
  MapContext ctx;
  // With bounds 1 and 3, x = 2 is rescaled to (2-1)/(3-1) = 0.5. The density must also be divided
  // by the width: 2.96753 / 2 = 1.48376. At x = 0 the gamma density is infinite for a shape below
  // 1, 1/scale = 0.5 for shape 1 and 0 above that; Weibull with shape 0.5 is refused at 0 for the
  // same reason.
  runCases(ctx, {
      {"=BETA.DIST(2,8,10,TRUE,1,3)", 0.6854705810546875, kTol},
      {"=BETA.DIST(2,8,10,FALSE,1,3)", 1.4837646484375, kTol},
      {"=BETA.DIST(1,8,10,FALSE,1,3)", 0.0},
      {"=BETA.DIST(4,8,10,TRUE,1,3)", kNum},
      {"=BETA.DIST(0.5,0,10,TRUE)", kNum},
      {"=BETA.INV(0.685470581,8,10,1,3)", 1.9999999999631427, kTol},
      {"=BETA.INV(1,8,10)", kNum},
      {"=GAMMA.DIST(10.00001131,9,2,FALSE)", 0.032639130418294002, kTol},
      {"=GAMMA.DIST(10.00001131,9,2,TRUE)", 0.068094003869787331, kTol},
      {"=GAMMA.DIST(0,1,2,FALSE)", 0.5},
      {"=GAMMA.DIST(0,0.5,2,FALSE)", kNum},
      {"=GAMMA.DIST(0,3,2,FALSE)", 0.0},
      {"=GAMMA.INV(0.068094,9,2)", 10.000011191437178, kTol},
      {"=GAMMA.INV(0.5,0,2)", kNum},
      {"=EXPON.DIST(0.2,10,TRUE)", 0.86466471676338731, kTol},
      {"=EXPON.DIST(0.2,10,FALSE)", 1.3533528323661269, kTol},
      {"=EXPON.DIST(-1,10,TRUE)", kNum},
      {"=WEIBULL.DIST(105,20,100,TRUE)", 0.92958139006927678, kTol},
      {"=WEIBULL.DIST(105,20,100,FALSE)", 0.035588864024504382, kTol},
      {"=WEIBULL.DIST(0,0.5,100,FALSE)", kNum},
  });
}

TEST(Distributions, Discrete) {
  MapContext ctx;
  // Counts are truncated, so 6.9 behaves as 6. BINOM.INV returns the smallest count whose
  // cumulative probability reaches the target: for 6 trials at 0.5, 3 gives 42/64 = 0.656 and 4
  // gives 57/64 = 0.891, so 0.75 yields 4. The hypergeometric density row is C(8,1) * C(12,3) /
  // C(20,4) = 1760/4845, and its cumulative row adds the 495/4845 for no success.
  runCases(ctx, {
      {"=BINOM.DIST(6,10,0.5,FALSE)", 0.205078125, kTol},
      {"=BINOM.DIST(6,10,0.5,TRUE)", 0.828125, kTol},
      {"=BINOM.DIST(6.9,10,0.5,TRUE)", 0.828125, kTol},
      {"=BINOM.DIST(10,10,0.5,TRUE)", 1.0},
      {"=BINOM.DIST(0,10,0,FALSE)", 1.0},
      {"=BINOM.DIST(3,10,1,TRUE)", 0.0},
      {"=BINOM.DIST(11,10,0.5,TRUE)", kNum},
      {"=BINOM.DIST(1,10,1.5,TRUE)", kNum},
      {"=BINOM.INV(6,0.5,0.75)", 4.0},
      {"=BINOM.INV(10,0.5,0)", 0.0},
      {"=BINOM.INV(10,0.5,1)", 10.0},
      {"=BINOM.INV(10,0.5,1.5)", kNum},
      {"=BINOM.INV(10000000,0.3,0.5)", 3000000.0, 1e-4},  // large n: searched, not summed
      {"=POISSON.DIST(2,5,TRUE)", 0.12465201948308114, kTol},
      {"=POISSON.DIST(2,5,FALSE)", 0.084224337488568339, kTol},
      // Excel: a mean of 0 is allowed (all mass at 0); a negative count is refused untruncated.
      {"=POISSON.DIST(2,0,FALSE)", 0.0}, {"=POISSON.DIST(0,0,FALSE)", 1.0}, {"=POISSON.DIST(2,0,TRUE)", 1.0},
      {"=POISSON.DIST(2,-1,TRUE)", kNum}, {"=POISSON.DIST(-0.000001,5,TRUE)", kNum},
      {"=NEGBINOM.DIST(10,5,0.25,FALSE)", 0.055048660375177860, kTol},
      {"=NEGBINOM.DIST(10,5,0.25,TRUE)", 0.31351405847817659, kTol},
      {"=NEGBINOM.DIST(10,0,0.25,TRUE)", kNum},
      {"=HYPGEOM.DIST(1,4,8,20,TRUE)", 0.46542827657378741, kTol},
      {"=HYPGEOM.DIST(1,4,8,20,FALSE)", 0.36326109391124871, kTol},
      {"=HYPGEOM.DIST(5,4,8,20,FALSE)", kNum},
      {"=HYPGEOM.DIST(1,4,8,0,FALSE)", kNum},
      // A long cumulative sum: walked from the sample value and stopped when terms vanish.
      {"=HYPGEOM.DIST(120100,300000,400000,1000000,TRUE)", 0.67281875221649990, 1e-7},
  });
}

// Relies on the cumulative value at 100001 being the one at 99999 plus the single probabilities of
// 100000 and 100001.
TEST(Distributions, LongSumsMatchShortOnes) {
  MapContext ctx;
  // Both sides of the term limit give the same cumulative negative binomial.
  Value summed = ctx.eval(
      "=NEGBINOM.DIST(99999,25000,0.2,TRUE)+NEGBINOM.DIST(100000,25000,0.2,FALSE)"
      "+NEGBINOM.DIST(100001,25000,0.2,FALSE)");
  // The same quantity in one call, with a count that lies beyond the limit.
  Value closed = ctx.eval("=NEGBINOM.DIST(100001,25000,0.2,TRUE)");
  // Must come first: std::get throws if either result is an error instead of a number.
  ASSERT_TRUE(isNumber(summed) && isNumber(closed));
  EXPECT_NEAR(std::get<double>(summed), std::get<double>(closed), 1e-9);
  // Rules out agreement on a degenerate value such as 0. The mean number of failures is 25000 *
  // 0.8 / 0.2 = 100000, so the cumulative probability here has to be near one half.
  EXPECT_GT(std::get<double>(summed), 0.4);
}

}  // namespace
