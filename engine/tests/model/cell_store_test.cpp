#include <gtest/gtest.h>

#include "tavro/model/cell_store.hpp"

namespace tavro::model {
namespace {

Cell number(double d) {
  Cell c;
  c.kind = ValueKind::Number;
  c.payload = tavro::bitCast<std::uint64_t>(d);
  c.layout = 1;
  return c;
}

TEST(CellStore, StoresFindsAndErasesAcrossBlocks) {
  CellStore s;
  s.put(0, 0, number(1));
  s.put(31, 31, number(2));
  s.put(32, 0, number(3));
  s.put(MAX_ROWS - 1, MAX_COLS - 1, number(4));
  s.put(MAX_ROWS, 0, number(5));  // outside the sheet: ignored
  EXPECT_EQ(s.size(), 4u);
  EXPECT_EQ(s.blockCount(), 3u);
  ASSERT_NE(s.find(31, 31), nullptr);
  EXPECT_EQ(s.find(31, 31)->number(), 2);
  EXPECT_EQ(s.find(MAX_ROWS - 1, MAX_COLS - 1)->number(), 4);
  EXPECT_EQ(s.find(1, 1), nullptr);
  EXPECT_TRUE(s.erase(32, 0));
  EXPECT_FALSE(s.erase(32, 0));
  EXPECT_EQ(s.blockCount(), 2u);
}

TEST(CellStore, OverwriteKeepsInsertionPlaceAndReinsertMovesToEnd) {
  CellStore s;
  s.put(5, 5, number(1));
  s.put(0, 0, number(2));
  s.put(5, 5, number(3));
  auto order = s.insertionOrder();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0].row, 5);
  s.erase(5, 5);
  s.put(5, 5, number(4));
  order = s.insertionOrder();
  EXPECT_EQ(order[0].row, 0);
  EXPECT_EQ(order[1].row, 5);
}

TEST(CellStore, CopiesShareBlocksUntilWritten) {
  CellStore a;
  for (int r = 0; r < 100; ++r) a.put(r, 0, number(r));
  CellStore b = a;
  EXPECT_TRUE(a.sameCells(b));
  b.put(50, 0, number(-1));
  EXPECT_EQ(a.find(50, 0)->number(), 50);
  EXPECT_EQ(b.find(50, 0)->number(), -1);
  EXPECT_FALSE(a.sameCells(b));
  b.put(50, 0, number(50));
  EXPECT_TRUE(a.sameCells(b));
}

TEST(CellStore, NumericCellIsCompact) { EXPECT_LE(sizeof(Cell), 24u); }

}  // namespace
}  // namespace tavro::model
