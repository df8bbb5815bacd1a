/*
 * Checks searching and replacing on a small sheet whose cells differ in stored text, shown text,
 * letter case and word boundaries. The workbook tests fill a Book through sample, then call the
 * search and replace functions with both the model and the engine, because a cell can match by
 * what is stored or by what is calculated and formatted. Positions are zero-based row and column
 * pairs. The table of replacements builds a fresh book per case, since one replacement changes
 * what the next search would find.
 */
#include "tavro/ranges/find_replace.hpp"

#include <gtest/gtest.h>

#include "range_fixture.hpp"

namespace {

using tavro::model::JsonValue;
using tavro::ranges::FindAllRequest;
using tavro::ranges::FindOptions;
using tavro::ranges::LookIn;
using tavro::ranges::ReplaceRequest;
using tavro::ranges::testing::Book;
using tavro::ranges::testing::json;

// A3 is stored as ="ca"&"t" but shows cat, and D1 is stored as 0.05 but shows 5%, so the answer to
// a search depends on which text it reads.
void sample(Book& b) {
  b.rows(0, 0,
         {{"Cat", "a cat", "=A5", 0.05},
          {"concatenate", "CAT", 5, "x_cat"},
          {"=\"ca\"&\"t\"", "dog", "Čaj", "tea"}});
  tavro::model::JsonObject percent;
  percent.set("numFormat", "percent");
  percent.set("decimals", 0.0);
  // The range order is minRow, maxRow, minCol, maxCol, so {0, 0, 3, 3} is the single cell D1 and
  // not a four by four block.
  b.model.applyStyle(b.sheet, {0, 0, 3, 3}, percent);
  b.engine.invalidateAll();
}

// Flattens a search into one string such as "0,0 1,1", in the order findAll returned the matches,
// so a wrong order fails as well as a wrong set. A refusal becomes text too, which lets one table
// hold both outcomes.
std::string addresses(const Book& b, const FindOptions& o) {
  Book& book = const_cast<Book&>(b);
  // The limit of 100 is above the sample's twelve cells, so no expected list is cut short.
  auto out = tavro::ranges::findAll(book.model, book.engine, FindAllRequest{o, 100});
  if (!out.ok()) return "refused: " + out.refusal;
  std::string s;
  for (const auto& m : out.value->matches)
    s += (s.empty() ? "" : " ") + std::to_string(m.row) + "," + std::to_string(m.col);
  return s;
}

TEST(FindReplace, OptionsTable) {
  Book b;
  sample(b);
  struct Case {
    FindOptions options;
    std::string expected;
  };
  const auto opt = [&](std::string text) {
    FindOptions o;
    o.text = std::move(text);
    o.sheet = b.sheet;
    return o;
  };
  FindOptions matchCase = opt("cat");
  matchCase.matchCase = true;
  FindOptions words = opt("cat");
  words.wholeWords = true;
  FindOptions whole = opt("cat");
  whole.wholeCell = true;
  // In formulas the match at 2,0 disappears, because ="ca"&"t" never contains the letters cat in a
  // row. The default options find it through the shown value.
  FindOptions formulas = opt("cat");
  formulas.lookIn = LookIn::Formulas;
  FindOptions values = opt("cat");
  values.lookIn = LookIn::Values;
  // The same six cells as the plain search, but column A is finished before column B, so 2,0 comes
  // before 0,1.
  FindOptions columns = opt("cat");
  columns.byColumns = true;
  const Case cases[] = {
      {opt("cat"), "0,0 0,1 1,0 1,1 1,3 2,0"},  // =\"ca\"&\"t\" shows cat
      {matchCase, "0,1 1,0 1,3 2,0"},
      {words, "0,0 0,1 1,1 2,0"},  // x_cat and concatenate are inside words
      {whole, "0,0 1,1 2,0"},
      {formulas, "0,0 0,1 1,0 1,1 1,3"},
      {values, "0,0 0,1 1,0 1,1 1,3 2,0"},
      {columns, "0,0 1,0 2,0 0,1 1,1 1,3"},
      // 5 is in the raw text of =A5, in the shown 5% of 0.05 and in the number 5.
      {opt("5"), "0,2 0,3 1,2"},
      {opt("caj"), ""},  // accents count when finding
      {opt("čAJ"), "2,2"},
      {opt(""), "refused: Enter text to find."},
  };
  for (const Case& c : cases) EXPECT_EQ(addresses(b, c.options), c.expected) << c.options.text;
}

TEST(FindReplace, FindNextWrapsAndGoesBackward) {
  Book b;
  sample(b);
  FindOptions o;
  o.text = "cat";
  o.sheet = b.sheet;
  // The search starts at 1,1, which holds CAT and matches itself. Getting column 3 shows that the
  // starting cell is skipped.
  auto next = tavro::ranges::findNext(b.model, b.engine, {o, 1, 1, false});
  ASSERT_TRUE(next.ok() && next.value->found);
  EXPECT_EQ(next.value->found->col, 3);
  EXPECT_EQ(next.value->found->text, "x_cat");
  // 2,0 is the last match on the sheet, so going forward starts again at 0,0 and reports wrapped.
  auto wrap = tavro::ranges::findNext(b.model, b.engine, {o, 2, 0, false});
  ASSERT_TRUE(wrap.ok() && wrap.value->found);
  EXPECT_TRUE(wrap.value->wrapped);
  EXPECT_EQ(wrap.value->found->row, 0);
  EXPECT_EQ(wrap.value->found->col, 0);
  auto back = tavro::ranges::findNext(b.model, b.engine, {o, 1, 0, true});
  ASSERT_TRUE(back.ok() && back.value->found);
  EXPECT_EQ(back.value->found->row, 0);
  EXPECT_EQ(back.value->found->col, 1);

  const std::string other = b.model.addSheet("Other", {std::nullopt, false, true});
  b.model.setRaw(other, 4, 4, JsonValue("cat"));
  // With the whole workbook in scope, the same start at 2,0 moves on to the next sheet instead of
  // returning to 0,0, and that does not count as wrapping.
  o.wholeWorkbook = true;
  auto across = tavro::ranges::findNext(b.model, b.engine, {o, 2, 0, false});
  ASSERT_TRUE(across.ok() && across.value->found);
  EXPECT_EQ(across.value->found->sheet, other);
  EXPECT_FALSE(across.value->wrapped);
}

TEST(FindReplace, ReplaceAllCountsAndRewritesRawText) {
  struct Case {
    std::string text;
    std::string replacement;
    bool wholeWords;
    // Expected number of changed cells. For cat it is 5 although a search finds 6, because A3
    // merely shows cat and its formula text has nothing to replace.
    int cells;
  };
  const Case cases[] = {
      {"a", "b", true, 1},  // only "a cat"; the cat in "Cat" stays
      {"cat", "dog", false, 5},
      {"5", "6", false, 3},  // =A5, 5 and the raw 0.05 under its shown 5%
      {"zebra", "x", false, 0},
  };
  for (const Case& c : cases) {
    Book b;
    sample(b);
    ReplaceRequest r;
    r.options.text = c.text;
    r.options.sheet = b.sheet;
    r.options.wholeWords = c.wholeWords;
    r.replacement = c.replacement;
    auto out = tavro::ranges::replaceAll(b.model, b.engine, r);
    ASSERT_TRUE(out.ok()) << out.refusal;
    EXPECT_EQ(out.value->cells, c.cells) << c.text;
    if (c.text == "a") {
      EXPECT_EQ(b.raw(0, 1), "b cat");
    }
    if (c.text == "cat") {
      EXPECT_EQ(b.raw(1, 0), "condogenate");
    }
    if (c.text == "5") {
      EXPECT_EQ(b.raw(0, 2), "=A6");
      EXPECT_EQ(b.raw(1, 2), "6") << "typed input: a number again";
      // The replacement text is typed in again rather than stored as a string, so 5 turned into 6
      // must still be a number for formulas that use it.
      EXPECT_TRUE(b.model.getCell(b.sheet, 1, 2)->get("v")->isNumber());
    }
  }
}

TEST(FindReplace, ReplaceOneAndRefusals) {
  Book b;
  sample(b);
  ReplaceRequest r;
  r.options.text = "cat";
  r.options.sheet = b.sheet;
  r.replacement = "dog";
  r.row = 0;
  r.col = 1;
  // Replaces the match at the given cell and returns the following one: 0,1 becomes "a dog" and
  // the next match is concatenate at 1,0.
  auto one = tavro::ranges::replaceOne(b.model, b.engine, r);
  ASSERT_TRUE(one.ok()) << one.refusal;
  EXPECT_TRUE(one.value->replaced);
  EXPECT_EQ(b.raw(0, 1), "a dog");
  ASSERT_TRUE(one.value->next);
  EXPECT_EQ(one.value->next->row, 1);
  EXPECT_EQ(one.value->next->col, 0);

  // Allowing sort on a protected sheet does not allow cell edits, so both replace calls must
  // refuse, each with its own wording.
  b.model.setSheetProtection(b.sheet, true, json(R"({"allow":{"sort":true}})"));
  EXPECT_EQ(tavro::ranges::replaceAll(b.model, b.engine, r).refusal,
            "The worksheet is protected against cell edits. Sheet1");
  r.row = 1;
  r.col = 0;
  EXPECT_EQ(tavro::ranges::replaceOne(b.model, b.engine, r).refusal, "Protected sheet: Sheet1");

  Book big;
  // The loop includes its end value, giving 100,001 matching cells, one more than the limit.
  for (int i = 0; i <= 100000; ++i) big.put(i, 0, JsonValue("x"));
  ReplaceRequest all;
  all.options.text = "x";
  all.options.sheet = big.sheet;
  all.replacement = "y";
  EXPECT_EQ(tavro::ranges::replaceAll(big.model, big.engine, all).refusal,
            "Replace All is limited to 100,000 cells per operation.");
  // The refusal comes before the first write, so no part of the column is replaced.
  EXPECT_EQ(big.raw(0, 0), "x");
}

TEST(FindReplace, ReplaceInTextKeepsTheRest) {
  FindOptions o;
  o.text = "Ä";
  EXPECT_EQ(tavro::ranges::replaceInText("ÄäBä", o, "x"), std::optional<std::string>("xxBx"));
  o.matchCase = true;
  EXPECT_EQ(tavro::ranges::replaceInText("ÄäBä", o, "x"), std::optional<std::string>("xäBä"));
  // Text without a match gives nullopt rather than an unchanged copy, so a caller can tell that
  // there is nothing to write.
  EXPECT_EQ(tavro::ranges::replaceInText("abc", o, "x"), std::nullopt);
}

}  // namespace
