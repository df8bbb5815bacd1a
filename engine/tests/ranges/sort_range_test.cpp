/*
 * Checks sorting from the comparison of two values up to the moving of whole rows. The first tests
 * compare collation keys directly, the middle ones sort small sheets through sortRange, and the
 * last ones call the model's permuteRows, which takes a finished row order. Many sheets carry a
 * marker column of r0, r1 and so on, so the result shows where each original row went, ties
 * included. A sort that is refused must leave the model's revision unchanged.
 */
#include "tavro/ranges/sort_range.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <tuple>

#include "range_fixture.hpp"
#include "tavro/ranges/collation.hpp"

namespace {

using tavro::Value;
using tavro::model::JsonValue;
using tavro::model::Range;
using tavro::ranges::SortLevel;
using tavro::ranges::SortRequest;
using tavro::ranges::testing::Book;
using tavro::ranges::testing::json;

// Values are never compared directly: both are turned into keys with the same settings first, as
// keys built differently would not be comparable.
int cmp(const Value& a, const Value& b) {
  return tavro::ranges::compareKeys(tavro::ranges::collationKey(a, true),
                                    tavro::ranges::collationKey(b, true));
}

TEST(SortCollation, OrdersPairsAsTheRuleSays) {
  struct Case {
    Value a;
    Value b;
    int expected;
  };
  // The results are compared with exactly -1, 0 and 1, so a comparison that returned other
  // negative or positive numbers would fail here.
  const Case cases[] = {
      {2.0, 10.0, -1},              // numbers by size
      {2.0, std::string("1"), -1},  // every number before every text
      {std::string("item2"), std::string("item10"), -1},
      {std::string("item02"), std::string("item2"), 1},  // equal runs: fewer zeros first
      {std::string("Apple"), std::string("apple"), 0},   // case ignored
      {std::string("Čaj"), std::string("caj"), 0},       // accents ignored
      {std::string("Straße"), std::string("strasse"), 0},
      {std::string("ä"), std::string("b"), -1},
      {true, std::string("zzz"), 1},  // logicals after texts
      {false, true, -1},
      {tavro::makeError(tavro::ErrorCode::NA), true, 1},            // errors after logicals
      {tavro::Blank{}, tavro::makeError(tavro::ErrorCode::NA), 1},  // blanks last
      {tavro::Blank{}, std::string(""), 1},                         // an empty text is a text
      {-1.5, -1.25, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cmp(c.a, c.b), c.expected)
        << tavro::ranges::valueText(c.a) << " vs " << tavro::ranges::valueText(c.b);
    // Swapping the two sides must flip the sign and keep a zero. A sort relies on this; without it
    // the order would depend on which value came first.
    EXPECT_EQ(cmp(c.b, c.a), -c.expected);
  }
}

// Croatian and Slovenian put č, ć, đ, š and ž after c, d, s and z; other languages fold them.
TEST(SortCollation, SouthSlavicLettersAreLettersOfTheirOwn) {
  using tavro::ranges::Collation;
  // Builds both keys with the same collation, so one pair can be tried under either rule.
  const auto order = [](const char* a, const char* b, Collation c) {
    return tavro::ranges::compareKeys(tavro::ranges::collationKey(Value(std::string(a)), true, c),
                                      tavro::ranges::collationKey(Value(std::string(b)), true, c));
  };
  struct Case {
    const char* a;
    const char* b;
    int southSlavic;
    int other;
  };
  // For "cvijet" and "čaj" the South Slavic order decides at the first letter, c before č, giving
  // -1. The default order folds č to c, so the second letter decides, v after a, giving 1. "ž"
  // against "z" is 1 in the first and a tie in the second.
  const Case cases[] = {
      {"cvijet", "čaj", -1, 1}, {"čaj", "ćevap", -1, -1}, {"ćevap", "dan", -1, -1},
      {"dz", "đak", -1, 1},     {"sz", "šuma", -1, 1},    {"zz", "žaba", -1, 1},
      {"Čaj", "čaj", 0, 0},     {"Šuma", "sz", 1, -1},    {"ž", "z", 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(order(c.a, c.b, Collation::SouthSlavic), c.southSlavic) << c.a << " " << c.b;
    EXPECT_EQ(order(c.b, c.a, Collation::SouthSlavic), -c.southSlavic) << c.b << " " << c.a;
    EXPECT_EQ(order(c.a, c.b, Collation::Default), c.other) << c.a << " " << c.b;
  }
  // The language part of the tag decides, so a region may follow it, but a longer code that merely
  // begins with "hr" does not count.
  EXPECT_EQ(tavro::ranges::collationFor("hr"), Collation::SouthSlavic);
  EXPECT_EQ(tavro::ranges::collationFor("sl-SI"), Collation::SouthSlavic);
  EXPECT_EQ(tavro::ranges::collationFor("en"), Collation::Default);
  EXPECT_EQ(tavro::ranges::collationFor("hrv"), Collation::Default);
}

// Builds a request for the book's first-filled sheet with no header unless asked. A level names
// its key column in one of its first two values, leaving the other empty, and its last value turns
// the order to descending.
SortRequest request(const Book& b, Range r, std::vector<SortLevel> levels, bool header = false) {
  SortRequest q;
  q.sheet = b.sheet;
  q.range = r;
  q.levels = std::move(levels);
  q.hasHeader = header;
  return q;
}

TEST(SortRange, MixedValuesAscendingAndDescendingKeepTiesInOrder) {
  Book b;
  // Column A is the key, column B marks the original row.
  b.rows(0, 0,
         {{"item10", "r0"},
          {"10", "r1"},
          {"item2", "r2"},
          {"2", "r3"},
          {"Apple", "r4"},
          {"apple", "r5"},
          {JsonValue(nullptr), "r6"},
          {"TRUE", "r7"}});
  // The typed "2" and "10" become numbers and come first, then Apple and apple as a tie in their
  // old order, then item2 before item10, then TRUE, and the empty key last.
  auto asc = tavro::ranges::sortRange(
      b.model, b.engine, request(b, {0, 7, 0, 1}, {SortLevel{std::nullopt, 0, false}}));
  ASSERT_TRUE(asc.ok()) << asc.refusal;
  EXPECT_EQ(b.column(1, 0, 7),
            (std::vector<std::string>{"r3", "r1", "r4", "r5", "r2", "r0", "r7", "r6"}));
  Book d;
  d.rows(0, 0, {{"b", "r0"}, {"a", "r1"}, {"B", "r2"}, {"c", "r3"}, {"A", "r4"}});
  // Reversing an ascending result would put r4 before r1 and r2 before r0. The direction must
  // therefore be applied to the comparison and not to the finished list.
  auto desc = tavro::ranges::sortRange(
      d.model, d.engine, request(d, {0, 4, 0, 1}, {SortLevel{0, std::nullopt, true}}));
  ASSERT_TRUE(desc.ok()) << desc.refusal;
  // Descending turns the comparison round but equal keys keep their first order.
  EXPECT_EQ(d.column(1, 0, 4), (std::vector<std::string>{"r3", "r0", "r2", "r1", "r4"}));
  // Rows count as moved only if their position changes: r3, r0 and r1 do.
  EXPECT_EQ(desc.value->rowsMoved, 3);  // r2 and r4 stay
}

TEST(SortRange, SecondAndThirdLevelsBreakTiesAndAHeaderStays) {
  Book b;
  // Class splits the rows into A and B, Name puts Eva before the two Ivo rows, and Score,
  // descending, orders the remaining ties: Ivo 9 before Ivo 1, Ana 7 before Ana 3.
  b.rows(0, 0,
         {{"Class", "Name", "Score"},
          {"B", "Ana", 7},
          {"A", "Ivo", 9},
          {"B", "Ana", 3},
          {"A", "Eva", 9},
          {"A", "Ivo", 1}});
  auto out = tavro::ranges::sortRange(
      b.model, b.engine,
      request(b, {0, 5, 0, 2},
              {SortLevel{0, std::nullopt, false}, SortLevel{1, std::nullopt, false},
               SortLevel{2, std::nullopt, true}},
              true));
  ASSERT_TRUE(out.ok()) << out.refusal;
  // The reported range begins below the header, since row 0 takes no part in the sort.
  EXPECT_EQ(out.value->sorted, (Range{1, 5, 0, 2}));
  EXPECT_EQ(b.column(1, 0, 5),
            (std::vector<std::string>{"Name", "Eva", "Ivo", "Ivo", "Ana", "Ana"}));
  EXPECT_EQ(b.column(2, 0, 5), (std::vector<std::string>{"Score", "9", "9", "1", "7", "3"}));
}

TEST(SortRange, KeysAreCalculatedAndFormulasMoveWithTheirRows) {
  Book b;
  // B holds formulas whose values are the keys; C refers to its own row and to a fixed cell.
  b.rows(0, 0, {{3, "=A1*10", "=B1+$E$1"}, {1, "=A2*10", "=B2+$E$1"}, {2, "=A3*10", "=B3+$E$1"}});
  // E1 lies outside the sorted columns, so its 100 stays in place for all rows to refer to.
  b.put(0, 4, JsonValue(100.0));
  b.engine.invalidateAll();
  // Taken after the setup, so that the change list read further down covers the sort alone.
  const auto before = b.model.revision();
  auto out = tavro::ranges::sortRange(
      b.model, b.engine, request(b, {0, 2, 0, 2}, {SortLevel{1, std::nullopt, false}}));
  ASSERT_TRUE(out.ok()) << out.refusal;
  EXPECT_EQ(b.column(0, 0, 2), (std::vector<std::string>{"1", "2", "3"}));
  // The row with 3 moves from the top to the bottom, and its "=A1*10" is rewritten to "=A3*10", so
  // it still reads its own row. Moved unchanged, it would read the row that now holds 1.
  EXPECT_EQ(b.column(1, 0, 2), (std::vector<std::string>{"=A1*10", "=A2*10", "=A3*10"}));
  EXPECT_EQ(b.column(2, 0, 2), (std::vector<std::string>{"=B1+$E$1", "=B2+$E$1", "=B3+$E$1"}));
  // The last row computes 3 * 10 + 100, which shows that the engine works with the new positions
  // and not with earlier results.
  EXPECT_EQ(std::get<double>(b.engine.evaluateCell(b.sheet, 2, 2)), 130.0);
  const auto changes = b.model.changesSince(before);
  ASSERT_FALSE(changes.cells.empty());
  // The first change entry spans the whole sorted rectangle.
  EXPECT_EQ(changes.cells.front().range, (Range{0, 2, 0, 2}));
}

// Keys come from stored values, formulas, spilled arrays and empty positions alike; a
// formula's value or a spilled value counts, not the empty or formula text behind it.
TEST(SortRange, KeysFromEverySourceOfAValue) {
  struct Case {
    const char* name;
    const char* spill;  // placed above the rows, spilling down into the key column
    std::vector<std::optional<JsonValue>> keys;  // rows 1.., nullopt leaves the key empty
    bool descending;
    std::vector<std::string> expected;  // markers in the sorted order
  };
  // The spill starts in row 0, above the sorted rows, so its second value is the key of r1. In the
  // first case r1 is 20 and r2 is 10, which with 15, 15, 5 and 6 gives r5, r6, r2, r3, r4, r1. In
  // the last two cases the spill ends at r1, so r2 is truly empty and stays at the end next to r8,
  // even descending.
  const Case cases[] = {
      {"numbers, ascending",
       "=SEQUENCE(3,1,30,-10)",
       {std::nullopt, std::nullopt, JsonValue(15.0), JsonValue("=5*3"), JsonValue(5.0),
        JsonValue("=2*3")},
       false,
       {"r5", "r6", "r2", "r3", "r4", "r1"}},
      {"numbers, descending",
       "=SEQUENCE(3,1,30,-10)",
       {std::nullopt, std::nullopt, JsonValue(15.0), JsonValue("=5*3"), JsonValue(5.0),
        JsonValue("=2*3")},
       true,
       {"r1", "r3", "r4", "r2", "r6", "r5"}},
      {"texts, logicals and blanks among numbers",
       "=SEQUENCE(2,1,20,-10)",
       {std::nullopt, std::nullopt, JsonValue("=\"item\"&3"), JsonValue("item10"), JsonValue(9.0),
        JsonValue("=1=1"), JsonValue(false), JsonValue(nullptr), JsonValue("=\"\"")},
       false,
       {"r5", "r1", "r9", "r3", "r4", "r7", "r6", "r2", "r8"}},
      {"kinds turn round descending but blanks stay last",
       "=SEQUENCE(2,1,20,-10)",
       {std::nullopt, std::nullopt, JsonValue("=\"item\"&3"), JsonValue("=1/0"), JsonValue(9.0),
        JsonValue("=1=1"), JsonValue(false), JsonValue(nullptr), JsonValue("b")},
       true,
       {"r4", "r6", "r7", "r3", "r9", "r1", "r5", "r2", "r8"}},
  };
  for (const Case& c : cases) {
    Book b;
    b.put(0, 0, JsonValue(c.spill));
    const int last = static_cast<int>(c.keys.size());
    for (int r = 1; r <= last; ++r) {
      // Keys are listed from row 1, hence the shift by one. Positions under the spill are left
      // unwritten, because a value stored there would block it.
      if (const auto& key = c.keys[static_cast<std::size_t>(r - 1)]) b.put(r, 0, *key);
      b.put(r, 1, JsonValue("r" + std::to_string(r)));
    }
    b.engine.invalidateAll();
    auto out = tavro::ranges::sortRange(
        b.model, b.engine, request(b, {1, last, 0, 1}, {SortLevel{0, std::nullopt, c.descending}}));
    ASSERT_TRUE(out.ok()) << c.name << ": " << out.refusal;
    // Only the markers are read: a spilled key has no stored cell of its own to compare.
    EXPECT_EQ(b.column(1, 1, last), c.expected) << c.name;
  }
}

TEST(SortRange, StylesAndCommentsMoveButNotOutsideTheColumns) {
  Book b;
  b.rows(0, 0, {{"c", "x"}, {"a", "y"}, {"b", "z"}});
  tavro::model::JsonObject bold;
  bold.set("bold", true);
  // The bold style and the first comment sit on A1, the second comment on B1. Only column A is
  // sorted, so the first two must follow "c" to row 2 and the last must stay.
  b.model.applyStyle(b.sheet, {0, 0, 0, 0}, bold);
  b.model.addComment(b.sheet, JsonValue(0), JsonValue(0), "on c", "t");
  b.model.addComment(b.sheet, JsonValue(0), JsonValue(1), "outside", "t");
  auto out = tavro::ranges::sortRange(
      b.model, b.engine, request(b, {0, 2, 0, 0}, {SortLevel{0, std::nullopt, false}}));
  ASSERT_TRUE(out.ok()) << out.refusal;
  EXPECT_EQ(b.column(0, 0, 2), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(b.column(1, 0, 2), (std::vector<std::string>{"x", "y", "z"})) << "column B is outside";
  const auto styled = b.model.getCell(b.sheet, 2, 0);
  ASSERT_TRUE(styled && styled->get("s"));
  EXPECT_TRUE(styled->get("s")->get("bold")->isTrue());
  // The style has moved, not been copied: "a", now on top, carries none.
  EXPECT_FALSE(b.model.getCell(b.sheet, 0, 0)->get("s"));
  const auto& comments = b.model.sheetById(b.sheet)->features->comments;
  EXPECT_EQ(comments[0].get("row")->asNumber(), 2);
  EXPECT_EQ(comments[1].get("row")->asNumber(), 0);
}

TEST(SortRange, Refusals) {
  Book b;
  b.rows(0, 0, {{1}, {2}, {3}});
  Book merged;
  merged.rows(0, 0, {{1}, {2}, {3}});
  // The merge covers A2:B3 and so only partly lies in the sorted column, which is enough for a
  // refusal.
  merged.model.mergeRange(merged.sheet, {1, 2, 0, 1});
  Book locked;
  locked.rows(0, 0, {{1}, {2}});
  // Protection here allows filtering alone, which does not include sorting.
  locked.model.setSheetProtection(locked.sheet, true, json(R"({"allow":{"filter":true}})"));
  struct Case {
    Book* book;
    Range range;
    std::vector<SortLevel> levels;
    std::string refusal;
  };
  const SortLevel first{std::nullopt, 0, false};
  // Rows 0 to 100000 in one column are 100,001 cells, one more than allowed. The level cases cover
  // no level at all, a column beyond the range, a level that names its column both ways, and four
  // levels.
  const Case cases[] = {
      {&b, {0, 0, 0, 0}, {first}, "Select at least two rows to sort."},
      {&b, {0, 100000, 0, 0}, {first}, "Sort is limited to 100,000 cells per operation ."},
      {&b, {0, 2, 0, 0}, {}, std::string(tavro::ranges::kSortBadLevels)},
      {&b,
       {0, 2, 0, 0},
       {SortLevel{3, std::nullopt, false}},
       std::string(tavro::ranges::kSortBadLevels)},
      {&b, {0, 2, 0, 0}, {SortLevel{0, 0, false}}, std::string(tavro::ranges::kSortBadLevels)},
      {&b, {0, 2, 0, 0}, {first, first, first, first}, std::string(tavro::ranges::kSortBadLevels)},
      {&merged, {0, 2, 0, 0}, {first}, "Unmerge cells before sorting."},
      {&locked, {0, 1, 0, 0}, {first}, "Protected sheet: Sheet1"},
  };
  for (const Case& c : cases) {
    const auto before = c.book->model.revision();
    auto out = tavro::ranges::sortRange(c.book->model, c.book->engine,
                                        request(*c.book, c.range, c.levels));
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(out.refusal, c.refusal);
    // An equal revision shows that the refusal came before anything was written.
    EXPECT_EQ(c.book->model.revision(), before);
  }
  // A protected sheet that allows sorting sorts.
  locked.model.setSheetProtection(locked.sheet, true, json(R"({"allow":{"sort":true}})"));
  EXPECT_TRUE(
      tavro::ranges::sortRange(locked.model, locked.engine,
                               request(locked, {0, 1, 0, 0}, {SortLevel{std::nullopt, 0, true}}))
          .ok());
  // A descending sort of 1 and 2 puts 2 on top, so the call did move rows and not merely report
  // success.
  EXPECT_EQ(locked.raw(0, 0), "2");
}

// The bulk permutation against moving cell by cell, across block edges and with cells beside
// the range that must stay.
TEST(RowOrder, PermutesAcrossBlocksAndLeavesTheRestAlone) {
  Book b;
  // The range is 42 rows by 6 columns, inside a filled area that reaches past it on all four
  // sides.
  const Range r{29, 70, 30, 35};
  std::map<std::pair<int, int>, std::string> before;
  // About a quarter of the cells stay empty, such as row 20, column 28, where 140 + 84 divides by
  // 4. Holes have to move with their rows like values do.
  for (int row = 20; row < 80; ++row)
    for (int col = 28; col < 38; ++col)
      if ((row * 7 + col * 3) % 4 != 0) {
        const std::string text = "t" + std::to_string(row) + "_" + std::to_string(col);
        b.put(row, col, JsonValue(text));
        before[{row, col}] = text;
      }
  // Each entry names the old row that goes to that position, counted from the top of the range.
  // The order is a full reversal, 70 down to 29, with 67 and 50 exchanged, so code that simply
  // mirrored the rows would fail.
  std::vector<int> order;
  for (int i = r.maxRow; i >= r.minRow; --i) order.push_back(i);
  std::swap(order[3], order[20]);
  ASSERT_TRUE(b.model.permuteRows(b.sheet, r, order));
  std::size_t count = 0;
  // The scan goes well beyond the filled area, so a cell written to a wrong place outside it would
  // show up too.
  for (int row = 0; row < 100; ++row)
    for (int col = 20; col < 45; ++col) {
      std::string expected;
      // Inside the range the expected text comes from the row named in the order, outside it from
      // the same row.
      const int from = r.contains(row, col) ? order[static_cast<std::size_t>(row - r.minRow)] : row;
      if (auto it = before.find({from, col}); it != before.end()) expected = it->second;
      EXPECT_EQ(b.raw(row, col), expected) << row << "," << col;
      count += expected.empty() ? 0 : 1;
    }
  EXPECT_EQ(count, before.size());
  // The number of stored cells is also unchanged: the moved holes must not leave empty entries
  // behind.
  EXPECT_EQ(b.model.sheetById(b.sheet)->cells.size(), before.size());
  // The permutation counts as one revision and is reported as one range, not as a list of single
  // cells.
  const auto changes = b.model.changesSince(b.model.revision() - 1);
  ASSERT_EQ(changes.cells.size(), 1u);
  EXPECT_EQ(changes.cells[0].range, r);

  // The order must name each row of the range exactly once. Here row 0 appears twice and row 2 is
  // missing, so its content would be lost.
  EXPECT_FALSE(b.model.permuteRows(b.sheet, {0, 2, 0, 0}, {0, 0, 1})) << "not a permutation";
  EXPECT_FALSE(b.model.permuteRows(b.sheet, {0, 2, 0, 0}, {0, 1})) << "wrong length";
}

TEST(RowOrder, SnapshotsKeepTheOldOrder) {
  Book b;
  b.rows(0, 0, {{"a"}, {"b"}, {"c"}});
  // The snapshot is taken before the rows move and must not see the later change, or restoring it
  // would bring back c, b, a.
  const auto snap = b.model.snapshot();
  ASSERT_TRUE(b.model.permuteRows(b.sheet, {0, 2, 0, 0}, {2, 1, 0}));
  EXPECT_EQ(b.column(0, 0, 2), (std::vector<std::string>{"c", "b", "a"}));
  b.model.restore(snap);
  EXPECT_EQ(b.column(0, 0, 2), (std::vector<std::string>{"a", "b", "c"}));
}

}  // namespace
