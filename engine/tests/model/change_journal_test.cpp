/*
 * Checks how a change journal merges neighbouring cell records, numbers its revisions, and answers
 * a reader who asks what changed since a given revision.
 */
#include <gtest/gtest.h>

#include "tavro/model/change_set.hpp"

namespace {

using tavro::model::CellValues;
using tavro::model::ChangeJournal;
using tavro::model::Range;

TEST(ChangeJournal, NeighbouringWritesShareARecord) {
  ChangeJournal j;
  for (int r = 0; r < 100; ++r) j.recordCells("s", Range{r, r, 2, 2}, CellValues);
  // The revision still advances without a new record: 100 writes and this one give 101.
  j.recordCells("s", Range{50, 50, 2, 2}, CellValues);  // inside: no new record
  const auto all = j.since(0);
  ASSERT_EQ(all.cells.size(), 1u);
  EXPECT_EQ(all.cells[0].range, (Range{0, 99, 2, 2}));
  EXPECT_EQ(j.revision(), 101u);
  // A reader that saw part of the run still learns of the whole record: more is safe, less is not.
  EXPECT_EQ(j.since(40).cells.size(), 1u);
  EXPECT_TRUE(j.since(101).empty());
}

TEST(ChangeJournal, TooOldARevisionMeansEverything) {
  ChangeJournal j;
  // Distinct sheet names keep the records apart. Ten more than the capacity puts revision 0 out of
  // reach, while the last five can still be listed one by one.
  for (std::size_t i = 0; i < ChangeJournal::kCapacity + 10; ++i)
    j.recordSheet("s" + std::to_string(i), tavro::model::SheetSizes);
  EXPECT_TRUE(j.since(0).all);
  EXPECT_FALSE(j.since(j.revision() - 5).all);
  EXPECT_EQ(j.since(j.revision() - 5).sheets.size(), 5u);
  j.recordAll();
  EXPECT_TRUE(j.since(j.revision() - 1).all);
  EXPECT_TRUE(j.since(j.revision()).empty());
}

TEST(ChangeJournal, CellsAfterALineEditAreNotFoldedIntoEarlierOnes) {
  ChangeJournal j;
  j.recordCells("s", Range{0, 0, 0, 0}, CellValues);
  j.recordLines("s", tavro::LineAxis::Row, 0, 1, false);
  // Row 1 touches row 0, so without the line edit between them these two would share a record.
  j.recordCells("s", Range{1, 1, 0, 0}, CellValues);
  const auto set = j.since(0);
  EXPECT_EQ(set.cells.size(), 2u);
  EXPECT_EQ(set.lines.size(), 1u);
}

}  // namespace
