// Financial functions: annuities, schedules, cash flows, solvers and depreciation.
#include <gtest/gtest.h>

#include <cmath>

#include "../formula/map_context.hpp"
#include "tavro/coerce.hpp"

using namespace tavro;
using tavro::testing::MapContext;

namespace {

// Checks financial formulas by evaluating text through a MapContext and comparing the result with
// a stored value. Each test hands its table to runTable, which builds one context from flows and
// reads it for the whole table, so the rows share the same cells and do not depend on their order.
// Numbers are compared within a tolerance that scales with the expected size, while errors must
// match exactly. Several rows feed one function's result into another, so the functions are also
// checked against each other.
struct Case {
  const char* formula;
  Value expected;
};

Value err(ErrorCode c) { return makeError(c); }
const Value kNum = makeError(ErrorCode::Num);

MapContext flows() {
  MapContext ctx;
  // A1:A4 cash flows with a blank and a text; B1:B2 a two-value flow; C1:C2 their dates.
  ctx.set("A1", -100.0);
  ctx.set("A2", 30.0);
  // A3 is never set, so the range A1:A5 holds a blank and a text. Neither takes up a period in
  // NPV: 80 is divided by 1.331, the third power of 1.1, not the fourth.
  ctx.set("A4", 80.0);
  ctx.set("A5", std::string("note"));
  ctx.set("B1", -100.0);
  ctx.set("B2", 110.0);
  // The dates lie 365 days apart, exactly one year, so 110 discounted at 0.1 becomes 100 and XIRR
  // can be expected to return 0.1.
  ctx.set("C1", 45000.0);
  ctx.set("C2", 45365.0);
  // Both flows are positive, so no rate brings their sum to zero and the return solvers must
  // answer "#NUM!".
  ctx.set("D1", 100.0);
  ctx.set("D2", 110.0);
  ctx.set("E1", -100.0);
  ctx.set("E2", std::string("x"));
  return ctx;
}

void runTable(std::initializer_list<Case> cases, double tolerance = 1e-9) {
  MapContext ctx = flows();
  for (const auto& c : cases) {
    Value got = ctx.eval(c.formula);
    if (auto* want = std::get_if<double>(&c.expected)) {
      auto* d = std::get_if<double>(&got);
      // A fatal assertion, because the next line dereferences the pointer. It leaves runTable, so
      // later rows of that table are not evaluated; the other checks let the loop go on.
      ASSERT_TRUE(d) << c.formula << " gave " << toText(got);
      // The allowed error is relative above 1 and absolute below it. With 1e-8, an expected 1000
      // may be off by 1e-5 and an expected 0 by 1e-8; a purely relative bound would leave no room
      // around zero.
      EXPECT_NEAR(*d, *want, std::fmax(std::fabs(*want), 1.0) * tolerance) << c.formula;
    } else {
      EXPECT_TRUE(sameValue(got, c.expected)) << c.formula << " gave " << toText(got);
    }
  }
}

}  // namespace

// At rate 1 over 3 periods the debt grows by 8, so the payment is 100 * 8 / 7 = 114.29. Rate 0 has
// to take a linear path: (1000 + 100) / 10 = 110. Payment types 5 and -1 act like 1.
TEST(Finance, Annuities) {
  runTable({
      {"=PMT(1,3,100)", -114.28571428571429},
      {"=PMT(1,3,100,300,1)", -78.571428571428584}, {"=PMT(1,3,100,300,5)", -78.571428571428584},
      {"=PMT(0.2,3,-200,10,5)", 76.831501831501825}, {"=FV(0.1,2,-10,0,-1)", 23.1},
      {"=PMT(0.1,3,1000)", -402.11480362537764},
      {"=PMT(0,10,1000)", -100.0},
      {"=PMT(0,10,1000,100)", -110.0},
      {"=PMT(0.1,0,100)", kNum},
      {"=PMT(-1,3,100)", kNum},
      {"=PMT(\"a\",3,100)", err(ErrorCode::Value)},
      {"=FV(0.1,2,-100)", 210.0},
      {"=FV(0.1,2,-100,0,1)", 231.0},
      {"=FV(0,10,-5,-100)", 150.0},
      {"=FV(0.1,0,-100)", kNum},
      {"=PV(0.1,2,-100)", 173.55371900826447},
      {"=PV(0,10,-5,-100)", 150.0},
      {"=PV(0.1,0,-100)", kNum},
      {"=NPER(0.1,-200,1000)", 7.272540897341713},
      {"=NPER(0,-100,1000)", 10.0},
      {"=NPER(0,0,1000)", kNum},
      {"=NPER(-1,-100,1000)", kNum},
      {"=NPER(0.1,-100,1000)", kNum},
      {"=NPER(0.1,PMT(0.1,3,1000),1000)", 3.0},
  });
}

// Payments of 10 * 100 exactly repay 1000, so the rate is 0, the point where the annuity formula
// would divide by zero.
TEST(Finance, RateSolver) {
  runTable({
      {"=RATE(3,0,-100,133.1)", 0.1},
      {"=RATE(12,-100,1000)", 0.02922854076913353},
      {"=PV(RATE(12,-100,1000),12,-100)", 1000.0},
      {"=RATE(10,-100,1000)", 0.0},
      {"=RATE(0,-100,1000)", kNum},
      {"=RATE(3,100,100,100)", kNum},
  }, 1e-8);
}

TEST(Finance, Schedules) {
  runTable({
      {"=IPMT(0.1,1,3,1000)", -100.0},
      {"=PPMT(0.1,1,3,1000)", -302.11480362537764},
      {"=IPMT(0.1,3,3,1000)+PPMT(0.1,3,3,1000)", -402.11480362537764},
      {"=IPMT(0.1,1,3,1000,0,1)", 0.0},
      {"=PPMT(0.1,1,3,1000,0,1)", -365.5589123867066},
      // Excel takes period and term as given (checked against its saved values).
      {"=IPMT(0.1,2.9,3.5,1000)", -49.86363326069641}, {"=IPMT(0.1,3.9,3,1000)", -3.8143571953086166},
      {"=IPMT(0.01,1.0001,36,8000,0,1)", -79.2077378295619}, {"=IPMT(0.01,0.99999,36,8000)", kNum},
      {"=CUMPRINC(0.01,36,8000,1.2,8.53,1)", -1339.65792981699}, {"=CUMIPMT(0.1,3,1000,2.2,2.7,0)", 0.0},
      {"=CUMIPMT(0.1,3,1000,5.1,5,0)", kNum}, {"=CUMIPMT(0.1,3,1000,1,3,1.2)", kNum},
      {"=IPMT(0.1,4,3,1000)", kNum},
      {"=IPMT(0.1,0,3,1000)", kNum},
      {"=IPMT(0.1,1,3,1000,0,2)", kNum},
      {"=CUMIPMT(0.1,3,1000,1,3,0)", -206.34441087613292},
      {"=CUMPRINC(0.1,3,1000,1,3,0)", -1000.0},
      {"=CUMPRINC(0.1,3,1000,2,2,1)", -302.11480362537725},
      {"=CUMIPMT(0,3,1000,1,3,0)", kNum},
      {"=CUMIPMT(0.1,3,-1000,1,3,0)", kNum},
      {"=CUMIPMT(0.1,3,1000,2,1,0)", kNum},
      {"=CUMIPMT(0.1,3,1000,1,4,0)", kNum},
  });
}

// NPV discounts even its first flow, while XNPV and IRR leave theirs as it is. That is why the
// round trip adds A1 outside NPV.
TEST(Finance, CashFlows) {
  runTable({
      {"=NPV(0.1,100)", 90.909090909090907}, {"=NPV(0.1,Z1,100)", 90.909090909090907},  // empty cells are no period
      {"=NPV(0.1,-100,110)", 0.0},
      {"=NPV(0.1,A1:A5)", -100 / 1.1 + 30 / 1.21 + 80 / 1.331},
      {"=NPV(0.1,\"5\",TRUE)", 5 / 1.1},
      {"=NPV(-1,100)", kNum},
      {"=NPV(0.1,100,NA())", err(ErrorCode::NA)},
      {"=XNPV(0.1,B1:B2,C1:C2)", -100 + 110 / 1.1},
      {"=XNPV(0.1,B1:B2,C1:C1)", kNum},
      {"=XNPV(0.1,E1:E2,C1:C2)", err(ErrorCode::Value)},
      {"=XNPV(-1,B1:B2,C1:C2)", kNum},
      {"=IRR(B1:B2)", 0.1},
      {"=IRR(A1:A5)", 0.056917857360852746},
      {"=NPV(IRR(A1:A5),A2:A5)+A1", 0.0},
      {"=IRR(D1:D2)", kNum},
      {"=IRR(B1:B1)", kNum},
      {"=IRR(B1:B2,-0.5)", 0.1}, {"=IRR(B1:B2,-1)", err(ErrorCode::Value)},
      // Newton's method from 0.1 does not reach these negative rates; the bracketed search does.
      {"=IRR({-5,1})", -0.8}, {"=IRR({-2,1})", -0.5}, {"=IRR({-20,5,5,-10,5})", -0.44892834955312866},
      {"=XIRR(B1:B2,C1:C2)", 0.1},
      {"=XIRR(D1:D2,C1:C2)", kNum},
      {"=XIRR(B1:B2,C1:C1)", kNum},
  }, 1e-8);
}

// Declining balance stops at the salvage value: after four periods at 40% the book value is 129.6,
// so the fifth takes 29.6 rather than 51.84.
TEST(Finance, RatesAndDepreciation) {
  runTable({
      {"=EFFECT(0.1,4)", 0.103812890625},
      {"=EFFECT(0.1,4.9)", 0.103812890625},
      {"=NOMINAL(0.103812890625,4)", 0.1},
      {"=EFFECT(0,4)", kNum},
      {"=NOMINAL(0.1,0.5)", kNum},
      {"=RRI(2,100,121)", 0.1},
      {"=RRI(0,100,121)", kNum},
      {"=RRI(2,100,-1)", kNum},
      {"=SLN(1000,100,9)", 100.0},
      {"=SLN(1,1,0)", kNum},
      {"=SYD(1000,100,9,1)", 180.0},
      {"=SYD(1000,100,9,10)", kNum},
      {"=DDB(1000,100,5,1)", 400.0},
      {"=DDB(1000,100,5,2)", 240.0},
      {"=DDB(1000,100,5,5)", 29.6},
      {"=DDB(1000,100,5,2.9)", 240.0},
      {"=DDB(1000,100,5,1,3)", 600.0},
      {"=DDB(1000,100,5,3,3)", 60.0},
      {"=DDB(1000,100,5,6)", kNum},
      {"=DDB(-1,100,5,1)", kNum},
      {"=DDB(1000,100,5,1,0)", kNum},
  });
}

// Period counts far beyond what a walk could cover come back at once and agree with the
// schedule's own identities.
TEST(Finance, HugePeriodCountsAreBounded) {
  // Total interest minus total payments leaves the loan, 1000. In the last row the book value
  // reaches the salvage of 500 long before the final period, so nothing remains to write off.
  runTable({
      {"=CUMPRINC(1E-6,1E7,1000,1,1E7,0)", -1000.0},
      {"=CUMIPMT(1E-6,1E7,1000,1,1E7,0)-1E7*PMT(1E-6,1E7,1000)", 1000.0},
      {"=IPMT(1E-6,1E7,1E7,1000)+PPMT(1E-6,1E7,1E7,1000)", -0.0010000454022180679},
      {"=DDB(1000,0,1E12,1E12)", 2.70682542135179e-10},
      {"=DDB(1000,500,1E12,1E12)", 0.0},
  }, 1e-6);
}
