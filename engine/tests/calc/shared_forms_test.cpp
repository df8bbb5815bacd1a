// Copies of one formula share a compiled tree evaluated relative to each cell; these cases
// catch a shift applied to the wrong coordinate or to a tree that must not move.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

#include "formula/shared_form.hpp"
#include "tavro/calc/calculation_engine.hpp"
#include "tavro/coerce.hpp"
#include "tavro/formula.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/reference_rewrite.hpp"

namespace tavro::calc {
namespace {

TEST(SharedForms, KeysMatchOnlyCopiesOfOneFormula) {
  struct Case {
    const char* a;
    int rowA, colA;
    const char* b;
    int rowB, colB;
    bool same;
  };
  const Case cases[] = {
      {"A1*2", 0, 1, "A2*2", 1, 1, true},
      {"A1*2", 0, 1, "A1*2", 1, 1, false},
      {"$A$1*2", 0, 1, "$A$1*2", 5, 3, true},
      {"$A1+A$1", 0, 2, "$A2+B$1", 1, 3, true},
      {"$A1+A$1", 0, 2, "$A1+B$1", 1, 3, false},
      {"SUM(A1:B2)", 0, 3, "SUM(A2:B3)", 1, 3, true},
      {"Sheet2!A1", 0, 0, "sheet2!A2", 1, 0, false},
      {"'My sheet'!B1", 0, 0, "'My sheet'!B2", 1, 0, true},
      {"\"A1\"&A1", 0, 1, "\"A1\"&A2", 1, 1, true},
      {"\"A1\"&A1", 0, 1, "\"A2\"&A2", 1, 1, false},
  };
  for (const Case& c : cases) {
    auto a = sharedFormKey(c.a, c.rowA, c.colA);
    auto b = sharedFormKey(c.b, c.rowB, c.colB);
    ASSERT_TRUE(a && b) << c.a << " / " << c.b;
    EXPECT_EQ(*a == *b, c.same) << c.a << " / " << c.b;
  }
  EXPECT_FALSE(sharedFormKey("LAMBDA(x,x+A1)(1)", 0, 1));
}

TEST(SharedForms, CopiesEvaluateAtTheirOwnCells) {
  model::WorkbookModel wb;
  // A1:A4 hold 1..4; Sheet2!A1:A4 hold 10..40.
  std::string cells;
  for (int r = 0; r < 4; ++r)
    cells += "[" + std::to_string(r) + ",0,{\"v\":" + std::to_string(r + 1) + "}],";
  struct Column {
    int col;
    const char* formulas[3];  // rows 1..3
    const char* expected[3];
  };
  const Column columns[] = {
      {1, {"=A1*2", "=A2*2", "=A3*2"}, {"2", "4", "6"}},
      {2, {"=$A1+A$1", "=$A2+B$1", "=$A3+C$1"}, {"2", "4", "5"}},
      {3, {"=SUM(A1:A2)", "=SUM(A2:A3)", "=SUM(A3:A4)"}, {"3", "5", "7"}},
      {4, {"=SUM($A$1:A1)", "=SUM($A$1:A2)", "=SUM($A$1:A3)"}, {"1", "3", "6"}},
      {5, {"=Sheet2!A1+A1", "=Sheet2!A2+A2", "=Sheet2!A3+A3"}, {"11", "22", "33"}},
      {6,
       {"=SUM(OFFSET(A1,1,0))", "=SUM(OFFSET(A2,1,0))", "=SUM(OFFSET(A3,1,0))"},
       {"2", "3", "4"}},
      {7,
       {"=ROW(A1)+ROWS(A1:A2)", "=ROW(A2)+ROWS(A2:A3)", "=ROW(A3)+ROWS(A3:A4)"},
       {"3", "4", "5"}},
      {8, {"=IF(A1>1,A1,-A1)", "=IF(A2>1,A2,-A2)", "=IF(A3>1,A3,-A3)"}, {"-1", "2", "3"}},
      {9, {"=LET(x,A1,x*10)", "=LET(x,A2,x*10)", "=LET(x,A3,x*10)"}, {"10", "20", "30"}},
      {10,
       {"=LET(f,LAMBDA(x,x+A1),f(1))", "=LET(f,LAMBDA(x,x+A2),f(1))",
        "=LET(f,LAMBDA(x,x+A3),f(1))"},
       {"2", "3", "4"}},
      {11,
       {"=INDIRECT(\"A\"&ROW())", "=INDIRECT(\"A\"&ROW())", "=INDIRECT(\"A\"&ROW())"},
       {"1", "2", "3"}},
      // The same text in every row is not a copy: each reads A1.
      {12, {"=A1*5", "=A1*5", "=A1*5"}, {"5", "5", "5"}},
  };
  for (const Column& c : columns)
    for (int r = 0; r < 3; ++r)
      cells += "[" + std::to_string(r) + "," + std::to_string(c.col) + ",{\"f\":\"" +
               [](std::string f) {
                 std::string out;
                 for (char ch : f) {
                   if (ch == '"') out += '\\';
                   out += ch;
                 }
                 return out;
               }(c.formulas[r]) +
               "\"}],";
  cells.pop_back();
  std::string sheet2;
  for (int r = 0; r < 4; ++r)
    sheet2 += std::string(r ? "," : "") + "[" + std::to_string(r) +
              ",0,{\"v\":" + std::to_string((r + 1) * 10) + "}]";
  const std::string doc = R"j({"sheets":[{"id":"s1","name":"Sheet1","cells":[)j" + cells +
                          R"j(]},{"id":"s2","name":"Sheet2","cells":[)j" + sheet2 + "]}]}";
  auto loaded = wb.load(doc);
  ASSERT_TRUE(loaded.ok) << loaded.failure;
  CalculationEngine engine(&wb);
  for (const Column& c : columns)
    for (int r = 0; r < 3; ++r)
      EXPECT_EQ(toText(engine.evaluateCell("s1", r, c.col)), c.expected[r])
          << c.formulas[r] << " in row " << r + 1;

  // A changed formula gets its own tree; its old copies keep theirs.
  ASSERT_TRUE(wb.setRaw("s1", 1, 1, model::JsonValue(std::string("=A2*3"))));
  engine.invalidateCell("s1", 1, 1, InvalidateOptions{true});
  EXPECT_EQ(toText(engine.evaluateCell("s1", 1, 1)), "6");
  EXPECT_EQ(toText(engine.evaluateCell("s1", 2, 1)), "6");
  // A changed input reaches every copy reading it.
  ASSERT_TRUE(wb.setRaw("s1", 2, 0, model::JsonValue(100.0)));
  engine.invalidateCell("s1", 2, 0);
  EXPECT_EQ(toText(engine.evaluateCell("s1", 2, 1)), "200");
  EXPECT_EQ(toText(engine.evaluateCell("s1", 2, 3)), "104");
  EXPECT_EQ(toText(engine.evaluateCell("s1", 2, 4)), "103");
}

// One sheet "s1" with its engine; values are set as the editor sets them.
struct EditedSheet {
  explicit EditedSheet(const std::string& cells) {
    auto loaded = wb.load(R"({"sheets":[{"id":"s1","name":"Sheet1","cells":)" + cells + "}]}");
    EXPECT_TRUE(loaded.ok) << loaded.failure;
  }
  std::string text(int r, int c) { return toText(engine.evaluateCell("s1", r, c)); }
  void set(int r, int c, model::JsonValue v) {
    ASSERT_TRUE(wb.setRaw("s1", r, c, std::move(v)));
    engine.invalidateCell("s1", r, c, InvalidateOptions{false});
  }
  model::WorkbookModel wb;
  CalculationEngine engine{&wb};
};

// Formulas that read the same cells whatever the values keep their recorded dependencies
// across recalculation; these cases check that changes still reach every reader.
TEST(SharedForms, KeptDependenciesFollowChanges) {
  EditedSheet sheet(R"j([
    [0,0,{"v":1}],[0,1,{"f":"=A1+1"}],[0,2,{"f":"=B1*2"}],
    [1,0,{"v":1}],[1,1,{"f":"=IF(A2>0,C2,D2)"}],[1,2,{"v":10}],[1,3,{"v":20}],
    [2,4,{"f":"=F3+1"}],[2,5,{"v":5}]])j");
  model::WorkbookModel& wb = sheet.wb;
  CalculationEngine& engine = sheet.engine;
  auto text = [&](int r, int c) { return sheet.text(r, c); };
  auto setValue = [&](int r, int c, model::JsonValue v) { sheet.set(r, c, std::move(v)); };
  EXPECT_EQ(text(0, 2), "4");
  for (int i = 2; i <= 4; ++i) {
    setValue(0, 0, model::JsonValue(double(i)));
    EXPECT_EQ(text(0, 2), std::to_string((i + 1) * 2));
  }
  const Precedents p = engine.precedentsForFormula("s1", 0, 1);
  ASSERT_EQ(p.direct.size(), 1u);
  EXPECT_EQ(p.direct[0], (CellAddress{"s1", 0, 0}));

  // A branch taken later is recorded then.
  EXPECT_EQ(text(1, 1), "10");
  setValue(1, 0, model::JsonValue(0.0));
  EXPECT_EQ(text(1, 1), "20");
  setValue(1, 3, model::JsonValue(30.0));
  EXPECT_EQ(text(1, 1), "30");

  // A precedent that becomes volatile makes its reader volatile too.
  EXPECT_EQ(text(2, 4), "6");
  ASSERT_TRUE(wb.setRaw("s1", 2, 5, model::JsonValue(std::string("=TODAY()"))));
  engine.invalidateCell("s1", 2, 5);
  text(2, 4);
  EXPECT_EQ(engine.getStats().volatileFormulas, 2);
}

// Functions given written ranges keep what they read and add to it: a lookup that stopped at
// an error before reading its table, or whose answer moves within the table, still follows
// every later change of the table.
TEST(SharedForms, RangeReadersKeepWhatTheyRead) {
  EditedSheet sheet(R"j([
    [0,0,{"v":1}],[0,1,{"v":10}],[1,0,{"v":2}],[1,1,{"v":20}],[2,0,{"v":3}],[2,1,{"v":30}],
    [0,2,{"f":"=1/0"}],[0,3,{"f":"=VLOOKUP(C1,$A$1:$B$3,2,FALSE)"}],
    [1,2,{"v":1}],[1,3,{"f":"=VLOOKUP(C2,$A$1:$B$3,2,FALSE)"}],
    [2,2,{"v":2}],[2,3,{"f":"=SUMIF($A$1:$A$3,\">\"&C3,$B$1:$B$3)"}]])j");
  auto text = [&](int r, int c) { return sheet.text(r, c); };
  auto set = [&](int r, int c, model::JsonValue v) { sheet.set(r, c, std::move(v)); };
  EXPECT_EQ(text(0, 3), "#DIV/0!");
  EXPECT_EQ(text(1, 3), "10");
  EXPECT_EQ(text(2, 3), "30");

  set(0, 2, model::JsonValue(3.0));
  EXPECT_EQ(text(0, 3), "30");
  set(1, 2, model::JsonValue(2.0));
  EXPECT_EQ(text(1, 3), "20");
  set(2, 2, model::JsonValue(1.0));
  EXPECT_EQ(text(2, 3), "50");

  const struct {
    int row, col;
    double value;
    const char* d1;
    const char* d2;
    const char* d3;
  } edits[] = {
      {2, 1, 33, "33", "20", "53"},   // the answer of D1
      {1, 1, 22, "33", "22", "55"},   // the answer D2 moved to
      {0, 1, 11, "33", "22", "55"},   // an answer no formula takes now
      {1, 0, 9, "33", "#N/A", "55"},  // a key: D2 no longer finds 2
  };
  for (const auto& e : edits) {
    set(e.row, e.col, model::JsonValue(e.value));
    EXPECT_EQ(text(0, 3), e.d1) << e.row << "," << e.col;
    EXPECT_EQ(text(1, 3), e.d2) << e.row << "," << e.col;
    EXPECT_EQ(text(2, 3), e.d3) << e.row << "," << e.col;
  }
}

// Random formulas copied to nearby cells: each copy computed through the shared tree must
// equal the copy's own text evaluated on its own at that cell.
TEST(SharedForms, CopiesAgreeWithTheirOwnTexts) {
  std::mt19937 rng(20261214);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  auto ref = [&]() {
    std::string out;
    if (pick(5) == 0) out += "Sheet2!";
    if (pick(3) == 0) out += '$';
    out += char('A' + pick(5));
    if (pick(3) == 0) out += '$';
    out += std::to_string(1 + pick(12));
    return out;
  };
  auto range = [&]() { return ref() + ":" + ref(); };
  std::function<std::string(int)> expr = [&](int depth) -> std::string {
    switch (depth > 2 ? pick(2) : pick(12)) {
      case 0:
        return ref();
      case 1:
        return std::to_string(pick(9));
      case 2:
        return "SUM(" + range() + ")";
      case 3:
        return "MAX(" + range() + ")+COUNT(" + range() + ")";
      case 4:
        return "ROW(" + ref() + ")*COLUMN()";
      case 5:
        return "IF(" + ref() + ">5," + expr(depth + 1) + "," + expr(depth + 1) + ")";
      case 6:
        return "LEN(\"A1\"&" + ref() + ")";
      case 7:
        return "LET(x," + expr(depth + 1) + ",x*2)";
      case 8:
        return "SUM(OFFSET(" + ref() + ",1,0))";
      case 9:
        return "INDEX(" + range() + ",1,1)";
      case 10:
        return "(" + expr(depth + 1) + "-" + expr(depth + 1) + ")";
      default:
        return expr(depth + 1) + "*" + expr(depth + 1);
    }
  };

  std::string values;
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 5; ++c)
      values += std::string(values.empty() ? "" : ",") + "[" + std::to_string(r) + "," +
                std::to_string(c) + ",{\"v\":" + std::to_string((r * 7 + c * 3) % 11) + "}]";
  struct Placed {
    int row, col;
    std::string text;
  };
  std::vector<Placed> placed;
  std::string cells = values;
  for (int f = 0; f < 60; ++f) {
    const std::string original = "=" + expr(0);
    const int baseRow = 20 + (f / 10) * 5, baseCol = 8 + (f % 10) * 3;
    for (int dr = 0; dr < 3; ++dr)
      for (int dc = 0; dc < 2; ++dc) {
        std::string text = shiftFormulaForCopy(original, dr, dc);
        placed.push_back({baseRow + dr, baseCol + dc, text});
        std::string escaped;
        for (char ch : text) {
          if (ch == '"') escaped += '\\';
          escaped += ch;
        }
        cells += ",[" + std::to_string(baseRow + dr) + "," + std::to_string(baseCol + dc) +
                 ",{\"f\":\"" + escaped + "\"}]";
      }
  }
  model::WorkbookModel wb;
  const std::string doc = R"j({"sheets":[{"id":"s1","name":"Sheet1","cells":[)j" + cells +
                          R"j(]},{"id":"s2","name":"Sheet2","cells":[)j" + values + "]}]}";
  auto loaded = wb.load(doc);
  ASSERT_TRUE(loaded.ok) << loaded.failure;
  CalculationEngine engine(&wb);
  for (const Placed& p : placed) {
    const Value shared = engine.evaluateCell("s1", p.row, p.col);
    auto ctx = engine.namedFormulaContext("s1", p.row, p.col);
    const Value own = evaluateFormula(p.text, *ctx);
    EXPECT_EQ(toText(shared), toText(own)) << p.text << " at row " << p.row << ", col " << p.col;
  }
}

}  // namespace
}  // namespace tavro::calc
