// The all-value statistics, hypothesis tests, probability extras and the older names.
#include <gtest/gtest.h>

#include "function_table.hpp"

using namespace tavro;
using namespace tavro::testing;

namespace {

// Passed as the optional third member of a case. A case whose expected value is given with few
// digits needs a looser one, such as 1e-7 for the F.TEST result 0.64831785.
constexpr double kTol = 1e-9;
const Value kNum = makeError(ErrorCode::Num);
const Value kVal = makeError(ErrorCode::Value);
const Value kDiv0 = makeError(ErrorCode::Div0);

// A text cell counts as 0, so A1:A5 averages 28 / 5 = 5.6, and a logical cell counts as 1 or 0. A
// text typed as an argument is read as a number instead: TRUE and "3" average (1 + 3) / 2 = 2, and
// "x" fails with #VALUE!.
TEST(StatisticsExtras, AllValueForms) {
  MapContext ctx;
  fillColumn(ctx, "A", 1, {10.0, 7.0, 9.0, 2.0, txt("Not available")});
  // TRUE enters as 1, so the mean is 0.4 and the sample variance is (0.16 + 0.04 + 0.36) / 2 =
  // 0.28.
  fillColumn(ctx, "B", 1, {0.0, 0.2, true});
  // The text "5" tells the two readings apart: MAXA would give 5 instead of 0.5 if text in a cell
  // were parsed.
  fillColumn(ctx, "C", 1, {false, 0.2, 0.5, txt("5")});
  // The squared deviations from the mean 1328.6 add up to 6788.4. The sample forms divide by 9 and
  // the population forms by 10, which gives 754.27 and 678.84.
  fillColumn(ctx, "D", 1,
             {1345.0, 1301.0, 1368.0, 1322.0, 1310.0, 1370.0, 1318.0, 1350.0, 1303.0, 1299.0});
  // With only this blank there is nothing to count: AVERAGEA divides by zero, while MAXA falls
  // back to 0.
  ctx.set("E1", Value());
  // An error in a cell becomes the result; it is not skipped as a blank is.
  ctx.set("E2", makeError(ErrorCode::NA));
  runCases(ctx, {
                    {"=AVERAGEA(A1:A5)", 5.6},
                    {"=AVERAGEA(A1:A4,E1)", 7.0},  // blanks are skipped
                    {"=AVERAGEA(TRUE,\"3\")", 2.0},
                    {"=AVERAGEA(1,\"x\")", kVal},
                    {"=AVERAGEA(A5)", 0.0},  // a cell's text counts as 0
                    {"=AVERAGEA(E1)", kDiv0},
                    {"=AVERAGEA(A1:A2,E2)", makeError(ErrorCode::NA)},
                    {"=MAXA(B1:B3)", 1.0},
                    {"=MAXA(C1:C4)", 0.5},  // the numeric text in a cell is 0
                    {"=MINA(C1:C4)", 0.0},
                    {"=MAXA(E1)", 0.0},
                    {"=STDEVA(D1:D10)", 27.463915719843, kTol},
                    {"=STDEVPA(D1:D10)", 26.054558142482, kTol},
                    {"=VARA(D1:D10)", 754.26666666667, kTol},
                    {"=VARPA(D1:D10)", 678.84, kTol},
                    {"=VARA(B1:B3)", 0.28, kTol},
                    {"=STDEVA(1)", kDiv0},
                });
}

TEST(StatisticsExtras, HypothesisTests) {
  MapContext ctx;
  // Type 1 of T.TEST pairs A with B row by row, so both need the same length, and B1:B8 against
  // nine values gives #N/A. Only 1 or 2 tails are accepted, hence #NUM! for 3.
  fillColumn(ctx, "A", 1, {3.0, 4.0, 5.0, 8.0, 9.0, 1.0, 2.0, 4.0, 5.0});
  fillColumn(ctx, "B", 1, {6.0, 19.0, 3.0, 2.0, 14.0, 4.0, 5.0, 17.0, 1.0});
  // The mean is 5.1 and Z.TEST returns the upper tail, so testing against 4 gives a small value
  // and testing against 6 gives one above 0.5. The optional third argument replaces the sample
  // deviation of about 2.6 with a known one.
  fillColumn(ctx, "C", 1, {3.0, 6.0, 7.0, 8.0, 6.0, 5.0, 4.0, 2.0, 1.0, 9.0});
  // The sample variances are 39.8 and 64.8. F.TEST is two-tailed: twice the upper tail 0.3242 of
  // their ratio gives 0.6483.
  fillColumn(ctx, "D", 1, {6.0, 7.0, 9.0, 15.0, 21.0});
  fillColumn(ctx, "E", 1, {20.0, 28.0, 31.0, 38.0, 40.0});
  // A 3 x 2 table of observed counts (F:G) and the expected ones (H:I).
  fillColumn(ctx, "F", 1, {58.0, 11.0, 10.0});
  fillColumn(ctx, "G", 1, {35.0, 25.0, 23.0});
  // Each expected count is row total times column total over the grand total, as in 93 * 79 / 162
  // = 45.35. Three rows and two columns leave 2 degrees of freedom. Both ranges must have the same
  // shape, so H1:I2 gives #N/A.
  fillColumn(ctx, "H", 1, {45.35, 17.56, 16.09});
  fillColumn(ctx, "I", 1, {47.65, 18.44, 16.91});
  runCases(ctx, {
                    {"=CONFIDENCE.NORM(0.05,2.5,50)", 0.69295191215, 1e-9},
                    {"=CONFIDENCE.NORM(0,2.5,50)", kNum},
                    {"=CONFIDENCE.T(0.05,1,50)", 0.28419685549, 1e-9},
                    {"=CONFIDENCE.T(0.05,1,1)", kDiv0},
                    {"=Z.TEST(C1:C10,4)", 0.090574196851, 1e-9},
                    {"=Z.TEST(C1:C10,6)", 0.86304338912, 1e-9},
                    {"=Z.TEST(C1:C10,4,2)", 0.040995160500191, 1e-9},
                    {"=T.TEST(A1:A9,B1:B9,2,1)", 0.19601578, 1e-7},
                    {"=T.TEST(A1:A9,B1:B9,1,2)", 0.095997943380198, 1e-9},
                    {"=T.TEST(A1:A9,B1:B9,2,3)", 0.202293923368678,
                     1e-9},  // fractional degrees of freedom
                    {"=T.TEST(A1:A9,B1:B9,3,1)", kNum},
                    {"=T.TEST(A1:A9,B1:B8,2,1)", makeError(ErrorCode::NA)},
                    {"=F.TEST(D1:D5,E1:E5)", 0.64831785, 1e-7},
                    {"=CHISQ.TEST(F1:G3,H1:I3)", 0.000308192, 1e-5},
                    {"=CHISQ.TEST(F1:G3,H1:I2)", makeError(ErrorCode::NA)},
                });
}

// The failing cases sit on the edges of the domains: FISHER has a pole at 1, and GAMMA has poles
// at zero and the negative integers but is defined between them, as at -3.75.
TEST(StatisticsExtras, ProbabilityExtras) {
  MapContext ctx;
  fillColumn(ctx, "A", 1, {0.0, 1.0, 2.0, 3.0});
  // These probabilities add up to 1, as PROB requires. One limit picks a single value, 0.1 for 2;
  // two limits include both ends, so 1 to 3 gives 0.3 + 0.1 + 0.4 = 0.8.
  fillColumn(ctx, "B", 1, {0.2, 0.3, 0.1, 0.4});
  // Adds up to 1.1, so PROB must refuse it with #NUM!.
  fillColumn(ctx, "C", 1, {0.2, 0.3, 0.1, 0.5});
  runCases(ctx, {
                    {"=FISHER(0.75)", 0.97295507452766, 1e-12},
                    {"=FISHER(1)", kNum},
                    {"=FISHERINV(0.972955074527657)", 0.75, 1e-12},
                    {"=GAMMA(2.5)", 1.3293403881791355, 1e-12},
                    {"=GAMMA(-3.75)", 0.2678661288614166, 1e-12},
                    {"=GAMMA(0)", kNum},
                    {"=GAMMA(-2)", kNum},
                    {"=GAMMALN(4)", 1.791759469228055, 1e-12},
                    {"=GAMMALN.PRECISE(0)", kNum},
                    {"=PROB(A1:A4,B1:B4,2)", 0.1, 1e-12},
                    {"=PROB(A1:A4,B1:B4,1,3)", 0.8, 1e-12},
                    {"=PROB(A1:A4,C1:C4,1,3)", kNum},
                    {"=PROB({1,2},{\"a\",\"b\"},1)", makeError(ErrorCode::Div0)},
                    {"=PROB(A1:A3,B1:B4,1)", makeError(ErrorCode::NA)},
                    {"=BINOM.DIST.RANGE(60,0.75,48)", 0.083974967, 1e-7},
                    {"=BINOM.DIST.RANGE(60,0.75,45,50)", 0.523629793, 1e-8},
                    {"=BINOM.DIST.RANGE(60,0.75,50,45)", kNum},
                });
}

// The older names keep their own argument rules. NORMSDIST takes no cumulative flag, so a second
// argument is #VALUE!. TDIST rejects a negative x and any tail count but 1 or 2, and TINV inverts
// the two-tailed form. CRITBINOM gives the smallest count whose cumulative probability reaches the
// target: 42/64 at 3 is below 0.75 and 57/64 at 4 is not.
TEST(StatisticsExtras, OlderNames) {
  MapContext ctx;
  fillColumn(ctx, "A", 1, {1.0, 2.0, 3.0, 4.0});
  runCases(ctx, {
                    {"=STDEV(A1:A4)", 1.2909944487358056, 1e-12},
                    {"=VARP(A1:A4)", 1.25, 1e-12},
                    {"=PERCENTILE(A1:A4,0.5)", 2.5},
                    {"=QUARTILE(A1:A4,1)", 1.75},
                    {"=RANK(3,A1:A4)", 2.0},
                    {"=MODE(1,2,2)", 2.0},
                    {"=NORMSDIST(1.333333)", 0.908788726, 1e-8},
                    {"=NORMSDIST(1,TRUE)", kVal},
                    {"=NORMDIST(42,40,1.5,TRUE)", 0.9087887802741321, kTol},
                    {"=LOGNORMDIST(4,3.5,1.2)", 0.039083555706800468, kTol},
                    {"=TDIST(1.959999998,60,2)", 0.054644930, 1e-7},
                    {"=TDIST(1.959999998,60,1)", 0.027322465, 1e-7},
                    {"=TDIST(-1,60,1)", kNum},
                    {"=TDIST(1,60,3)", kNum},
                    {"=TINV(0.054644930,60)", 1.959999998, 1e-7},
                    {"=CHIDIST(18.307,10)", 0.050000589091398120, kTol},
                    {"=CHIINV(0.05,10)", 18.307038053275147, kTol},
                    {"=FDIST(15.2069,6,4)", 0.0099999569972373114, kTol},
                    {"=FINV(0.01,6,4)", 15.206864861157530, kTol},
                    {"=BETADIST(2,8,10,1,3)", 0.6854705810117458, kTol},
                    {"=BETAINV(0.685470581,8,10,1,3)", 2.0, 1e-8},
                    {"=HYPGEOMDIST(1,4,8,20)", 0.36326109391124, kTol},
                    {"=NEGBINOMDIST(10,5,0.25)", 0.05504866037517786, kTol},
                    {"=BINOMDIST(6,10,0.5,FALSE)", 0.205078125, kTol},
                    {"=CRITBINOM(6,0.5,0.75)", 4.0},
                    {"=POISSON(2,5,FALSE)", 0.084224337488568, kTol},
                    {"=EXPONDIST(0.2,10,TRUE)", 0.8646647167633873, kTol},
                    {"=WEIBULL(105,20,100,TRUE)", 0.929581390069, 1e-9},
                    {"=GAMMADIST(10.00001131,9,2,TRUE)", 0.068094, 1e-5},
                    {"=CONFIDENCE(0.05,2.5,50)", 0.69295191215, 1e-9},
                    {"=PERCENTRANK(A1:A4,2)", 0.333},
                });
}

TEST(StatisticsExtras, ModesAndExponentialFits) {
  MapContext ctx;
  // These x values start at 11, so the LOGEST constant 495.3 is an extrapolation back to x = 0;
  // 495.3 * 1.4633^11 gives the first GROWTH value, about 32618.
  fillColumn(ctx, "A", 1, {11.0, 12.0, 13.0, 14.0, 15.0, 16.0});
  fillColumn(ctx, "B", 1, {33100.0, 47300.0, 69000.0, 102000.0, 150000.0, 220000.0});
  // An exponential fit works on logarithms, so the zero makes GROWTH fail with #NUM!.
  fillColumn(ctx, "C", 1, {1.0, 2.0, 0.0});
  // 2 and 3 both occur three times, so MODE.MULT returns the two as a column. Where no value
  // repeats it gives #N/A.
  fillColumn(ctx, "D", 1, {1.0, 2.0, 3.0, 4.0, 3.0, 2.0, 1.0, 2.0, 3.0});
  // New x values past the known ones: each step multiplies by the fitted base, so 320196.7 at 17
  // becomes 468536.1 at 18.
  fillColumn(ctx, "E", 1, {17.0, 18.0});
  runCases(ctx,
           {
               {"=MODE.MULT(D1:D9)", arr(2, 1, {2.0, 3.0})},
               {"=MODE.MULT(1,2,3)", makeError(ErrorCode::NA)},
               {"=GROWTH(B1:B6,A1:A6)",
                arr(6, 1,
                    {32618.20377, 47729.42261, 69841.30086, 102197.0734, 149542.4867, 218821.8762}),
                1e-8},
               {"=GROWTH(B1:B6,A1:A6,E1:E2)", arr(2, 1, {320196.7184, 468536.054}), 1e-8},
               {"=LOGEST(B1:B6,A1:A6)", arr(1, 2, {1.463275628, 495.3047702}), 1e-8},
               {"=GROWTH(C1:C3)", kNum},
           });
}

}  // namespace
