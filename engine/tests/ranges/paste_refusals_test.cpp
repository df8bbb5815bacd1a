/*
 * Checks when copying and pasting must refuse, and how a cut differs from a copy. A block taken by
 * copyBlock is pasted after the workbook has been given an obstacle, and the test compares the
 * refusal text and, in the main table, the serialized workbook before and after. The cut tests
 * pass true as the last copy argument, which makes a later paste move the cells and rewrite
 * formulas that refer to them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "paste_fixture.hpp"
#include "tavro/ranges/block_paste.hpp"

namespace {

using tavro::model::JsonValue;
using tavro::model::parseJson;
using tavro::model::Range;
using tavro::ranges::PasteMode;
using tavro::ranges::testing::Book;

TEST(PasteRefusals, EachRefusalLeavesTheWorkbookAsItWas) {
  struct Case {
    std::string name;
    std::function<void(Book&)> arrange;  // after the copy of A1:B2
    int row, col;
    PasteMode mode;
    std::string refusal;
  };
  // The block is two by two, so a corner on the last row or last column already reaches one cell
  // too far.
  const Case cases[] = {
      {"outside the sheet", [](Book&) {}, tavro::model::MAX_ROWS - 1, 0, PasteMode::All,
       "Paste range exceeds worksheet limits."},
      {"transposed outside", [](Book&) {}, 0, tavro::model::MAX_COLS - 1, PasteMode::Transpose,
       "Paste range exceeds worksheet limits."},
      {"half a merge",
       [](Book& b) {
         // The merge covers F5:H6 and the paste covers E6:F7. They meet at F6, which is not the
         // merge's top left cell.
         b.model.mergeRange(b.sheet, Range{4, 5, 5, 7});
       },
       5, 4, PasteMode::All, "Paste intersects a merged cell."},
      {"protected sheet", [](Book& b) { b.model.setSheetProtection(b.sheet, true, JsonValue()); },
       5, 5, PasteMode::Values, "The worksheet is protected against cell edits."},
      {"stop rule",
       [](Book& b) {
         // The pasted 1 is not greater than 100, and the rule's own message becomes the refusal.
         // The next rule has no message, so a general one is used.
         b.model.addDataValidation(
             b.sheet, *parseJson(R"({"range":{"minRow":5,"maxRow":9,"minCol":5,"maxCol":9},
               "type":"whole","operator":"greaterThan","formula1":100,"errorMessage":"Too small."})"));
       },
       5, 5, PasteMode::All, "Too small."},
      {"stop rule without message",
       [](Book& b) {
         b.model.addDataValidation(b.sheet, *parseJson(R"({"range":{"minRow":5,"maxRow":5,
               "minCol":5,"maxCol":5},"type":"list","source":"x,y"})"));
       },
       5, 5, PasteMode::Values, "The value is not allowed by data validation."},
  };
  for (const Case& c : cases) {
    Book b;
    b.set(0, 0, 1.0);
    b.set(0, 1, "=A1+1");
    b.set(1, 0, "t");
    auto block = tavro::ranges::copyBlock(b.model, b.engine, {b.sheet, Range{0, 1, 0, 1}, false});
    ASSERT_TRUE(block.ok());
    // Runs after the copy, so the obstacle affects the paste and cannot change what was copied.
    c.arrange(b);
    // Taken after the obstacle is in place. Comparing the whole workbook would also catch a paste
    // that wrote some cells before refusing.
    const std::string before = b.model.serialize();
    auto pasted =
        tavro::ranges::pasteBlock(b.model, b.engine, {*block.value, b.sheet, c.row, c.col, c.mode});
    EXPECT_FALSE(pasted.ok()) << c.name;
    EXPECT_EQ(pasted.refusal, c.refusal) << c.name;
    EXPECT_EQ(b.model.serialize(), before) << c.name;
  }
}

TEST(PasteRefusals, AMergeMetOnlyAtItsTopLeftIsAllowed) {
  Book b;
  b.set(0, 0, 1.0);
  // The merge is F6:G7 and the single copied cell lands on F6, the cell that holds the value of
  // the merge, so nothing is written to its covered cells.
  b.model.mergeRange(b.sheet, Range{5, 6, 5, 6});
  auto block = tavro::ranges::copyBlock(b.model, b.engine, {b.sheet, Range{0, 0, 0, 0}, false});
  auto pasted = tavro::ranges::pasteBlock(b.model, b.engine, {*block.value, b.sheet, 5, 5});
  EXPECT_TRUE(pasted.ok()) << pasted.refusal;
  EXPECT_EQ(b.cell(5, 5), R"({"v":1})");
}

TEST(PasteRefusals, CopiedMergesMayNotMeetMergesAtTheDestination) {
  Book b;
  b.set(0, 0, "m");
  b.model.mergeRange(b.sheet, Range{0, 0, 0, 1});
  // The copied merge would land on E5:F5 and the existing one is E5:E6. They share the top left
  // cell, which is fine for a plain value but not for a block that brings its own merge.
  b.model.mergeRange(b.sheet, Range{4, 5, 4, 4});
  auto block = tavro::ranges::copyBlock(b.model, b.engine, {b.sheet, Range{0, 0, 0, 1}, false});
  ASSERT_TRUE(block.ok());
  auto pasted = tavro::ranges::pasteBlock(b.model, b.engine, {*block.value, b.sheet, 4, 4});
  EXPECT_EQ(pasted.refusal, "Paste intersects an existing merged cell.");
}

TEST(PasteRefusals, CopyNeedsWholeMergesAndPasteHasALimit) {
  Book b;
  b.model.mergeRange(b.sheet, Range{0, 1, 0, 0});
  // Rows 1 to 3 contain just the lower half of the merge A1:A2.
  auto split = tavro::ranges::copyBlock(b.model, b.engine, {b.sheet, Range{1, 3, 0, 0}, false});
  EXPECT_EQ(split.refusal, "Selection must contain complete merged cells before copying.");
  // Rows 10 to 100010 are 100,001 cells. Copying them is allowed because they are empty, but the
  // paste counts the size of the destination and refuses.
  auto big = tavro::ranges::copyBlock(b.model, b.engine, {b.sheet, Range{10, 100010, 0, 0}, false});
  ASSERT_TRUE(big.ok()) << "empty cells do not count against the copy limit";
  auto pasted = tavro::ranges::pasteBlock(b.model, b.engine, {*big.value, b.sheet, 0, 3});
  EXPECT_EQ(pasted.refusal, "Paste is limited to 100,000 cells per operation.");
}

TEST(PasteRefusals, PartOfASpilledArrayIsNotOverwritten) {
  Book b;
  b.set(0, 0, "=SEQUENCE(3)");
  b.set(0, 3, 7.0);
  // The spill over A1:A3 has to be calculated before the pastes, otherwise A2 would look like an
  // ordinary empty cell.
  b.engine.evaluateCell(b.sheet, 0, 0);
  auto block = tavro::ranges::copyBlock(b.model, b.engine, {b.sheet, Range{0, 0, 3, 3}, false});
  auto child = tavro::ranges::pasteBlock(b.model, b.engine, {*block.value, b.sheet, 1, 0});
  EXPECT_EQ(child.refusal, "Edit the source formula before changing part of a spilled range.");
  // A1 holds the formula itself, so replacing it replaces the source of the spill and is allowed.
  auto anchor = tavro::ranges::pasteBlock(b.model, b.engine, {*block.value, b.sheet, 0, 0});
  EXPECT_TRUE(anchor.ok()) << anchor.refusal;
}

TEST(PasteMove, ACutMovesCellsAndFormulasElsewhereFollow) {
  Book b;
  b.set(0, 0, "=B9");  // points outside the moved block
  b.set(1, 0, 5.0);
  b.set(4, 1, "=SUM(A1:A2)");
  b.set(5, 1, "=A2*2");
  b.model.mergeRange(b.sheet, Range{2, 2, 0, 1});
  auto cut = tavro::ranges::copyBlock(b.model, b.engine, {b.sheet, Range{0, 2, 0, 1}, true});
  ASSERT_TRUE(cut.ok());
  // No move flag is given here; the block remembers that it was cut. A1:B3 lands on D1:E3, so
  // outside formulas reading A1:A2 now read D1:D2, and the merge moves along.
  auto moved = tavro::ranges::pasteBlock(b.model, b.engine, {*cut.value, b.sheet, 0, 3});
  ASSERT_TRUE(moved.ok()) << moved.refusal;
  EXPECT_TRUE(moved.value->moved);
  EXPECT_EQ(b.formula(0, 3), "=B9") << "a moved formula keeps pointing at the same cells";
  EXPECT_EQ(b.cell(1, 3), R"({"v":5})");
  EXPECT_EQ(b.formula(4, 1), "=SUM(D1:D2)");
  EXPECT_EQ(b.formula(5, 1), "=D2*2");
  EXPECT_EQ(b.cell(0, 0), "");
  EXPECT_EQ(b.cell(1, 0), "");
  EXPECT_FALSE(b.model.mergedRangeAt(b.sheet, 2, 0).has_value());
  EXPECT_EQ(b.model.mergedRangeAt(b.sheet, 2, 3), (Range{2, 2, 3, 4}));
  // Clears earlier results so that B6 is worked out from the moved cells: D2 holds 5, and 5 * 2 =
  // 10.
  b.engine.invalidateAll();
  EXPECT_EQ(std::get<double>(b.engine.evaluateCell(b.sheet, 5, 1)), 10.0);
}

TEST(PasteMove, AcrossSheetsFormulasKeepTheirCells) {
  Book b;
  const std::string other = b.model.addSheet("Other");
  b.set(0, 0, "=B1");
  b.set(0, 2, "=A1");
  auto cut = tavro::ranges::copyBlock(b.model, b.engine, {b.sheet, Range{0, 0, 0, 0}, true});
  auto moved = tavro::ranges::pasteBlock(b.model, b.engine, {*cut.value, other, 3, 3});
  ASSERT_TRUE(moved.ok()) << moved.refusal;
  auto there = b.model.getCell(other, 3, 3);
  ASSERT_TRUE(there.has_value());
  // The moved formula gains a sheet name, since a bare B1 would now mean a cell on Other. The
  // formula left behind in C1 follows A1 to its new place in the same way.
  EXPECT_EQ(there->get("f")->asString(), "=Sheet1!B1");
  EXPECT_EQ(b.formula(0, 2), "=Other!D4");
}

TEST(PasteMove, AChangedCutIsRefused) {
  Book b;
  b.set(0, 0, 1.0);
  auto cut = tavro::ranges::copyBlock(b.model, b.engine, {b.sheet, Range{0, 1, 0, 0}, true});
  // A2 belongs to the cut range, so writing it after the cut makes the block outdated.
  b.set(1, 0, 2.0);
  auto moved = tavro::ranges::pasteBlock(b.model, b.engine, {*cut.value, b.sheet, 0, 3});
  EXPECT_EQ(moved.refusal, "The cut cells have changed. Cut the range again.");
  EXPECT_EQ(b.cell(0, 0), R"({"v":1})");
  // The same cut pasted as values copies instead of moving.
  auto values =
      tavro::ranges::pasteBlock(b.model, b.engine, {*cut.value, b.sheet, 0, 3, PasteMode::Values});
  ASSERT_TRUE(values.ok());
  EXPECT_FALSE(values.value->moved);
  EXPECT_EQ(b.cell(0, 0), R"({"v":1})");
}

}  // namespace
