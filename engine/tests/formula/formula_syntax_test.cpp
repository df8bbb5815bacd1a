// Array constants, error literals, whole columns and rows, and the reference operators ":"
// and " ": parsing, evaluation and printing back, as tables.
#include <gtest/gtest.h>

#include "map_context.hpp"
#include "tavro/coerce.hpp"
#include "tavro/formula.hpp"

using namespace tavro;
using tavro::testing::MapContext;

namespace {

Value num(double d) {
  return d;
}
Value text(const char* s) {
  return std::string(s);
}
Value err(ErrorCode c) {
  return makeError(c);
}
Value array(int32_t rows, int32_t cols, std::vector<Value> v) {
  return makeArray(rows, cols, std::move(v));
}

// Quotes text so that a failure message tells the text "#NULL!" from an error value.
std::string show(const Value& v) {
  if (auto* a = std::get_if<ArrayPtr>(&v)) {
    std::string s = "{" + std::to_string((*a)->rows) + "x" + std::to_string((*a)->cols) + ":";
    for (const auto& e : (*a)->values) s += " " + toText(e);
    return s + "}";
  }
  if (isText(v)) return "\"" + toText(v) + "\"";
  return toText(v);
}

struct Case {
  const char* formula;
  Value expected;
};

// Goes on after a mismatch, so one run lists all the failing formulas.
void runTable(MapContext& ctx, std::initializer_list<Case> cases) {
  for (const auto& c : cases) {
    Value got = ctx.eval(c.formula);
    EXPECT_TRUE(sameValue(got, c.expected))
        << c.formula << " gave " << show(got) << ", expected " << show(c.expected);
  }
}

// A1:A3 = 1, 2, 3; B1:B3 = 10, 20, 30; C5 = 7; Sheet2 column C = 100, 200; row 2 of
// 'My sheet' = 5, 6.
MapContext workbook() {
  MapContext ctx;
  ctx.sheets.push_back("My sheet");
  ctx.set("A1", 1.0);
  ctx.set("A2", 2.0);
  ctx.set("A3", 3.0);
  ctx.set("B1", 10.0);
  ctx.set("B2", 20.0);
  ctx.set("B3", 30.0);
  ctx.set("C5", 7.0);
  ctx.set("C1", 100.0, "Sheet2");
  ctx.set("C9", 200.0, "Sheet2");
  ctx.set("A2", 5.0, "My sheet");
  ctx.set("D2", 6.0, "My sheet");
  return ctx;
}

}  // namespace

TEST(ArrayConstants, ItemsRowsAndTheirUse) {
  MapContext ctx = workbook();
  // A comma starts the next column and a semicolon the next row. A 1x2 constant times a 2x1 one
  // spreads to 2x2: 1*10, 2*10, 1*20, 2*20. COUNT takes neither text nor booleans from an array,
  // so {1,"x",TRUE} counts as 1.
  runTable(
      ctx,
      {
          {"={1,2;3,4}", array(2, 2, {num(1), num(2), num(3), num(4)})},
          {"={1;2;3}", array(3, 1, {num(1), num(2), num(3)})},
          {"={-1,+2,--3}", array(1, 3, {num(-1), num(2), num(3)})},
          {"={\"a\",\"b\"\"c\";TRUE,false}", array(2, 2, {text("a"), text("b\"c"), true, false})},
          {"={#N/A,#DIV/0!,1.5e1}",
           array(1, 3, {err(ErrorCode::NA), err(ErrorCode::Div0), num(15)})},
          {"={ 1 , 2 }", array(1, 2, {num(1), num(2)})},
          {"=SUM({1,2;3,4})", num(10)},
          {"=SUM({1,2,3},{4;5})", num(15)},  // commas inside a constant do not cut arguments
          {"=COUNT({1,\"x\",TRUE})", num(1)},
          {"={1,2}*{10;20}", array(2, 2, {num(10), num(20), num(20), num(40)})},
          {"=A1:A3*{1;0;1}", array(3, 1, {num(1), num(0), num(3)})},
          {"=IF(TRUE,{1,2})", array(1, 2, {num(1), num(2)})},
          {"=LET(a,{3,4},SUM(a))", num(7)},
      });
}

TEST(ArrayConstants, MalformedConstantsFailToParse) {
  MapContext ctx = workbook();
  // A constant holds literals alone: no cells, calls, sums or inner constants. Rows must be
  // equally long, and a sign may stand before a number but not before text.
  const char* failures[] = {"={}",       "={1,}",     "={1;2,3}", "={1,2",  "={A1}", "={1+1}",
                            "={-\"a\"}", "={SUM(1)}", "={{1}}",   "={1|2}", "=1;2"};
  for (const char* f : failures) EXPECT_TRUE(isErrorOf(ctx.eval(f), ErrorCode::Value)) << f;
}

TEST(ErrorLiterals, AreValuesOfTheirOwn) {
  MapContext ctx = workbook();
  // Error names are read in any letter case. IFERROR and ISERROR catch the literal, while a
  // comparison passes it on.
  runTable(ctx, {
                    {"=#N/A", err(ErrorCode::NA)},
                    {"=#ref!", err(ErrorCode::Ref)},
                    {"=IFERROR(#DIV/0!,5)", num(5)},
                    {"=ISERROR(#NULL!)", true},
                    {"=#VALUE!=1", err(ErrorCode::Value)},
                });
}

TEST(WholeReferences, ReadOnlyTheCellsInUse) {
  MapContext ctx = workbook();
  // Zero-based row and column; the single-value cases below depend on this position.
  ctx.here = CellPoint{1, 5};  // F2
  // Arithmetic on A:A stops at the last used row of the sheet, row 5 because of C5; the empty A4
  // and A5 count as 0 and give 1 each. ROWS(A:A) still reports the full height. As a single value,
  // a whole column gives the cell in the formula's row (A2 = 2) and a whole row the cell in its
  // column (F2).
  runTable(ctx, {
                    {"=SUM(A:A)", num(6)},
                    {"=SUM(A:B)", num(66)},
                    {"=SUM($A:$A)+SUM(b:b)", num(66)},
                    {"=SUM(2:2)", num(22)},
                    {"=SUM(1:3)", num(66)},
                    {"=SUM(Sheet2!C:C)", num(300)},
                    {"=SUM('My sheet'!2:2)", num(11)},
                    {"=COUNT(A:A)", num(3)},
                    {"=ROWS(A:A)", num(1048576)},
                    {"=COLUMNS(3:5)", num(16384)},
                    {"=ROWS(3:5)", num(3)},
                    {"=A:A", num(2)},  // a single value from the formula's own row
                    {"=A:A+1", array(5, 1, {num(2), num(3), num(4), num(1), num(1)})},
                    {"=ABS(B:B)", num(20)},
                    {"=2:2", num(0)},                 // F2 is empty
                    {"=A:B", err(ErrorCode::Value)},  // no single cell of two columns
                    {"=SUM(Sheet1!A:A)", num(6)},
                });
}

TEST(ReferenceOperators, RangeAndIntersection) {
  MapContext ctx = workbook();
  // The colon gives the smallest box around both operands: A2 and B3 span A2:B3, which is 2 + 3 +
  // 20 + 30 = 55. The space gives the overlap: A1:B3 and B2:B9 share B2:B3, which is 50. Cells
  // that do not meet give #NULL!, held as text here, though ISERROR still recognises it.
  runTable(ctx, {
                    {"=SUM(A1:B2:B3)", num(66)},
                    {"=SUM(A1:INDEX(A1:A3,2))", num(3)},
                    {"=SUM(INDEX(A1:A3,2):INDEX(B1:B3,3))", num(55)},
                    {"=SUM((A1:A2):B3)", num(66)},
                    {"=SUM(CHOOSE(1,A1,A2):CHOOSE(2,A1,B3))", num(66)},
                    {"=SUM(A1:B3 B2:B9)", num(50)},
                    {"=A1:B3 B2", num(20)},
                    {"=A1 B1", text("#NULL!")},
                    {"=ISERROR(A1 B1)", true},
                    {"=SUM(A:A 2:3)", num(5)},
                    {"=SUM(Sheet2!C1:Sheet2!C9)", num(300)},
                    {"=SUM(Sheet2!A1:INDEX(Sheet1!A1:A3,2))", err(ErrorCode::Ref)},
                });
  // Both operators need a reference on either side; numbers and text are refused.
  const char* failures[] = {"=1:A1", "=A1:1", "=A1:\"x\"", "=A1 1"};
  for (const char* f : failures) EXPECT_TRUE(isErrorOf(ctx.eval(f), ErrorCode::Value)) << f;
}

TEST(FormulaSyntax, TreesPrintBackTheNewForms) {
  MapContext ctx = workbook();
  const char* formulas[] = {
      "=SUM({1,-2;\"a\",TRUE})", "=SUM(A:A,$B:$C,3:5)", "=SUM(Sheet2!C:C)+'My sheet'!2:2",
      "=SUM(A1:INDEX(B1:B3,2))", "=SUM(A1:B3 B2)",      "=IFERROR(#N/A,1)"};
  for (const char* f : formulas) {
    // The inputs are already in the printer's own spelling, so the printed tree must match them
    // exactly. The traced result must also agree with plain evaluation.
    TraceResult t = evaluateFormulaTrace(f, ctx);
    ASSERT_TRUE(t.ast) << f;
    EXPECT_EQ("=" + astFormulaText(*t.ast), f);
    EXPECT_TRUE(sameValue(t.result, ctx.eval(f))) << f << " traced " << show(t.result);
  }
}

TEST(IfOverArrays, ConditionsPickElementByElement) {
  MapContext ctx = workbook();
  // An array condition picks for each position, and a scalar branch is repeated. Without an else
  // branch the unmet places hold FALSE, which SUM skips: 2 + 3 = 5. With -1 in its place the sum
  // is -1 + 20 + 30 = 49. An error in the condition stays in its own position.
  runTable(ctx, {
                    {"=IF({1,0,1},\"a\",\"b\")", array(1, 3, {text("a"), text("b"), text("a")})},
                    {"=SUM(IF(A1:A3>1,A1:A3))", num(5)},
                    {"=SUM(IF(A1:A3>1,B1:B3,-1))", num(49)},
                    {"=IF({TRUE,FALSE},{1,2},10)", array(1, 2, {num(1), num(10)})},
                    {"=IF({1;0},B1:B2)", array(2, 1, {num(10), false})},
                    {"=IF({1,#N/A},1,2)", array(1, 2, {num(1), err(ErrorCode::NA)})},
                    {"=IF({0,0},1/0,2)",
                     array(1, 2, {num(2), num(2)})},  // the unchosen branch never runs
                    {"=IF(A1:A3>1,1,2)", array(3, 1, {num(2), num(1), num(1)})},
                    {"=IF(A1:A3,1,2)", num(1)},  // a bare range condition still reads one value
                });
}
