/*
 * Checks moveBlock on small workbooks built through Book: what it refuses, and what happens to
 * cells, formulas, tables, chart sources and names when a block is moved or copied. Each test
 * fills some cells, passes the sheet, a source range, the top-left cell of the destination and a
 * last flag that is true for a copy, then reads the model back. Rows and columns count from zero,
 * and a Range lists first row, last row, first column, last column, both ends included, so
 * Range{4, 5, 1, 1} is B5:B6.
 */
#include <gtest/gtest.h>

#include <functional>

#include "paste_fixture.hpp"
#include "tavro/model/json_text.hpp"
#include "tavro/ranges/move_block.hpp"

namespace {

using tavro::model::JsonObject;
using tavro::model::JsonValue;
using tavro::model::Range;
using tavro::ranges::moveBlock;
using tavro::ranges::testing::Book;

TEST(MoveBlock, EachRefusalLeavesTheWorkbookAsItWas) {
  struct Case {
    std::string name;
    std::function<void(Book&)> arrange;
    Range source;
    int row, col;
    std::string refusal;
  };
  // The obstacles overlap only in part: the merge A2:A3 shares just A2 with the source A1:B2, and
  // the merge G7:G8 shares just G7 with the destination F6:G7. Rows 0 to 100,000 in one column
  // make 100,001 cells, one over the limit. Two rows starting at MAX_ROWS - 1 leave the second one
  // off the sheet.
  const Case cases[] = {
      {"half a merge", [](Book& b) { b.model.mergeRange(b.sheet, Range{1, 2, 0, 0}); },
       Range{0, 1, 0, 1}, 5, 5, "Selection must contain complete merged cells before moving."},
      {"a merge at the destination",
       [](Book& b) { b.model.mergeRange(b.sheet, Range{6, 7, 6, 6}); }, Range{0, 1, 0, 1}, 5, 5,
       "Destination intersects an existing merged cell."},
      {"half a table",
       [](Book& b) { b.model.addTable(b.sheet, Range{1, 4, 0, 1}, JsonObject{}); },
       Range{0, 1, 0, 1}, 5, 5, "Selection must contain the complete table before moving."},
      {"a table at the destination",
       [](Book& b) { b.model.addTable(b.sheet, Range{8, 10, 8, 9}, JsonObject{}); },
       Range{0, 1, 0, 1}, 9, 9, "Destination intersects another table."},
      {"half a chart source",
       [](Book& b) { b.model.addChart(b.sheet, Range{0, 4, 0, 0}, JsonObject{}); },
       Range{0, 1, 0, 1}, 5, 5,
       "Selection must contain the complete chart source range before moving."},
      {"a chart source at the destination",
       [](Book& b) { b.model.addChart(b.sheet, Range{6, 9, 6, 6}, JsonObject{}); },
       Range{0, 1, 0, 1}, 5, 5, "Destination intersects another chart source range."},
      {"protected sheet",
       [](Book& b) { b.model.setSheetProtection(b.sheet, true, JsonValue()); }, Range{0, 1, 0, 1},
       5, 5, "Protected sheet: Sheet1"},
      {"more than 100,000 cells", [](Book&) {}, Range{0, 100000, 0, 0}, 0, 2,
       "Moving is limited to 100,000 cells per operation."},
      {"outside the sheet", [](Book&) {}, Range{0, 1, 0, 1}, tavro::model::MAX_ROWS - 1, 0,
       "The range does not fit on the sheet."},
  };
  for (const Case& c : cases) {
    Book b;
    b.set(0, 0, 1.0);
    b.set(0, 1, "=A1+1");
    c.arrange(b);
    // Taken after arrange, so the obstacle is part of the state that must survive. Comparing the
    // whole serialized workbook also catches a refusal that comes after some cells were already
    // written.
    const std::string before = b.model.serialize();
    auto moved = moveBlock(b.model, b.engine, {b.sheet, c.source, c.row, c.col, false});
    EXPECT_FALSE(moved.ok()) << c.name;
    EXPECT_EQ(moved.refusal, c.refusal) << c.name;
    EXPECT_EQ(b.model.serialize(), before) << c.name;
  }
}

TEST(MoveBlock, CellsMoveAndFormulasPointingIntoThemFollow) {
  Book b;
  b.set(0, 0, 2.0);
  b.set(1, 0, "=A1*10");
  b.set(0, 3, "=SUM(A1:A2)");  // outside the block, pointing into it
  // A1:A2 goes to B5:B6, four rows down and one column right. The moved formula and the one left
  // in D1 must both follow: B5 is 2, B6 is 20, so D1 sums to 22.
  auto moved = moveBlock(b.model, b.engine, {b.sheet, Range{0, 1, 0, 0}, 4, 1, false});
  ASSERT_TRUE(moved.ok()) << moved.refusal;
  EXPECT_TRUE(moved.value->moved);
  EXPECT_EQ(moved.value->range, (Range{4, 5, 1, 1}));
  EXPECT_EQ(b.cell(0, 0), "");
  EXPECT_EQ(b.cell(1, 0), "");
  EXPECT_EQ(b.formula(5, 1), "=B5*10");
  EXPECT_EQ(b.formula(0, 3), "=SUM(B5:B6)");
  EXPECT_EQ(std::get<double>(b.engine.evaluateCell(b.sheet, 0, 3)), 22.0);
}

TEST(MoveBlock, AMoveOntoItselfShiftedByOneRowKeepsEveryCell) {
  Book b;
  b.set(0, 0, 1.0);
  b.set(1, 0, 2.0);
  b.set(2, 0, "=A1+A2");
  b.set(0, 2, "=SUM(A1:A3)");
  // Source A1:A3 and destination A2:A4 share two cells. Writing row by row straight from the sheet
  // would put 1 over the 2 in A2 before that was read.
  auto moved = moveBlock(b.model, b.engine, {b.sheet, Range{0, 2, 0, 0}, 1, 0, false});
  ASSERT_TRUE(moved.ok()) << moved.refusal;
  EXPECT_EQ(b.cell(0, 0), "");
  EXPECT_EQ(b.cell(1, 0), R"({"v":1})");
  EXPECT_EQ(b.cell(2, 0), R"({"v":2})");
  EXPECT_EQ(b.formula(3, 0), "=A2+A3");
  EXPECT_EQ(b.formula(0, 2), "=SUM(A2:A4)");
  EXPECT_EQ(std::get<double>(b.engine.evaluateCell(b.sheet, 0, 2)), 6.0);
}

TEST(MoveBlock, ACopyLeavesTheSourceAndShiftsRelativeReferences) {
  Book b;
  b.set(0, 0, 2.0);
  b.set(1, 0, "=A1*10");
  b.set(0, 3, "=SUM(A1:A2)");
  // The copied formula reads =B5*10 as it does after a move, but here because its relative
  // reference shifts with the copy. D1 shows the difference: it still points at A1:A2.
  auto copied = moveBlock(b.model, b.engine, {b.sheet, Range{0, 1, 0, 0}, 4, 1, true});
  ASSERT_TRUE(copied.ok()) << copied.refusal;
  EXPECT_FALSE(copied.value->moved);
  EXPECT_EQ(b.cell(0, 0), R"({"v":2})");
  EXPECT_EQ(b.formula(5, 1), "=B5*10");
  EXPECT_EQ(b.formula(0, 3), "=SUM(A1:A2)");
}

TEST(MoveBlock, WholeTablesChartSourcesAndSheetNamesGoAlong) {
  Book b;
  b.set(0, 0, "h");
  b.set(1, 0, 1.0);
  const JsonValue table = b.model.addTable(b.sheet, Range{0, 2, 0, 1}, JsonObject{});
  ASSERT_FALSE(table.isNull());
  const JsonValue chart = b.model.addChart(b.sheet, Range{0, 2, 0, 1}, JsonObject{});
  ASSERT_FALSE(chart.isNull());
  auto name = b.model.addDefinedName(*tavro::model::parseJson(
      R"({"name":"Inside","scope":"worksheet","range":{"minRow":1,"maxRow":2,"minCol":0,"maxCol":0}})"));
  ASSERT_TRUE(name.failure.empty()) << name.failure;
  // The block A1:C4 is larger than everything it carries, so each range must shift by 10 rows and
  // 4 columns from its own place rather than take on the block's range.
  auto moved = moveBlock(b.model, b.engine, {b.sheet, Range{0, 3, 0, 2}, 10, 4, false});
  ASSERT_TRUE(moved.ok()) << moved.refusal;
  const auto rangeOf = [](const JsonValue& record, const char* key) {
    return tavro::model::normalizeRange(*record.get(key));
  };
  EXPECT_EQ(rangeOf(b.model.tableById(b.sheet, table.get("id")->asString()), "range"),
            (Range{10, 12, 4, 5}));
  EXPECT_EQ(rangeOf(b.model.chartById(b.sheet, chart.get("id")->asString()), "sourceRange"),
            (Range{10, 12, 4, 5}));
  EXPECT_EQ(rangeOf(b.model.namedRanges().front(), "range"), (Range{11, 12, 4, 4}));
  EXPECT_EQ(b.cell(11, 4), R"({"v":1})");
}

TEST(MoveBlock, TheSamePlaceChangesNothing) {
  Book b;
  b.set(0, 0, 1.0);
  const auto revision = b.model.revision();
  // A move onto itself succeeds but reports moved as false, and the revision must not change.
  auto moved = moveBlock(b.model, b.engine, {b.sheet, Range{0, 0, 0, 0}, 0, 0, false});
  ASSERT_TRUE(moved.ok());
  EXPECT_FALSE(moved.value->moved);
  EXPECT_EQ(b.model.revision(), revision);
}

}  // namespace
