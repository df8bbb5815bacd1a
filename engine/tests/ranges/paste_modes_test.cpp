/*
 * Checks what a copied block, or pasted text, writes at its destination in each paste mode. The
 * block tests follow one path: fill the source, call copyBlock, hand the resulting block to
 * pasteBlock with a target corner, then compare stored cell records, formulas, merges or widths.
 * Cells are compared as JSON text, so a stray style or a leftover value fails as surely as a wrong
 * result. Text from outside takes another route, through splitPastedText and pasteText.
 */
#include <gtest/gtest.h>

#include "paste_fixture.hpp"
#include "tavro/ranges/block_paste.hpp"

namespace {

using tavro::model::JsonValue;
using tavro::model::Range;
using tavro::ranges::PasteMode;
using tavro::ranges::testing::Book;

// A1 =B1+$B$2 bold, B1 2 currency with a border, A2 "text", B2 empty; pasted at D5 over D5 "old"
// (italic) and E6 9 (percent).
void fillSource(Book& b) {
  // B2 stays empty and counts as 0, so this formula gives 2 + 0 = 2, the number expected wherever
  // values are pasted.
  b.setStyled(0, 0, "=B1+$B$2", R"({"bold":true})");
  b.setStyled(0, 1, 2.0, R"({"numFormat":"currency","borderTop":"thin"})");
  b.set(1, 0, "text");
  b.setStyled(4, 3, "old", R"({"italic":true})");
  b.setStyled(5, 4, 9.0, R"({"numFormat":"percent"})");
}

TEST(PasteModes, EachModeWritesWhatItNames) {
  struct Case {
    PasteMode mode;
    // Whole records expected after the paste, with "" meaning that the cell no longer exists or
    // was never made.
    std::string d5, e5, d6, e6;
  };
  const std::string currency = R"("s":{"numFormat":"currency","borderTop":"thin"})";
  // E6 receives the empty B2 and shows how modes treat empty sources. Values clears the 9 but
  // keeps the percent format, Formulas leaves both, Formatting removes the format and keeps the 9,
  // and All removes the record. From A1 to D5 is four down and three right, so B1 becomes E5.
  // Transpose uses that same shift, so its formula points at E5 although the copied B1 lands in
  // D6.
  const Case cases[] = {
      {PasteMode::All, R"({"f":"=E5+$B$2","s":{"bold":true}})", R"({"v":2,)" + currency + "}",
       R"({"v":"text"})", ""},
      {PasteMode::Values, R"({"v":2,"s":{"italic":true}})", R"({"v":2})", R"({"v":"text"})",
       R"({"s":{"numFormat":"percent"}})"},
      {PasteMode::Formulas, R"({"f":"=E5+$B$2","s":{"italic":true}})", R"({"v":2})",
       R"({"v":"text"})", R"({"v":9,"s":{"numFormat":"percent"}})"},
      {PasteMode::Formatting, R"({"v":"old","s":{"bold":true}})", "{" + currency + "}", "",
       R"({"v":9})"},
      {PasteMode::ValuesFormats, R"({"v":2,"s":{"italic":true}})",
       R"({"v":2,"s":{"numFormat":"currency"}})", R"({"v":"text"})", ""},
      {PasteMode::FormulasFormats, R"({"f":"=E5+$B$2","s":{"italic":true}})",
       R"({"v":2,"s":{"numFormat":"currency"}})", R"({"v":"text"})",
       R"({"v":9,"s":{"numFormat":"percent"}})"},
      {PasteMode::NoBorders, R"({"f":"=E5+$B$2","s":{"bold":true}})",
       R"({"v":2,"s":{"numFormat":"currency"}})", R"({"v":"text"})", ""},
      // Rows become columns: B1 lands in D6 and A2 in E5.
      {PasteMode::Transpose, R"({"f":"=E5+$B$2","s":{"bold":true}})", R"({"v":"text"})",
       R"({"v":2,)" + currency + "}", ""},
  };
  for (const Case& c : cases) {
    Book b;
    fillSource(b);
    auto block = tavro::ranges::copyBlock(b.model, b.engine, {b.sheet, Range{0, 1, 0, 1}, false});
    ASSERT_TRUE(block.ok()) << block.refusal;
    // Taken after the setup and the copy, so the changes read below belong to the paste alone.
    const auto before = b.model.revision();
    auto pasted =
        tavro::ranges::pasteBlock(b.model, b.engine, {*block.value, b.sheet, 4, 3, c.mode});
    ASSERT_TRUE(pasted.ok()) << pasted.refusal;
    const int mode = static_cast<int>(c.mode);
    EXPECT_EQ(b.cell(4, 3), c.d5) << "mode " << mode;
    EXPECT_EQ(b.cell(4, 4), c.e5) << "mode " << mode;
    EXPECT_EQ(b.cell(5, 3), c.d6) << "mode " << mode;
    EXPECT_EQ(b.cell(5, 4), c.e6) << "mode " << mode;
    EXPECT_EQ(pasted.value->range, (Range{4, 5, 3, 4}));
    EXPECT_GT(b.model.revision(), before) << "a paste is recorded in the journal";
    const auto changes = b.model.changesSince(before);
    ASSERT_FALSE(changes.cells.empty());
    // The last recorded range is the full destination block, even in modes that leave some of its
    // cells as they were.
    EXPECT_EQ(changes.cells.back().range, (Range{4, 5, 3, 4}));
  }
}

TEST(PasteModes, ValuesPastesTheCurrentResultOfAFormula) {
  Book b;
  b.set(0, 0, 4.0);
  b.set(0, 1, "=A1*10");
  auto block = tavro::ranges::copyBlock(b.model, b.engine, {b.sheet, Range{0, 0, 1, 1}, false});
  ASSERT_TRUE(block.ok());
  ASSERT_TRUE(
      tavro::ranges::pasteBlock(b.model, b.engine, {*block.value, b.sheet, 3, 3, PasteMode::Values})
          .ok());
  // The result 4 * 10 is stored as a plain number, with no formula left behind.
  EXPECT_EQ(b.cell(3, 3), R"({"v":40})");
}

TEST(PasteShift, RelativeReferencesMoveAbsoluteStayAndOffSheetBecomeRef) {
  struct Case {
    std::string source;  // typed into C3
    int row, col;        // pasted there
    std::string pasted;
  };
  // The shift is the distance from C3 to the target. At E5 it is two rows and two columns, so B$1
  // becomes D$1 and $B1 becomes $B3, each moving just in its free part. At A1 it is minus two both
  // ways, which takes =A1 off the sheet.
  const Case cases[] = {
      {"=B1", 2, 2, "=B1"},  // same place
      {"=B1", 4, 4, "=D3"},  // two down, two right
      {"=$B$1+B$1+$B1", 4, 4, "=$B$1+D$1+$B3"},
      {"=A1", 0, 0, "=#REF!"},  // would point above row 1
      {"=SUM(A1:B2)", 2, 3, "=SUM(B1:C2)"},
      {"=\"A1\"&A1", 3, 2, "=\"A1\"&A2"},  // texts stay
  };
  for (const Case& c : cases) {
    Book b;
    b.set(2, 2, c.source);
    auto block = tavro::ranges::copyBlock(b.model, b.engine, {b.sheet, Range{2, 2, 2, 2}, false});
    ASSERT_TRUE(block.ok());
    ASSERT_TRUE(tavro::ranges::pasteBlock(b.model, b.engine,
                                          {*block.value, b.sheet, c.row, c.col, PasteMode::All})
                    .ok());
    EXPECT_EQ(b.formula(c.row, c.col), c.pasted) << c.source;
  }
}

TEST(PasteShift, TheCopiedBlockCarriesTextMergesAndRules) {
  Book b;
  b.set(0, 0, "a");
  b.set(0, 2, true);
  b.set(1, 1, 1.5);
  b.model.mergeRange(b.sheet, Range{1, 1, 1, 2});
  // The rule covers rows 0 to 9 and the copy takes rows 0 and 1, so overlapping the block is
  // enough for a rule to be carried.
  b.model.addDataValidation(
      b.sheet, *tavro::model::parseJson(
                   R"({"range":{"minRow":0,"maxRow":9,"minCol":2,"maxCol":2},"type":"whole"})"));
  auto block = tavro::ranges::copyBlock(b.model, b.engine, {b.sheet, Range{0, 1, 0, 2}, false});
  ASSERT_TRUE(block.ok());
  // Empty cells still get their tab, which keeps later columns aligned, and there is no line end
  // after the last row.
  EXPECT_EQ(block.value->text, "a\t\tTRUE\n\t1.5\t");
  ASSERT_EQ(block.value->merges.size(), 1u);
  EXPECT_EQ(block.value->dataValidations.size(), 1u);
  // One width per copied column, although none was set.
  EXPECT_EQ(block.value->colWidths.size(), 3u);
}

// An offset of (row, col) in the block becomes (col, row), so the merge A1:B1 pasted at E1 becomes
// E1:E2, and the 2 from B2 lands in F2.
TEST(PasteTranspose, MergesTurnWithTheBlock) {
  Book b;
  b.set(0, 0, "wide");
  b.model.mergeRange(b.sheet, Range{0, 0, 0, 1});
  b.set(1, 0, 1.0);
  b.set(1, 1, 2.0);
  auto block = tavro::ranges::copyBlock(b.model, b.engine, {b.sheet, Range{0, 1, 0, 1}, false});
  ASSERT_TRUE(block.ok());
  ASSERT_TRUE(tavro::ranges::pasteBlock(b.model, b.engine,
                                        {*block.value, b.sheet, 0, 4, PasteMode::Transpose})
                  .ok());
  EXPECT_EQ(b.cell(0, 4), R"({"v":"wide"})");
  EXPECT_EQ(b.cell(0, 5), R"({"v":1})");
  EXPECT_EQ(b.cell(1, 5), R"({"v":2})");
  EXPECT_EQ(b.model.mergedRangeAt(b.sheet, 1, 4), (Range{0, 1, 4, 4}));
}

TEST(PasteColumnWidths, DestinationColumnsTakeTheSourceWidths) {
  Book b;
  // Column B keeps the default width, so the paste must carry both a set width and a default one.
  b.model.setColumnWidth(b.sheet, 0, JsonValue(150.0));
  auto block = tavro::ranges::copyBlock(b.model, b.engine, {b.sheet, Range{0, 3, 0, 1}, false});
  ASSERT_TRUE(block.ok());
  ASSERT_TRUE(tavro::ranges::pasteBlock(b.model, b.engine,
                                        {*block.value, b.sheet, 10, 5, PasteMode::ColumnWidths})
                  .ok());
  EXPECT_EQ(b.model.columnWidth(b.sheet, 5), 150.0);
  EXPECT_EQ(b.model.columnWidth(b.sheet, 6), tavro::model::DEFAULT_COL_WIDTH);
  // This mode touches columns alone and must not create cells at the target.
  EXPECT_FALSE(b.model.getCell(b.sheet, 10, 5).has_value());
}

TEST(PasteText, LinesAndTabsAreTypedIn) {
  struct Case {
    std::string text;
    std::vector<std::vector<std::string>> rows;
  };
  // \r\n, \r and \n each end a line, and a line end after the last line adds no row. In
  // "a\rb\r\n\n" the final \n closes an empty third line, which is why that row is kept. Rows may
  // differ in length.
  const Case cases[] = {
      {"a\tb\r\nc\n", {{"a", "b"}, {"c"}}},
      {"a\rb\r\n\n", {{"a"}, {"b"}, {""}}},
      {"x", {{"x"}}},
      {"\t\t", {{"", "", ""}}},
  };
  for (const Case& c : cases) EXPECT_EQ(tavro::ranges::splitPastedText(c.text), c.rows) << c.text;

  Book b;
  // The text format must be in place before the paste, since it decides how 007 is read. In the
  // unformatted cell beside it, 50% becomes 0.5 and gains a percent format.
  b.setStyled(1, 1, "keep", R"({"numFormat":"text"})");
  auto pasted =
      tavro::ranges::pasteText(b.model, b.engine, {b.sheet, 0, 0, "1\t=A1*2\r\n50%\t007\n", false});
  ASSERT_TRUE(pasted.ok()) << pasted.refusal;
  EXPECT_EQ(pasted.value->range, (Range{0, 1, 0, 1}));
  EXPECT_EQ(b.cell(0, 0), R"({"v":1})");
  EXPECT_EQ(b.cell(0, 1), R"({"f":"=A1*2"})");
  EXPECT_EQ(b.cell(1, 0), R"({"v":0.5,"s":{"numFormat":"percent"}})");
  EXPECT_EQ(b.cell(1, 1), R"({"v":"007","s":{"numFormat":"text"}})") << "a text cell keeps text";
  EXPECT_FALSE(b.model.getCell(b.sheet, 2, 0).has_value()) << "no extra empty row";
}

}  // namespace
