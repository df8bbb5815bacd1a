/*
 * Exercises a cell store from outside, through put, erase, find and the two comparisons. The
 * expected counts and rectangles rest on cells being kept in blocks of 32 by 32. Copies start out
 * sharing those blocks and part from each other only where one side writes, so several tests make
 * a copy, change one store and then look at both. The comparisons build on the same idea:
 * sameCells answers for whole stores, while differentBlocks names the blocks and the kinds of
 * content that differ.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>

#include "tavro/model/cell_store.hpp"

namespace tavro::model {
namespace {

// The payload holds the raw bits of the double, so kind and payload have to be set together for
// number() to read the value back.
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
  // (0, 0) and (31, 31) are opposite corners of one block, and row 32 starts the next. With the
  // far corner of the sheet that makes four cells in three blocks.
  s.put(32, 0, number(3));
  s.put(MAX_ROWS - 1, MAX_COLS - 1, number(4));
  s.put(MAX_ROWS, 0, number(5));  // outside the sheet: ignored
  EXPECT_EQ(s.size(), 4u);
  EXPECT_EQ(s.blockCount(), 3u);
  ASSERT_NE(s.find(31, 31), nullptr);
  EXPECT_EQ(s.find(31, 31)->number(), 2);
  EXPECT_EQ(s.find(MAX_ROWS - 1, MAX_COLS - 1)->number(), 4);
  EXPECT_EQ(s.find(1, 1), nullptr);
  // This was the only cell in its block, so the block goes with it and the count drops from 3 to
  // 2. The second erase finds nothing and returns false.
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
  // Sameness is judged by content: once 50 is back, the stores match again even though b has
  // written to that block.
  b.put(50, 0, number(50));
  EXPECT_TRUE(a.sameCells(b));
}

// Finding remembers recent blocks; every write and every copy must leave finds current.
TEST(CellStore, FindsStayCurrentThroughWritesAndCopies) {
  // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
  std::mt19937 rng(7);
  CellStore s;
  std::map<std::pair<int, int>, double> expected;
  std::optional<CellStore> copy;
  std::map<std::pair<int, int>, double> copyExpected;
  const auto check = [](const CellStore& store, const std::map<std::pair<int, int>, double>& want,
                        int r, int c) {
    const Cell* cell = store.find(r, c);
    auto it = want.find({r, c});
    // ASSERT_EQ returns from the lambda only, which is why the lambda must return void; the loop
    // that calls it carries on.
    ASSERT_EQ(cell != nullptr, it != want.end()) << r << "," << c;
    if (cell) {
      EXPECT_EQ(cell->number(), it->second) << r << "," << c;
    }
  };
  // A write to a block shared with a copy gives the writer its own block.
  s.put(0, 0, number(1));
  // This find has to come before the copy, so that the block is already remembered when the write
  // below replaces it.
  ASSERT_EQ(s.find(0, 0)->number(), 1);
  copy = s;
  s.put(0, 0, number(2));
  EXPECT_EQ(s.find(0, 0)->number(), 2);
  EXPECT_EQ(copy->find(0, 0)->number(), 1);
  s.erase(0, 0);
  EXPECT_EQ(s.find(0, 0), nullptr);
  copy.reset();
  for (int step = 0; step < 20000; ++step) {
    // A few blocks, so that writes often land in blocks found just before.
    const int r = int(rng() % 100), c = int(rng() % 70);
    // Values 2 and 3 both reach the default, so about half of the steps only read.
    switch (rng() % 4) {
      case 0:
        s.put(r, c, number(step));
        expected[{r, c}] = step;
        break;
      case 1:
        s.erase(r, c);
        expected.erase({r, c});
        break;
      default:
        check(s, expected, r, c);
    }
    if (step % 5000 == 0) {
      copy = s;
      copyExpected = expected;
    }
    // The copy is read at the position s may just have written, which would expose a write leaking
    // through a shared block.
    if (copy) check(*copy, copyExpected, r, c);
  }
}

TEST(CellStore, NumericCellIsCompact) {
  EXPECT_LE(sizeof(Cell), 24u);
}

TEST(CellStore, DifferentBlocksSkipsSharedOnesAndNamesWhatDiffers) {
  CellStore base;
  for (int r = 0; r < 128; ++r)
    for (int c = 0; c < 64; ++c) base.put(r, c, number(r + c));
  Cell formula = number(1);
  formula.formula = 7;
  Cell styled = number(33);  // (1, 32) holds 1 + 32: only the style differs
  styled.style = 3;
  struct Case {
    const char* name;
    // The edits are plain function pointers, so their lambdas can't capture; the prepared cells
    // come in as arguments.
    void (*edit)(CellStore&, const Cell&, const Cell&);
    std::vector<Range> blocks;
    bool values, formulas, styles;
  };
  // (5, 5) already holds 5 + 5 = 10, so writing 10 must report nothing. (100, 60) held 160, so the
  // formula cell with value 1 changes the value as well as the formula.
  const Case cases[] = {
      {"nothing written", [](CellStore&, const Cell&, const Cell&) {}, {}, false, false, false},
      {"same value written again",
       [](CellStore& s, const Cell&, const Cell&) { s.put(5, 5, number(10)); },
       {},
       false,
       false,
       false},
      {"one value",
       [](CellStore& s, const Cell&, const Cell&) { s.put(40, 3, number(-1)); },
       {Range{32, 63, 0, 31}},
       true,
       false,
       false},
      {"a formula",
       [](CellStore& s, const Cell& f, const Cell&) { s.put(100, 60, f); },
       {Range{96, 127, 32, 63}},
       true,
       true,
       false},
      {"a style",
       [](CellStore& s, const Cell&, const Cell& st) { s.put(1, 32, st); },
       {Range{0, 31, 32, 63}},
       false,
       false,
       true},
      {"a new block",
       [](CellStore& s, const Cell&, const Cell&) { s.put(500, 500, number(1)); },
       {Range{480, 511, 480, 511}},
       true,
       false,
       false},
      {"an emptied block",
       [](CellStore& s, const Cell&, const Cell&) {
         for (int r = 0; r < 32; ++r)
           for (int c = 0; c < 32; ++c) s.erase(r, c);
       },
       {Range{0, 31, 0, 31}},
       true,
       false,
       false},
  };
  for (const Case& c : cases) {
    CellStore now = base;  // shares every block
    c.edit(now, formula, styled);
    const auto diff = now.differentBlocks(base);
    // Must stop here on a mismatch, because the loop indexes c.blocks by positions in diff.
    ASSERT_EQ(diff.size(), c.blocks.size()) << c.name;
    for (std::size_t i = 0; i < diff.size(); ++i) {
      EXPECT_EQ(diff[i].rect, c.blocks[i]) << c.name;
      EXPECT_EQ(diff[i].values, c.values) << c.name;
      EXPECT_EQ(diff[i].formulas, c.formulas) << c.name;
      EXPECT_EQ(diff[i].styles, c.styles) << c.name;
    }
    // A block present on one side only has to be found from either side.
    EXPECT_EQ(base.differentBlocks(now).size(), c.blocks.size()) << c.name << " (reversed)";
  }
}

}  // namespace
}  // namespace tavro::model
