// Complex numbers as texts.
#include <gtest/gtest.h>

#include "function_table.hpp"

using namespace tavro;
using namespace tavro::testing;

namespace {

// Checks worksheet functions that carry complex numbers as text. Each table row pairs a formula
// with the value it must give, and runCases evaluates the rows against the test's own MapContext.
// The tables go from building and parsing texts, through arithmetic, to logarithms and
// trigonometry. Where a row expects text, the string fixes the printed digits and the suffix;
// where it takes out one part, it compares numbers, in some rows with a tolerance.
const Value kNum = makeError(ErrorCode::Num);
// Marks an argument of the wrong kind: a logical, a suffix other than i or j, or a mix of both
// suffixes. Text that can't be read as a complex number gives kNum instead.
const Value kVal = makeError(ErrorCode::Value);

// The sign that separates the parts must not be confused with an exponent's sign: "1E-3-2E+2i"
// splits before the 2, giving 0.001 and -200.
TEST(ComplexNumbers, WritingAndReading) {
  MapContext ctx;
  // This table uses A3 as a numeric suffix, which is refused, and B1, left unset, as an empty one,
  // which falls back to i.
  fillColumn(ctx, "A", 1, {txt("1+i"), txt("2-3i"), 4.0});
  runCases(ctx, {
                    {"=COMPLEX(3,4)", txt("3+4i")},
                    {"=COMPLEX(3,4,\"j\")", txt("3+4j")},
                    {"=COMPLEX(0,1)", txt("i")},
                    {"=COMPLEX(0,-1)", txt("-i")},
                    {"=COMPLEX(1,0)", txt("1")},
                    {"=COMPLEX(0,0)", txt("0")},
                    {"=COMPLEX(1.5,-2.25)", txt("1.5-2.25i")},
                    {"=COMPLEX(1,1,\"I\")", kVal},
                    {"=COMPLEX(1.23,9.5121,B1)", txt("1.23+9.5121i")},  // an empty suffix cell
                    {"=COMPLEX(1,2,0)", kVal}, {"=COMPLEX(1,2,A3)", kVal}, {"=COMPLEX(1,2,\"\")", txt("1+2i")},
                    {"=COMPLEX(1E-16,0)", txt("0.0000000000000001")},
                    {"=COMPLEX(1E-20,0)", txt("1E-20")},
                    {"=COMPLEX(1.2E-45,-3)", txt("1.2E-45-3i")},
                    {"=COMPLEX(0.00012,1.23456789)", txt("0.00012+1.23456789i")},
                    {"=COMPLEX(TRUE,1)", kVal},
                    {"=IMREAL(\"6-9i\")", 6.0},
                    {"=IMAGINARY(\"3+4i\")", 4.0},
                    {"=IMAGINARY(\"0-j\")", -1.0},
                    {"=IMAGINARY(\"i\")", 1.0},
                    {"=IMAGINARY(4)", 0.0},
                    {"=IMAGINARY(\"1E-3-2E+2i\")", -200.0},
                    {"=IMREAL(\"1E-3-2E+2i\")", 0.001},
                    {"=IMREAL(\"3+4k\")", kNum},
                    {"=IMREAL(\"3 + 4i\")", kNum},
                    {"=IMREAL(\"i3\")", kNum},
                    {"=IMREAL(TRUE)", kVal},
                    {"=IMABS(\"5+12i\")", 13.0},
                    {"=IMARGUMENT(\"3+4i\")", 0.92729521800161219, 1e-14},
                    {"=IMARGUMENT(\"0\")", makeError(ErrorCode::Div0)},
                    {"=IMCONJUGATE(\"3+4i\")", txt("3-4i")},
                    {"=IMCONJUGATE(\"-j\")", txt("j")},
                });
}

TEST(ComplexNumbers, Arithmetic) {
  MapContext ctx;
  // The range rows depend on these cells: the sum is 1+2+4 = 7 and 1-3 = -2, and A1 times A2 is
  // 2-3i+2i+3 = 5-i.
  fillColumn(ctx, "A", 1, {txt("1+i"), txt("2-3i"), 4.0});
  // A plain number has no suffix, so it can join i or j terms. The cube of 2+3i is exactly -46+9i,
  // yet the row expects the rounding residue in the last printed digit, so another way of
  // computing the power can fail here.
  runCases(ctx, {
                    {"=IMSUM(\"3+4i\",\"5-3i\")", txt("8+i")},
                    {"=IMSUM(A1:A3)", txt("7-2i")},
                    {"=IMSUM(\"1+i\",\"1+j\")", kVal},
                    {"=IMSUM(\"1+j\",2)", txt("3+j")},
                    {"=IMSUB(\"13+4i\",\"5+3i\")", txt("8+i")},
                    {"=IMPRODUCT(\"3+4i\",\"5-3i\")", txt("27+11i")},
                    {"=IMPRODUCT(A1:A2)", txt("5-i")},
                    {"=IMDIV(\"-238+240i\",\"10+24i\")", txt("5+12i")},
                    {"=IMDIV(\"1+i\",0)", kNum},
                    {"=IMPOWER(\"2+3i\",3)", txt("-46+9.00000000000001i")},
                    {"=IMPOWER(0,2)", txt("0")},
                    {"=IMPOWER(0,-1)", kNum},
                    {"=IMSQRT(\"1+i\")", txt("1.09868411346781+0.455089860562227i")},
                });
}

TEST(ComplexNumbers, Functions) {
  MapContext ctx;
  // Zero is refused where the function has no finite value there. The last row shows that the j
  // suffix survives a function call.
  runCases(ctx, {
                    {"=IMEXP(\"1+i\")", txt("1.46869393991589+2.28735528717884i")},
                    {"=IMLN(\"3+4i\")", txt("1.6094379124341+0.927295218001612i")},
                    {"=IMLN(0)", kNum},
                    {"=IMLOG10(\"3+4i\")", txt("0.698970004336019+0.402719196273373i")},
                    {"=IMLOG2(\"3+4i\")", txt("2.32192809488736+1.33780421245098i")},
                    {"=IMCOS(\"1+i\")", txt("0.833730025131149-0.988897705762865i")},
                    {"=IMSIN(\"4+3i\")", txt("-7.61923172032141-6.548120040911i")},
                    {"=IMREAL(IMTAN(\"1-2j\"))", 0.033812826079897, 1e-12},
                    {"=IMAGINARY(IMSINH(\"1-2j\"))", -1.40311925062204, 1e-12},
                    {"=IMAGINARY(IMCOSH(\"12+6i\"))", -22738.1055634432, 1e-12},
                    {"=IMREAL(IMCOT(\"1-2j\"))", 0.0327977555337526, 1e-12},
                    {"=IMREAL(IMCSC(\"1-2j\"))", 0.228375065599687, 1e-12},
                    {"=IMREAL(IMSEC(\"1-2j\"))", 0.151176298265577, 1e-12},
                    {"=IMREAL(IMSECH(\"1-2j\"))", -0.41314934426694, 1e-12},
                    {"=IMAGINARY(IMCSCH(\"1-2j\"))", 0.6354937992539, 1e-12},
                    {"=IMCSC(0)", kNum},
                    {"=IMCOT(0)", kNum},
                    {"=RIGHT(IMSIN(\"1-2j\"),1)", txt("j")},
                });
}

}  // namespace
