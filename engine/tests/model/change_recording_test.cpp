// What each model operation records in the journal, and restore's difference.
#include <gtest/gtest.h>

#include <functional>

#include "tavro/model/json_text.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::model {
namespace {

// Column letters have no zero digit, hence the c - 1 in both places. Column 25 gives Z, and column
// 26 starts with c = 27: it yields A, then c becomes 1 and yields another A, making AA.
std::string cellName(int row, int col) {
  std::string letters;
  for (int c = col + 1; c > 0; c = (c - 1) / 26)
    letters.insert(letters.begin(), char('A' + (c - 1) % 26));
  return letters + std::to_string(row + 1);
}

// A change set as one line: cells, lines, sheet parts, workbook parts.
std::string describe(const ChangeSet& c) {
  // The sections come out in a fixed order whatever order the changes were recorded in. An
  // expected text such as "s2!A1:B2 vf; s1 rows+2@1" therefore says nothing about which came
  // first.
  std::string out;
  const auto add = [&](const std::string& s) { out += (out.empty() ? "" : "; ") + s; };
  if (c.all) add("all");
  for (const CellChange& x : c.cells) {
    std::string r = x.sheetId + "!" + cellName(x.range.minRow, x.range.minCol);
    if (!x.range.isSingleCell()) r += ":" + cellName(x.range.maxRow, x.range.maxCol);
    r += " ";
    if (x.parts & CellValues) r += "v";
    if (x.parts & CellFormulas) r += "f";
    if (x.parts & CellStyles) r += "s";
    add(r);
  }
  for (const LineChange& l : c.lines)
    add(l.sheetId + (l.axis == LineAxis::Row ? " rows" : " cols") + (l.deleted ? "-" : "+") +
        std::to_string(l.count) + "@" + std::to_string(l.index));
  // The row order here is the order of names inside the brackets. A new sheet part needs a row
  // too, or its bit would leave no trace in the text.
  static const std::pair<std::uint32_t, const char*> sheetParts[] = {
      {SheetSizes, "sizes"},
      {SheetHidden, "hidden"},
      {SheetMerges, "merges"},
      {SheetFreeze, "freeze"},
      {SheetFilter, "filter"},
      {SheetConditionalFormats, "formats"},
      {SheetValidations, "validations"},
      {SheetComments, "comments"},
      {SheetObjects, "objects"},
      {SheetCharts, "charts"},
      {SheetSparklines, "sparklines"},
      {SheetPivots, "pivots"},
      {SheetTables, "tables"},
      {SheetProtection, "protection"},
      {SheetLayout, "layout"},
      {SheetScenarios, "scenarios"},
      {SheetOther, "other"}};
  for (const SheetChange& s : c.sheets) {
    std::string parts;
    for (const auto& [bit, name] : sheetParts)
      if (s.parts & bit) parts += (parts.empty() ? "" : ",") + std::string(name);
    add(s.sheetId + " [" + parts + "]");
  }
  if (c.workbook) {
    std::string parts;
    if (c.workbook & WorkbookSheets) parts += "sheets,";
    if (c.workbook & WorkbookNames) parts += "names,";
    if (c.workbook & WorkbookProps) parts += "props,";
    // Drops the comma left by the last name, so "sheets,names," becomes "sheets,names".
    parts.pop_back();
    add("workbook " + parts);
  }
  return out;
}

// Sheet1 (s1): A1 1, B1 2, C1 =A1+B1, A3 styled; Sheet2 (s2): A1 =Sheet1!A2, B2 =SUM(Sheet1!A1:A9).
// A name "rate" =Sheet1!A1.
constexpr std::string_view kBook = R"j({"sheets":[
  {"id":"s1","name":"Sheet1","cells":[[0,0,{"v":1}],[0,1,{"v":2}],[0,2,{"f":"=A1+B1"}],
    [2,0,{"s":{"bold":true}}],[5,0,{"v":"Name"}],[5,1,{"v":"Qty"}],[6,0,{"v":"a"}],[6,1,{"v":3}]]},
  {"id":"s2","name":"Sheet2","cells":[[0,0,{"f":"=Sheet1!A2"}],[1,1,{"f":"=SUM(Sheet1!A1:A9)"}]]}],
  "namedRanges":[{"id":"n1","name":"rate","sheetId":"s1","scope":"workbook","formula":"=Sheet1!A1"}]})j";

struct RecordCase {
  const char* name;
  std::function<bool(WorkbookModel&)> op;  // false: the operation was refused
  const char* expected;                    // "" when nothing may be recorded
  std::function<void(WorkbookModel&)> prepare = {};
};

// Takes the first table on s1, so a case that uses it must add a table in its prepare step;
// front() on an empty list is undefined.
std::string tableId(WorkbookModel& m) {
  return m.sheetById("s1")->features->tables.front().get("id")->asString();
}

JsonValue text(const char* s) {
  return JsonValue(std::string(s));
}

TEST(ChangeRecording, EachOperationRecordsWhatItChanged) {
  // Putting in, replacing or emptying a formula gives both v and f, since the value changes along
  // with it. Sheet2's formulas sit in A1 and B2, so rewriting them shows as the one range A1:B2.
  // They refer only to column A of Sheet1, which is why deleting column 2 there records the line
  // change alone, while inserting rows, renaming or deleting Sheet1 touches them.
  const RecordCase cases[] = {
      {"value typed", [](WorkbookModel& m) { return m.setRaw("s1", 3, 3, 5.0); }, "s1!D4 v"},
      {"formula typed", [](WorkbookModel& m) { return m.setRaw("s1", 3, 3, text("=A1*2")); },
       "s1!D4 vf"},
      {"formula replaced by a value", [](WorkbookModel& m) { return m.setRaw("s1", 0, 2, 4.0); },
       "s1!C1 vf"},
      {"emptied formula", [](WorkbookModel& m) { return m.setRaw("s1", 0, 2, JsonValue(nullptr)); },
       "s1!C1 vf"},
      {"style on a stored cell",
       [](WorkbookModel& m) {
         return m.applyStyle("s1", Range{0, 0, 0, 1}, makeObject({{"bold", true}})).written == 2;
       },
       "s1!A1:B1 s"},
      {"style on empty cells makes records",
       [](WorkbookModel& m) {
         // Nothing is stored in A4:B5, so styling it creates four cells. Cells coming into being
         // count as a value change, hence v beside s.
         return m.applyStyle("s1", Range{3, 4, 0, 1}, makeObject({{"bold", true}})).written == 4;
       },
       "s1!A4:B5 vs"},
      {"too many cells styled: refused",
       [](WorkbookModel& m) {
         // The range covers 1000 by 1000 cells. Refusal is read from the failure text here, not
         // from the number written.
         return m.applyStyle("s1", Range{0, 999, 0, 999}, makeObject({{"bold", true}}))
             .failure.empty();
       },
       ""},
      {"clear keeps styles",
       [](WorkbookModel& m) {
         // The four are A1, B1, C1 and the styled A3. The record still names the whole cleared
         // range, and it has no s because the false flag leaves styles in place.
         return m.clearRange("s1", Range{0, 2, 0, 2}, false).size() == 4;
       },
       "s1!A1:C3 vf"},
      {"clear everything",
       [](WorkbookModel& m) {
         // A3 held nothing but a style. Clearing with true takes the cell away, so v is recorded
         // as it is when styling creates one.
         return !m.clearRange("s1", Range{2, 2, 0, 0}, true).empty();
       },
       "s1!A3 vs"},
      {"clear of empty cells",
       [](WorkbookModel& m) {
         // An empty result means nothing was cleared, so the negation turns it into the false that
         // an empty expectation calls for.
         return !m.clearRange("s1", Range{20, 30, 0, 3}, true).empty();
       },
       ""},
      {"cell outside the sheet", [](WorkbookModel& m) { return m.setRaw("s1", MAX_ROWS, 0, 1.0); },
       ""},
      {"rows inserted: other sheets' formulas rewritten",
       [](WorkbookModel& m) { return m.insertRows("s1", 1, 2); }, "s2!A1:B2 vf; s1 rows+2@1"},
      {"columns deleted", [](WorkbookModel& m) { return m.deleteCols("s1", 2, 1); }, "s1 cols-1@2"},
      {"rows inserted on an unknown sheet", [](WorkbookModel& m) { return m.insertRows("zz", 1); },
       ""},
      {"sheet renamed", [](WorkbookModel& m) { return m.renameSheet("s1", "Data"); },
       "s2!A1:B2 vf; workbook sheets,names"},
      {"rename refused", [](WorkbookModel& m) { return m.renameSheet("s1", "Sheet2"); }, ""},
      {"sheet deleted", [](WorkbookModel& m) { return m.deleteSheet("s1"); },
       "s2!A1:B2 vf; workbook sheets,names"},
      {"sheet added", [](WorkbookModel& m) { return !m.addSheet("More").empty(); },
       "workbook sheets"},
      {"sheet activated", [](WorkbookModel& m) { return m.activateSheet("s2"); },
       "workbook sheets"},
      {"name added",
       [](WorkbookModel& m) {
         return !m.addDefinedName(makeObject({{"name", "tax"}, {"formula", "=0.2"}})).name.isNull();
       },
       "workbook names"},
      {"invalid name refused",
       [](WorkbookModel& m) {
         // A1 reads as a cell reference, so it can't be a name; the result is null and the journal
         // stays untouched.
         return !m.addDefinedName(makeObject({{"name", "A1"}, {"formula", "=0.2"}})).name.isNull();
       },
       ""},
      {"name removed", [](WorkbookModel& m) { return m.removeDefinedName("n1"); },
       "workbook names"},
      {"table added over headers it keeps",
       [](WorkbookModel& m) {
         // A6 and B6 already hold "Name" and "Qty", so the table can use them as headers without
         // writing a cell.
         return !m.addTable("s1", Range{5, 6, 0, 1}, JsonObject{}).isNull();
       },
       "s1 [tables]"},
      {"table added: missing header written",
       [](WorkbookModel& m) {
         // The range now takes in column C, where C6 is empty. Its header has to be written, which
         // adds a cell change ahead of the table change.
         return !m.addTable("s1", Range{5, 6, 0, 2}, JsonObject{}).isNull();
       },
       "s1!C6 v; s1 [tables]"},
      {"table over another refused",
       [](WorkbookModel& m) {
         // B7:C8 meets the prepared table A6:B7 in B7, and one shared cell is enough for a
         // refusal.
         return !m.addTable("s1", Range{6, 7, 1, 2}, JsonObject{}).isNull();
       },
       "",
       [](WorkbookModel& m) {
         m.addTable("s1", Range{5, 6, 0, 1}, JsonObject{});
       }},
      {"calculated column filled",
       [](WorkbookModel& m) {
         // The table covers A6:B9 with its headers in row 6, so the formula fills the three data
         // rows, B7 to B9.
         return m.setCalculatedColumnFormula("s1", tableId(m), 1, "=[@Name]&1", 6);
       },
       "s1!B7:B9 vf; s1 [tables]",
       [](WorkbookModel& m) {
         m.addTable("s1", Range{5, 8, 0, 1}, JsonObject{});
       }},
      {"table grows by a row and refills",
       [](WorkbookModel& m) { return !m.expandTableForNewRow("s1", 7, 0).isNull(); },
       "s1!B8 vf; s1 [tables]",
       [](WorkbookModel& m) {
         m.addTable("s1", Range{5, 6, 0, 1}, JsonObject{});
         // The table has to exist first, because tableId looks it up. At this point it has one
         // data row, row 7.
         m.setCalculatedColumnFormula("s1", tableId(m), 1, "=LEN([@Name])", 6);
         // Types directly below the table. The operation under test then takes row 8 in and fills
         // B8 with the column's formula.
         m.setRaw("s1", 7, 0, text("bb"));
       }},
      {"merge deletes covered cells",
       [](WorkbookModel& m) {
         // The record names the whole merged range, although only A1, B1 and C1 held anything. C1
         // was a formula, which accounts for the f.
         return m.mergeRange("s1", Range{0, 1, 0, 2});
       },
       "s1!A1:C2 vfs; s1 [merges]"},
      {"merge of one cell refused",
       [](WorkbookModel& m) {
         return m.mergeRange("s1", Range{0, 0, 0, 0});
       },
       ""},
      {"column width", [](WorkbookModel& m) { return m.setColumnWidth("s1", 2, 150.0); },
       "s1 [sizes]"},
      {"rows hidden", [](WorkbookModel& m) { return m.setRowsHidden("s2", 1, 3, true); },
       "s2 [hidden]"},
      {"freeze", [](WorkbookModel& m) { return m.setFreeze("s1", 1, 0); }, "s1 [freeze]"},
      {"comment",
       [](WorkbookModel& m) { return !m.addComment("s1", 0.0, 0.0, "hi", "me").isNull(); },
       "s1 [comments]"},
      {"chart",
       [](WorkbookModel& m) {
         return !m.addChart("s1", Range{0, 1, 0, 1}, JsonObject{}).isNull();
       },
       "s1 [charts]"},
      {"page layout",
       [](WorkbookModel& m) {
         return m.setPageLayout("s1", makeObject({{"scale", 50}}));
       },
       "s1 [layout]"},
      {"title", [](WorkbookModel& m) { return m.setTitle("Marks"); }, "workbook props"},
      {"sheet duplicated", [](WorkbookModel& m) { return !m.duplicateSheet("s1").empty(); },
       "workbook sheets"},
  };
  for (const RecordCase& c : cases) {
    // A fresh workbook for each case keeps the cases independent of their order.
    WorkbookModel m;
    ASSERT_TRUE(m.load(kBook).ok);
    if (c.prepare) c.prepare(m);
    // Read after prepare, so that what the setup recorded stays out of the comparison.
    const std::uint64_t from = m.revision();
    const bool done = c.op(m);
    // Ties the two halves of a case together: an operation must report success exactly when it is
    // expected to record something.
    EXPECT_EQ(done, *c.expected != '\0') << c.name;
    const ChangeSet changes = m.changesSince(from);
    EXPECT_EQ(describe(changes), c.expected) << c.name;
  }
}

TEST(ChangeRecording, OneOperationIsOneRevision) {
  WorkbookModel m;
  ASSERT_TRUE(m.load(kBook).ok);
  const std::uint64_t from = m.revision();
  m.insertRows("s1", 0, 1);
  // Sheet2's formulas are rewritten along with the insertion, yet the whole operation counts once.
  EXPECT_EQ(m.revision(), from + 1);
  // The inserted row moved the headers from row index 5 to 6, so the table starts there.
  const JsonValue t = m.addTable("s1", Range{6, 9, 0, 1}, JsonObject{});
  m.setCalculatedColumnFormula("s1", t.get("id")->asString(), 1, "=[@Name]&1", 7);
  // The insertion, the table and the column formula make three, even though the formula fills
  // several cells.
  EXPECT_EQ(m.revision(), from + 3);
  // Typing down a column stays one record.
  for (int r = 20; r < 120; ++r) m.setRaw("s1", r, 4, double(r));
  // Column index 4 is E, and row indexes 20 to 119 print as 21 to 120.
  EXPECT_EQ(describe(m.changesSince(from + 3)), "s1!E21:E120 v");
}

TEST(ChangeRecording, RestoreReportsOnlyTheBlocksThatDiffer) {
  WorkbookModel m;
  // 320 by 64 cells fill 20 blocks, so a restore that reported too much would stand out.
  for (int r = 0; r < 320; ++r)
    for (int c = 0; c < 64; ++c)
      m.setCellObject(m.activeSheetId(), r, c, makeObject({{"v", r * c}}));
  const std::string s = m.activeSheetId();
  const WorkbookSnapshot before = m.snapshot();
  m.setRaw(s, 100, 40, 7.0);
  m.setRaw(s, 101, 41, text("=A1"));
  // Taken after the edits, so the journal is asked only for what restore itself records.
  const std::uint64_t from = m.revision();
  ASSERT_TRUE(m.restore(before));
  // Both edits fall in the block of rows 96 to 127 and columns 32 to 63, which prints as
  // AG97:BL128. The f is there because restoring removes the formula typed in row 101.
  EXPECT_EQ(describe(m.changesSince(from)), s + "!AG97:BL128 vf");
  // Restoring the same state again changes nothing.
  const std::uint64_t again = m.revision();
  ASSERT_TRUE(m.restore(before));
  // With no difference to report, restore must not even advance the revision.
  EXPECT_EQ(m.revision(), again);
}

TEST(ChangeRecording, RestoreReportsFeaturesNamesAndSheets) {
  WorkbookModel m;
  ASSERT_TRUE(m.load(kBook).ok);
  const WorkbookSnapshot before = m.snapshot();
  m.setColumnWidth("s1", 0, 200.0);
  m.addComment("s2", 1.0, 1.0, "note", "me");
  m.removeDefinedName("n1");
  m.renameSheet("s2", "Other");
  // Only A1 is styled, but restore compares by block, so the expected text names all of A1:AF32.
  // No cells of s2 appear, because no formula refers to it by name and its rename rewrote none.
  m.applyStyle("s1", Range{0, 0, 0, 0}, makeObject({{"bold", true}}));
  const std::uint64_t from = m.revision();
  ASSERT_TRUE(m.restore(before));
  EXPECT_EQ(describe(m.changesSince(from)),
            "s1!A1:AF32 s; s1 [sizes]; s2 [comments]; workbook sheets,names");
  // A sheet deleted since the snapshot comes back: the sheet list changed.
  const WorkbookSnapshot two = m.snapshot();
  m.deleteSheet("s2");
  const std::uint64_t later = m.revision();
  ASSERT_TRUE(m.restore(two));
  // A returning sheet shows up as a change of the sheet list only; its cells and features are not
  // listed one by one.
  EXPECT_EQ(describe(m.changesSince(later)), "workbook sheets");
}

}  // namespace
}  // namespace tavro::model
