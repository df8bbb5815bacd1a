// ROMAN, ARABIC, BASE, DECIMAL; the sign-free rounding functions, MULTINOMIAL, SERIESSUM, RAND.
#include <gtest/gtest.h>

#include "function_table.hpp"

using namespace tavro;
using namespace tavro::testing;

namespace {

// Evaluates formulas that turn numbers into Roman or other-base text and back, then
// sign-independent rounding, multinomials and power series, comparing each result with a listed
// value. The two error constants separate the kinds of refusal: Roman conversions reject input
// with Value, while out-of-range bases and digits give Num. Only the last test fills cells; the
// others pass all input as literals.
const Value kNum = makeError(ErrorCode::Num);
const Value kVal = makeError(ErrorCode::Value);

TEST(Numerals, Roman) {
  MapContext ctx;
  // The second argument picks how far the numeral is shortened, from 0 (classic) to 4. For 499,
  // form 1 reads LD+VL+IV = 450+45+4, form 3 reads VD+IV = 495+4 and form 4 is just ID = 500-1.
  // TRUE stands for form 0 and FALSE for form 4. Zero gives empty text; 4000 and negative numbers
  // are refused.
  runCases(ctx, {
                    {"=ROMAN(499)", txt("CDXCIX")},
                    {"=ROMAN(499,1)", txt("LDVLIV")},
                    {"=ROMAN(499,2)", txt("XDIX")},
                    {"=ROMAN(499,3)", txt("VDIV")},
                    {"=ROMAN(499,4)", txt("ID")},
                    {"=ROMAN(499,TRUE)", txt("CDXCIX")},
                    {"=ROMAN(499,FALSE)", txt("ID")},
                    {"=ROMAN(3999,1)", txt("MMMLMVLIV")},
                    {"=ROMAN(2596,1)", txt("MMDVCI")},
                    {"=ROMAN(99,1)", txt("VCIV")},
                    {"=ROMAN(5.32)", txt("V")},
                    {"=ROMAN(0)", txt("")},
                    {"=ROMAN(4000)", kVal},
                    {"=ROMAN(-13)", kVal},
                    {"=ROMAN(10,5)", kVal},
                    {"=ROMAN(10,\"2\")", txt("X")},
                });
}

TEST(Numerals, Arabic) {
  MapContext ctx;
  // A smaller letter before a larger one is subtracted, whatever the pair: XIXI reads X+IX+I =
  // 10+9+1 = 20 and ICIC reads 99+99 = 198. Case and outer spaces are ignored. Numbers and
  // booleans are refused rather than read as text.
  runCases(ctx, {
                    {"=ARABIC(\"LVII\")", 57.0},
                    {"=ARABIC(\"mcmxii\")", 1912.0},
                    {"=ARABIC(\"-MMXI\")", -2011.0},
                    {"=ARABIC(\" X \")", 10.0},
                    {"=ARABIC(\"\")", 0.0},
                    {"=ARABIC(\"IM\")", 999.0},  // non-standard forms read by subtraction
                    {"=ARABIC(\"XIXI\")", 20.0},
                    {"=ARABIC(\"ICIC\")", 198.0},
                    {"=ARABIC(\"A\")", kVal},
                    {"=ARABIC(10)", kVal},
                    {"=ARABIC(TRUE)", kVal},
                    {"=ARABIC(ROMAN(1999,3))", 1999.0},
                });
}

TEST(Numerals, BaseAndDecimal) {
  MapContext ctx;
  // BASE drops fractions and pads with leading zeros to the length in its third argument: 12.567
  // becomes 1100, then 0001100. DECIMAL ignores case, so "zap" in base 36 is 35*1296 + 10*36 + 25
  // = 45745. It also accepts a number and reads its digits, but a digit the base lacks, such as 2
  // in base 2, is an error.
  runCases(ctx, {
                    {"=BASE(7,2)", txt("111")},
                    {"=BASE(100,16)", txt("64")},
                    {"=BASE(15,2,10)", txt("0000001111")},
                    {"=BASE(12.567,2,7)", txt("0001100")},
                    {"=BASE(123456789,36)", txt("21I3V9")},
                    {"=BASE(20,10.9)", txt("20")},
                    {"=BASE(-1,2)", kNum},
                    {"=BASE(10,1)", kNum},
                    {"=BASE(10,37)", kNum},
                    {"=BASE(10,2,256)", kNum},
                    {"=DECIMAL(\"FF\",16)", 255.0},
                    {"=DECIMAL(111,2)", 7.0},
                    {"=DECIMAL(\"zap\",36)", 45745.0},
                    {"=DECIMAL(\"12\",2)", kNum},
                    {"=DECIMAL(\"FF\",37)", kNum},
                });
}

TEST(Numerals, PreciseRoundingAndSeries) {
  MapContext ctx;
  fillColumn(ctx, "A", 1, {2.0, 3.0, 4.0});
  // The first four coefficients of the cosine series, rounded. With powers 0, 2, 4 and 6 they
  // approximate cos(pi/4), so the expected 0.70710321482 is the four-term sum and not the exact
  // cosine.
  fillColumn(ctx, "B", 1, {1.0, -0.5, 0.041666667, -0.001388889});
  // The text sits after a valid coefficient, so the whole range has to be checked before a sum is
  // returned.
  fillColumn(ctx, "C", 1, {1.0, txt("a")});
  // The sign of the step is ignored, so CEILING.PRECISE(-4.3,-2) goes up to -4. MULTINOMIAL(2,3,4)
  // is 9!/(2!*3!*4!) = 362880/288 = 1260. For 100 and 100 the answer fits a double but 200! does
  // not, so dividing plain factorials would overflow. SERIESSUM(2,1,1,A1:A3) raises the power by
  // one per cell: 4+12+32 = 48.
  runCases(ctx, {
                    {"=CEILING.PRECISE(4.3)", 5.0},
                    {"=CEILING.PRECISE(-4.3)", -4.0},
                    {"=CEILING.PRECISE(4.3,-2)", 6.0},
                    {"=CEILING.PRECISE(-4.3,-2)", -4.0},
                    {"=CEILING.PRECISE(4.3,0)", 0.0},
                    {"=ISO.CEILING(-4.3,2)", -4.0},
                    {"=ISO.CEILING(4.35*100,1)", 435.0},
                    {"=FLOOR.PRECISE(-3.2,-1)", -4.0},
                    {"=FLOOR.PRECISE(3.2)", 3.0},
                    {"=FLOOR.PRECISE(3.2,0)", 0.0},
                    {"=FLOOR.PRECISE(\"x\")", kVal},
                    {"=MULTINOMIAL(2,3,4)", 1260.0},
                    {"=MULTINOMIAL(A1:A3)", 1260.0},
                    {"=MULTINOMIAL(2.9,3)", 10.0},
                    {"=MULTINOMIAL(-1,2)", kNum},
                    {"=MULTINOMIAL(100,100)", 9.0548514656103225e58, 1e-12},
                    {"=MULTINOMIAL(\"a\",1)", kVal},
                    {"=SERIESSUM(PI()/4,0,2,B1:B4)", 0.70710321482, 1e-9},
                    {"=SERIESSUM(2,1,1,A1:A3)", 2 * 2.0 + 3 * 4.0 + 4 * 8.0},
                    {"=SERIESSUM(2,1,1,C1:C2)", kVal},
                    {"=AND(RAND()>=0,RAND()<1)", true},
                });
}

}  // namespace
