// Evaluations whose work grows with an argument's value, or without end, finish quickly with an
// error value instead of freezing the program.
#include <gtest/gtest.h>

#include "../functions/function_table.hpp"
#include "formula/eval_budget.hpp"
#include "tavro/formula.hpp"

using namespace tavro;
using namespace tavro::testing;

namespace {

// Calls itself twice per level: 2^41 calls without a bound on the work.
constexpr const char* kTwice = "LET(f,LAMBDA(g,n,IF(n=0,1,g(g,n-1)+g(g,n-1))),f(f,40))";

TEST(EvalBudget, ValueProportionalLoopsHaveClosedBounds) {
  MapContext ctx;
  runCases(ctx, {
                    {"=COMBIN(1E15,5E14)", err(ErrorCode::Num)},
                    {"=COMBIN(1E9,5E8)", err(ErrorCode::Num)},
                    {"=COMBINA(1E15,5E14)", err(ErrorCode::Num)},
                    {"=MULTINOMIAL(5E14,5E14)", err(ErrorCode::Num)},
                    {"=PERMUT(1E15,5E14)", err(ErrorCode::Num)},
                    // Results near the top of the number range are still exact where they were.
                    {"=COMBIN(1030,515)", err(ErrorCode::Num)},
                    {"=COMBIN(1000,10)", 263409560461970212832400.0, 1e-12},
                    {"=COMBIN(60,30)", 118264581564861424.0, 1e-15},
                    {"=COMBIN(10,3)", 120.0},
                    {"=COMBIN(1E15,1)", 1e15},
                    {"=PERMUT(100,3)", 970200.0},
                    // Long BINOM.DIST.RANGE sums in closed form, agreeing with the sum one term
                    // shorter (below and above the mean).
                    {"=BINOM.DIST.RANGE(1E9,0.5,0,9999999)", 0.0, 1e-12},
                    {"=BINOM.DIST.RANGE(1E9,0.5,0,5E8)-BINOM.DIST(5E8,1E9,0.5,TRUE)", 0.0, 1e-12},
                    {"=BINOM.DIST.RANGE(400000,0.3,100000,200001)"
                     "-BINOM.DIST.RANGE(400000,0.3,100000,200000)"
                     "-BINOM.DIST(200001,400000,0.3,FALSE)",
                     0.0, 1e-10},
                    {"=BINOM.DIST.RANGE(400000,0.3,121000,221001)"
                     "-BINOM.DIST.RANGE(400000,0.3,121000,221000)"
                     "-BINOM.DIST(221001,400000,0.3,FALSE)",
                     0.0, 1e-10},
                });
}

TEST(EvalBudget, RunawayRecursionGivesCalcError) {
  MapContext ctx;
  runCases(ctx, {
                    {(std::string("=") + kTwice).c_str(), err(ErrorCode::Calc)},
                    // Nothing on the way up can turn the unfinished evaluation into a result.
                    {(std::string("=IFERROR(") + kTwice + ",0)").c_str(), err(ErrorCode::Calc)},
                    {(std::string("=ISERROR(") + kTwice + ")").c_str(), err(ErrorCode::Calc)},
                    // Real work far below the budget is untouched.
                    {"=LET(f,LAMBDA(g,n,IF(n=0,1,g(g,n-1)+g(g,n-1))),f(f,12))", 4096.0},
                    {"=REDUCE(0,SEQUENCE(100000),LAMBDA(a,b,a+b))", 5000050000.0},
                });
}

TEST(EvalBudget, ArrayElementsCountAsWork) {
  // Few formula nodes, but each leaf works through arrays of 1,000 elements: 16,384 leaves pass
  // the budget, 256 do not.
  MapContext ctx;
  runCases(ctx, {
                    {"=LET(f,LAMBDA(g,n,IF(n=0,SUM(SEQUENCE(1000)*1),g(g,n-1)+g(g,n-1))),f(f,14))",
                     err(ErrorCode::Calc)},
                    {"=LET(f,LAMBDA(g,n,IF(n=0,SUM(-SEQUENCE(1000)),g(g,n-1)+g(g,n-1))),f(f,14))",
                     err(ErrorCode::Calc)},
                    {"=LET(f,LAMBDA(g,n,IF(n=0,SUM(SEQUENCE(1000)*1),g(g,n-1)+g(g,n-1))),f(f,8))",
                     128128000.0},
                    {"=SUM(SEQUENCE(100000)*2)", 10000100000.0},
                });
}

TEST(EvalBudget, ARunawayTraceStopsWithCalcErrorAndKeepsItsFirstSteps) {
  MapContext ctx;
  const TraceResult t = evaluateFormulaTrace(std::string("=") + kTwice, ctx, 64);
  ASSERT_TRUE(isError(t.result));
  EXPECT_EQ(std::get<Error>(t.result).code, ErrorCode::Calc);
  EXPECT_EQ(t.steps.size(), 64u);
  EXPECT_TRUE(t.truncated);
  // Work far below the budget is traced to its value.
  const TraceResult small =
      evaluateFormulaTrace("=LET(f,LAMBDA(g,n,IF(n=0,1,g(g,n-1)+g(g,n-1))),f(f,16))", ctx, 64);
  EXPECT_EQ(std::get<double>(small.result), 65536.0);
}

TEST(EvalBudget, ArraysOfLongTextsStopAtTheTextBudget) {
  MapContext ctx;
  runCases(ctx, {
                    // 200,000 texts of 32,000 characters would be 6.4 GB.
                    {"=ROWS(REPT(\"x\",32000)&SEQUENCE(200000))", err(ErrorCode::Calc)},
                    {"=ROWS(MAP(SEQUENCE(200000),LAMBDA(x,REPT(\"x\",32000))))",
                     err(ErrorCode::Calc)},
                    {"=ROWS(REPT(\"x\",100)&SEQUENCE(200000))", 200000.0},
                    {"=LEN(INDEX(MAP(SEQUENCE(1000),LAMBDA(x,REPT(\"x\",x))),1000))", 1000.0},
                    // Found by the formula fuzzer: a text of error shape is the result of every
                    // comparison, 100,000 copies of 32,752 characters.
                    {"=ROWS(A1:A100000=(RAPT(1)&REPT(\"y\",32746)))", err(ErrorCode::Calc)},
                });
}

TEST(EvalBudget, ArrayElementsAliveAtOnceAreBounded) {
  const int64_t before = liveArrayCells();
  MapContext ctx;
  runCases(ctx, {
                    // Found by the formula fuzzer: one 60,000-element array per recursion level
                    // held 2 GB before the bound.
                    {"=SUM(LET(F,LAMBDA(g,n,IF(n<=0,0,g(g,n-1)+1)),F(F,SEQUENCE(300,200))))",
                     err(ErrorCode::Calc)},
                    {"=SUM(SEQUENCE(400,500)+SEQUENCE(400,500))", 40000200000.0},
                });
  // Every array gives its count back when it goes.
  EXPECT_EQ(liveArrayCells(), before);
}

TEST(EvalBudget, EachEvaluationHasItsOwnBudget) {
  MapContext ctx;
  // A formula that spends most of a budget, evaluated many times in a row: none is refused.
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(
        sameValue(ctx.eval("=REDUCE(0,SEQUENCE(200000),LAMBDA(a,b,a+b))"), Value(20000100000.0)));
  }
  // A budget nested inside another leaves the outer one as it was.
  EvalBudget outer(10);
  {
    EvalBudget inner(1);
    EXPECT_TRUE(spendEvalStep());
    EXPECT_FALSE(spendEvalStep());
    EXPECT_TRUE(inner.exhausted());
  }
  EXPECT_FALSE(outer.exhausted());
  EXPECT_TRUE(spendEvalStep());
}

}  // namespace
