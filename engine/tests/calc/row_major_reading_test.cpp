// Range readers visit stored cells row by row through CellStore::forEachRowMajorInRange.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "tavro/model/cell_store.hpp"

namespace tavro::model {
namespace {

TEST(CellStoreRowMajor, VisitsStoredCellsOfTheRectangleInReadingOrder) {
  CellStore store;
  // Cells spread over several blocks in both directions, inserted out of order.
  const std::vector<std::pair<int, int>> cells = {{70, 5}, {0, 0},    {31, 31},  {32, 32},
                                                  {1, 40}, {1, 2},    {64, 100}, {5, 31},
                                                  {5, 32}, {1000, 3}, {33, 0}};
  for (auto [r, c] : cells) {
    Cell cell;
    // Unique because the columns here stay below 100000: the cell at 70,5 carries 7000005, so the
    // callback notices a cell handed over with the wrong position.
    cell.payload = std::uint64_t(r) * 100000 + std::uint64_t(c);
    store.put(r, c, cell);
  }
  // Row bounds come first, then columns, all inclusive. Rows 2 to 4 hold no cell, so that case
  // expects no visit; the last case finds only the cell at 1000,3.
  const Range cases[] = {
      {0, 100, 0, 100}, {1, 5, 2, 40}, {31, 33, 0, 32}, {2, 4, 0, 100}, {0, 2000, 3, 3}};
  for (const Range& rect : cases) {
    std::vector<std::pair<int, int>> expected;
    // Asking find for each position, row by row, gives the reading order independently; comparing
    // whole vectors also catches repeated visits.
    for (int r = rect.minRow; r <= rect.maxRow; ++r)
      for (int c = rect.minCol; c <= rect.maxCol; ++c)
        if (store.find(r, c)) expected.emplace_back(r, c);
    std::vector<std::pair<int, int>> got;
    store.forEachRowMajorInRange(rect, [&](int r, int c, const Cell& cell) {
      EXPECT_EQ(cell.payload, std::uint64_t(r) * 100000 + std::uint64_t(c));
      got.emplace_back(r, c);
    });
    EXPECT_EQ(got, expected) << rect.minRow << ":" << rect.maxRow << "," << rect.minCol << ":"
                             << rect.maxCol;
  }
}

}  // namespace
}  // namespace tavro::model
