/*
 * Checks how a block of source cells is continued over a larger target range. previewFill works
 * out the series kind and the new cells without the engine, and applyFill writes such a result
 * into the model. A table of cases covers the kinds of series in column A; later tests cover user
 * lists, sideways fills, formulas, styles and refusals. The target range includes the source,
 * while the planned cells lie outside it.
 */
#include <gtest/gtest.h>

#include "paste_fixture.hpp"
#include "tavro/model/json_text.hpp"
#include "tavro/ranges/fill_series.hpp"

namespace {

using tavro::model::JsonValue;
using tavro::model::Range;
using tavro::ranges::SeriesKind;
using tavro::ranges::testing::Book;

// Compact JSON keeps types apart: the number 5 gives 5, but a string comes with its quotes, which
// is why the expected texts contain escaped ones.
std::string text(const JsonValue& v) {
  return tavro::model::writeJson(v, false);
}

// Source values typed down column A from A1; the fill runs from `from` to `to` rows.
struct Case {
  // The loop below picks out the refused case by this name, so renaming that case means changing
  // the comparison too.
  std::string name;
  std::vector<JsonValue> typed;
  int from, to;  // target rows (the source is rows 0..typed-1)
  SeriesKind series;
  // For example, two typed values and target rows 0 to 4 leave three cells to expect.
  std::vector<std::string> expected;  // target cells outside the source, top to bottom
  std::string format = "";            // number format of the source cells
};

TEST(FillSeries, DetectsAndContinuesEachKind) {
  // Two values set the step: 1, 3 continues to 5, and above them come -1 and then -3, listed from
  // the top. Mar, Feb steps back and wraps from Jan to Dec. The serials 45322 and 45351 are the
  // ends of January and February 2024, so the next is 45382, the end of March; a plain step of 29
  // days would give 45380.
  const Case cases[] = {
      {"arithmetic down", {1.0, 3.0}, 0, 4, SeriesKind::Number, {"5", "7", "9"}},
      {"arithmetic up", {1.0, 3.0}, -2, 1, SeriesKind::Number, {"-3", "-1"}},
      {"halves", {0.5, 1.0, 1.5}, 0, 3, SeriesKind::Number, {"2"}},
      {"one number repeats", {4.0}, 0, 2, SeriesKind::Copy, {"4", "4"}},
      {"uneven numbers repeat", {1.0, 2.0, 4.0}, 0, 4, SeriesKind::Copy, {"1", "2"}},
      {"weekday", {"Monday"}, 0, 2, SeriesKind::List, {"\"Tuesday\"", "\"Wednesday\""}},
      {"weekday capitals", {"MON"}, 0, 1, SeriesKind::List, {"\"TUE\""}},
      {"weekday wraps", {"Sunday"}, 0, 1, SeriesKind::List, {"\"Monday\""}},
      {"months backwards", {"Mar", "Feb"}, 0, 3, SeriesKind::List, {"\"Jan\"", "\"Dec\""}},
      {"croatian lower case", {"četvrtak"}, 0, 1, SeriesKind::List, {"\"petak\""}},
      {"numbered label", {"Item 9"}, 0, 1, SeriesKind::Text, {"\"Item 10\""}},
      {"padded label", {"Item 09"}, 0, 1, SeriesKind::Text, {"\"Item 10\""}},
      {"label step", {"v01", "v03"}, 0, 2, SeriesKind::Text, {"\"v05\""}},
      {"label below zero", {"n1", "n0"}, 0, 2, SeriesKind::Copy, {}},
      {"text months", {"2024-01-31", "2024-02-29"}, 0, 2, SeriesKind::Text, {"\"2024-03-31\""}},
      {"dotted days", {"1.2.2024."}, 0, 1, SeriesKind::Text, {"\"2.2.2024.\""}},
      {"serial months", {45322.0, 45351.0}, 0, 2, SeriesKind::Date, {"45382"}, "shortDate"},
      {"serial weeks", {45322.0, 45329.0}, 0, 2, SeriesKind::Date, {"45336"}, "date"},
      {"mixed copies", {"a", 1.0}, 0, 3, SeriesKind::Copy, {"\"a\"", "1"}},
      {"unknown words copy", {"pear", "fig"}, 0, 2, SeriesKind::Copy, {"\"pear\""}},
  };
  for (const Case& c : cases) {
    Book b;
    const int base = 10;  // room to fill upwards
    for (std::size_t i = 0; i < c.typed.size(); ++i) {
      const int row = base + static_cast<int>(i);
      // The record is built by hand because setRaw would interpret text as typed input and might
      // change the value or format that the case is about.
      tavro::model::JsonObject record;
      record.set("v", c.typed[i]);
      if (!c.format.empty())
        record.set("s", *tavro::model::parseJson("{\"numFormat\":\"" + c.format + "\"}"));
      b.model.setCellObject(b.sheet, row, 0, JsonValue(std::move(record)));
    }
    const int last = base + static_cast<int>(c.typed.size()) - 1;
    // The target never starts below the source. For "arithmetic up" the source is rows 10 to 11
    // and the target rows 8 to 11.
    const tavro::ranges::FillRequest request{
        b.sheet, Range{base, last, 0, 0}, Range{base + std::min(c.from, 0), base + c.to, 0, 0}, {}};
    auto plan = tavro::ranges::previewFill(b.model, request);
    // After n1 and n0 the next label would need a negative number, so the fill is refused. There
    // is no plan to look at, hence the continue.
    if (c.name == "label below zero") {
      EXPECT_EQ(plan.refusal, "Fill series exceeds supported values.") << c.name;
      continue;
    }
    // ASSERT is needed because plan.value is dereferenced next; a failure also ends the remaining
    // cases.
    ASSERT_TRUE(plan.ok()) << c.name << ": " << plan.refusal;
    EXPECT_EQ(plan.value->series, c.series) << c.name;
    std::vector<std::string> got;
    for (const auto& cell : plan.value->cells) got.push_back(text(cell.value));
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(FillSeries, UserListsComeBeforeBuiltInOnes) {
  const std::vector<tavro::ranges::CustomList> lists{{"Sizes", {"S", "M", "L"}},
                                                     {"Shadow", {"Monday", "Friday"}}};
  // The lower-case "m" still matches the entry "M" and continues with "L", then wraps to "S".
  // Built-in lists differ: they follow the capitals of the source, as MON gives TUE above.
  auto series = tavro::ranges::detectListSeries({JsonValue("m")}, lists);
  ASSERT_TRUE(series);
  EXPECT_EQ(text(*series->at(1)), "\"L\"") << "user lists give their entries as stored";
  EXPECT_EQ(text(*series->at(2)), "\"S\"");
  // Monday is in the built-in weekdays too, where Tuesday would follow. Friday shows that the user
  // list wins.
  auto shadowed = tavro::ranges::detectListSeries({JsonValue("Monday")}, lists);
  EXPECT_EQ(text(*shadowed->at(1)), "\"Friday\"");
}

TEST(FillSeries, SidewaysFillOfANumberColumnCopies) {
  Book b;
  b.set(0, 0, 1.0);
  b.set(1, 0, 2.0);
  auto plan =
      tavro::ranges::previewFill(b.model, {b.sheet, Range{0, 1, 0, 0}, Range{0, 1, 0, 2}, {}});
  ASSERT_TRUE(plan.ok());
  EXPECT_EQ(plan.value->series, SeriesKind::Copy);
  ASSERT_EQ(plan.value->cells.size(), 4u);
  EXPECT_EQ(text(plan.value->cells[0].value), "1");
  // Cells are planned row by row: indexes 0 and 1 belong to row 0, indexes 2 and 3 to row 1.
  EXPECT_EQ(text(plan.value->cells[2].value), "2");
}

TEST(FillApply, FormulasShiftStylesFollowAndTheWriteIsRecorded) {
  Book b;
  b.setStyled(0, 0, "=B1*2", R"({"bold":true})");
  b.set(1, 0, "x");
  // Taken after the setup, so the changes read later are those of the fill.
  const auto before = b.model.revision();
  auto filled = tavro::ranges::applyFill(b.model, b.engine,
                                         {b.sheet, Range{0, 1, 0, 0}, Range{0, 4, 0, 0}, {}});
  ASSERT_TRUE(filled.ok()) << filled.refusal;
  // The two source rows repeat in turn. Row 2 copies row 0 two rows down, so B1 becomes B3; row 4
  // is four rows down and gets B5.
  EXPECT_EQ(b.cell(2, 0), R"({"f":"=B3*2","s":{"bold":true}})");
  EXPECT_EQ(b.cell(3, 0), R"({"v":"x"})");
  EXPECT_EQ(b.cell(4, 0), R"({"f":"=B5*2","s":{"bold":true}})");
  const auto changes = b.model.changesSince(before);
  ASSERT_FALSE(changes.cells.empty());
  // The recorded range is the whole target, source rows included.
  EXPECT_EQ(changes.cells.back().range, (Range{0, 4, 0, 0}));
}

TEST(FillApply, AnEmptyTemplateClearsAndRefusalsChangeNothing) {
  Book b;
  b.set(0, 0, 1.0);
  b.setStyled(2, 0, "old", R"({"italic":true})");
  ASSERT_TRUE(tavro::ranges::applyFill(b.model, b.engine,
                                       {b.sheet, Range{0, 1, 0, 0}, Range{0, 3, 0, 0}, {}})
                  .ok());
  // Row 2 repeats row 0, which has no style, so the old italic goes together with the old text.
  EXPECT_EQ(b.cell(2, 0), R"({"v":1})");
  EXPECT_EQ(b.cell(3, 0), "");

  // The rule on row 5 allows whole numbers below 3. The series 1, 2 would put 6 there.
  b.model.addDataValidation(b.sheet, *tavro::model::parseJson(R"({"range":{"minRow":5,"maxRow":5,
      "minCol":0,"maxCol":0},"type":"whole","operator":"lessThan","formula1":3})"));
  b.set(0, 0, 1.0);
  b.set(1, 0, 2.0);
  const std::string kept = b.model.serialize();
  auto refused = tavro::ranges::applyFill(b.model, b.engine,
                                          {b.sheet, Range{0, 1, 0, 0}, Range{0, 6, 0, 0}, {}});
  EXPECT_EQ(refused.refusal, "The value is not allowed by data validation.");
  // One forbidden cell stops the whole fill; rows 2 to 4, which have no rule, stay unchanged as
  // well.
  EXPECT_EQ(b.model.serialize(), kept);
  auto tooBig =
      tavro::ranges::previewFill(b.model, {b.sheet, Range{0, 0, 0, 0}, Range{0, 100000, 0, 0}, {}});
  // The target has 100,001 cells, of which 100,000 are new, so the source cell counts towards the
  // limit.
  EXPECT_EQ(tooBig.refusal, "Fill is limited to 100,000 cells per operation.");
}

}  // namespace
