/*
 * Checks the steps that a traced evaluation records beside its result, along with the syntax tree
 * and the step limit. Every test starts from the same three-cell workbook, and whole steps are
 * compared as one string of kind, expression and result. Operands are recorded before the operator
 * that uses them, and the overall result comes last.
 */
#include <gtest/gtest.h>

#include "map_context.hpp"
#include "tavro/coerce.hpp"
#include "tavro/formula.hpp"

using namespace tavro;
using tavro::testing::MapContext;

namespace {

// B2 stays empty, and A2 holds a quote so that its doubling in displayed text can be seen.
MapContext book() {
  MapContext ctx;
  ctx.set("A1", 2.0);
  ctx.set("A2", std::string("x\"y"));
  ctx.set("B1", 3.0);
  return ctx;
}

std::vector<std::string> kinds(const TraceResult& r) {
  std::vector<std::string> out;
  for (const auto& s : r.steps) out.push_back(s.kind + "|" + s.expression + "|" + s.result);
  return out;
}

}  // namespace

TEST(Trace, StepsOfOperatorsAndReferences) {
  MapContext ctx = book();
  // Steps show the plain address A1, while the text rebuilt from the tree keeps the $ signs.
  TraceResult r = evaluateFormulaTrace("=$A$1*B1+1", ctx);
  EXPECT_TRUE(sameValue(r.result, 7.0));
  EXPECT_EQ(kinds(r), (std::vector<std::string>{"reference|A1|2", "reference|B1|3", "operator|2 * 3|6",
                                                "operator|6 + 1|7", "result|Result|7"}));
  ASSERT_TRUE(r.ast);
  EXPECT_EQ(r.ast->type, "binary");
  EXPECT_EQ(astFormulaText(*r.ast), "$A$1*B1+1");
  EXPECT_FALSE(r.truncated);
}

TEST(Trace, IfTakesOneBranchAndLetBinds) {
  MapContext ctx = book();
  // The untaken branch would divide by zero; the step before the final result names the branch
  // chosen.
  TraceResult r = evaluateFormulaTrace("=IF(A1>1,\"big\",1/0)", ctx);
  EXPECT_TRUE(sameValue(r.result, std::string("big")));
  EXPECT_EQ(r.steps[r.steps.size() - 2].expression, "IF(TRUE, true branch)");
  TraceResult let = evaluateFormulaTrace("=LET(x,2,f,LAMBDA(y,x*y),f(5))", ctx);
  EXPECT_TRUE(sameValue(let.result, 10.0));
  std::vector<std::string> k = kinds(let);
  EXPECT_EQ(k[0], "binding|X = 2|2");
  EXPECT_EQ(k[1], "lambda|LAMBDA(Y)|LAMBDA(Y)");
  EXPECT_EQ(k[2], "binding|F = LAMBDA(Y,X*Y)|LAMBDA(Y)");
  EXPECT_EQ(k.back(), "result|Result|10");
}

TEST(Trace, DisplaysAndLimits) {
  MapContext ctx = book();
  TraceResult range = evaluateFormulaTrace("=A1:B2", ctx);
  // Cells are listed row by row, and the empty B2 shows as empty text.
  EXPECT_EQ(kinds(range)[0], "range|A1:B2|{2,3,\"x\"\"y\",\"\"}  [A1:B2]");
  EXPECT_TRUE(sameValue(range.result, 2.0));
  TraceResult failed = evaluateFormulaTrace("=1+", ctx);
  EXPECT_TRUE(isErrorOf(failed.result, ErrorCode::Value));
  EXPECT_EQ(kinds(failed), (std::vector<std::string>{"error|Formula|#VALUE!"}));
  EXPECT_FALSE(failed.ast);
  TraceResult plain = evaluateFormulaTrace("abc", ctx);
  EXPECT_TRUE(plain.steps.empty());
  std::string longSum = "=1";
  for (int i = 0; i < 40; ++i) longSum += "+1";
  // The sum has 40 additions. A limit of 3 still records 16 steps, and cutting the trace does not
  // cut the calculation.
  TraceResult cut = evaluateFormulaTrace(longSum, ctx, 3);
  EXPECT_EQ(cut.steps.size(), 16u);
  EXPECT_TRUE(cut.truncated);
  EXPECT_TRUE(sameValue(cut.result, 41.0));
  TraceResult lam = evaluateFormulaTrace("=LAMBDA(x,x)", ctx);
  // A lambda that is never called has no cell value and ends as a calculation error.
  EXPECT_TRUE(isErrorOf(lam.result, ErrorCode::Calc));
  TraceResult row = evaluateFormulaTrace("=ROW(A1:A2)+SUM(A1,(B1))", ctx);
  EXPECT_EQ(kinds(row)[0], "function|ROW(A1:A2)|{1,2}  [2\xC3\x97" "1]");
  EXPECT_EQ(kinds(row)[1], "function|SUM({2}  [A1], {3}  [B1])|5");
  // The row numbers 1 and 2 each gain the sum 2 + 3, giving 6 and 7.
  EXPECT_TRUE(sameValue(row.result, makeArray(2, 1, {6.0, 7.0})));
}
