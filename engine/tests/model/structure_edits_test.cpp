/*
 * Checks that cells, formulas and sheet features follow when rows or columns are inserted or
 * deleted and when sheets are renamed or deleted. Each test builds its own WorkbookModel, by calls
 * or by loading JSON text, applies edits to it, then reads the result back through getters or
 * serialized JSON. Row and column arguments count from zero while formula text counts rows from
 * one, so row 5 in column 0 is A6. A Range lists first row, last row, first column and last
 * column, ends included. Edits within one test build on each other, so a later expectation already
 * contains the earlier shifts.
 */
#include <gtest/gtest.h>

#include <random>

#include "tavro/model/json_text.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::model {
namespace {

// Returns a marker when the cell is missing, has no "f" or holds a non-string there, so a lost
// formula shows up as a plain text mismatch instead of a null dereference.
std::string formulaAt(const WorkbookModel& m, const std::string& sheet, int row, int col) {
  const auto cell = m.getCell(sheet, row, col);
  const JsonValue* f = cell ? cell->get("f") : nullptr;
  return f && f->isString() ? f->asString() : std::string("<none>");
}

TEST(StructureEdits, CellsMoveAndFormulasAcrossTheWorkbookFollow) {
  WorkbookModel m;
  const std::string s = m.sheetIds()[0];
  const std::string other = m.addSheet("Other");
  m.setRaw(s, 0, 0, JsonValue(1));
  m.setRaw(s, 5, 0, JsonValue(6));
  // The formula sits below the insertion point and refers across it, so both its position and its
  // references must change.
  m.setRaw(s, 6, 1, JsonValue("=SUM(A1:A6)+A6"));
  // The two references look alike but only the first names the edited sheet. The unqualified A6
  // belongs to Other and must survive each edit of Sheet1.
  m.setRaw(other, 0, 0, JsonValue("=Sheet1!A6+A6"));
  // Two rows go in before row 3, so row 5 moves to 7 and A6 becomes A8. The range A1:A6 straddles
  // the insertion and grows to A1:A8, while the formula's own cell moves from row 6 to row 8.
  ASSERT_TRUE(m.insertRows(s, 3, 2));
  EXPECT_EQ(m.getCell(s, 7, 0)->get("v")->asNumber(), 6);
  EXPECT_FALSE(m.getCell(s, 5, 0));
  EXPECT_EQ(formulaAt(m, s, 8, 1), "=SUM(A1:A8)+A8");
  EXPECT_EQ(formulaAt(m, other, 0, 0), "=Sheet1!A8+A6");

  // Row 7 is the cell A8. A range that loses an end shrinks to A1:A7, but a single reference to
  // the deleted cell turns into #REF!, and a sheet qualifier disappears with it.
  ASSERT_TRUE(m.deleteRows(s, 7, 1));
  EXPECT_EQ(formulaAt(m, s, 7, 1), "=SUM(A1:A7)+#REF!");
  EXPECT_EQ(formulaAt(m, other, 0, 0), "=#REF!+A6");

  // A count of zero and an unknown sheet id are both refused with false.
  EXPECT_FALSE(m.insertRows(s, 0, 0));
  EXPECT_FALSE(m.deleteCols("nope", 0, 1));
}

TEST(StructureEdits, CellsPushedPastTheEndAreDropped) {
  WorkbookModel m;
  const std::string s = m.sheetIds()[0];
  // One value sits in the last row and one formula in the last column, so a single inserted line
  // is enough to push each of them out of the grid.
  m.setRaw(s, MAX_ROWS - 1, 0, JsonValue(1));
  m.setRaw(s, 0, MAX_COLS - 1, JsonValue("=XFD1"));
  ASSERT_TRUE(m.insertRows(s, 0, 1));
  // The value is not kept in the last row: it would need row MAX_ROWS, which does not exist. The
  // insertion still succeeds.
  EXPECT_FALSE(m.getCell(s, MAX_ROWS - 1, 0));
  EXPECT_EQ(formulaAt(m, s, 1, MAX_COLS - 1), "=XFD2");
  // The formula moved to row 1 in the step before, so that is the row where its disappearance is
  // checked.
  ASSERT_TRUE(m.insertCols(s, 0, 1));
  EXPECT_FALSE(m.getCell(s, 1, MAX_COLS - 1));
}

TEST(StructureEdits, FeaturesFollowTheLines) {
  WorkbookModel m;
  const std::string s = m.sheetIds()[0];
  // The entries are placed around row 3, the one to be deleted: those below it must move up by
  // one, and those on it must go.
  m.setRowHeight(s, 4, 40);
  m.setRowsHidden(s, 6, 6, true);
  ASSERT_TRUE(m.mergeRange(s, Range{2, 3, 0, 1}));
  ASSERT_TRUE(m.mergeRange(s, Range{8, 8, 0, 2}));
  m.addComment(s, JsonValue(5), JsonValue(0), "hi", "me");
  m.addComment(s, JsonValue(3), JsonValue(0), "gone", "me");
  ASSERT_TRUE(m.deleteRows(s, 3, 1));
  // Read only after the deletion, so the reference does not depend on the edit keeping the same
  // features object.
  const auto& f = *m.sheetById(s)->features;
  EXPECT_EQ(*f.rowHeights.find(3), 40);
  EXPECT_TRUE(f.hiddenRows.contains(5));
  // The two-row merge lost a row and is dropped; the other moves up.
  ASSERT_EQ(f.merges.size(), 1u);
  // The dropped merge would still have spanned two columns in row 2; losing one of its rows was
  // enough to remove it.
  EXPECT_EQ(f.merges[0], (Range{7, 7, 0, 2}));
  ASSERT_EQ(f.comments.size(), 1u);
  // The comment on row 3 went with its row, and the one from row 5 is now on row 4.
  EXPECT_EQ(f.comments[0].get("row")->asNumber(), 4);
}

TEST(StructureEdits, RenamingAndDeletingASheetRewritesFormulas) {
  WorkbookModel m;
  const std::string s = m.sheetIds()[0];
  const std::string data = m.addSheet("Data");
  const std::string last = m.addSheet("Last");
  // The lower-case sheet name must match without regard to case, while the same words inside the
  // string literal are text and must never be rewritten.
  m.setRaw(s, 0, 0, JsonValue("=data!A1:B2+\"Data!A1\""));
  // These references span a run of sheets. Data ends the first span and starts the second, so both
  // positions are covered by one rename.
  m.setRaw(s, 1, 0, JsonValue("=SUM(Sheet1:Data!A1)+SUM(Data:Last!B2)"));
  // The new name contains a space, so references need quotes. In a span the quotes enclose both
  // sheet names together, as in 'Sheet1:Q1 Data'!A1.
  ASSERT_TRUE(m.renameSheet(data, "Q1 Data"));
  EXPECT_EQ(formulaAt(m, s, 0, 0), "='Q1 Data'!A1:B2+\"Data!A1\"");
  EXPECT_EQ(formulaAt(m, s, 1, 0), "=SUM('Sheet1:Q1 Data'!A1)+SUM('Q1 Data:Last'!B2)");
  ASSERT_TRUE(m.renameSheet(last, "End"));
  EXPECT_EQ(formulaAt(m, s, 1, 0), "=SUM('Sheet1:Q1 Data'!A1)+SUM('Q1 Data:End'!B2)");
  // The deleted sheet is an end of both spans, so each span becomes #REF! rather than shrinking to
  // the sheets that remain. The string literal keeps the old name.
  ASSERT_TRUE(m.deleteSheet(data));
  EXPECT_EQ(formulaAt(m, s, 0, 0), "=#REF!+\"Data!A1\"");
  EXPECT_EQ(formulaAt(m, s, 1, 0), "=SUM(#REF!)+SUM(#REF!)");
}

TEST(StructureEdits, ConditionalFormatAndFilterAreas) {
  WorkbookModel m;
  ASSERT_TRUE(
      m.load(
           R"({"schema":"tavro.calculate.workbook","formatVersion":1,"sheets":[{"id":"s1","name":"Sheet1",
    "conditionalFormats":[{"id":"a","range":{"minRow":2,"maxRow":2,"minCol":0,"maxCol":0}},
                          {"id":"b","range":{"minRow":0,"maxRow":9,"minCol":0,"maxCol":3}}],
    "autoFilter":{"range":{"minRow":0,"maxRow":9,"minCol":0,"maxCol":3},"criteria":{"1":{"x":1},"3":{"y":2}}}}]})")
          .ok);
  // Format "a" covers row 2 alone and is removed with it. Format "b" covers rows 0 to 9 and
  // shrinks to 0 to 8.
  ASSERT_TRUE(m.deleteRows("s1", 2, 1));
  const auto* f = m.sheetById("s1")->features.get();
  ASSERT_EQ(f->conditionalFormats.size(), 1u);
  EXPECT_EQ(normalizeRange(*f->conditionalFormats[0].get("range")), (Range{0, 8, 0, 3}));
  // Filter criteria are keyed by column number written as text. Key 1 goes with the deleted
  // column, and key 3 becomes 2 with its content unchanged.
  ASSERT_TRUE(m.deleteCols("s1", 1, 1));
  // Fetched again after the second edit, because the earlier pointer is not assumed to survive it.
  f = m.sheetById("s1")->features.get();
  EXPECT_EQ(writeJson(*f->autoFilter.get("criteria"), false), R"({"2":{"y":2}})");
}

TEST(StructureEdits, DefinedNamesFollow) {
  WorkbookModel m;
  ASSERT_TRUE(
      m.load(
           R"({"schema":"tavro.calculate.workbook","formatVersion":1,"sheets":[{"id":"s1","name":"Sheet1"}],
    "namedRanges":[{"id":"n1","name":"Rate","sheetId":"s1","scope":"workbook","formula":"=Sheet1!$B$5*2"},
                   {"id":"n2","name":"Block","sheetId":"s1","scope":"workbook","range":{"minRow":4,"maxRow":4,"minCol":0,"maxCol":1}}]})")
          .ok);
  // Absolute references move too: the dollar signs matter for copying, not for structural edits,
  // so $B$5 becomes $B$6. The range of "Block" goes from row 4 to row 5.
  ASSERT_TRUE(m.insertRows("s1", 0, 1));
  EXPECT_EQ(m.namedRanges()[0].get("formula")->asString(), "=Sheet1!$B$6*2");
  EXPECT_EQ(normalizeRange(*m.namedRanges()[1].get("range")), (Range{5, 5, 0, 1}));
  // Row 5 now holds the targets of both names. The name defined by a range is removed, while the
  // one defined by a formula stays and carries #REF! in it.
  ASSERT_TRUE(m.deleteRows("s1", 5, 1));
  ASSERT_EQ(m.namedRanges().size(), 1u);
  EXPECT_EQ(m.namedRanges()[0].get("formula")->asString(), "=#REF!*2");
}

TEST(StructureEdits, ChartsAndPageLayoutFollow) {
  WorkbookModel m;
  const std::string s = m.sheetIds()[0];
  const std::string other = m.addSheet("Other");
  // This chart lives on one sheet and draws from another, so an edit of the source sheet has to
  // reach the charts of other sheets.
  const JsonValue kept = m.addChart(other, Range{2, 6, 0, 1}, makeObject({{"sourceSheetId", s}}));
  // No source sheet is given here, and the range follows the chart's own sheet. Both of its rows
  // are about to be deleted.
  const JsonValue gone = m.addChart(s, Range{3, 4, 0, 1}, JsonObject{});
  ASSERT_FALSE(kept.isNull());
  ASSERT_FALSE(gone.isNull());
  ASSERT_TRUE(
      m.setPageLayout(s, *parseJson(R"({"printAreas":[{"minRow":3,"maxRow":4,"minCol":0,"maxCol":2},
      {"minRow":8,"maxRow":9,"minCol":0,"maxCol":2}],"rowBreaks":[4,10],"repeatRows":{"start":0,"end":1}})")));
  // Rows 3 and 4 go. The source rows 2 to 6 lose two and become 2 to 4, and print area 8 to 9
  // becomes 6 to 7.
  ASSERT_TRUE(m.deleteRows(s, 3, 2));
  EXPECT_EQ(normalizeRange(*m.chartById(other, kept.get("id")->asString()).get("sourceRange")),
            (Range{2, 4, 0, 1}));
  EXPECT_TRUE(m.chartById(s, gone.get("id")->asString()).isNull());
  const JsonValue& layout = m.sheetById(s)->features->pageLayout;
  EXPECT_EQ(writeJson(*layout.get("printAreas"), false),
            R"([{"minRow":6,"maxRow":7,"minCol":0,"maxCol":2}])");
  // The break at 4 lies on a deleted row and is dropped; the one at 10 moves up by two. The
  // repeated rows 0 to 1 lie above the edit and stay.
  EXPECT_EQ(writeJson(*layout.get("rowBreaks"), false), "[8]");
  EXPECT_EQ(writeJson(*layout.get("repeatRows"), false), R"({"start":0,"end":1})");
}

// Series references follow the lines; a reference that goes is removed, then a series left
// without references, then the list.
TEST(StructureEdits, ChartSeriesReferencesFollowOrGo) {
  WorkbookModel m;
  ASSERT_TRUE(m.load(
                   R"({"schema":"tavro.calculate.workbook","formatVersion":1,"sheets":[
    {"id":"s1","name":"Sheet1","charts":[{"id":"c1","type":"line","sourceRange":{"minRow":0,"maxRow":9,"minCol":0,"maxCol":2},
      "seriesSourceRefs":[
        {"tx":{"sheetId":"s1","range":{"minRow":4,"maxRow":4,"minCol":1,"maxCol":1}},
         "val":{"sheetId":"s1","range":{"minRow":4,"maxRow":5,"minCol":1,"maxCol":1}}},
        {"tx":{"sheetId":"s2","range":{"minRow":4,"maxRow":4,"minCol":2,"maxCol":2}},
         "val":{"sheetId":"s1","range":{"minRow":4,"maxRow":8,"minCol":2,"maxCol":2}}},
        {"val":{"sheetId":"s2","range":{"minRow":0,"maxRow":3,"minCol":0,"maxCol":0}}}]}]},
    {"id":"s2","name":"Other","charts":[{"id":"c2","type":"line","sourceSheetId":"s2","sourceRange":{"minRow":0,"maxRow":3,"minCol":0,"maxCol":0},
      "seriesSourceRefs":[{"val":{"sheetId":"s1","range":{"minRow":4,"maxRow":5,"minCol":0,"maxCol":0}}}]}]}]})")
                  .ok);
  // In the second series the name refers to s2 and is left alone, while its values on s1 shrink
  // from rows 4 to 8 to rows 4 to 7. The third series refers only to s2 and stays whole.
  ASSERT_TRUE(m.deleteRows("s1", 4, 1));
  // The first series lost its name and its values (two rows shrink to one, which counts as gone).
  const JsonValue c1 = m.chartById("s1", "c1");
  EXPECT_EQ(writeJson(*c1.get("seriesSourceRefs"), false),
            R"([{"tx":{"sheetId":"s2","range":{"minRow":4,"maxRow":4,"minCol":2,"maxCol":2}},)"
            R"("val":{"sheetId":"s1","range":{"minRow":4,"maxRow":7,"minCol":2,"maxCol":2}}},)"
            R"({"val":{"sheetId":"s2","range":{"minRow":0,"maxRow":3,"minCol":0,"maxCol":0}}}])");
  // The only series of this chart had two rows on s1 and is left with one, so the series goes and
  // the emptied list is removed from the chart too.
  EXPECT_FALSE(m.chartById("s2", "c2").get("seriesSourceRefs"));

  // Deleting a sheet removes its references the same way.
  ASSERT_TRUE(m.deleteSheet("s2"));
  // The second series loses only its name and keeps its values on s1. The third had nothing but a
  // reference to s2 and disappears.
  EXPECT_EQ(writeJson(*m.chartById("s1", "c1").get("seriesSourceRefs"), false),
            R"([{"val":{"sheetId":"s1","range":{"minRow":4,"maxRow":7,"minCol":2,"maxCol":2}}}])");
}

// Sheet s2 holds objects whose sources lie on s1, while their own positions are on s2. An edit of
// s1 must move the sources and leave those positions alone.
constexpr const char* kFeatureBook =
    R"({"schema":"tavro.calculate.workbook","formatVersion":1,"sheets":[
  {"id":"s1","name":"Sheet1",
   "sparklines":[{"id":"g1","items":[{"location":{"row":5,"col":6},"sourceRange":{"minRow":5,"maxRow":5,"minCol":0,"maxCol":4}}],
     "dateRange":{"minRow":0,"maxRow":0,"minCol":0,"maxCol":4},"dateSheetId":"s1","dateAxis":true}],
   "pivots":[{"id":"p1","name":"P","sourceRange":{"minRow":0,"maxRow":5,"minCol":0,"maxCol":2},
     "destination":{"row":10,"col":4},"outputRange":{"minRow":10,"maxRow":14,"minCol":4,"maxCol":6},"rows":[0],"values":[{"field":1}]}],
   "solverModel":{"objective":{"row":3,"col":1},"variables":{"minRow":0,"maxRow":2,"minCol":0,"maxCol":0},
     "constraints":[{"relation":"<=","lhs":{"row":4,"col":1},"rhs":{"kind":"cell","ref":{"row":6,"col":1}}},
                    {"relation":"int","range":{"minRow":1,"maxRow":1,"minCol":0,"maxCol":0}}]},
   "scenarios":[{"id":"sc1","name":"A","inputs":[{"ref":{"row":2,"col":0},"value":1},{"ref":{"row":8,"col":0},"value":"x"}]}]},
  {"id":"s2","name":"Other",
   "sparklines":[{"id":"g2","items":[{"location":{"row":0,"col":0},"sourceSheetId":"s1","sourceRange":{"minRow":0,"maxRow":9,"minCol":1,"maxCol":1}}]}],
   "pivots":[{"id":"p2","name":"Q","sourceSheetId":"s1","sourceRange":{"minRow":2,"maxRow":3,"minCol":0,"maxCol":2},
     "destination":{"row":0,"col":0},"rows":[0],"values":[{"field":1}]}]}]})";

// The compact JSON at a path such as "sheets/0/pivots/0/destination", or "-" when missing.
std::string jsonAt(const JsonValue& doc, std::string_view path) {
  // Walks one step per path segment: a number indexes an array, anything else is looked up as a
  // key. A field present with the value null prints "null", which the cases below tell apart from
  // a missing one, printed as "-".
  const JsonValue* v = &doc;
  while (v && !path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string step(path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (v->isArray()) {
      // The step must be a number here, since std::stoul throws otherwise. An index past the end
      // ends the walk as missing, which is how a removed list item is checked.
      const std::size_t i = std::stoul(step);
      v = i < v->asArray().size() ? &v->asArray()[i] : nullptr;
    } else {
      v = v->get(step);
    }
  }
  return v ? writeJson(*v, false) : "-";
}

// Sparklines, pivot tables, the solver model and scenarios of every sheet follow the lines of
// Sheet1.
TEST(StructureEdits, SheetObjectsFollowTheLines) {
  struct Check {
    const char* path;
    const char* json;
  };
  // One edit of s1 with the paths to read afterwards. Paths are checked in the whole serialized
  // workbook, where sheets/0 is s1 and sheets/1 is s2.
  struct Case {
    const char* name;
    LineAxis axis;
    int index, count;
    bool deleting;
    std::vector<Check> checks;
  };
  // Must be declared before the cases and outlive them, because they keep only its character
  // pointer. The result includes a sourceSheetId that the loaded item left out.
  const std::string cell51 = R"({"location":{"row":7,"col":6},"sourceSheetId":"s1",)"
                             R"("sourceRange":{"minRow":7,"maxRow":7,"minCol":0,"maxCol":4}})";
  // Inserting at row 3 stretches a range that contains it, so pivot source rows 2 to 3 become 2 to
  // 5. Deletions differ by object: a sparkline group goes once its last item is gone, a constraint
  // goes alone, and losing the objective or all variables clears the whole solver model. A
  // scenario input keeps its value with a null ref. Deleting rows 0 to 2 would leave one row of
  // the source 2 to 3, and that source stays unchanged.
  const Case cases[] = {
      {"insert 2 rows at 3",
       LineAxis::Row,
       3,
       2,
       false,
       {{"sheets/0/sparklines/0/items/0", cell51.c_str()},
        {"sheets/0/sparklines/0/dateRange", R"({"minRow":0,"maxRow":0,"minCol":0,"maxCol":4})"},
        {"sheets/1/sparklines/0/items/0/sourceRange",
         R"({"minRow":0,"maxRow":11,"minCol":1,"maxCol":1})"},
        {"sheets/1/sparklines/0/items/0/location", R"({"row":0,"col":0})"},
        {"sheets/0/pivots/0/destination", R"({"row":12,"col":4})"},
        {"sheets/0/pivots/0/outputRange", R"({"minRow":12,"maxRow":16,"minCol":4,"maxCol":6})"},
        {"sheets/0/pivots/0/sourceRange", R"({"minRow":0,"maxRow":7,"minCol":0,"maxCol":2})"},
        {"sheets/1/pivots/0/sourceRange", R"({"minRow":2,"maxRow":5,"minCol":0,"maxCol":2})"},
        {"sheets/0/solverModel/objective", R"({"row":5,"col":1})"},
        {"sheets/0/solverModel/variables", R"({"minRow":0,"maxRow":2,"minCol":0,"maxCol":0})"},
        {"sheets/0/solverModel/constraints/0/lhs", R"({"row":6,"col":1})"},
        {"sheets/0/solverModel/constraints/0/rhs/ref", R"({"row":8,"col":1})"},
        {"sheets/0/scenarios/0/inputs", R"([{"ref":{"row":2,"col":0},"value":1},)"
                                        R"({"ref":{"row":10,"col":0},"value":"x"}])"}}},
      {"delete row 5: the sparkline's own cell",
       LineAxis::Row,
       5,
       1,
       true,
       {{"sheets/0/sparklines/0", "-"},
        {"sheets/1/sparklines/0/items/0/sourceRange",
         R"({"minRow":0,"maxRow":8,"minCol":1,"maxCol":1})"},
        {"sheets/0/pivots/0/destination", R"({"row":9,"col":4})"},
        {"sheets/0/pivots/0/sourceRange", R"({"minRow":0,"maxRow":4,"minCol":0,"maxCol":2})"},
        {"sheets/1/pivots/0/sourceRange", R"({"minRow":2,"maxRow":3,"minCol":0,"maxCol":2})"},
        {"sheets/0/solverModel/constraints/0/rhs/ref", R"({"row":5,"col":1})"},
        {"sheets/0/scenarios/0/inputs/1/ref", R"({"row":7,"col":0})"}}},
      {"delete rows 0 to 2",
       LineAxis::Row,
       0,
       3,
       true,
       {{"sheets/0/sparklines/0/items/0/location", R"({"row":2,"col":6})"},
        {"sheets/0/sparklines/0/dateRange", "null"},
        {"sheets/0/sparklines/0/dateSheetId", R"("")"},
        {"sheets/0/sparklines/0/dateAxis", "false"},
        {"sheets/1/sparklines/0/items/0/sourceRange",
         R"({"minRow":0,"maxRow":6,"minCol":1,"maxCol":1})"},
        {"sheets/0/pivots/0/sourceRange", R"({"minRow":0,"maxRow":2,"minCol":0,"maxCol":2})"},
        {"sheets/0/pivots/0/outputRange", R"({"minRow":7,"maxRow":11,"minCol":4,"maxCol":6})"},
        // A pivot source that would go stays as it was.
        {"sheets/1/pivots/0/sourceRange", R"({"minRow":2,"maxRow":3,"minCol":0,"maxCol":2})"},
        {"sheets/0/solverModel", "null"},
        {"sheets/0/scenarios/0/inputs", R"([{"ref":null,"value":1},)"
                                        R"({"ref":{"row":5,"col":0},"value":"x"}])"}}},
      {"delete row 4: a constraint's cell",
       LineAxis::Row,
       4,
       1,
       true,
       {{"sheets/0/solverModel/constraints",
         R"([{"relation":"int","range":{"minRow":1,"maxRow":1,"minCol":0,"maxCol":0}}])"}}},
      {"delete row 1: an int range",
       LineAxis::Row,
       1,
       1,
       true,
       {{"sheets/0/solverModel/objective", R"({"row":2,"col":1})"},
        {"sheets/0/solverModel/variables", R"({"minRow":0,"maxRow":1,"minCol":0,"maxCol":0})"},
        {"sheets/0/solverModel/constraints/0/lhs", R"({"row":3,"col":1})"},
        {"sheets/0/solverModel/constraints/1", "-"}}},
      {"delete row 3: the objective",
       LineAxis::Row,
       3,
       1,
       true,
       {{"sheets/0/solverModel", "null"}}},
      {"insert a column at 0",
       LineAxis::Col,
       0,
       1,
       false,
       {{"sheets/0/sparklines/0/items/0/location", R"({"row":5,"col":7})"},
        {"sheets/0/sparklines/0/items/0/sourceRange",
         R"({"minRow":5,"maxRow":5,"minCol":1,"maxCol":5})"},
        {"sheets/1/sparklines/0/items/0/location", R"({"row":0,"col":0})"},
        {"sheets/1/sparklines/0/items/0/sourceRange",
         R"({"minRow":0,"maxRow":9,"minCol":2,"maxCol":2})"},
        {"sheets/0/pivots/0/destination", R"({"row":10,"col":5})"},
        {"sheets/0/solverModel/objective", R"({"row":3,"col":2})"},
        {"sheets/0/scenarios/0/inputs/0/ref", R"({"row":2,"col":1})"}}},
  };
  for (const auto& c : cases) {
    // Each case starts from a freshly loaded workbook, so its numbers refer to the rows and
    // columns in the text above and not to the result of the previous case.
    WorkbookModel m;
    ASSERT_TRUE(m.load(kFeatureBook).ok);
    const bool done = c.axis == LineAxis::Row ? (c.deleting ? m.deleteRows("s1", c.index, c.count)
                                                            : m.insertRows("s1", c.index, c.count))
                                              : (c.deleting ? m.deleteCols("s1", c.index, c.count)
                                                            : m.insertCols("s1", c.index, c.count));
    ASSERT_TRUE(done) << c.name;
    // The checks read the serialized text rather than the live objects, so they also cover what
    // would be saved.
    const JsonValue doc = *parseJson(m.serialize(false));
    for (const auto& check : c.checks)
      EXPECT_EQ(jsonAt(doc, check.path), check.json) << c.name << ": " << check.path;
  }
}

// Inserting lines and deleting the same lines restores every formula of the workbook (the
// references stay clear of the sheet's end, so none is destroyed).
TEST(StructureEdits, InsertThenDeleteRestoresEveryFormula) {
  // The fixed seed makes a failing run repeatable in the same build. Another standard library may
  // turn the same draws into different numbers.
  std::mt19937 rng(11);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  WorkbookModel m;
  const std::string s = m.sheetIds()[0];
  const std::string other = m.addSheet("Other");
  // Builds a reference to columns A to J and rows 1 to 60, about half of them ranges. The second
  // corner is drawn independently, so a range may be written backwards, such as C9:A2.
  const auto ref = [&] {
    const char* qualifiers[] = {"", "Sheet1!", "Other!"};
    std::string r = qualifiers[pick(0, 2)];
    r += static_cast<char>('A' + pick(0, 9));
    r += std::to_string(pick(1, 60));
    if (pick(0, 1))
      r += ":" + std::string(1, static_cast<char>('A' + pick(0, 9))) + std::to_string(pick(1, 60));
    return r;
  };
  for (int i = 0; i < 300; ++i)
    m.setRaw(pick(0, 1) ? s : other, pick(0, 40), pick(0, 9),
             JsonValue("=SUM(" + ref() + "," + ref() + ")"));
  const std::string before = m.serialize(false);
  for (int round = 0; round < 20; ++round) {
    const bool rows = pick(0, 1);
    const int index = pick(0, 50);
    const int count = pick(1, 5);
    // Insertion has to come first: the deletion then removes only the lines just added, which no
    // reference points to alone. For example A3:A9 with two rows inserted at index 4 grows to
    // A3:A11 and shrinks back to A3:A9.
    ASSERT_TRUE(rows ? m.insertRows(s, index, count) : m.insertCols(s, index, count));
    ASSERT_TRUE(rows ? m.deleteRows(s, index, count) : m.deleteCols(s, index, count));
  }
  const JsonValue a = *parseJson(before);
  const JsonValue b = *parseJson(m.serialize(false));
  // Only the cells of the two sheets are compared, after every round has run, so an error in one
  // round is not undone but carried to the end.
  for (std::size_t i = 0; i < 2; ++i)
    EXPECT_EQ(writeJson(*a.get("sheets")->asArray()[i].get("cells"), false),
              writeJson(*b.get("sheets")->asArray()[i].get("cells"), false));
}

}  // namespace
}  // namespace tavro::model
