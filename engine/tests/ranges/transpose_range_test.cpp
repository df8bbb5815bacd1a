#include "tavro/ranges/transpose_range.hpp"

#include <gtest/gtest.h>

#include "range_fixture.hpp"

namespace {

using tavro::model::JsonValue;
using tavro::model::Range;
using tavro::ranges::TransposeRequest;
using tavro::ranges::testing::Book;

// A1:B3 (three rows, two columns) becomes A1:C2 and what was left of the old area is cleared.
TEST(TransposeRange, RotatesAboutTheTopLeftAndClearsTheRest) {
  Book b;
  b.rows(0, 0, {{1, 2}, {3, 4}, {5, 6}});
  auto out = tavro::ranges::transposeRange(b.model, b.engine,
                                           TransposeRequest{b.sheet, Range{0, 2, 0, 1}});
  ASSERT_TRUE(out.ok()) << out.refusal;
  EXPECT_EQ(out.value->range, (Range{0, 1, 0, 2}));
  EXPECT_EQ(b.column(0, 0, 2), (std::vector<std::string>{"1", "2", ""}));
  EXPECT_EQ(b.column(1, 0, 2), (std::vector<std::string>{"3", "4", ""}));
  EXPECT_EQ(b.column(2, 0, 1), (std::vector<std::string>{"5", "6"}));
}

// References to the block follow its cells, from inside and from elsewhere, instead of being
// shifted by each formula's own movement; references out of the block keep their cells.
TEST(TransposeRange, ReferencesFollowTheTransposedCells) {
  Book b;
  b.rows(0, 0, {{10, "=A1+B2"}, {20, "=$A$2*2"}, {30, "=E1"}});
  b.put(0, 4, JsonValue(7.0));
  b.put(4, 0, JsonValue("=A3+B1"));       // elsewhere, pointing into the block
  b.put(5, 0, JsonValue("=SUM(A1:B3)"));  // the whole block
  b.put(6, 0, JsonValue("=SUM(A1:A9)"));  // reaching out of the block: unchanged
  b.engine.invalidateAll();
  auto out = tavro::ranges::transposeRange(b.model, b.engine,
                                           TransposeRequest{b.sheet, Range{0, 2, 0, 1}});
  ASSERT_TRUE(out.ok()) << out.refusal;
  // B1 (=A1+B2) lands on A2 and reads A1 and B2 as they moved: A1 and B2.
  EXPECT_EQ(b.raw(1, 0), "=A1+B2");
  // B2 (=$A$2*2) lands on B2; A2 moved to B1.
  EXPECT_EQ(b.raw(1, 1), "=$B$1*2");
  // B3 (=E1) lands on C2 and still reads E1.
  EXPECT_EQ(b.raw(1, 2), "=E1");
  EXPECT_EQ(b.raw(4, 0), "=C1+A2");
  EXPECT_EQ(b.raw(5, 0), "=SUM(A1:C2)");
  EXPECT_EQ(b.raw(6, 0), "=SUM(A1:A9)");
  // C1 holds 30 (was A3); A2 holds =A1+B2 = 10 + 40 (was B1).
  EXPECT_EQ(std::get<double>(b.engine.evaluateCell(b.sheet, 4, 0)), 30.0 + 50.0);
  EXPECT_EQ(std::get<double>(b.engine.evaluateCell(b.sheet, 1, 2)), 7.0);
}

TEST(TransposeRange, RefusesToOverwriteOrLeaveTheSheet) {
  struct Case {
    const char* name;
    Range range;
    std::string_view refusal;
  };
  Book b;
  b.rows(0, 0, {{1, 2}, {3, 4}, {5, 6}});
  b.put(0, 2, JsonValue("keep"));
  b.model.mergeRange(b.sheet, Range{8, 8, 0, 1});
  const Case cases[] = {
      {"a value in the result area", Range{0, 2, 0, 1}, tavro::ranges::kTransposeOverwrite},
      {"a merged range", Range{7, 9, 0, 0}, tavro::ranges::kTransposeOverwrite},
      {"past the last column", Range{0, 20000, 0, 0}, tavro::ranges::kTransposeOutside},
      {"too many cells", Range{0, 400, 0, 300}, tavro::ranges::kTransposeLimit},
  };
  for (const Case& c : cases) {
    auto out = tavro::ranges::transposeRange(b.model, b.engine, TransposeRequest{b.sheet, c.range});
    EXPECT_EQ(out.refusal, c.refusal) << c.name;
  }
  EXPECT_EQ(b.raw(0, 2), "keep");
  EXPECT_EQ(b.column(0, 0, 2), (std::vector<std::string>{"1", "3", "5"}));
}

}  // namespace
