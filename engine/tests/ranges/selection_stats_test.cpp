#include <gtest/gtest.h>

#include <limits>

#include "paste_fixture.hpp"
#include "tavro/ranges/selection_stats.hpp"

namespace {

using tavro::model::Range;
using tavro::ranges::selectionStats;
using tavro::ranges::testing::Book;

TEST(SelectionStats, CountsValuesAndSumsNumbersOfStoredCellsOnce) {
  Book b;
  b.set(0, 0, 1.5);
  b.set(1, 0, "=A1*2");         // 3
  b.set(2, 0, "text");          // counted, not summed
  b.set(3, 0, "TRUE");          // counted, not summed
  b.set(4, 0, "=1/0");          // an error: counted
  b.set(5, 0, "=\"\"");         // an empty result: not counted
  b.set(6, 0, "");              // nothing
  b.set(0, 2, "=SEQUENCE(3)");  // spills into C2:C3, which are not stored
  b.setStyled(8, 0, nullptr, R"({"bold":true})");  // a styled empty cell
  // The second range overlaps the first: A1:A2 count once.
  auto stats = selectionStats(b.model, b.engine,
                              {b.sheet, {Range{0, 8, 0, 0}, Range{0, 1, 0, 2}}});
  ASSERT_TRUE(stats.ok()) << stats.refusal;
  EXPECT_EQ(stats.value->count, 6);
  EXPECT_EQ(stats.value->numbers, 3);
  EXPECT_DOUBLE_EQ(stats.value->sum, 5.5);
  EXPECT_DOUBLE_EQ(stats.value->average, 5.5 / 3);
}

TEST(SelectionStats, AWholeSheetVisitsOnlyStoredCellsAndBadInputIsRefused) {
  Book b;
  b.set(1000000, 16000, 4.0);
  auto all = selectionStats(
      b.model, b.engine,
      {b.sheet, {Range{0, tavro::model::MAX_ROWS - 1, 0, tavro::model::MAX_COLS - 1}}});
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all.value->count, 1);
  EXPECT_EQ(all.value->sum, 4.0);
  EXPECT_FALSE(selectionStats(b.model, b.engine, {"nope", {Range{0, 0, 0, 0}}}).ok());
  EXPECT_FALSE(selectionStats(b.model, b.engine, {b.sheet, {Range{0, 0, 0, -1}}}).ok());
}

}  // namespace
