/*
 * Checks that deleting empty or duplicate rows, and splitting texts into columns, change the cells
 * they should and leave the neighbours alone. A test fills a Book, passes its model and engine to
 * the tool with a sheet and an inclusive zero-based range, then reads columns back as texts. The
 * row tools behave differently for a range of some columns and for one that spans the sheet's full
 * width, so both kinds are tried. Refused requests are mostly followed by a look at the cells,
 * which must be as they were.
 */
#include "tavro/ranges/row_tools.hpp"

#include <gtest/gtest.h>

#include "range_fixture.hpp"

namespace {

using tavro::model::JsonValue;
using tavro::model::MAX_COLS;
using tavro::model::Range;
using tavro::ranges::RowToolRequest;
using tavro::ranges::TextToColumnsRequest;
using tavro::ranges::testing::Book;

const JsonValue kEmpty(nullptr);

// Data in A:B, a neighbour column D that must never move.
void fill(Book& b) {
  // In A:B rows 0 and 2 are equal, rows 3 and 5 are equal, and rows 1 and 4 are empty. D differs
  // in every row, so none of this holds once D is part of the comparison.
  b.rows(0, 0,
         {{"a", 1, kEmpty, "d0"},
          {kEmpty, kEmpty, kEmpty, "d1"},
          {"a", 1, kEmpty, "d2"},
          {"b", 2, kEmpty, "d3"},
          {kEmpty, kEmpty, kEmpty, "d4"},
          {"b", 2, kEmpty, "d5"}});
}

TEST(RowTools, InsideARangeRowsMoveUpAndNothingOutsideMoves) {
  struct Case {
    const char* name;
    bool duplicates;
    std::vector<std::string> a;
    int removed;
  };
  // Rows that stay close up, and the cells freed at the bottom of the range become empty, hence
  // the trailing empty texts. For duplicates, rows 2, 4 and 5 go and a, empty, b remain.
  const Case cases[] = {
      {"empty rows", false, {"a", "a", "b", "b", "", ""}, 2},
      // The two empty rows are duplicates of each other: the second goes.
      {"duplicates", true, {"a", "", "b", "", "", ""}, 3},
  };
  for (const Case& c : cases) {
    Book b;
    fill(b);
    const RowToolRequest q{b.sheet, Range{0, 5, 0, 1}};
    auto out = c.duplicates ? tavro::ranges::removeDuplicateRows(b.model, b.engine, q)
                            : tavro::ranges::deleteEmptyRows(b.model, b.engine, q);
    ASSERT_TRUE(out.ok()) << c.name << ": " << out.refusal;
    EXPECT_EQ(out.value->removed, c.removed) << c.name;
    // The range ends at column B, so only its cells shift up and no sheet row is deleted. That is
    // why D still reads d0 to d5 below.
    EXPECT_FALSE(out.value->wholeRows);
    EXPECT_EQ(b.column(0, 0, 5), c.a) << c.name;
    EXPECT_EQ(b.column(3, 0, 5), (std::vector<std::string>{"d0", "d1", "d2", "d3", "d4", "d5"}))
        << c.name;
  }
}

TEST(RowTools, WholeRowsAreComparedAcrossTheWholeRow) {
  Book b;
  fill(b);
  // Rows 0 and 2 agree in A:B and in D they differ: across the whole row they are not equal.
  auto dup = tavro::ranges::removeDuplicateRows(
      b.model, b.engine, RowToolRequest{b.sheet, Range{0, 5, 0, MAX_COLS - 1}});
  ASSERT_TRUE(dup.ok()) << dup.refusal;
  EXPECT_EQ(dup.value->removed, 0);
  // No row is empty across the whole row either.
  auto empty = tavro::ranges::deleteEmptyRows(
      b.model, b.engine, RowToolRequest{b.sheet, Range{0, 5, 0, MAX_COLS - 1}});
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty.value->removed, 0);
  // Emptying D2 leaves row 1 with nothing in it, and writing d0 into D3 makes row 2 equal to row 0
  // across the whole width.
  b.put(1, 3, kEmpty);
  b.put(2, 3, JsonValue("d0"));
  b.engine.invalidateAll();
  auto both = tavro::ranges::deleteEmptyRows(b.model, b.engine,
                                             RowToolRequest{b.sheet, Range{0, 5, 0, MAX_COLS - 1}});
  ASSERT_TRUE(both.ok());
  // Only row 1 goes; row 4 is empty in A:B but still holds d4.
  EXPECT_EQ(both.value->removed, 1);
  EXPECT_TRUE(both.value->wholeRows);
  // One row is gone, so the data now ends at row 4, and the former row 2 sits at row 1, right
  // below its equal.
  auto again = tavro::ranges::removeDuplicateRows(
      b.model, b.engine, RowToolRequest{b.sheet, Range{0, 4, 0, MAX_COLS - 1}});
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value->removed, 1);  // "a",1,,"d0" twice
  EXPECT_EQ(b.column(3, 0, 3), (std::vector<std::string>{"d0", "d3", "d4", "d5"}));
}

TEST(RowTools, FormulasAndCommentsOccupyRowsAndMergesRefuse) {
  Book b;
  // The formula in row 1 yields an empty text, yet it occupies its row. Only row 2, with nothing
  // stored, may be deleted.
  b.rows(0, 0, {{"x"}, {"=\"\""}, {kEmpty}, {"y"}});
  auto out =
      tavro::ranges::deleteEmptyRows(b.model, b.engine, RowToolRequest{b.sheet, Range{0, 3, 0, 0}});
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(out.value->removed, 1);
  EXPECT_EQ(b.column(0, 0, 2), (std::vector<std::string>{"x", "=\"\"", "y"}));
  Book m;
  m.rows(0, 0, {{"x", kEmpty}, {kEmpty, kEmpty}, {"y", "z"}});
  // The merge lies in row 2, which would have to move up over the empty row 1. The whole request
  // is refused and the gap stays.
  m.model.mergeRange(m.sheet, Range{2, 2, 0, 1});
  auto refused =
      tavro::ranges::deleteEmptyRows(m.model, m.engine, RowToolRequest{m.sheet, Range{0, 2, 0, 1}});
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(m.column(0, 0, 2), (std::vector<std::string>{"x", "", "y"}));
}

TEST(TextToColumns, SplitsTextsAndRefusesToOverwrite) {
  struct Split {
    const char* text;
    const char* delimiter;
    bool merge;
    std::vector<std::string> parts;
  };
  // With merge on, neighbouring delimiters count as one; with it off, each one ends a part, so a
  // trailing tab gives a last empty part. A longer delimiter is matched as a whole: two dashes
  // split once.
  const Split splits[] = {
      {"a,,b", ",", true, {"a", "b"}},       {"a,,b", ",", false, {"a", "", "b"}},
      {"a;b", "", false, {"a;b"}},  // empty delimiter is a comma
      {"x  y", " ", true, {"x", "y"}},       {"1\t2\t", "\t", false, {"1", "2", ""}},
      {"ab--cd", "--", false, {"ab", "cd"}},
  };
  for (const Split& s : splits)
    EXPECT_EQ(tavro::ranges::splitTextParts(s.text, s.delimiter, s.merge), s.parts) << s.text;

  Book b;
  b.rows(0, 0, {{"Ana,7,=1+1"}, {"solo"}, {42}, {"Ivo,9"}});
  auto out = tavro::ranges::textToColumns(
      b.model, b.engine, TextToColumnsRequest{b.sheet, Range{0, 3, 0, 0}, ",", false});
  ASSERT_TRUE(out.ok()) << out.refusal;
  // Only the first and last rows are split: "solo" has no comma and 42 is a number. The parts
  // figure is the widest row, 3, not the total of 5.
  EXPECT_EQ(out.value->rows, 2);
  EXPECT_EQ(out.value->parts, 3);
  EXPECT_EQ(b.raw(0, 1), "7");
  EXPECT_TRUE(b.model.getCell(b.sheet, 0, 1)->get("v")->isNumber());  // typed input
  EXPECT_EQ(b.raw(0, 2), "=1+1");
  EXPECT_EQ(b.model.getCell(b.sheet, 0, 2)->get("f"), nullptr);  // stays a text
  EXPECT_EQ(b.column(0, 0, 3), (std::vector<std::string>{"Ana", "solo", "42", "Ivo"}));

  // The second part would land on "keep" in B1, so nothing is written and A1 keeps its full text.
  Book full;
  full.rows(0, 0, {{"a,b", "keep"}});
  auto refused = tavro::ranges::textToColumns(
      full.model, full.engine, TextToColumnsRequest{full.sheet, Range{0, 0, 0, 0}, ",", false});
  EXPECT_EQ(refused.refusal, tavro::ranges::kSplitOverwrite);
  EXPECT_EQ(full.raw(0, 0), "a,b");
  // The formula's result contains a comma, but only stored texts can be split, so the request is
  // refused.
  Book formula;
  formula.rows(0, 0, {{"=\"a,b\""}});
  EXPECT_EQ(tavro::ranges::textToColumns(
                formula.model, formula.engine,
                TextToColumnsRequest{formula.sheet, Range{0, 0, 0, 0}, ",", false})
                .refusal,
            tavro::ranges::kSplitNeedsText);
}

}  // namespace
