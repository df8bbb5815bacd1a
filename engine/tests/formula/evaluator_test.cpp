// Formula language: parsing, operators, references, special forms and LAMBDA, as tables.
#include <gtest/gtest.h>

#include "map_context.hpp"
#include "tavro/coerce.hpp"
#include "tavro/formula.hpp"

using namespace tavro;
using tavro::testing::MapContext;

namespace {

// The int literals in the tables turn into double here, so each expected number holds the double
// alternative of Value.
Value num(double d) {
  return d;
}
// Wraps the literal in a std::string first. A bare const char* could pick the bool alternative of
// Value under the older variant conversion rules, and the expected text would become TRUE.
Value text(const char* s) {
  return std::string(s);
}
// Expected values made here are real error values. A text that merely looks like an error, such as
// "#X" in E1, is expected through text() instead.
Value err(ErrorCode c) {
  return makeError(c);
}
// Values go in row by row. A1:A3+B1:C1 is listed as 11, 21, 12, 22, 13, 23: first 1+10 and 1+20,
// then the row for 2, then the row for 3.
Value array(int32_t rows, int32_t cols, std::vector<Value> v) {
  return makeArray(rows, cols, std::move(v));
}

// Renders a value for failure messages. Arrays show their size and elements, as in {2x1: 1! 2!}. A
// text standing alone gets quotes, so the text "2" and the number 2 look different when a case
// fails on type only; elements inside an array are not quoted.
std::string show(const Value& v) {
  if (auto* a = std::get_if<ArrayPtr>(&v)) {
    std::string s = "{" + std::to_string((*a)->rows) + "x" + std::to_string((*a)->cols) + ":";
    for (const auto& e : (*a)->values) s += " " + toText(e);
    return s + "}";
  }
  if (isLambda(v)) return "<lambda>";
  if (isText(v)) return "\"" + toText(v) + "\"";
  return toText(v);
}

// Builds the cells and names that the expected results below are worked out from, so changing a
// value here changes many of them. Each test calls this for its own context, so a test can move
// the current cell or count volatile marks without affecting another.
MapContext workbook() {
  MapContext ctx;
  ctx.sheets.push_back("My Sheet");
  ctx.set("A1", 1.0);
  ctx.set("A2", 2.0);
  ctx.set("A3", 3.0);
  ctx.set("B1", 10.0);
  ctx.set("C1", 20.0);
  ctx.set("B2", 4.0);
  ctx.set("C2", 30.0);
  // D1:D3 holds a text that looks like a number, a logical and a real number. Over the range, SUM
  // gives 1 and COUNT gives 1, while COUNTA gives 3.
  ctx.set("D1", text("2"));
  ctx.set("D2", true);
  ctx.set("D3", 1.0);
  // A text of error shape travels like an error: E1+1 and SUM(E1) both return "#X". COUNT(E1,1)
  // skips it and gives 1, and ERROR.TYPE(E1) finds no known error and gives #N/A.
  ctx.set("E1", text("#X"));
  // A formula whose result is empty text is still content: ISBLANK(F1) is false and COUNTA(F1) is
  // 1.
  ctx.setFormula("F1", "=\"\"");
  ctx.set("G1", Blank{});  // formatting only
  ctx.set("A1", 5.0, "Sheet2");
  ctx.set("B2", 7.0, "Sheet2");
  // With B2 on Sheet1 and Sheet2, this completes the sum through the sheets: SUM(Sheet1:Sheet3!B2)
  // is 4+7+11 = 22.
  ctx.set("B2", 11.0, "Sheet3");
  ctx.set("A1", 42.0, "My Sheet");
  ctx.nameFormulas["ADDONE"] = "=LAMBDA(n,n+1)";
  // Calls itself by its workbook name to probe the call depth. DOWN(249) opens 250 nested calls, n
  // from 249 to 0, and still answers; DOWN(250) needs one more and gives a number error.
  ctx.nameFormulas["DOWN"] = "=LAMBDA(n,IF(n<=0,0,DOWN(n-1)))";
  RangeRef rng;
  // Corners are zero-based and both included, so this is Sheet2!A1:B2. SUM(RNG) is 5+7 = 12, and
  // ROW(RNG) gives the rows 1 and 2.
  rng.start = {0, 0};
  rng.end = {1, 1};
  rng.sheet = std::make_shared<const std::string>("Sheet2");
  ctx.nameValues["RNG"] = rng;
  return ctx;
}

struct Case {
  const char* formula;
  Value expected;
};

// Evaluates the cases in order against one shared context, so marks left on it by one case add up.
// A mismatch is reported with its formula and the rest of the table still runs.
void runTable(MapContext& ctx, std::initializer_list<Case> cases) {
  for (const auto& c : cases) {
    Value got = ctx.eval(c.formula);
    EXPECT_TRUE(sameValue(got, c.expected))
        << c.formula << " gave " << show(got) << ", expected " << show(c.expected);
  }
}

}  // namespace

// The sign binds tighter than the power, so -2^2 is (-2)^2 = 4. Powers group from the right: 2^3^2
// is 2^9 = 512. Comparisons group from the left, so 1=1=TRUE compares TRUE with TRUE. Percent
// signs stack, 10%% being 0.001, and a text without its closing quote runs to the end of the
// formula.
TEST(Parser, PrecedenceAndLiterals) {
  MapContext ctx = workbook();
  runTable(ctx, {
                    {"=1+2*3^2", num(19)},   {"=-2^2", num(4)},
                    {"=2^3^2", num(512)},    {"=2^-1", num(0.5)},
                    {"=50%", num(0.5)},      {"=10%%", num(0.001)},
                    {"=1=1=TRUE", true},     {"=\"a\"\"b\"", text("a\"b")},
                    {"=\"abc", text("abc")}, {"=1 != 2", true},
                    {"=a1+b1", num(11)},     {"= 1 + 1 ", num(2)},
                    {"=.5*2", num(1)},       {"=1e3", num(1000)},
                    {"=1E+2", num(100)},     {"=1e400", err(ErrorCode::Num)},
                    {"=true", true},         {"=(((1)))", num(1)},
                    {"=--1", num(1)},        {"=+\"3\"", num(3)},
                });
}

// The whole text has to form one expression, so leftovers as in "=1 2" or "=1)" fail just as
// missing parts do.
TEST(Parser, FailuresGiveValueError) {
  MapContext ctx = workbook();
  const char* failures[] = {
      "=",     "=1+",  "=(1",      "=1)",      "=SUM(1,2", "=IF(1,2", "=LAMBDA(x,x+1)(2",
      "=A1:1", "=1 2", "=\u00e41", "=SUM(1+)", "=F(1",     "=@A1",    "=A1$"};
  for (const char* f : failures) EXPECT_TRUE(isErrorOf(ctx.eval(f), ErrorCode::Value)) << f;
  // Without a leading equals sign nothing is parsed: the input comes back as a text value, and so
  // does the empty string.
  EXPECT_TRUE(sameValue(ctx.eval("plain text"), text("plain text")));
  EXPECT_TRUE(sameValue(ctx.eval(""), text("")));
}

// Bounds the depth of nested input, since a parser or evaluator that recurses once per level could
// otherwise run out of stack. The limit for brackets lies between the 150 levels that pass and the
// 250 that fail; this test does not pin it exactly.
TEST(Parser, NestingIsBounded) {
  MapContext ctx = workbook();
  auto nested = [](int depth) {
    return "=" + std::string(size_t(depth), '(') + "1" + std::string(size_t(depth), ')');
  };
  EXPECT_TRUE(sameValue(ctx.eval(nested(150)), num(1)));
  EXPECT_TRUE(isErrorOf(ctx.eval(nested(250)), ErrorCode::Value));
  // Prefix signs, percent signs and function calls nest without a plain bracket, so each needs its
  // own check against the limit.
  EXPECT_TRUE(isErrorOf(ctx.eval("=" + std::string(300, '-') + "1"), ErrorCode::Value));
  EXPECT_TRUE(isErrorOf(ctx.eval("=1" + std::string(300, '%')), ErrorCode::Value));
  std::string calls = "=";
  for (int i = 0; i < 300; ++i) calls += "ISOMITTED(";
  calls += "1" + std::string(300, ')');
  EXPECT_TRUE(isErrorOf(ctx.eval(calls), ErrorCode::Value));
  // A long flat chain is not nesting.
  std::string chain = "=1";
  // One plus 20,000 further ones gives 20,001.
  for (int i = 0; i < 20000; ++i) chain += "+1";
  EXPECT_TRUE(sameValue(ctx.eval(chain), num(20001)));
}

// A range used as a single value gives the cell it starts with as written, so A1:A3 is 1 but A3:A1
// is 3. XFE1 is one column past the last and A1048577 one row past it; both are then read as
// unknown names, giving a name error and not a reference error.
TEST(References, SheetsRangesAndNames) {
  MapContext ctx = workbook();
  runTable(ctx, {
                    {"=Sheet2!A1:B2", num(5)},
                    {"='My Sheet'!A1:'My Sheet'!B2", num(42)},
                    {"='My Sheet'!A1", num(42)},
                    {"=Sheet1!A1:Sheet2!B2", err(ErrorCode::Ref)},
                    {"=sheet2!A1:SHEET2!B2", num(5)},
                    {"=SUM(Sheet1:Sheet3!B2)", num(22)},
                    {"=Sheet2!$B$2", num(7)},
                    {"=Nope!A1", err(ErrorCode::Ref)},
                    {"=UNKNOWNNAME", err(ErrorCode::Name)},
                    {"=RNG", num(5)},
                    {"=SUM(RNG)", num(12)},
                    {"=Table1[Col]", err(ErrorCode::Ref)},
                    {"=XFE1", err(ErrorCode::Name)},
                    {"=A1048577", err(ErrorCode::Name)},
                    {"=A1(2)", err(ErrorCode::Name)},
                    {"=NOSUCHFN(1)", err(ErrorCode::Name)},
                    {"=A1:A3", num(1)},
                    {"=A3:A1", num(3)},
                });
}

// Arithmetic turns texts into numbers, with a comma accepted as decimal sign: "1,5"*2 is 3. A real
// error beats a failed conversion on either side, so "a"+1/0 is #DIV/0!. Joining does not pass an
// error on but appends its text.
TEST(Operators, CoercionErrorsAndArrays) {
  MapContext ctx = workbook();
  // Comparison converts less than arithmetic: "5"=5 holds but "1,5"=1.5 does not. Two numeric
  // texts compare as numbers, or "10">"9" would be false. A blank cell equals both 0 and empty
  // text, though these two differ from each other. For arrays, a column of 3 and a row of 2 spread
  // to 3x2, while heights 2 and 3 do not fit and give a value error.
  runTable(ctx, {
                    {"=1/0", err(ErrorCode::Div0)},
                    {"=1E308*10", err(ErrorCode::Num)},
                    {"=2^1024", err(ErrorCode::Num)},
                    {"=(-8)^(1/3)", err(ErrorCode::Num)},
                    {"=\"5\"+1", num(6)},
                    {"=\"1,5\"*2", num(3)},
                    {"=\"abc\"+1", err(ErrorCode::Value)},
                    {"=TRUE+TRUE", num(2)},
                    {"=TRUE&\"x\"", text("truex")},
                    {"=1/3&\"\"", text("0.3333333333333333")},
                    {"=\"x\"&1/0", text("x#DIV/0!")},
                    {"=1/0+\"a\"", err(ErrorCode::Div0)},
                    {"=\"a\"+1/0", err(ErrorCode::Div0)},
                    {"=E1+1", text("#X")},
                    {"=-\"abc\"", err(ErrorCode::Value)},
                    {"=TRUE=1", true},
                    {"=\"5\"=5", true},
                    {"=\"abc\"=\"ABC\"", true},
                    {"=\"b\">\"A\"", true},
                    {"=G1=0", true},
                    {"=G1=\"\"", true},
                    // A cell never written: blank in comparisons and joins, 0 elsewhere.
                    {"=Z9=\"\"", true}, {"=Z9<>\"\"", false}, {"=Z9=0", true}, {"=Z9&\"x\"", text("x")},
                    {"=\"x\"&Z9&A1", text("x1")}, {"=Z9+1", num(1)}, {"=Z9", num(0)},
                    {"=CONCATENATE(Z9,\"x\")", text("x")}, {"=LEN(Z9)", num(0)}, {"=UPPER(Z9)", text("")},
                    {"=LEFT(Z9,2)", text("")}, {"=EXACT(Z9,\"\")", true}, {"=LEFT(\"abc\",Z9)", text("")},
                    {"=SUBSTITUTE(\"a-b\",\"-\",Z9)", text("ab")}, {"=REPT(Z9,3)", text("")},
                    {"=UNICODE(Z9)", err(ErrorCode::Value)}, {"=VALUETOTEXT(Z9)", text("")},
                    {"=ISNUMBER(Z9)", false}, {"=ISNONTEXT(Z9)", true}, {"=COUNTBLANK(Z9)", num(1)}, {"=COUNTBLANK(E1)", num(0)}, {"=TEXTJOIN(\"-\",FALSE,A1,Z9,A2)", text("1-2")},
                    {"=\"\"=0", false},
                    {"=\"10\">\"9\"", true},
                    {"=\"1,5\"=1.5", false},
                    {"=1/0=1", err(ErrorCode::Div0)},
                    {"=0.1+0.2&\"\"", text("0.30000000000000004")},
                    {"=(A1:A3)*2", array(3, 1, {num(2), num(4), num(6)})},
                    {"=A1:A3+B1:C1",
                     array(3, 2, {num(11), num(21), num(12), num(22), num(13), num(23)})},
                    {"=A1:A2+B1:B3", err(ErrorCode::Value)},
                    {"=-A1:A2", array(2, 1, {num(-1), num(-2)})},
                    {"=A1:A2%", array(2, 1, {num(0.01), num(0.02)})},
                    {"=A1:A2&\"!\"", array(2, 1, {text("1!"), text("2!")})},
                    {"=A1:A2=1", array(2, 1, {true, false})},
                });
}

// Arguments are looked at only when needed. IF(TRUE,1,1+) gives 1 although its other branch cannot
// be parsed, and LET(x,1+,5) gives 5 because x is never used. Parsing every argument up front
// would break these cases. An empty branch that is chosen gives the condition's own value.
TEST(SpecialForms, IfLetAndLambda) {
  MapContext ctx = workbook();
  // A LAMBDA keeps the names as they were where it was written: with y first 5 and later 100, f(1)
  // is still 1+5 = 6, and a y defined only afterwards is unknown to it. It does not see its own
  // LET name either, so recursion passes the function to itself, as in fact(fact,5). Local names
  // win over built-in functions, so ABS(2) can be 20.
  runTable(ctx, {
                    {"=IF(FALSE,1/0)", false},
                    {"=IF(TRUE,,2)", true},
                    {"=IF(FALSE,1)", false},
                    {"=IF(1,\"y\",\"n\")", text("y")},
                    {"=IF(,1)", err(ErrorCode::Value)},
                    {"=IF(1)", err(ErrorCode::Value)},
                    {"=IF(1,2,3,4)", err(ErrorCode::Value)},
                    {"=IF(1/0,1,2)", err(ErrorCode::Div0)},
                    {"=IF(\"abc\",1,2)", num(1)},
                    {"=IF(A1:A3,1,2)", num(1)},
                    {"=IF(TRUE,1,1+)", num(1)},
                    {"=IF(FALSE,1,1+)", err(ErrorCode::Value)},
                    {"=SUM(IF(TRUE,A1:A3))", num(6)},
                    {"=IF(TRUE,\"a,b\",\")\")", text("a,b")},
                    {"=IF(TRUE,'My Sheet'!A1)", num(42)},
                    {"=LET(x,2,y,x*3,x+y)", num(8)},
                    {"=LET(A1,2,A1)", err(ErrorCode::Value)},
                    {"=LET(x,2)", err(ErrorCode::Value)},
                    {"=LET(x,1,y,2)", err(ErrorCode::Value)},
                    {"=let(x, 5, X*2)", num(10)},
                    {"=LET(x,1+,5)", num(5)},
                    {"=LET(x,1,x,2,x)", num(2)},
                    {"=LET(1x,1,1)", err(ErrorCode::Value)},
                    {"=LET(f,LAMBDA(v,y),y,5,f(1))", err(ErrorCode::Name)},
                    // A LAMBDA called where it is written; a missing argument is omitted.
                    {"=LAMBDA(x,x+1)(2)", num(3)}, {"=LAMBDA(x,y,SQRT(x*x+y*y))(3,4)", num(5)},
                    {"=LAMBDA(x,y,IF(ISOMITTED(y),x,x+y))(1,)", num(1)}, {"=LAMBDA(x,x)(1,2)", err(ErrorCode::Value)},
                    {"=SUM(1)(2)", err(ErrorCode::Value)},
                    {"=LET(y,5,f,LAMBDA(v,v+y),y,100,f(1))", num(6)},
                    {"=ADDONE(4)", num(5)},
                    {"=ADDONE(1,2)", err(ErrorCode::Value)},
                    {"=addone(0)", num(1)},
                    {"=DOWN(10)", num(0)},
                    {"=DOWN(249)", num(0)},
                    {"=DOWN(250)", err(ErrorCode::Num)},
                    {"=LAMBDA(x,x+1)", err(ErrorCode::Calc)},
                    {"=LAMBDA(x,x,1)", err(ErrorCode::Value)},
                    {"=LAMBDA(1,2)", err(ErrorCode::Value)},
                    {"=LAMBDA(x,)", err(ErrorCode::Value)},
                    {"=LAMBDA()", err(ErrorCode::Value)},
                    {"=LAMBDA(5)", err(ErrorCode::Calc)},
                    {"=LET(f,LAMBDA(x,x+),1)", num(1)},
                    {"=LET(f,LAMBDA(x,x+),f(1))", err(ErrorCode::Value)},
                    {"=LET(f,LAMBDA(a,b,ISOMITTED(b)),f(1))", true},
                    {"=LET(f,LAMBDA(a,b,ISOMITTED(b)),f(1,2))", false},
                    {"=ISOMITTED(1)", false},
                    {"=LET(ABS,LAMBDA(x,x*10),ABS(2))", num(20)},
                    {"=LET(f,LAMBDA(x,LAMBDA(y,x+y)),g,f(1),g(2))", num(3)},
                    {"=LET(fact,LAMBDA(f,n,IF(n<=1,1,n*f(f,n-1))),fact(fact,5))", num(120)},
                    {"=LET(f,LAMBDA(f,n,IF(n<=0,0,f(f,n-1))),f(f,400))", err(ErrorCode::Num)},
                });
}

TEST(SpecialForms, ReferenceInspection) {
  MapContext ctx = workbook();
  // Relative R1C1 texts count from this cell: R[-3]C[-1] goes from row 5, column 3 to B2, which
  // holds 4.
  ctx.here = CellPoint{4, 2};  // C5
  // These functions look at the reference itself, not at the value in it. ISREF(Nope!A1) is
  // therefore plain false, while ISBLANK of the same cell gives a reference error. OFFSET refuses
  // a target above row 1 and a height of 0. ERROR.TYPE tells a quoted "#N/A" from the same text
  // made by joining: the first gives #N/A, the second 7.
  runTable(ctx, {
                    {"=ROW()", num(5)},
                    {"=COLUMN()", num(3)},
                    {"=ROW(A2:A4)", array(3, 1, {num(2), num(3), num(4)})},
                    {"=COLUMN(B1:D1)", array(1, 3, {num(2), num(3), num(4)})},
                    {"=ROW((B7))", num(7)},
                    {"=ROW(1)", err(ErrorCode::Value)},
                    {"=ROW(INDIRECT(\"h\"))", err(ErrorCode::Ref)}, {"=COLUMN(1/0)", err(ErrorCode::Div0)},
                    {"=ROW(NoSuchSheet!B3)", err(ErrorCode::Ref)}, {"=ROW(Sheet2!B3)", num(3)},
                    {"=ROW(A1,A2)", err(ErrorCode::Value)},
                    {"=ROW(RNG)", array(2, 1, {num(1), num(2)})},
                    {"=OFFSET(A1,1,1)", num(4)},
                    {"=OFFSET(A1,-1,0)", err(ErrorCode::Ref)},
                    {"=SUM(OFFSET(A1,0,0,3,1))", num(6)},
                    {"=OFFSET(A1,0,0,0,1)", err(ErrorCode::Ref)},
                    {"=OFFSET(1,0,0)", err(ErrorCode::Ref)},
                    {"=OFFSET(A1,0)", err(ErrorCode::Value)},
                    {"=OFFSET(A1,\"x\",0)", err(ErrorCode::Value)},
                    {"=OFFSET(A1,1/0,0)", err(ErrorCode::Div0)},
                    {"=OFFSET(Sheet2!A1,1,1)", num(7)},
                    {"=INDIRECT(\"A1\")", num(1)},
                    {"=INDIRECT(\"Sheet2!B2\")", num(7)},
                    {"=INDIRECT(\"R2C3\",FALSE)", num(30)},
                    {"=INDIRECT(\"R[-3]C[-1]\",FALSE)", num(4)},
                    {"=INDIRECT(\"RC\",FALSE)", num(0)},
                    {"=INDIRECT(\"[Book2]Sheet1!A1\")", err(ErrorCode::Ref)},
                    {"=INDIRECT(\"1+\")", err(ErrorCode::Ref)},
                    {"=INDIRECT(\"5\")", err(ErrorCode::Ref)},
                    {"=INDIRECT(\"R0C1\",FALSE)", err(ErrorCode::Ref)},
                    {"=INDIRECT(\"RNG\")", num(5)},
                    {"=SUM(INDIRECT(\"A1:A3\"))", num(6)},
                    {"=INDIRECT(\"Sheet2!R2C2\",FALSE)", num(7)},
                    {"=INDIRECT(\"R1C1:R2C2\",FALSE)", num(1)},
                    {"=INDIRECT(\"R1C1]\",FALSE)", err(ErrorCode::Ref)},
                    {"=ISBLANK(F1)", false},
                    {"=ISBLANK(G1)", true},
                    {"=ISBLANK(Z99)", true},
                    {"=ISBLANK(1)", false},
                    {"=ISBLANK()", err(ErrorCode::Value)},
                    {"=ISREF(A1)", true},
                    {"=ISREF(A1:B2)", true},
                    {"=ISREF(1)", false},
                    {"=ISREF(Sheet1:Sheet2!A1)", false},
                    {"=ISREF(Nope!A1)", false},
                    {"=ISBLANK(Nope!A1)", err(ErrorCode::Ref)},
                    {"=ISFORMULA(F1)", true},
                    {"=ISFORMULA(A1)", false},
                    {"=ISFORMULA(1)", err(ErrorCode::Value)},
                    {"=FORMULATEXT(F1)", text("=\"\"")},
                    {"=FORMULATEXT(A1)", err(ErrorCode::NA)},
                    {"=FORMULATEXT(Sheet1:Sheet2!A1)", err(ErrorCode::Ref)},
                    {"=ERROR.TYPE(1/0)", num(2)},
                    {"=ERROR.TYPE(\"#N/A\")", err(ErrorCode::NA)},
                    {"=ERROR.TYPE(E1)", err(ErrorCode::NA)},
                    {"=ERROR.TYPE(1)", err(ErrorCode::NA)},
                    {"=ERROR.TYPE(\"#N/A\"&\"\")", num(7)},
                    {"=ERROR.TYPE(Nope!A1)", num(4)},
                    {"=ERROR.TYPE(UNKNOWNNAME)", num(5)},
                    {"=ERROR.TYPE()", err(ErrorCode::Value)},
                });
  // The table above has already run OFFSET and INDIRECT, so only the difference counts: one mark
  // for each of the two evaluations.
  int before = ctx.volatileMarks;
  ctx.eval("=OFFSET(A1,0,0)");
  ctx.eval("=INDIRECT(\"A1\")");
  EXPECT_EQ(ctx.volatileMarks, before + 2);
}

// Values written as arguments are converted, values read through a reference are not.
// SUM(1,"2",TRUE) is 1+2+1 = 4, but SUM(D1) skips the text "2" and gives 0. Brackets keep the
// reference, so SUM((D1)) is also 0, while D1&"" makes a plain value and gives 2.
TEST(ReferencePreserving, SumCountAverage) {
  MapContext ctx = workbook();
  // The last cases fix the accuracy of the sum. Adding 0.1, 0.2 and -0.3 one by one in doubles
  // would give about 5.55e-17; the expected 2.78e-17 is their exact sum, rounded once. AVERAGE
  // must also give 1e308 for two values whose sum overflows.
  runTable(ctx, {
                    {"=SUM(D1:D3)", num(1)},
                    {"=SUM(1,\"2\",TRUE)", num(4)},
                    {"=COUNT(D1:D3)", num(1)},
                    {"=COUNTA(D1:D3)", num(3)},
                    {"=SUM(\"a\")", err(ErrorCode::Value)},
                    {"=SUM(\"\")", err(ErrorCode::Value)},
                    {"=AVERAGE(TRUE,1)", num(1)},
                    {"=SUM(D1)", num(0)},
                    {"=SUM((D1))", num(0)},
                    {"=SUM(D1&\"\")", num(2)},
                    {"=SUM(E1)", text("#X")},
                    {"=COUNT(E1,1)", num(1)},
                    {"=COUNTA(F1)", num(1)},
                    {"=COUNTA(G1,Z1)", num(0)},
                    {"=AVERAGE(Z1:Z3)", err(ErrorCode::Div0)},
                    {"=SUM(Nope!A1:A2)", err(ErrorCode::Ref)},
                    {"=SUM(,1)", num(1)},
                    {"=SUM()", num(0)},
                    {"=AVG(A1:A3)", num(2)},
                    {"=SUM(A1:A3*2)", num(12)},
                    {"=COUNT(\"x\",\"1\")", num(1)},
                    {"=SUM(1E308,1E308)", err(ErrorCode::Num)},
                    {"=SUM(0.1,0.2,-0.3)", num(2.7755575615628914e-17)},
                    {"=AVERAGE(1E308,1E308)", num(1e308)},
                });
}

// Unlike a cell result, where a bare LAMBDA is a calculation error, this entry point hands the
// function itself back. Parameter names are stored in upper case, the body as it was typed.
TEST(EntryPoints, ValueAndNameHelpers) {
  MapContext ctx = workbook();
  Value l = evaluateFormulaValue("=LAMBDA(x,x*2)", ctx);
  ASSERT_TRUE(isLambda(l));
  EXPECT_EQ(std::get<LambdaPtr>(l)->params, std::vector<std::string>{"X"});
  EXPECT_EQ(std::get<LambdaPtr>(l)->body, "x*2");
  // Case does not matter, and a name in call position counts too. Quoted text does not, nor does
  // input without a leading equals sign.
  EXPECT_TRUE(referencesDefinedName("=SUM(Rate)*2", "rate"));
  EXPECT_TRUE(referencesDefinedName("=RATE(1,2)", "Rate"));
  EXPECT_FALSE(referencesDefinedName("=\"Rate\"", "Rate"));
  EXPECT_FALSE(referencesDefinedName("Rate", "Rate"));
}

// A full column plus a full row would need 1,048,576 x 16,384 elements, about 17 billion, so the
// size has to be refused before the array is filled. A full column alone still works.
TEST(Operators, HugeBroadcastIsAValueError) {
  MapContext ctx = workbook();
  EXPECT_TRUE(isErrorOf(ctx.eval("=ROW(A1:A1048576)+COLUMN(A1:XFD1)"), ErrorCode::Value));
  Value rows = ctx.eval("=ROW(A1:A1048576)*2");
  ASSERT_TRUE(isArray(rows));
  EXPECT_EQ(std::get<ArrayPtr>(rows)->rows, 1048576);
}

TEST(Operators, ConcatenationIsCappedAtTheTextLimit) {
  MapContext ctx = workbook();
  // The result here is ASCII, so size() in bytes equals the number of characters: 32,766 plus 1 is
  // exactly the limit of 32,767.
  EXPECT_EQ(std::get<std::string>(ctx.eval("=REPT(\"a\",32766)&\"b\"")).size(), 32767u);
  EXPECT_TRUE(isErrorOf(ctx.eval("=REPT(\"a\",32767)&\"b\""), ErrorCode::Value));
  // Counted in UTF-16 units: 16,383 two-byte letters and one more still fit.
  EXPECT_TRUE(isText(ctx.eval("=REPT(\"\u010d\",16383)&\"\u010d\"")));
  // x has 32,000 characters, so x&x would have 64,000. The error comes through LEN and is not
  // measured as text.
  EXPECT_TRUE(isErrorOf(ctx.eval("=LET(x,REPT(\"ab\",16000),LEN(x&x))"), ErrorCode::Value));
}
