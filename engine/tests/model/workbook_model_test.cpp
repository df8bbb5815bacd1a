/*
 * Calls the editing methods of WorkbookModel directly and checks the state they leave behind. A
 * new model already has one sheet, whose id the tests take from sheetIds(). Edits that break a
 * rule are refused through the return value, while sizes out of range are clamped. Cell records
 * are compared as compact JSON text, so the order of their members counts too. One test also takes
 * snapshots of a model and moves back and forth between them.
 */
#include <gtest/gtest.h>

#include "tavro/model/json_text.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::model {
namespace {

// Meant for valid literals, as the parse result is dereferenced unchecked. Where a call below
// takes asObject() of the result, the temporary lives until that call has returned.
JsonValue json(std::string_view text) { return *parseJson(text); }

TEST(WorkbookModel, SheetNamesAreUniqueWithoutRegardToCase) {
  WorkbookModel m;
  const std::string first = m.sheetIds()[0];
  // The lower-case name comes first, so the clash with "Sheet1" below can only be found by
  // ignoring case.
  ASSERT_TRUE(m.renameSheet(first, "sheet1"));
  const std::string id = m.addSheet("Sheet1");
  // A taken name is not refused here as it is when renaming: the new sheet gets a number after the
  // name and becomes the active one.
  EXPECT_EQ(m.sheetById(id)->name, "Sheet1 2");
  EXPECT_EQ(m.activeSheetId(), id);
}

TEST(WorkbookModel, RenameRefusesEmptyTakenAndForbiddenNames) {
  WorkbookModel m;
  const std::string a = m.sheetIds()[0];
  m.addSheet("Data");
  // Blank names count as empty after trimming, and "data" is taken by "Data". The rest contain
  // characters that sheet names may not have.
  for (const char* bad : {"", "   ", "data", "a:b", "a/b", "a\\b", "a?", "a*", "[a]"})
    EXPECT_FALSE(m.renameSheet(a, bad)) << bad;
  EXPECT_TRUE(m.renameSheet(a, "  My Data  "));
  EXPECT_EQ(m.sheetById(a)->name, "My Data");
  // A name that is too long is cut to 31 characters, not refused.
  EXPECT_TRUE(m.renameSheet(a, std::string(40, 'x')));
  EXPECT_EQ(m.sheetById(a)->name.size(), 31u);
}

TEST(WorkbookModel, LastVisibleSheetCannotBeHiddenOrDeleted) {
  WorkbookModel m;
  const std::string a = m.sheetIds()[0];
  EXPECT_FALSE(m.setSheetHidden(a, true));
  EXPECT_FALSE(m.deleteSheet(a));
  const std::string b = m.addSheet("B");
  EXPECT_TRUE(m.setSheetHidden(b, true));
  // Adding b made it active, so hiding it has to hand the active role back to a.
  EXPECT_EQ(m.activeSheetId(), a);
  // Two sheets exist, but only a is visible. The rule counts visible sheets, so a can be neither
  // hidden nor deleted.
  EXPECT_FALSE(m.setSheetHidden(a, true));
  EXPECT_FALSE(m.deleteSheet(a));
  EXPECT_TRUE(m.deleteSheet(b));  // a hidden sheet can go while another remains
  EXPECT_EQ(m.sheetCount(), 1u);
}

TEST(WorkbookModel, SizesAreClampedAndDefaultsNotStored) {
  WorkbookModel m;
  const std::string s = m.sheetIds()[0];
  // The width is so close to the default of 96 that nothing is stored.
  m.setColumnWidth(s, 1, 96.005);
  EXPECT_EQ(m.sheetById(s)->features->colWidths.size(), 0u);
  // Zero means the default width and is not raised to the minimum, as the 5 below is.
  m.setColumnWidth(s, 2, 0);
  EXPECT_EQ(m.columnWidth(s, 2), 96);
  m.setColumnWidth(s, 3, 5);
  EXPECT_EQ(m.columnWidth(s, 3), 28);
  m.setRowHeight(s, 4, 1000);
  EXPECT_EQ(m.rowHeight(s, 4), 546);
}

TEST(WorkbookModel, TypedInputFollowsTheCellsNumberFormat) {
  WorkbookModel m;
  const std::string s = m.sheetIds()[0];
  // Typing a percentage into an unformatted cell stores the number 0.12 and adds the percent
  // format.
  m.setRaw(s, 0, 0, "12%");
  EXPECT_EQ(writeJson(*m.getCell(s, 0, 0), false), R"({"v":0.12,"s":{"numFormat":"percent"}})");
  // Range takes minRow, maxRow, minCol, maxCol, so this is the single cell in row 1, column 0. The
  // text format has to be there before the input, as it makes the same "12%" stay a string.
  m.applyStyle(s, Range{1, 1, 0, 0}, json(R"({"numFormat":"text"})").asObject());
  m.setRaw(s, 1, 0, "12%");
  EXPECT_EQ(writeJson(*m.getCell(s, 1, 0), false), R"({"v":"12%","s":{"numFormat":"text"}})");
  m.setRaw(s, 2, 0, "=a1");
  EXPECT_EQ(writeJson(*m.getCell(s, 2, 0), false), R"({"f":"=a1"})");
  m.setRaw(s, 1, 0, "");  // only the style remains
  EXPECT_EQ(writeJson(*m.getCell(s, 1, 0), false), R"({"s":{"numFormat":"text"}})");
  // Null removes the record entirely; this cell had no style to keep.
  m.setRaw(s, 2, 0, nullptr);
  EXPECT_FALSE(m.getCell(s, 2, 0));
}

TEST(WorkbookModel, ApplyStyleMergesDeletesEmptiesAndRefusesHugeRanges) {
  WorkbookModel m;
  const std::string s = m.sheetIds()[0];
  m.setCellObject(s, 0, 0, json(R"({"v":1,"s":{"bold":true,"color":"#ff0000"}})"));
  // A null member deletes that style entry, and other members are merged in. Both cells count as
  // written, including row 1, which had no record before.
  auto r = m.applyStyle(s, Range{0, 1, 0, 0}, json(R"({"bold":null,"italic":true})").asObject());
  EXPECT_EQ(r.written, 2);
  EXPECT_EQ(writeJson(*m.getCell(s, 0, 0), false), R"({"v":1,"s":{"color":"#ff0000","italic":true}})");
  EXPECT_EQ(writeJson(*m.getCell(s, 1, 0), false), R"({"s":{"italic":true}})");
  m.applyStyle(s, Range{1, 1, 0, 0}, json(R"({"italic":""})").asObject());
  EXPECT_EQ(writeJson(*m.getCell(s, 1, 0), false), "{}");  // an empty record where no style remains
  // Rows 0 to 100000 are 100,001 cells. The size is refused even though the style is empty and
  // would change nothing.
  auto refused = m.applyStyle(s, Range{0, 100000, 0, 0}, JsonObject{});
  EXPECT_EQ(refused.failure, kTooManyStyledCells);
  EXPECT_EQ(refused.written, 0);
}

TEST(WorkbookModel, MergeKeepsTopLeftAndRefusesSingleCells) {
  WorkbookModel m;
  const std::string s = m.sheetIds()[0];
  m.setRaw(s, 1, 1, "keep");
  m.setRaw(s, 2, 2, "gone");
  EXPECT_FALSE(m.mergeRange(s, Range{1, 1, 1, 1}));
  EXPECT_TRUE(m.mergeRange(s, Range{1, 3, 1, 3}));
  // Of the two values inside the range, the top-left one stays and the other is removed.
  EXPECT_TRUE(m.getCell(s, 1, 1));
  EXPECT_FALSE(m.getCell(s, 2, 2));
  EXPECT_EQ(m.mergedRangeAt(s, 3, 3), (Range{1, 3, 1, 3}));
  // The ranges share only cell (3,3), but the old merge goes as a whole, so (1,1) is no longer
  // merged.
  EXPECT_TRUE(m.mergeRange(s, Range{3, 4, 3, 4}));  // replaces the overlapping merge
  EXPECT_FALSE(m.mergedRangeAt(s, 1, 1));
}

TEST(WorkbookModel, ClearRangeKeepsStylesUnlessAll) {
  WorkbookModel m;
  const std::string s = m.sheetIds()[0];
  m.setCellObject(s, 0, 0, json(R"({"v":1,"s":{"bold":true}})"));
  m.setCellObject(s, 0, 1, json(R"({"v":2})"));
  auto removed = m.clearRange(s, Range{0, 0, 0, 1}, false);
  // Both cells are returned, also the one that keeps a record for its style.
  ASSERT_EQ(removed.size(), 2u);
  EXPECT_EQ(writeJson(*m.getCell(s, 0, 0), false), R"({"s":{"bold":true}})");
  EXPECT_FALSE(m.getCell(s, 0, 1));
  m.clearRange(s, Range{0, 0, 0, 1}, true);
  EXPECT_FALSE(m.getCell(s, 0, 0));
}

TEST(WorkbookModel, SnapshotRestoreAndCompareWithoutSerialising) {
  WorkbookModel m;
  const std::string s = m.sheetIds()[0];
  for (int r = 0; r < 1000; ++r) m.setCellObject(s, r, 0, json(R"({"v":1})"));
  const WorkbookSnapshot before = m.snapshot();
  const std::string text = m.serialize(false);
  m.setRaw(s, 500, 0, 2);
  m.setColumnWidth(s, 0, 200);
  const WorkbookSnapshot after = m.snapshot();
  EXPECT_FALSE(WorkbookModel::sameContent(before, after));
  EXPECT_TRUE(m.restore(before));
  // The second snapshot is taken after the restore, so equality has to come from the content.
  EXPECT_TRUE(WorkbookModel::sameContent(before, m.snapshot()));
  EXPECT_EQ(m.serialize(false), text);
  // Going back does not use up the later snapshot; restoring it brings the edits back, as a redo
  // would.
  EXPECT_TRUE(m.restore(after));
  EXPECT_EQ(m.getCell(s, 500, 0)->get("v")->asNumber(), 2);
  WorkbookModel other;
  EXPECT_FALSE(other.restore(before));  // snapshots belong to their model
}

TEST(WorkbookModel, ChartsNeedARangeAndGetADefaultAnchor) {
  WorkbookModel m;
  const std::string s = m.sheetIds()[0];
  // A single cell is too small a range for a chart, and the refusal is a null value.
  EXPECT_TRUE(m.addChart(s, Range{0, 0, 0, 0}, JsonObject{}).isNull());
  // The option chartType is stored as type, and width 5000 is cut to 1200. With data in rows 0 to
  // 3 and columns 1 to 2, the default anchor is row 5, column 1, below the data.
  JsonValue c = m.addChart(s, Range{0, 3, 1, 2}, json(R"({"chartType":"line","width":5000})"));
  ASSERT_TRUE(c.isObject());
  EXPECT_EQ(c.get("type")->asString(), "line");
  EXPECT_EQ(c.get("width")->asNumber(), 1200);
  EXPECT_EQ(writeJson(*c.get("anchor"), false), R"({"row":5,"col":1,"offsetX":0,"offsetY":0})");
  const std::string other = m.addSheet("B");
  // The chart keeps its id when it moves, and its source sheet changes to the target sheet.
  EXPECT_TRUE(m.moveChartBetweenSheets(s, other, c.get("id")->asString(), Range{0, 2, 0, 2}));
  EXPECT_TRUE(m.chartById(s, c.get("id")->asString()).isNull());
  EXPECT_EQ(m.chartById(other, c.get("id")->asString()).get("sourceSheetId")->asString(), other);
}

}  // namespace
}  // namespace tavro::model
