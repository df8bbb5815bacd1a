/*
 * Runs small workbooks through CalculationEngine and compares shown values, counters and recorded
 * dependencies. Reading a cell evaluates it with whatever it needs and caches the result; a change
 * to the model is followed by an invalidate call, after which the readers are evaluated anew. The
 * order of change, invalidate and read is therefore part of what the tests check. Book pairs a
 * model with an engine bound to it, and show() turns a value into comparable text. Rows and
 * columns count from 0, so (2, 0) is A3, and a Range lists minRow, maxRow, minCol, maxCol.
 */
#include "tavro/calc/calculation_engine.hpp"

#include <gtest/gtest.h>

#include "tavro/coerce.hpp"
#include "tavro/model/json_text.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::calc {
namespace {

using model::JsonValue;
using model::Range;

// A workbook of sheets s1 (Sheet1), s2 (Sheet2), s3 (Sheet3) whose cells are given as JSON.
struct Book {
  // The model is declared before the engine because members are built in that order and the engine
  // takes its address; it is also destroyed after the engine.
  model::WorkbookModel wb;
  CalculationEngine engine{&wb};

  // extra is spliced in as further top-level keys of the document, without the leading comma. The
  // engine is bound again after the load, which counts as one full reset in its stats.
  explicit Book(std::string_view sheet1Cells, std::string_view extra = "") {
    std::string doc =
        R"j({"sheets":[{"id":"s1","name":"Sheet1","cells":[)j" + std::string(sheet1Cells) +
        R"j(]},{"id":"s2","name":"Sheet2","cells":[]},{"id":"s3","name":"Sheet3","cells":[]}])j";
    if (!extra.empty()) doc += "," + std::string(extra);
    doc += "}";
    auto loaded = wb.load(doc);
    EXPECT_TRUE(loaded.ok) << loaded.failure;
    engine.setWorkbook(&wb);
  }
  Value at(int row, int col, std::string_view sheet = "s1") {
    return engine.evaluateCell(sheet, row, col);
  }
  // An empty raw clears the cell; other text goes in as typed, so "7" becomes a number and "=1" a
  // formula. The model and the engine are told separately: without invalidateCell, readers could
  // keep values cached before the change.
  void set(int row, int col, std::string_view raw, std::string_view sheet = "s1") {
    ASSERT_TRUE(
        wb.setRaw(sheet, row, col, raw.empty() ? JsonValue(nullptr) : JsonValue(std::string(raw))));
    engine.invalidateCell(sheet, row, col);
  }
};

// Text is quoted so that the text "1" and the number 1 do not compare equal. Errors are caught
// first and shown by their own text, without quotes.
std::string show(const Value& v) {
  if (isError(v)) return std::string(errorText(v));
  if (auto* s = std::get_if<std::string>(&v)) return "\"" + *s + "\"";
  return toText(v);
}

struct CellCase {
  const char* name;
  const char* cells;
  int row, col;
  const char* expected;
};

TEST(CalculationEngine, EvaluatesCells) {
  // Some cases turn on a limit or an overlap. Three sheets of 100000 cells make 300000, over the
  // 200000 allowed, while three of 10 pass. In the overlapping case B1 takes B1:B3, so the array
  // in A2, which wants A2:C2, meets B2 and is refused. Row 1048575 is the last one, so an array of
  // three runs off the sheet. A cell holding only a style reads as empty text, unlike a cell that
  // is not there, which reads 0.
  const CellCase cases[] = {
      {"loop of two", R"j([0,0,{"f":"=B1"}],[0,1,{"f":"=A1"}])j", 0, 0, "#CYCLE!"},
      {"loop seen from the other cell", R"j([0,0,{"f":"=B1"}],[0,1,{"f":"=A1"}])j", 0, 1,
       "#CYCLE!"},
      {"self reference", R"j([0,0,{"f":"=A1+1"}])j", 0, 0, "#CYCLE!"},
      {"empty cell reads 0", R"j([0,1,{"f":"=A1"}])j", 0, 1, "0"},
      {"formatted cell reads empty text", R"j([0,0,{"s":{"bold":true}}],[0,1,{"f":"=A1"}])j", 0, 1,
       "\"\""},
      {"COUNTA skips empty and formatted",
       R"j([1,0,{"s":{"bold":true}}],[0,1,{"f":"=COUNTA(A1:A3)"}])j", 0, 1, "0"},
      {"chain", R"j([0,0,{"v":2}],[1,0,{"f":"=A1*3"}],[2,0,{"f":"=A2+1"}])j", 2, 0, "7"},
      {"unknown sheet", R"j([0,0,{"f":"=Nosuch!A1"}])j", 0, 0, "#REF!"},
      {"sheet name in another case", R"j([0,0,{"f":"=sheet2!A1+1"}])j", 0, 0, "1"},
      {"3-D range over 200000 cells", R"j([0,0,{"f":"=SUM(Sheet1:Sheet3!B1:B100000)"}])j", 0, 0,
       "#VALUE!"},
      {"3-D range", R"j([0,0,{"f":"=SUM(Sheet1:Sheet3!B1:B10)"}],[0,1,{"v":4}])j", 0, 0, "4"},
      {"spill first element", R"j([0,0,{"f":"=SEQUENCE(3)"}])j", 0, 0, "1"},
      {"spill blocked", R"j([0,0,{"f":"=SEQUENCE(3)"}],[2,0,{"v":9}])j", 0, 0, "#SPILL!"},
      {"spilled cell read before its anchor", R"j([0,0,{"f":"=SEQUENCE(3)"}])j", 1, 0, "2"},
      {"reader of a spilled cell", R"j([0,0,{"f":"=SEQUENCE(3)"}],[0,1,{"f":"=A3*10"}])j", 0, 1,
       "30"},
      {"range over a spill", R"j([0,0,{"f":"=SEQUENCE(3)"}],[0,1,{"f":"=SUM(A1:A3)"}])j", 0, 1,
       "6"},
      {"later overlapping array is blocked",
       R"j([0,1,{"f":"=SEQUENCE(3)"}],[1,0,{"f":"=SEQUENCE(1,3)"}],[5,0,{"f":"=B1&A2"}])j", 5, 0,
       "\"1#SPILL!\""},
      {"off the sheet", R"j([1048575,0,{"f":"=SEQUENCE(3)"}])j", 1048575, 0, "#SPILL!"},
      {"range result shows its start", R"j([0,0,{"v":5}],[0,1,{"f":"=A1:A3"}])j", 0, 1, "5"},
  };
  for (const CellCase& c : cases) {
    // A new Book for each case makes the asked cell the first one read. The loop seen from either
    // end and the spilled cell read before its anchor depend on that.
    Book b(c.cells);
    EXPECT_EQ(show(b.at(c.row, c.col)), c.expected) << c.name;
  }
}

TEST(CalculationEngine, SpillsAroundOtherContent) {
  Book b(R"j([0,0,{"f":"=SEQUENCE(3)"}],[0,2,{"f":"=SEQUENCE(2,2)"}])j",
         R"j("activeSheetId":"s1")j");
  // Merges D2:E2. The 2 by 2 array in C1 needs C1:D2, so the two meet in D2. The merge is made on
  // the model alone, hence the full invalidation after it.
  ASSERT_TRUE(b.wb.mergeRange("s1", Range{1, 1, 3, 4}));
  b.engine.invalidateAll();
  EXPECT_EQ(show(b.at(0, 2)), "#SPILL!");  // its area meets a merge
  // A blocked array is re-evaluated when the blocker is cleared.
  b.set(2, 0, "7");
  EXPECT_EQ(show(b.at(0, 0)), "#SPILL!");
  // A3 is not a cell the formula in A1 mentions, so the blocked array has to be found through the
  // area it wanted.
  b.set(2, 0, "");
  EXPECT_EQ(show(b.at(0, 0)), "1");
  EXPECT_EQ(show(b.at(2, 0)), "3");
  auto info = b.engine.spillInfoAt("s1", 2, 0);
  ASSERT_TRUE(info);
  // The key names the anchor, not the asked cell: A3 belongs to A1 at row offset 2.
  EXPECT_EQ(info->anchorKey, "s1|0|0");
  EXPECT_EQ(info->rowOffset, 2);
  EXPECT_EQ(show(info->value), "3");
  EXPECT_EQ(b.engine.spillRangeForAnchor("s1", 0, 0), (Range{0, 2, 0, 0}));
  // Changing the anchor's formula removes its cells.
  b.set(0, 0, "=1");
  EXPECT_EQ(show(b.at(0, 0)), "1");
  EXPECT_FALSE(b.engine.spillInfoAt("s1", 2, 0));
  EXPECT_EQ(show(b.at(2, 0)), "0");
}

TEST(CalculationEngine, PlacingAnArrayInvalidatesReadersCachedBefore) {
  Book b(R"j([5,1,{"f":"=SUM(A1:A3)"}],[5,2,{"f":"=A2"}])j");
  b.engine.ensureDynamicSpills("s1");  // no dynamic formulas yet
  // These reads fill the cache while A1:A3 is still empty, which the rest of the test needs.
  EXPECT_EQ(show(b.at(5, 1)), "0");
  EXPECT_EQ(show(b.at(5, 2)), "0");
  // ROW over a range is placed only when its cell is evaluated.
  ASSERT_TRUE(b.wb.setRaw("s1", 0, 0, JsonValue(std::string("=ROW(A1:A3)"))));
  // Invalidating A1 reaches the SUM, whose range contains it, but not C6, which reads only A2. C6
  // can turn from 0 to 2 only because placing the array drops the readers of the cells it fills.
  // A1 is read first for that reason.
  b.engine.invalidateCell("s1", 0, 0);
  EXPECT_EQ(show(b.at(0, 0)), "1");
  EXPECT_EQ(show(b.at(5, 1)), "6");
  EXPECT_EQ(show(b.at(5, 2)), "2");
}

TEST(CalculationEngine, InvalidatesExactlyTheDependents) {
  Book b(R"j([0,1,{"v":1}],[4,1,{"v":5}],[0,2,{"f":"=SUM(B1:B4)"}],[1,2,{"f":"=SUM(B1:B9)"}],)j"
         R"j([2,2,{"f":"=B5*2"}],[3,2,{"f":"=C2+C3"}],[4,2,{"f":"=C1+1"}])j");
  // At the start C1 = 1, C2 = 1 + 5 = 6, C3 = 10, C4 = 16 and C5 = 2. B1:B4 ends one row above B5,
  // so C1 and its reader C5 must be untouched when B5 changes.
  EXPECT_EQ(show(b.at(3, 2)), "16");
  EXPECT_EQ(show(b.at(4, 2)), "2");
  b.engine.resetStats();
  ASSERT_TRUE(b.wb.setRaw("s1", 4, 1, JsonValue(std::string("7"))));
  // The count includes the changed cell itself. With B5 = 7, C2 becomes 8, C3 14 and C4 22.
  EXPECT_EQ(b.engine.invalidateCell("s1", 4, 1), 4u);  // B5, C2, C3, C4
  EXPECT_EQ(show(b.at(4, 2)), "2");
  EXPECT_EQ(show(b.at(3, 2)), "22");
  const CalcStats s = b.engine.getStats();
  EXPECT_EQ(s.evaluations, 3);  // C2, C3 and C4; C1 and C5 stay cached
  EXPECT_EQ(s.cacheHits, 1);    // C5
  // Only the formulas that read B5 themselves are listed, C2 and C3. C4 depends on it through them
  // and is left out.
  auto deps = b.engine.dependentsForCell("s1", 4, 1);
  EXPECT_EQ(deps.size(), 2u);
}

TEST(CalculationEngine, InvalidateRangeAndInputOnlyChanges) {
  Book b(
      R"j([0,0,{"v":1}],[1,0,{"v":2}],[0,1,{"f":"=A1*10"}],[1,1,{"f":"=SUM(A1:A2)"}],[5,5,{"f":"=B1"}])j");
  EXPECT_EQ(show(b.at(5, 5)), "10");
  EXPECT_EQ(show(b.at(1, 1)), "3");
  ASSERT_TRUE(b.wb.setRaw("s1", 0, 0, JsonValue(std::string("4"))));
  ASSERT_TRUE(b.wb.setRaw("s1", 1, 0, JsonValue(std::string("5"))));
  // Only the inputs in A1:A2 changed, not a formula, which is what passing false is for. F6 lies
  // outside the range and reads A1 by way of B1, so the invalidation has to follow the chain: 4 *
  // 10 = 40.
  b.engine.invalidateRange("s1", Range{0, 1, 0, 0}, InvalidateOptions{false});
  EXPECT_EQ(show(b.at(5, 5)), "40");
  EXPECT_EQ(show(b.at(1, 1)), "9");
  // Replacing formulas inside the range drops what they recorded.
  ASSERT_TRUE(b.wb.setRaw("s1", 0, 1, JsonValue(std::string("=2"))));
  // A formula was replaced this time, so the default options are used. B1 no longer reads A1, and
  // B2 is left as its one dependent, listed here although the test has not read B2 again.
  b.engine.invalidateRange("s1", Range{0, 0, 1, 1});
  EXPECT_EQ(show(b.at(5, 5)), "2");
  EXPECT_EQ(b.engine.dependentsForCell("s1", 0, 0), (std::vector<CellAddress>{{"s1", 1, 1}}));
}

TEST(CalculationEngine, VolatileFormulas) {
  Book b(
      R"j([0,0,{"f":"=NOW()"}],[0,1,{"f":"=A1+1"}],[0,2,{"v":1}],[0,3,{"f":"=IF(C1>0,1,NOW())"}])j");
  b.at(0, 1);
  b.engine.resetStats();
  b.at(0, 1);
  b.at(0, 1);
  // Two reads of two formulas: B1 calls nothing volatile, but it reads A1 and so is evaluated
  // again each time A1 is.
  EXPECT_EQ(b.engine.getStats().evaluations, 4);
  EXPECT_EQ(b.engine.getStats().volatileFormulas, 2);
  // Mentioning NOW only in a branch not taken is cached after the first evaluation.
  b.at(0, 3);
  b.at(0, 3);
  // C1 is 1, so IF does not reach NOW(). The counters are cleared after the earlier reads so that
  // only the last one is measured.
  b.engine.resetStats();
  b.at(0, 3);
  EXPECT_EQ(b.engine.getStats().evaluations, 0);
}

TEST(CalculationEngine, DefinedNames) {
  // Loop refers to itself. Rate exists twice, and on s2 the worksheet one wins over the workbook
  // one. Data is B1:B2, so its sum is 3 + 4 = 7. AddOne is a LAMBDA called like a function, giving
  // 4 + 1 = 5.
  const char* names = R"j("namedRanges":[
    {"id":"n1","name":"Loop","sheetId":"s1","scope":"workbook","formula":"=Loop"},
    {"id":"n2","name":"Rate","sheetId":"s1","scope":"workbook","formula":"=0.5"},
    {"id":"n3","name":"Rate","sheetId":"s2","scope":"worksheet","scopeSheetId":"s2","formula":"=2"},
    {"id":"n4","name":"Data","sheetId":"s1","scope":"workbook","range":{"minRow":0,"maxRow":1,"minCol":1,"maxCol":1}},
    {"id":"n5","name":"AddOne","sheetId":"s1","scope":"workbook","formula":"=LAMBDA(n,n+1)"},
    {"id":"n6","name":"Twice","sheetId":"s1","scope":"workbook","formula":"=B1*2"}])j";
  Book b(
      R"j([0,0,{"f":"=Loop"}],[0,1,{"v":3}],[1,1,{"v":4}],[0,2,{"f":"=Rate"}],[0,3,{"f":"=SUM(Data)"}],)j"
      R"j([0,4,{"f":"=AddOne(4)"}],[0,5,{"f":"=Twice"}],[0,6,{"f":"=Nosuch"}])j",
      names);
  ASSERT_TRUE(b.wb.setRaw("s2", 0, 0, JsonValue(std::string("=Rate"))));
  const std::pair<int, const char*> expected[] = {{0, "#CYCLE!"}, {2, "0.5"}, {3, "7"},
                                                  {4, "5"},       {5, "6"},   {6, "#NAME?"}};
  for (auto [col, text] : expected) EXPECT_EQ(show(b.at(0, col)), text) << col;
  EXPECT_EQ(show(b.at(0, 0, "s2")), "2");
  // The name's precedents are the calling formula's.
  b.set(0, 1, "10");
  EXPECT_EQ(show(b.at(0, 5)), "20");
}

TEST(CalculationEngine, StructuredReferences) {
  const char* cells =
      R"j([0,0,{"v":"Item"}],[0,1,{"v":"Amount"}],[1,0,{"v":"a"}],[1,1,{"v":2}],)j"
      R"j([2,0,{"v":"b"}],[2,1,{"v":3}],[1,2,{"f":"=Sales[@Amount]*10"}],)j"
      R"j([6,0,{"f":"=SUM(Sales[Amount])"}],[6,1,{"f":"=Sales[@Amount]"}],)j"
      R"j([6,2,{"f":"=Sales[#Totals]"}],[6,3,{"f":"=Nosuch[Amount]"}],)j"
      R"j([6,4,{"f":"=COUNTA(Sales[#All])"}],[6,5,{"f":"=SUM(Sales[[Item]:[Amount]])"}],)j"
      R"j([6,6,{"f":"=Sales[Nosuch]"}],[6,7,{"f":"=COUNTA(Sales[[#Headers],[Amount]])"}])j";
  std::string doc =
      R"j({"sheets":[{"id":"s1","name":"Sheet1","cells":[)j" + std::string(cells) +
      R"j(],"tables":[{"id":"t1","name":"Sales","range":{"minRow":0,"maxRow":2,"minCol":0,"maxCol":2}}]}]})j";
  model::WorkbookModel wb;
  ASSERT_TRUE(wb.load(doc).ok);
  CalculationEngine e(&wb);
  // The table is A1:C3 and row 6 lies below it, so [@Amount] has no row there and gives #VALUE!,
  // while C2 gets 2 * 10. An unknown table is #NAME?, but an unknown column, or totals the table
  // does not have, is #REF!. COUNTA over #All finds 7: two headers, four items and amounts, and
  // the formula in C2. The sum over Item to Amount skips the texts: 2 + 3 = 5.
  const std::pair<std::pair<int, int>, const char*> expected[] = {
      {{1, 2}, "20"}, {{6, 0}, "5"}, {{6, 1}, "#VALUE!"}, {{6, 2}, "#REF!"}, {{6, 3}, "#NAME?"},
      {{6, 4}, "7"},  {{6, 5}, "5"}, {{6, 6}, "#REF!"},   {{6, 7}, "1"}};
  for (auto [pos, text] : expected)
    EXPECT_EQ(show(e.evaluateCell("s1", pos.first, pos.second)), text)
        << pos.first << "," << pos.second;
}

TEST(CalculationEngine, StatsAndQueries) {
  Book b(R"j([0,0,{"f":"=SUM(B1:B3)+C1"}],[0,1,{"v":1}])j");
  EXPECT_EQ(show(b.at(0, 0)), "1");
  CalcStats s = b.engine.getStats();
  EXPECT_EQ(s.formulaNodes, 1);
  // A range counts as one edge however many cells it covers, so B1:B3 adds one and C1 adds one
  // direct edge.
  EXPECT_EQ(s.rangeEdges, 1);
  EXPECT_EQ(s.directEdges, 1);
  EXPECT_EQ(s.cachedFormulas, 1);
  Precedents p = b.engine.precedentsForFormula("s1", 0, 0);
  ASSERT_EQ(p.direct.size(), 1u);
  EXPECT_EQ(p.direct[0], (CellAddress{"s1", 0, 2}));
  ASSERT_EQ(p.ranges.size(), 1u);
  EXPECT_EQ(p.ranges[0], (RangeAddress{"s1", Range{0, 2, 1, 1}}));
  // B2 is empty but lies in B1:B3, so the formula still counts as its dependent.
  EXPECT_EQ(b.engine.dependentsForCell("s1", 1, 1).size(), 1u);
  EXPECT_EQ(b.engine.invalidateAll(), 1u);
  EXPECT_EQ(b.engine.getStats().fullResets, 2);  // setWorkbook counts one
  // With a limit of 0 the single formula does not fit, and the result says so instead of passing
  // for a full graph.
  GraphBuild g = b.engine.buildDependencyGraph(0);
  EXPECT_TRUE(g.truncated);
  g = b.engine.buildDependencyGraph();
  EXPECT_EQ(g.count, 1);
  EXPECT_FALSE(g.truncated);
}

TEST(CalculationEngine, KeysAndSheetResolution) {
  Book b("");
  EXPECT_EQ(CalculationEngine::key("s1", 4, 2), "s1|4|2");
  EXPECT_EQ(b.engine.decodeKey("s1|4|2"), (CellAddress{"s1", 4, 2}));
  // A key is refused for an unknown sheet, a row that is not a number, a lacking part, no sheet,
  // or a negative row.
  for (const char* bad : {"s9|1|1", "s1|x|1", "s1|1", "|1|1", "s1|-1|0"})
    EXPECT_FALSE(b.engine.decodeKey(bad)) << bad;
  EXPECT_EQ(b.engine.resolveSheet("s2", ""), "s2");
  EXPECT_EQ(b.engine.resolveSheet("s1", "SHEET3"), "s3");
  EXPECT_FALSE(b.engine.resolveSheet("s1", "Nosuch"));
  // The ends may come in either order, and the ids follow the order of the sheets: Sheet3:Sheet2
  // gives s2, s3. A span with an absent or unknown end, or with three parts, gives an empty list
  // and not the part that could be resolved.
  const std::pair<const char*, std::vector<std::string>> spans[] = {
      {"Sheet1:Sheet3", {"s1", "s2", "s3"}},
      {"Sheet3:Sheet2", {"s2", "s3"}},
      {"Sheet2", {"s2"}},
      {"Sheet1:", {}},
      {"Sheet1:Nosuch", {}},
      {"Sheet1:Sheet2:Sheet3", {}}};
  for (const auto& [name, ids] : spans)
    EXPECT_EQ(b.engine.resolveSheetSpan("s1", name), ids) << name;
}

TEST(CalculationEngine, TraceOfAFormulaCell) {
  Book b(R"j([0,0,{"v":2}],[0,1,{"f":"=A1*3"}],[0,2,{"f":"=SEQUENCE(2)"}],[1,2,{"v":1}])j");
  // A1 holds a constant, so there is no formula to trace.
  EXPECT_FALSE(b.engine.traceFormula("s1", 0, 0));
  auto t = b.engine.traceFormula("s1", 0, 1);
  ASSERT_TRUE(t);
  EXPECT_EQ(show(t->cellValue), "6");
  EXPECT_FALSE(t->trace.steps.empty());
  // A trace records nothing.
  EXPECT_EQ(b.engine.getStats().formulaNodes, 1);
  t = b.engine.traceFormula("s1", 0, 2);
  ASSERT_TRUE(t);
  // C2 is occupied, so the two values cannot be placed. The failure comes from placing the array
  // and not from SEQUENCE, so the trace must end with a step for the cell itself.
  EXPECT_EQ(show(t->cellValue), "#SPILL!");
  EXPECT_EQ(t->trace.steps.back().expression, "C1");
  EXPECT_EQ(t->trace.steps.back().result, "#SPILL!");
}

TEST(CalculationEngine, LongChainsNeedNoDeepRecursion) {
  // Every formula reads the one above; the last is read first.
  constexpr int kLinks = 30000;
  std::string cells = R"j([0,0,{"v":1}])j";
  // Row r has the A1-style number r + 1, so "A" followed by r names the row above. Each link adds
  // 1 to the 1 in A1, which makes the last cell equal to kLinks.
  for (int r = 1; r < kLinks; ++r)
    cells += ",[" + std::to_string(r) + R"j(,0,{"f":"=A)j" + std::to_string(r) + R"j(+1"}])j";
  Book b(cells);
  EXPECT_EQ(show(b.at(kLinks - 1, 0)), std::to_string(kLinks));
  // A loop closed at the far end is still a loop.
  b.set(0, 0, "=A" + std::to_string(kLinks));
  EXPECT_EQ(show(b.at(kLinks - 1, 0)), "#CYCLE!");
  // A cell in the middle of the loop must give the same error as the one where reading began.
  EXPECT_EQ(show(b.at(5, 0)), "#CYCLE!");
}

TEST(CalculationEngine, SparseReadingOfALongColumn) {
  Book b(
      R"j([0,0,{"v":1}],[99999,0,{"v":2}],[0,1,{"f":"=SUM(A1:A100000)"}],[1,1,{"f":"=COUNT(A:A)"}])j");
  EXPECT_EQ(show(b.at(0, 1)), "3");
  EXPECT_EQ(show(b.at(1, 1)), "2");  // a whole column reads only its stored cells
}

}  // namespace
}  // namespace tavro::calc

namespace tavro::calc {
namespace {

// Only functions actually called make a formula volatile: not a name inside a text, nor a
// longer name ending the same way.
TEST(CalculationEngine, VolatilityComesFromCalledFunctions) {
  struct Case {
    const char* formula;
    long long volatileFormulas;
  };
  // Lower case and a space before the bracket still count as a call. A doubled quote stays inside
  // the text, so NOW() after it is not one.
  const Case cases[] = {
      {"=TODAY()", 1},          {"=now ()", 1},         {"=\"TODAY()\"&1", 0},
      {"=\"a\"\"NOW()\"&1", 0}, {"=ISNUMBER(1)", 0},    {"=IF(1,OFFSET(A1,0,0),0)", 1},
      {"=INDIRECT(\"A1\")", 1}, {"=SUM(1,2)+NOW()", 1},
  };
  for (const Case& c : cases) {
    // The formula is placed inside a JSON string, so its quotes need a backslash; the cases hold
    // no other character that would.
    std::string escaped;
    for (char ch : std::string(c.formula)) {
      if (ch == '"') escaped += '\\';
      escaped += ch;
    }
    Book book(R"j([1,1,{"f":")j" + escaped + R"j("}])j");
    book.at(1, 1);
    EXPECT_EQ(book.engine.getStats().volatileFormulas, c.volatileFormulas) << c.formula;
  }
}

}  // namespace
}  // namespace tavro::calc

namespace tavro::calc {
namespace {

TEST(CalculationEngine, EvaluatesARangeAsItsCells) {
  Book b(R"j([0,0,{"v":1}],[0,1,{"f":"=A1*2"}],[1,0,{"v":"x"}],[1,1,{"f":"=B1+A1"}])j");
  // The values come row by row, so with two columns the cell (r, c) is at r * 2 + c, and index 3
  // is B2 = 2 + 1. Row 2 has no cells but still takes its two places.
  const std::vector<Value> values = b.engine.evaluateRange("s1", Range{0, 2, 0, 1});
  ASSERT_EQ(values.size(), 6u);
  for (int r = 0; r <= 2; ++r)
    for (int c = 0; c <= 1; ++c)
      EXPECT_EQ(show(values[std::size_t(r * 2 + c)]), show(b.at(r, c))) << r << "," << c;
  EXPECT_EQ(show(values[3]), "3");
  // An unknown sheet, rows in reverse order and a row past the end give an empty list instead of
  // error values. Rows count from 0, so MAX_ROWS is already one too far.
  EXPECT_TRUE(b.engine.evaluateRange("nope", Range{0, 0, 0, 0}).empty());
  EXPECT_TRUE(b.engine.evaluateRange("s1", Range{2, 1, 0, 0}).empty());
  EXPECT_TRUE(b.engine.evaluateRange("s1", Range{0, model::MAX_ROWS, 0, 0}).empty());
}

}  // namespace
}  // namespace tavro::calc
