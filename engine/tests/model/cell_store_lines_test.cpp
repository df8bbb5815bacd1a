/*
 * Runs edits on a CellStore and on a plain map side by side and requires both to hold the same
 * cells afterwards. The function contents reads a store through its different iteration and lookup
 * calls and checks that they agree, while shifted computes on the map what a row or column shift
 * should give. Copies taken before an edit are read again after it, since stores share blocks and
 * an edit must not show through. The last test mixes these operations at random.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tavro/model/cell_store.hpp"

namespace tavro::model {
namespace {

using Cells = std::map<std::pair<int, int>, double>;

// The payload holds the bits of the double, which is what cell.number() turns back into a value.
Cell number(double d) {
  Cell c;
  c.kind = ValueKind::Number;
  c.payload = tavro::bitCast<std::uint64_t>(d);
  c.layout = 1;
  return c;
}

// The store's cells read three ways (whole, by range, row-major), which must agree.
Cells contents(const CellStore& s) {
  Cells out;
  s.forEach([&](int r, int c, const Cell& cell) {
    EXPECT_TRUE(out.emplace(std::pair{r, c}, cell.number()).second) << "twice: " << r << "," << c;
  });
  EXPECT_EQ(out.size(), s.size());
  Cells ranged;
  // The range spans the whole sheet, so it must find exactly what the unrestricted walk found.
  s.forEachInRange(Range{0, MAX_ROWS - 1, 0, MAX_COLS - 1}, [&](int r, int c, const Cell& cell) {
    ranged[{r, c}] = cell.number();
  });
  EXPECT_EQ(ranged, out);
  // Starts before any real cell. The strict comparison of row and then column proves ascending
  // order and rules out a cell being visited twice.
  std::pair<int, int> last{-1, -1};
  std::size_t rowMajor = 0;
  s.forEachRowMajorInRange(Range{0, MAX_ROWS - 1, 0, MAX_COLS - 1},
                           [&](int r, int c, const Cell& cell) {
                             EXPECT_LT(last, (std::pair{r, c}));
                             last = {r, c};
                             EXPECT_EQ(out.count({r, c}), 1u);
                             EXPECT_EQ(cell.number(), (out[{r, c}]));
                             ++rowMajor;
                           });
  EXPECT_EQ(rowMajor, out.size());
  for (const auto& [at, v] : out) {
    const Cell* found = s.find(at.first, at.second);
    EXPECT_TRUE(found && found->number() == v) << at.first << "," << at.second;
  }
  // An empty store has no last cell to compare. For others the extent is checked as an upper
  // bound, so it may lie beyond the last filled cell.
  if (!out.empty()) {
    const auto [row, col] = s.blockExtent();
    for (const auto& [at, v] : out) {
      EXPECT_LE(at.first, row);
      EXPECT_LE(at.second, col);
    }
  }
  return out;
}

// The reference: every cell moved by the line transform.
Cells shifted(const Cells& cells, bool rows, int index, int count, bool deleting) {
  Cells out;
  for (const auto& [at, v] : cells) {
    const int line = rows ? at.first : at.second;
    std::int64_t next = line;
    if (line >= index) {
      if (deleting && line < std::int64_t{index} + count) continue;
      next = deleting ? line - count : std::int64_t{line} + count;
    }
    // An insertion pushes cells past the last line, and those are lost.
    if (next >= (rows ? MAX_ROWS : MAX_COLS)) continue;
    out[rows ? std::pair{int(next), at.second} : std::pair{at.first, int(next)}] = v;
  }
  return out;
}

// Rows 0..99 and columns 0..69 filled where (r * 7 + c) % 3 != 0, so blocks and bands are
// partly full.
CellStore sample(Cells& cells) {
  CellStore s;
  for (int r = 0; r < 100; ++r)
    for (int c = 0; c < 70; ++c)
      if ((r * 7 + c) % 3 != 0) {
        // The value spells out the original position, 39005 for row 39 and column 5, so a
        // misplaced cell can be recognised after any shift.
        s.put(r, c, number(r * 1000 + c));
        cells[{r, c}] = r * 1000 + c;
      }
  return s;
}

TEST(CellStoreLines, ShiftsMatchTheLineTransform) {
  struct Case {
    const char* name;
    bool rows;
    int index, count;
    bool deleting;
  };
  // Blocks are 32 lines wide, so indexes such as 31, 32 and 64 sit at their edges. The cases that
  // push cells off keep a few: with MAX_ROWS - 60 rows inserted at 50, row 59 lands on the last
  // row and row 60 falls off.
  const Case cases[] = {
      {"insert a row at a band's start", true, 32, 1, false},
      {"insert rows inside a band", true, 40, 3, false},
      {"insert more rows than a band", true, 5, 70, false},
      {"insert rows below every cell", true, 500, 2, false},
      {"insert rows pushing cells off the sheet", true, 50, MAX_ROWS - 60, false},
      {"delete a row at a band's start", true, 64, 1, true},
      {"delete the last row of a band", true, 31, 1, true},
      {"delete rows across two bands", true, 20, 30, true},
      {"delete rows across three bands", true, 10, 70, true},
      {"delete every row from one on", true, 1, MAX_ROWS - 1, true},
      {"insert a column at a block's start", false, 32, 1, false},
      {"insert columns inside a block", false, 3, 5, false},
      {"insert columns pushing cells off the sheet", false, 10, MAX_COLS - 40, false},
      {"delete columns across blocks", false, 20, 30, true},
      {"delete the first column", false, 0, 1, true},
  };
  for (const Case& c : cases) {
    Cells want;
    CellStore s = sample(want);
    // Shares its blocks with s, so a shift that changed them in place would show up here.
    const CellStore before = s;
    const Cells original = want;
    if (c.rows)
      s.shiftRows(c.index, c.count, c.deleting);
    else
      s.shiftCols(c.index, c.count, c.deleting);
    EXPECT_EQ(contents(s), shifted(want, c.rows, c.index, c.count, c.deleting)) << c.name;
    EXPECT_EQ(contents(before), original) << c.name << ": the copy before moved too";
  }
}

TEST(CellStoreLines, InsertedRowsShareEveryBlockWithTheCopyBefore) {
  Cells want;
  CellStore s = sample(want);
  const CellStore before = s;
  std::unordered_set<const void*> seen;
  // Records the storage the copy already holds, so the later call on s with the same set reports
  // just what the shifts added.
  before.addStorage(seen);
  // Old row 39 stays at 39 and then moves to 37 with the deletion. Old row 40 goes to 41 and then
  // to 39, with the inserted empty row at 38 between them.
  s.shiftRows(40, 1, false);
  s.shiftRows(10, 2, true);
  // Only the band list is new.
  EXPECT_LT(s.addStorage(seen), 1024u);
  EXPECT_FALSE(s.sameCells(before));
  // Writing into a view of a shared block copies that block only, and leaves the copy before
  // and the other view of the block alone.
  s.put(37, 5, number(-1));  // row 39 before the edits, above the split at 40
  s.put(39, 6, number(-2));  // row 40 before, in the other view
  EXPECT_EQ(before.find(39, 5)->number(), 39005);
  EXPECT_EQ(before.find(40, 6)->number(), 40006);
  Cells expected = shifted(shifted(want, true, 40, 1, false), true, 10, 2, true);
  // Confirms that the two targets held those old cells before the writes, so the writes really hit
  // shared blocks.
  EXPECT_EQ((expected[{37, 5}]), 39005);
  EXPECT_EQ((expected[{39, 6}]), 40006);
  expected[{37, 5}] = -1;
  expected[{39, 6}] = -2;
  EXPECT_EQ(contents(s), expected);
  EXPECT_EQ(contents(before), want);
}

TEST(CellStoreLines, RowsMovedBackCompareEqualAndDifferencesNameTheMovedRows) {
  Cells want;
  CellStore s = sample(want);
  const CellStore before = s;
  s.shiftRows(40, 3, false);
  const CellStore inserted = s;
  // Removes just the three empty rows, so the cells are back in place even though the rows may now
  // be held in split views. Equality must depend on the cells and not on how they are divided.
  s.shiftRows(40, 3, true);
  EXPECT_TRUE(s.sameCells(before));
  EXPECT_TRUE(s.differentBlocks(before).empty());
  // The inserted version against the one before: every cell that differs lies in a rectangle
  // marked as changed values; nothing above the edit is named.
  const Cells was = contents(before), now = contents(inserted);
  for (const auto& diff : {inserted.differentBlocks(before), before.differentBlocks(inserted)}) {
    ASSERT_FALSE(diff.empty());
    for (const auto& d : diff) EXPECT_GE(d.rect.minRow, 40);
    // Joins the positions of both versions, so cells that exist on one side alone are checked too.
    // The values in this map aren't used.
    Cells all = was;
    all.insert(now.begin(), now.end());
    for (const auto& [at, v] : all) {
      const auto x = was.find(at), y = now.find(at);
      if (x != was.end() && y != now.end() && x->second == y->second) continue;
      EXPECT_TRUE(std::any_of(
          diff.begin(), diff.end(),
          [&](const auto& d) { return d.values && d.rect.contains(at.first, at.second); }))
          << at.first << "," << at.second;
    }
  }
  // A cell written after the move is found at its own block, not as a moved run.
  CellStore edited = inserted;
  // This cell already held 5005, so one value changes and the difference must be the single 32 by
  // 32 block around it.
  edited.put(5, 5, number(1));
  const auto diff = edited.differentBlocks(inserted);
  ASSERT_EQ(diff.size(), 1u);
  EXPECT_EQ(diff[0].rect, (Range{0, 31, 0, 31}));
}

TEST(CellStoreLines, RowsWithoutABandGetOneBetweenTheirNeighbours) {
  CellStore s;
  for (int r = 0; r < 64; ++r) s.put(r, 0, number(r));
  // Rows 0 to 9 stay, old rows 10 to 63 become 11 to 64, and no band covers row 10 until something
  // is written there. Column 40 lies in a second block of that new band.
  s.shiftRows(10, 1, false);  // row 10 now lies between two views
  s.put(10, 0, number(-1));
  s.put(10, 40, number(-2));
  Cells want;
  for (int r = 0; r < 64; ++r) want[{r < 10 ? r : r + 1, 0}] = r;
  want[{10, 0}] = -1;
  want[{10, 40}] = -2;
  EXPECT_EQ(contents(s), want);
  EXPECT_TRUE(s.erase(10, 0));
  EXPECT_TRUE(s.erase(10, 40));
  want.erase({10, 0});
  want.erase({10, 40});
  EXPECT_EQ(contents(s), want);
}

TEST(CellStoreLines, InsertionOrderSurvivesShifts) {
  CellStore s;
  s.put(50, 3, number(1));
  s.put(2, 3, number(2));
  s.put(70, 3, number(3));
  // Moves 50 to 55 and 70 to 75 but leaves 2, so the expected order 55, 2, 75 follows the writes
  // and not the row numbers.
  s.shiftRows(40, 5, false);
  s.shiftCols(0, 2, false);
  s.put(0, 0, number(4));
  const auto order = s.insertionOrder();
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order[0].row, 55);
  EXPECT_EQ(order[1].row, 2);
  EXPECT_EQ(order[2].row, 75);
  EXPECT_EQ(order[2].col, 5);
  EXPECT_EQ(order[3].row, 0);
}

// Random writes, erases, shifts, row permutations and copies against a plain map: every copy
// keeps what it held, and the store always reads as the map.
TEST(CellStoreLines, RandomEditsReadAsAPlainMap) {
  // The fixed seed repeats the same edits on each run, so a failing step number can be reproduced.
  std::mt19937 rng(11);
  CellStore s;
  Cells want;
  std::vector<std::pair<CellStore, Cells>> copies;
  const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int step = 0; step < 3000; ++step) {
    const int r = pick(160), c = pick(90);
    switch (pick(10)) {
      case 0:
      case 1:
      case 2:
        // Writing the step number gives each write its own value, so a stale cell can't pass for a
        // newer one.
        s.put(r, c, number(step));
        want[{r, c}] = step;
        break;
      case 3:
        EXPECT_EQ(s.erase(r, c), want.erase({r, c}) == 1);
        break;
      case 4: {
        const bool deleting = pick(2) == 0;
        const int count = 1 + pick(deleting ? 20 : 40);
        s.shiftRows(r, count, deleting);
        want = shifted(want, true, r, count, deleting);
        break;
      }
      case 5: {
        const bool deleting = pick(2) == 0;
        const int count = 1 + pick(20);
        s.shiftCols(c, count, deleting);
        want = shifted(want, false, c, count, deleting);
        break;
      }
      case 6: {
        // Reverse the rows of a rectangle.
        const Range rect{r, r + pick(50), c, c + pick(40)};
        // A reversal is its own inverse, so this list means the same whether its entries are read
        // as source or as target rows.
        std::vector<int> order;
        for (int row = rect.maxRow; row >= rect.minRow; --row) order.push_back(row);
        s.permuteRows(rect, order, nullptr);
        Cells next;
        for (const auto& [at, v] : want) {
          const bool inside = rect.contains(at.first, at.second);
          // Mirrors the row within the rectangle: in rows 10 to 14, row 11 goes to 10 + 14 - 11 =
          // 13. Cells of the same rows outside its columns stay put.
          next[{inside ? rect.minRow + rect.maxRow - at.first : at.first, at.second}] = v;
        }
        want = std::move(next);
        break;
      }
      case 7:
        // Copies are kept for the rest of the run, so each has to survive all later edits; six
        // limit the cost of rereading them.
        if (copies.size() < 6) copies.emplace_back(s, want);
        break;
      default: {
        const Cell* found = s.find(r, c);
        const auto it = want.find({r, c});
        ASSERT_EQ(found != nullptr, it != want.end()) << step;
        if (found) {
          EXPECT_EQ(found->number(), it->second);
        }
      }
    }
    // Reading everything back is slow, so it happens every hundredth step, while single lookups
    // are checked in between.
    if (step % 100 == 0) {
      ASSERT_EQ(contents(s), want) << "step " << step;
      for (const auto& [copy, held] : copies) {
        ASSERT_EQ(contents(copy), held) << "copy at step " << step;
        // Later edits may bring a store back to an earlier state, so equality is compared with
        // what the maps say and not assumed to be false.
        EXPECT_EQ(copy.sameCells(s), held == want);
        if (held != want) {
          EXPECT_FALSE(s.differentBlocks(copy).empty());
        }
      }
    }
  }
}

}  // namespace
}  // namespace tavro::model
