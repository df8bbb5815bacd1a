// Page splitting: areas, scaling, titles, breaks, order and the refusals, through the command
// table as the editor calls it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "range_fixture.hpp"
#include "tavro/boundary/command_table.hpp"
#include "tavro/ranges/print_pages.hpp"

namespace {

using tavro::boundary::CommandTarget;
using tavro::boundary::runCommandValue;
using tavro::ranges::testing::Book;
using tavro::ranges::testing::json;
namespace r = tavro::ranges;

// A sheet of `rows` × `cols` numbers under `layout`.
struct PrintBook : Book {
  // Fills the sheet from A1 with no gaps, so the used range is exactly the given size, and sets
  // the layout last.
  PrintBook(int rowCount, int colCount, const std::string& layout = "{}") {
    for (int row = 0; row < rowCount; ++row)
      for (int col = 0; col < colCount; ++col) put(row, col, tavro::model::JsonValue(1.0));
    model.setPageLayout(sheet, json(layout));
  }
  tavro::Outcome<r::PrintGrid> pages() { return r::printPages(model, {sheet}); }
  // The first row of each band of pages. Pages that start further right than their print area are
  // left out, so a sheet split into several page columns lists each band once. A refused split
  // gives an empty list.
  std::vector<int> rowStarts() {
    std::vector<int> out;
    auto g = pages();
    if (g.ok())
      for (const auto& p : g.value->pages)
        if (p.colStart == g.value->areas[static_cast<std::size_t>(p.area)].minCol)
          out.push_back(p.rowStart);
    return out;
  }
};

// A4 portrait with default margins holds 978.5 px of rows (44 default rows) and 659.3 px of
// columns (6 default columns).
TEST(PrintPages, DefaultLayoutSplitsTheUsedRangeDownThenOver) {
  PrintBook b(100, 8);
  auto g = b.pages();
  ASSERT_TRUE(g.ok()) << g.refusal;
  ASSERT_EQ(g.value->pages.size(), 6u);
  // Each entry is first row, last row, first column, last column, both ends included. 100 rows
  // split into 44, 44 and 12, and 8 columns into 6 and 2, so three pages run down before the next
  // three start at column 6.
  const std::vector<std::vector<int>> expected = {{0, 43, 0, 5}, {44, 87, 0, 5}, {88, 99, 0, 5},
                                                  {0, 43, 6, 7}, {44, 87, 6, 7}, {88, 99, 6, 7}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& p = g.value->pages[i];
    EXPECT_EQ((std::vector<int>{p.rowStart, p.rowEnd, p.colStart, p.colEnd}), expected[i]) << i;
  }
  EXPECT_DOUBLE_EQ(g.value->scale, 1);
  // 8.2677 inches is the width of A4, at 96 px per inch.
  EXPECT_NEAR(g.value->paperWidth, 8.2677 * 96, 1e-9);
}

TEST(PrintPages, OverThenDownRunsAcrossFirst) {
  PrintBook b(100, 8, R"({"pageOrder":"overThenDown"})");
  auto g = b.pages();
  ASSERT_TRUE(g.ok());
  ASSERT_EQ(g.value->pages.size(), 6u);
  // The second page stays on rows 0 to 43 and takes columns 6 and 7; only the third goes down to
  // row 44.
  EXPECT_EQ(g.value->pages[1].colStart, 6);
  EXPECT_EQ(g.value->pages[1].rowStart, 0);
  EXPECT_EQ(g.value->pages[2].rowStart, 44);
}

// One layout and the rows its pages start on. The name becomes part of the test's name, for which
// GoogleTest accepts no spaces or punctuation.
struct CutCase {
  const char* name;
  int rows;
  const char* layout;
  std::vector<int> rowStarts;
};

class RowCuts : public ::testing::TestWithParam<CutCase> {};

TEST_P(RowCuts, PagesStartWhereExpected) {
  PrintBook b(GetParam().rows, 2, GetParam().layout);
  EXPECT_EQ(b.rowStarts(), GetParam().rowStarts);
}

// Worked from 22 px rows: headings cost one row, so 43 fit and pages start at 0, 43 and 86. Half
// scale makes rows 11 px high, so 88 fit. After a manual break the count begins again: 10 + 44 =
// 54, then 98.
INSTANTIATE_TEST_SUITE_P(
    Layouts, RowCuts,
    ::testing::Values(
        CutCase{"plain", 100, "{}", {0, 44, 88}},
        // Two title rows (44 px) repeat on every later page, leaving room for 42 rows.
        CutCase{"titles", 100, R"({"repeatRows":{"start":0,"end":1}})", {0, 44, 86}},
        CutCase{"manualBreak", 100, R"({"rowBreaks":[10]})", {0, 10, 54, 98}},
        // A fitted axis ignores its manual breaks.
        CutCase{"breakIgnoredWhenFitted",
                30,
                R"({"rowBreaks":[10],"fitToPage":true,"fitToWidth":0,"fitToHeight":1})",
                {0}},
        CutCase{"headingsTakeARow", 100, R"({"printHeadings":true})", {0, 43, 86}},
        CutCase{"landscape", 60, R"({"orientation":"landscape"})", {0, 29, 58}},
        CutCase{"halfScale", 100, R"({"scale":50})", {0, 88}},
        CutCase{"printArea",
                100,
                R"({"printAreas":[{"minRow":10,"maxRow":19,"minCol":0,"maxCol":0}]})",
                {10}}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(PrintPages, HiddenRowsTakeNoRoomAndKeepTheirBreak) {
  PrintBook b(100, 1, R"({"rowBreaks":[10]})");
  // The first page has only rows 0 to 4 to show. The break at 10 falls on a hidden row and takes
  // effect at row 15, the next one shown; 15 + 44 = 59 starts the last page.
  b.model.setRowsHidden(b.sheet, 5, 14, true);
  // Rows 5..14 are hidden: the break before 10 starts the page at 15's shown successor.
  EXPECT_EQ(b.rowStarts(), (std::vector<int>{0, 15, 59}));
}

TEST(PrintPages, FitToOnePageWideScalesOnlyTheWidth) {
  PrintBook b(100, 20, R"({"fitToPage":true,"fitToWidth":1,"fitToHeight":0})");
  auto g = b.pages();
  ASSERT_TRUE(g.ok()) << g.refusal;
  // 20 columns of 96 px into 659.3 px.
  EXPECT_NEAR(g.value->scale, g.value->contentWidth / 1920, 1e-5);
  // The check above allows a small difference either way. This one makes sure that a rounded scale
  // does not push the columns past the page width.
  EXPECT_LE(g.value->scale * 1920, g.value->contentWidth + 1e-6);
  for (const auto& p : g.value->pages) EXPECT_EQ(p.colEnd, 19);
  // The row pages follow from the scale: 978.5 / (22 × scale) rows each.
  const int perPage = static_cast<int>(g.value->contentHeight / (22 * g.value->scale) + 1e-7);
  // Division rounded up. At a scale of about 0.343 a row takes about 7.6 px, so 129 rows fit and
  // the 100 rows need one page.
  EXPECT_EQ(g.value->pages.size(), static_cast<std::size_t>((100 + perPage - 1) / perPage));
}

TEST(PrintPages, FitScaleIsCappedAtFourAndFloorsAtATenth) {
  PrintBook small(3, 1, R"({"fitToPage":true,"fitToWidth":1,"fitToHeight":1})");
  ASSERT_TRUE(small.pages().ok());
  // One column of 96 px would fit at nearly 7 times its size and three rows at more than 14, so
  // the cap decides.
  EXPECT_DOUBLE_EQ(small.pages().value->scale, 4);
  // 60,000 rows cannot fit one page even at a tenth: the scale stays at 0.1, more pages result.
  PrintBook tall(60000, 1, R"({"fitToPage":true,"fitToWidth":0,"fitToHeight":1})");
  auto g = tall.pages();
  ASSERT_TRUE(g.ok()) << g.refusal;
  EXPECT_DOUBLE_EQ(g.value->scale, 0.1);
  EXPECT_GT(g.value->pages.size(), 1u);
}

TEST(PrintPages, UsedRangeReachesAnObjectBeyondTheLastCell) {
  // The cells alone would end at row 2 and column 1; everything beyond that comes from the shape.
  PrintBook b(3, 2);
  b.model.addObject(
      b.sheet,
      json(
          R"({"type":"shape","shape":"rectangle","anchor":{"row":60,"col":8,"offsetX":10,"offsetY":0},"width":180,"height":30})"));
  auto g = b.pages();
  ASSERT_TRUE(g.ok());
  const auto& area = g.value->areas.at(0);
  EXPECT_EQ(area.maxRow, 61);  // 30 px from row 60 reaches into row 61
  EXPECT_EQ(area.maxCol, 9);   // 190 px from column 8 ends inside column 9
}

TEST(PrintPages, Refusals) {
  struct Case {
    int rows, cols;
    const char* layout;
    std::string_view message;
  };
  // The first area is 1,000 rows by 121 columns with one filled cell, so its extent is what
  // counts. 9,000 rows at 44 a page need 205 pages. Side margins of 5 inches each are wider
  // together than A4. The titles need 60 * 2.2 = 132 px.
  const Case cases[] = {
      {1, 1, R"({"printAreas":[{"minRow":0,"maxRow":999,"minCol":0,"maxCol":120}]})",
       r::kPrintTooLarge},
      {9000, 1, "{}", r::kPrintTooManyPages},
      {1, 1, R"({"margins":{"left":5,"right":5}})", r::kPrintMarginsNoRoom},
      // Sixty title rows do not fit a 114 px page even at a tenth.
      {200, 1,
       R"({"margins":{"top":5,"bottom":5.5},"repeatRows":{"start":0,"end":59},"fitToPage":true,"fitToWidth":0,"fitToHeight":1})",
       r::kPrintNoRoom},
  };
  for (const Case& c : cases) {
    PrintBook b(c.rows, c.cols, c.layout);
    auto g = b.pages();
    EXPECT_FALSE(g.ok()) << c.layout;
    EXPECT_EQ(g.refusal, c.message) << c.layout;
  }
}

TEST(PrintPages, CachedUntilSizesOrLayoutChange) {
  PrintBook b(100, 1);
  EXPECT_EQ(b.rowStarts(), (std::vector<int>{0, 44, 88}));
  EXPECT_EQ(b.rowStarts(), (std::vector<int>{0, 44, 88}));
  // Row 0 now takes the room of two rows, so the first page holds 43 and the later starts move up
  // by one. A result kept from the two calls above would still say 44.
  b.model.setRowHeight(b.sheet, 0, tavro::model::JsonValue(44.0));
  EXPECT_EQ(b.rowStarts(), (std::vector<int>{0, 43, 87}));
  b.model.setPageLayout(b.sheet, json(R"({"rowBreaks":[20]})"));
  EXPECT_EQ(b.rowStarts(), (std::vector<int>{0, 20, 64}));
  // The last used row goes from 99 to 150, so a new cell must refresh the pages as well: 64 + 44 =
  // 108.
  b.put(150, 0, tavro::model::JsonValue(1.0));
  EXPECT_EQ(b.rowStarts(), (std::vector<int>{0, 20, 64, 108}));
}

TEST(PrintPages, AnswersThroughTheCommandTable) {
  PrintBook b(50, 1, R"({"repeatRows":{"start":0,"end":0}})");
  CommandTarget target{&b.model, &b.engine};
  auto reply = runCommandValue(target, "printPages", json(R"({"sheet":")" + b.sheet + R"("})"));
  ASSERT_TRUE(reply.ok) << reply.error;
  const auto& pages = reply.result.get("pages")->asArray();
  ASSERT_EQ(pages.size(), 2u);
  // Row 0 is printed on the first page as an ordinary row, so titles are marked only from the
  // second page on, which starts at row 44.
  EXPECT_FALSE(pages[0].get("titleRows")->asBool());
  EXPECT_TRUE(pages[1].get("titleRows")->asBool());
  // An unknown sheet id comes back as a failed reply.
  auto missing = runCommandValue(target, "printPages", json(R"({"sheet":"nope"})"));
  EXPECT_FALSE(missing.ok);
}

}  // namespace
