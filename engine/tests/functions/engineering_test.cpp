// Number systems, bit operations, the error function and the Bessel functions.
#include <gtest/gtest.h>

#include "function_table.hpp"

using namespace tavro;
using namespace tavro::testing;

namespace {

// Evaluates engineering formulas and compares the results with fixed values, exactly unless a case
// carries a tolerance as its third field. That tolerance is multiplied by the larger of 1 and the
// expected magnitude, so it is relative for large numbers and absolute for those below 1. The two
// error constants are shared by all the tests and never change. Each test builds its own context,
// so A1 is blank in some tests and a logical in others, and a case moved between tests may change
// meaning.
const Value kNum = makeError(ErrorCode::Num);
const Value kVal = makeError(ErrorCode::Value);

// Ten digits are the limit, and a full ten-digit input whose top bit is set is negative in two's
// complement. For binary, 1111111111 is 1023 - 1024 = -1 and 1000000000 is 512 - 1024 = -512,
// which gives a range of -512 to 511. Ten octal digits hold 30 bits and ten hexadecimal digits
// hold 40, so their lowest values are -2^29 and -2^39.
TEST(Engineering, NumberSystems) {
  MapContext ctx;
  // A reference to this cell still counts as a supplied argument. Leaving places out altogether
  // gives the shortest form instead, as when 1110 becomes E.
  ctx.set("A1", Value());  // an empty cell given as places
  // Places pads with zeros and is truncated first: 11111011 is FB, so 4 gives 00FB, 2.9 acts as 2,
  // and 1 is too narrow and fails. Decimal input is truncated too, so 511.9 still fits in binary
  // as 511. Nine F digits are a positive 2^36 - 1, not a negative number, and exceed the octal
  // maximum of 2^29 - 1, hence the error.
  runCases(ctx, {
                    {"=BIN2DEC(\"1100100\")", 100.0},
                    {"=BIN2DEC(1100100)", 100.0},
                    {"=BIN2DEC(\"1111111111\")", -1.0},
                    {"=BIN2DEC(\"1000000000\")", -512.0},
                    {"=BIN2DEC(\"\")", 0.0},
                    {"=BIN2DEC(\"12\")", kNum},
                    {"=BIN2DEC(10000000000)", kNum},  // eleven digits
                    {"=BIN2DEC(2.5)", kNum},
                    {"=BIN2DEC(-1)", kNum},
                    {"=BIN2DEC(TRUE)", kVal},
                    {"=BIN2HEX(\"11111011\",4)", txt("00FB")},
                    {"=BIN2HEX(\"1110\")", txt("E")},
                    {"=BIN2HEX(\"1111111111\")", txt("FFFFFFFFFF")},
                    {"=BIN2HEX(\"1111111111\",2)", txt("FFFFFFFFFF")},  // negatives ignore places
                    {"=BIN2HEX(\"1111111111\",11)", kNum},  // but places must still be 1 to 10
                    {"=BIN2HEX(\"11111011\",1)", kNum},
                    {"=BIN2HEX(\"11111011\",2.9)", txt("FB")},
                    {"=BIN2HEX(\"11111011\",TRUE)", kVal},
                    {"=BIN2HEX(\"11111011\",A1)", kNum},  // a given blank places is 0
                    {"=BIN2OCT(\"1001\",3)", txt("011")},
                    {"=DEC2BIN(9,4)", txt("1001")},
                    {"=DEC2BIN(-100)", txt("1110011100")},
                    {"=DEC2BIN(511.9)", txt("111111111")},
                    {"=DEC2BIN(512)", kNum},
                    {"=DEC2BIN(-513)", kNum},
                    {"=DEC2BIN(\"12\")", txt("1100")},
                    {"=DEC2BIN(TRUE)", kVal},
                    {"=DEC2HEX(100,4)", txt("0064")},
                    {"=DEC2HEX(-54)", txt("FFFFFFFFCA")},
                    {"=DEC2HEX(64,1)", kNum},
                    {"=DEC2HEX(549755813887)", txt("7FFFFFFFFF")},
                    {"=DEC2HEX(549755813888)", kNum},
                    {"=DEC2OCT(58,3)", txt("072")},
                    {"=DEC2OCT(-100)", txt("7777777634")},
                    {"=DEC2OCT(536870912)", kNum},
                    {"=HEX2BIN(\"F\",8)", txt("00001111")},
                    {"=HEX2BIN(\"FFFFFFFFFF\")", txt("1111111111")},
                    {"=HEX2BIN(\"FFFFFFFE00\")", txt("1000000000")},
                    {"=HEX2BIN(\"200\")", kNum},
                    {"=HEX2DEC(\"a5\")", 165.0},
                    {"=HEX2DEC(\"FFFFFFFF5B\")", -165.0},
                    {"=HEX2DEC(\"QWERTY\")", kNum},
                    {"=HEX2DEC(8000000000)", -549755813888.0},
                    {"=HEX2OCT(\"3B4E\")", txt("35516")},
                    {"=HEX2OCT(\"FFFFFFFF00\")", txt("7777777400")},
                    {"=HEX2OCT(\"FFFFFFFFF\")", kNum},
                    {"=OCT2BIN(3,3)", txt("011")},
                    {"=OCT2BIN(7777777000)", txt("1000000000")},
                    {"=OCT2DEC(7777777533)", -165.0},
                    {"=OCT2DEC(4000000000)", -536870912.0},
                    {"=OCT2DEC(8)", kNum},
                    {"=OCT2HEX(100,4)", txt("0040")},
                    {"=OCT2HEX(7777777533)", txt("FFFFFFFF5B")},
                });
}

// Operands must be whole, non-negative and below 2^48, so 2^48 - 1 is accepted while 2^48, -1 and
// 12.5 are not. A negative shift reverses the direction: a right shift of 145 by -3 is 145 * 8 =
// 1160.
TEST(Engineering, Bits) {
  MapContext ctx;
  // Read through a reference, the logical counts as 1, which is why BITOR(A1,4) is 5.
  ctx.set("A1", true);
  // Shift counts are truncated, so 34.67 gives 12 * 2^34 = 206158430208. A result past the 48-bit
  // limit is an error, but bits shifted out on the right simply vanish: -53 yields 0. A count of
  // 54 is refused outright even though its result would also be 0.
  runCases(ctx, {
                    {"=BITAND(13,25)", 9.0},
                    {"=BITOR(23,10)", 31.0},
                    {"=BITXOR(5,3)", 6.0},
                    {"=BITAND(2^48-1,1)", 1.0},
                    {"=BITAND(2^48,1)", kNum},
                    {"=BITAND(-1,1)", kNum},
                    {"=BITAND(12.5,3)", kNum},
                    {"=BITOR(A1,4)", 5.0},
                    {"=BITAND(\"123\",456)", 72.0},
                    {"=BITLSHIFT(4,2)", 16.0},
                    {"=BITLSHIFT(12,34.67)", 206158430208.0},
                    {"=BITLSHIFT(12,45)", kNum},  // beyond 2^48
                    {"=BITLSHIFT(12,-2)", 3.0},
                    {"=BITRSHIFT(13,2)", 3.0},
                    {"=BITRSHIFT(145,-3)", 1160.0},
                    {"=BITRSHIFT(12,54)", kNum},
                    {"=BITLSHIFT(12,-53)", 0.0},
                });
}

// With two limits the result is erf(upper) - erf(lower), so a lower limit of 7 and a blank upper
// one give 0 - 1 = -1. With one argument the lower limit is 0.
TEST(Engineering, ErrorFunction) {
  MapContext ctx;
  ctx.set("A1", Value());
  // Numeric text in a cell is converted, so ERF(A2) must equal ERF(1), while a typed TRUE is
  // rejected.
  ctx.set("A2", std::string("1"));
  runCases(ctx, {
                    {"=ERF(0.745)", 0.70792892009573771, 1e-14},
                    {"=ERF(1)", 0.84270079294971489, 1e-14},
                    {"=ERF(0,5)", 0.99999999999846256, 1e-14},
                    {"=ERF(7,A1)", -1.0, 1e-14},  // a blank upper limit is 0
                    {"=ERF(A2)", 0.84270079294971489, 1e-14},
                    {"=ERF(TRUE)", kVal},
                    {"=ERFC(1)", 0.15729920705028513, 1e-14},
                    {"=ERFC(6)", 2.1519736712498925e-17, 1e-12},
                    {"=ERF.PRECISE(-2)", -0.99532226501895271, 1e-14},
                    {"=ERFC.PRECISE(-2)", 1.9953222650189528, 1e-14},
                });
}

// The order is truncated, so 1.999 means order 1, and a negative order is an error. For a negative
// argument, odd orders change sign and even ones do not: BESSELJ(-1,2) equals BESSELJ(1,2).
// BESSELK needs an argument above zero.
TEST(Engineering, Bessel) {
  MapContext ctx;
  // Reference values are those of the classic polynomial approximations, which is what saved
  // workbooks carry (J0 at 0 is 1.0000000028, not 1).
  runCases(ctx, {
                    {"=BESSELJ(0,0)", 1.00000000283141, 1e-12},
                    {"=BESSELJ(0.2,7)", 1.9816482028036027e-11, 1e-10},
                    {"=BESSELJ(-1,3)", -1.9563353982687996e-2, 1e-10},
                    {"=BESSELJ(-1,2)", 0.11490348499246938, 1e-10},
                    {"=BESSELJ(1,1.999)", 0.44005058567713012, 1e-10},
                    {"=BESSELJ(2,30)", 3.6502562664740967e-33, 1e-10},
                    {"=BESSELI(0.2,0)", 1.0100250221205638, 1e-12},
                    {"=BESSELI(-0.5,7)", -1.2205089484117688e-8, 1e-10},
                    {"=BESSELI(32,10)", 1158284935385.1838, 1e-10},
                    {"=BESSELK(2,0)", 0.11389388, 1e-12},
                    {"=BESSELK(0.2,10)", 1812385260963317.5, 1e-10},
                    {"=BESSELK(1E-10,1)", 10000000000.0, 1e-10},
                    {"=BESSELK(0,1)", kNum},
                    {"=BESSELK(-1,1)", kNum},
                    {"=BESSELY(2.9,7)", -24.487502168711949, 1e-10},
                    {"=BESSELY(32,10)", -0.1417774805939537, 1e-10},
                    {"=BESSELY(1.5,12)", -422217415.93450242, 1e-10},
                    {"=BESSELJ(1,-1)", kNum},
                    {"=BESSELI(TRUE,1)", kVal},
                    {"=BESSELJ(\"1\",2)", 0.11490348499246938, 1e-10},
                });
}

TEST(Engineering, DeltaAndGestepRejectLogicals) {
  MapContext ctx;
  // Unlike in the bit functions, a logical is refused here even when it comes from a cell. Numeric
  // text is still converted, so "3" equals 3.
  ctx.set("A1", true);
  runCases(ctx, {
                    {"=DELTA(A1,1)", kVal},
                    {"=GESTEP(1,TRUE)", kVal},
                    {"=DELTA(\"3\",3)", 1.0},
                    {"=POWER(0,0)", kNum},
                    {"=POWER(0,-1)", makeError(ErrorCode::Div0)},
                    {"=POWER(0,2)", 0.0},
                });
}

}  // namespace
