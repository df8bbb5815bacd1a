/*
 * Checks how filters decide which rows to hide, from a single criterion up to whole sheets.
 * criterionPasses judges one value with the help of columnContext; evaluateFilters runs the
 * criteria of a sheet's filters over calculated values and returns the rows to hide, and
 * applyFilters leaves the outcome in the sheet's filteredRows. filterValues builds the checklist
 * for one column. The tests set up a Book, attach a filter to the model before giving it criteria,
 * and then query. Row and column numbers are zero-based, so row 0 is the header.
 */
#include "tavro/ranges/filter_rows.hpp"

#include <gtest/gtest.h>

#include "range_fixture.hpp"
#include "tavro/dates.hpp"

namespace {

using tavro::Value;
using tavro::model::JsonValue;
using tavro::model::Range;
using tavro::ranges::testing::Book;
using tavro::ranges::testing::json;

TEST(FilterCriteria, EachKindJudgesValues) {
  // The day is handed to criterionPasses as an argument, so the date cases give the same answer
  // whenever the test runs.
  const double today = static_cast<double>(tavro::serialFromCivil(2026, 12, 16));  // a Wednesday
  std::vector<Value> column;
  // The numbers 1 to 15 average exactly 8, so 9 is above the average while 8 itself is not below
  // it.
  for (int i = 1; i <= 15; ++i) column.emplace_back(static_cast<double>(i));
  struct Case {
    std::string criterion;
    Value value;
    bool passes;
    // Date criteria look at the number format to tell a date serial from a plain number. A text
    // such as "2026-12-15" passes as a date without one.
    std::string numFormat = {};
  };
  // A few outcomes are easy to get wrong. Numeric texts compare as numbers, so "6" is greater than
  // 5, but "six" fails. A blank does not count as 0 and fails lessEqual 5. A value list without
  // "allowed" and an unknown dynamic type let the value through. The week holds Monday (today - 2)
  // but not the Sunday before it. With no style given, the font color #17202A matches, while no
  // fill color does, not even white.
  const Case cases[] = {
      {R"({"type":"values","allowed":["number:3","string:x","blank:"]})", 3.0, true},
      {R"({"type":"values","allowed":["number:3"]})", std::string("3"), false},
      {R"({"type":"values","allowed":["blank:"]})", tavro::Blank{}, true},
      {R"({"type":"values","allowed":["boolean:1"]})", true, true},
      {R"({"type":"values"})", std::string("anything"), true},
      {R"({"type":"condition","operator":"greater","value":"5"})", 6.0, true},
      {R"({"type":"condition","operator":"greater","value":5})", std::string("6"), true},
      {R"({"type":"condition","operator":"greater","value":5})", std::string("six"), false},
      {R"({"type":"condition","operator":"lessEqual","value":5})", tavro::Blank{}, false},
      {R"({"type":"condition","operator":"equal","value":"ČAJ"})", std::string("caj"), true},
      {R"({"type":"condition","operator":"notEqual","value":"a"})", std::string("A"), false},
      {R"({"type":"condition","operator":"contains","value":"OR"})", std::string("Word"), true},
      {R"({"type":"condition","operator":"begins","value":"wo"})", std::string("Word"), true},
      {R"({"type":"condition","operator":"ends","value":"wo"})", std::string("Word"), false},
      {R"({"type":"compound","logic":"and","first":{"operator":"greater","value":2},"second":{"operator":"less","value":5}})",
       4.0, true},
      {R"({"type":"compound","logic":"and","first":{"operator":"greater","value":2},"second":{"operator":"less","value":5}})",
       6.0, false},
      {R"({"type":"compound","logic":"or","first":{"operator":"less","value":2},"second":{"operator":"greater","value":5}})",
       6.0, true},
      // 10 percent of 15 numbers keeps ceil(1.5) = 2: 14 and 15.
      {R"({"type":"top10","top":true,"percent":true,"value":10})", 14.0, true},
      {R"({"type":"top10","top":true,"percent":true,"value":10})", 13.0, false},
      {R"({"type":"top10","top":false,"value":3})", 3.0, true},
      {R"({"type":"top10","top":false,"value":3})", 4.0, false},
      {R"({"type":"top10","top":true,"value":3})", std::string("15"), false},
      {R"({"type":"dynamic","dynamicType":"aboveAverage"})", 9.0, true},
      {R"({"type":"dynamic","dynamicType":"belowAverage"})", 8.0, false},
      {R"({"type":"dynamic","dynamicType":"today"})", today, true, "shortDate"},
      {R"({"type":"dynamic","dynamicType":"today"})", today, false},  // a plain number is no date
      {R"({"type":"dynamic","dynamicType":"thisWeek"})", today - 2, true, "dd/mm/yyyy"},
      {R"({"type":"dynamic","dynamicType":"thisWeek"})", today - 3, false, "dd/mm/yyyy"},
      {R"({"type":"dynamic","dynamicType":"lastMonth"})",
       static_cast<double>(tavro::serialFromCivil(2026, 11, 30)), true, "date"},
      {R"({"type":"dynamic","dynamicType":"Q4"})", today, true, "date"},
      {R"({"type":"dynamic","dynamicType":"M1"})", today, false, "date"},
      {R"({"type":"dynamic","dynamicType":"yesterday"})", std::string("2026-12-15"), true},
      {R"({"type":"dynamic","dynamicType":"someday"})", 1.0, true},
      {R"({"type":"color","colorType":"font","color":"#17202A"})", 1.0, true},
      {R"({"type":"color","colorType":"fill","color":"#ffffff"})", 1.0, false},
  };
  for (const Case& c : cases) {
    const JsonValue criterion = json(c.criterion);
    // The context comes from the entire column, because top10 and the average criteria cannot be
    // judged from one value.
    const auto context = tavro::ranges::columnContext(criterion, column);
    EXPECT_EQ(tavro::ranges::criterionPasses(criterion, c.value, context, today, c.numFormat),
              c.passes)
        << c.criterion << " with " << tavro::ranges::filterValueKey(c.value);
  }
  // A fill can match only when the cell's style is passed in. The hex digits differ in case on
  // purpose: colors compare without regard to it.
  tavro::model::JsonObject style;
  style.set("fillColor", "#FFF2CC");
  const JsonValue fill = json(R"({"type":"color","colorType":"fill","color":"#fff2cc"})");
  EXPECT_TRUE(tavro::ranges::criterionPasses(fill, 1.0, {}, today, {}, &style));
}

// A sheet filter over A1:B7 and a table with its own filter on D1:E4.
void filtered(Book& b) {
  b.rows(0, 0,
         {{"Name", "Score"},
          {"Ana", 5},
          {"Ivo", 9},
          {"Eva", "=B2+B3"},
          {"Ana", 2},
          {"", 7},
          {"Mia", 1}});
  b.rows(0, 3, {{"Item", "Qty"}, {"pen", 1}, {"ink", 2}, {"pad", 3}});
  // Criteria are keyed by column, so "1" puts the condition on Score and leaves Name free.
  b.model.setAutoFilter(b.sheet, {0, 6, 0, 1},
                        json(R"({"1":{"type":"condition","operator":"greater","value":4}})"));
  b.model.addTable(b.sheet, {0, 3, 3, 4}, json(R"({"showFilter":true})"));
  // The cells were written straight to the model, so the engine is told to calculate afresh before
  // filters ask for values such as =B2+B3.
  b.engine.invalidateAll();
}

TEST(FilterRows, SourcesHideRowsByCalculatedValues) {
  Book b;
  filtered(b);
  const auto sources = tavro::ranges::filterSources(b.model, b.sheet);
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[0].kind, "autoFilter");
  // The filter covers rows 0 to 6, and its data rows begin at 1 because the header is never
  // hidden.
  EXPECT_EQ(sources[0].dataRows, (Range{1, 6, 0, 1}));
  EXPECT_EQ(sources[1].kind, "table");
  auto out = tavro::ranges::evaluateFilters(b.model, b.engine,
                                            {b.sheet, std::nullopt, std::nullopt, std::nullopt});
  ASSERT_TRUE(out.ok()) << out.refusal;
  // Row 3 holds =B2+B3 (14) and passes; rows with 2 and 1 fail.
  EXPECT_EQ(out.value->hiddenRows, (std::vector<int>{4, 6}));

  // Criteria on two columns must both pass. Ivo, Eva and Mia fail by name and the second Ana fails
  // by her score of 2, which leaves row 1 (Ana, 5) and row 5 (no name, 7).
  ASSERT_TRUE(b.model.setFilterCriteria(
      b.sheet, 0, json(R"({"type":"values","allowed":["string:Ana","blank:"]})")));
  auto both = tavro::ranges::applyFilters(b.model, b.engine,
                                          {b.sheet, std::nullopt, std::nullopt, std::nullopt});
  ASSERT_TRUE(both.ok()) << both.refusal;
  // Here hiddenRows is a count, unlike the list evaluateFilters returns; the rows themselves are
  // read from the sheet's features.
  EXPECT_EQ(both.value->hiddenRows, 4);
  const auto& rows = b.model.sheetById(b.sheet)->features->filteredRows;
  for (int r : {2, 3, 4, 6}) EXPECT_TRUE(rows.contains(r)) << r;
  EXPECT_FALSE(rows.contains(1));
  EXPECT_FALSE(rows.contains(5));
}

TEST(FilterRows, IconCriteriaFollowTheConditionalIcons) {
  Book b;
  filtered(b);
  // Scores 5, 9, 14, 2, 7, 1 under three arrows: bands 0, 1, 2, 0, 1, 0.
  b.model.addConditionalFormat(
      b.sheet, json(R"({"type":"iconSet","range":{"minRow":1,"maxRow":6,"minCol":1,"maxCol":1},)"
                    R"("visual":{"iconSet":"arrows"}})"));
  struct Case {
    const char* criterion;
    std::vector<int> hidden;
  };
  // The format calls its set "arrows" and the criterion "3Arrows", and the two must be recognized
  // as the same. Icon 0 keeps rows 1, 4 and 6, icon 2 keeps row 3 alone, and an icon from another
  // set matches no row.
  const Case cases[] = {
      {R"({"type":"icon","iconSet":"3Arrows","iconId":0})", {2, 3, 5}},
      {R"({"type":"icon","iconSet":"3Arrows","iconId":2})", {1, 2, 4, 5, 6}},
      {R"({"type":"icon","iconSet":"3Flags","iconId":0})", {1, 2, 3, 4, 5, 6}},  // another set
  };
  for (const Case& c : cases) {
    // This replaces the "greater than 4" condition on the same column; otherwise row 4, with a
    // score of 2, could not stay visible for icon 0.
    b.model.setFilterCriteria(b.sheet, 1, json(c.criterion));
    auto out = tavro::ranges::evaluateFilters(b.model, b.engine,
                                              {b.sheet, std::nullopt, std::nullopt, std::nullopt});
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out.value->hiddenRows, c.hidden) << c.criterion;
    EXPECT_TRUE(out.value->unknown.empty());
  }
}

TEST(FilterRows, RefusedOnAProtectedSheetWithoutTheFilterPermission) {
  Book b;
  filtered(b);
  // Sorting is allowed but filtering is not mentioned, so the test shows that one permission does
  // not imply the other.
  b.model.setSheetProtection(b.sheet, true, json(R"({"allow":{"sort":true}})"));
  auto out = tavro::ranges::applyFilters(b.model, b.engine,
                                         {b.sheet, std::nullopt, std::nullopt, std::nullopt});
  EXPECT_EQ(out.refusal, "Protected sheet: Sheet1");
}

TEST(FilterValues, ListsDistinctKeysWithLabelsCountsAndChecks) {
  Book b;
  filtered(b);
  b.model.setFilterCriteria(b.sheet, 0, json(R"({"type":"values","allowed":["string:Ana"]})"));
  auto names = tavro::ranges::filterValues(b.model, b.engine, {b.sheet, "", 0, std::nullopt});
  ASSERT_TRUE(names.ok()) << names.refusal;
  std::vector<std::tuple<std::string, std::string, int, bool>> got;
  for (const auto& i : names.value->items) got.emplace_back(i.key, i.label, i.count, i.checked);
  // Ana counts 2 although the second Ana's score fails the condition on the other column, so that
  // condition does not narrow this list. Blanks come after the texts, whatever their label.
  EXPECT_EQ(got, (std::vector<std::tuple<std::string, std::string, int, bool>>{
                     {"string:Ana", "Ana", 2, true},
                     {"string:Eva", "Eva", 1, false},
                     {"string:Ivo", "Ivo", 1, false},
                     {"string:Mia", "Mia", 1, false},
                     {"blank:", "(Blanks)", 1, false}}));
  auto scores = tavro::ranges::filterValues(b.model, b.engine, {b.sheet, "", 1, std::nullopt});
  ASSERT_TRUE(scores.ok());
  EXPECT_EQ(scores.value->items.front().label, "1");
  // The order is numeric, with 14 last; sorted as text it would come before 2. The 14 is the
  // calculated result of the formula, not its source.
  EXPECT_EQ(scores.value->items.back().key, "number:14");

  EXPECT_EQ(tavro::ranges::filterValueLabel(1234567.125), "1,234,567.125");
  EXPECT_EQ(tavro::ranges::filterValueLabel(true), "TRUE");
  EXPECT_EQ(tavro::ranges::filterValues(b.model, b.engine, {b.sheet, "", 7, std::nullopt}).refusal,
            "There is no filter here.");
}

TEST(FilterValues, RefusesPastOneThousandDistinctValues) {
  Book b;
  b.put(0, 0, JsonValue("N"));
  // Rows 1 to 1001 hold 1,001 different numbers, one more than the list accepts.
  for (int i = 1; i <= 1001; ++i) b.put(i, 0, JsonValue(static_cast<double>(i)));
  b.model.setAutoFilter(b.sheet, {0, 1001, 0, 0}, json("{}"));
  EXPECT_EQ(
      tavro::ranges::filterValues(b.model, b.engine, {b.sheet, "", 0, std::nullopt}).refusal,
      "This column has more than 1,000 unique values; the value filter cannot list them yet.");
  // Repeating 1 in the last row leaves exactly 1,000 distinct values over 1,001 rows. That is
  // still accepted, and the first item now counts 2.
  b.model.setRaw(b.sheet, 1001, 0, JsonValue(1.0));
  b.engine.invalidateAll();
  auto ok = tavro::ranges::filterValues(b.model, b.engine, {b.sheet, "", 0, std::nullopt});
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok.value->items.size(), 1000u);
  EXPECT_EQ(ok.value->items.front().count, 2);
}

}  // namespace

// After an edit only the changed rows are judged again, unless a criterion looks at the column.
TEST(FilterRows, ChangedRowsAloneAreJudgedAgain) {
  struct Case {
    const char* criterion;
    bool windowed;
    std::vector<int> hidden;  // after B3 and B5 both change but only row 3 is reported
  };
  // The scores start as 1, 7, 9, 6, 8 and end as 1, 7, 2, 6, 0. "Greater than 5" hides row 1 at
  // first and then adds the reported row 3. The top two move from 9 and 8 to 7 and 6, so rows 2
  // and 4 must reappear although neither was edited.
  const Case cases[] = {
      // Row 5 changed too but was not reported: it keeps its old state (shown).
      {R"({"type":"condition","operator":"greater","value":5})", true, {1, 3}},
      // The top two depend on every row: all rows are judged.
      {R"({"type":"top10","top":true,"value":2})", false, {1, 3, 5}},
  };
  for (const Case& c : cases) {
    Book b;
    b.rows(0, 0, {{"Score"}, {1}, {7}, {9}, {6}, {8}});
    b.model.setAutoFilter(b.sheet, Range{0, 5, 0, 0}, JsonValue(tavro::model::JsonObject{}));
    ASSERT_TRUE(b.model.setFilterCriteria(b.sheet, 0, json(c.criterion)));
    // This first run has no changed range and judges all rows. It leaves the state that the
    // windowed run below keeps for rows it does not judge.
    ASSERT_TRUE(tavro::ranges::applyFilters(b.model, b.engine,
                                            {b.sheet, std::nullopt, std::nullopt, std::nullopt})
                    .ok());
    b.put(3, 0, JsonValue(2.0));
    b.put(5, 0, JsonValue(0.0));
    b.engine.invalidateAll();
    // The range names the edited cells, here row 3 alone. Row 5 is left out deliberately to show
    // whether it gets judged.
    tavro::ranges::FilterQuery q{b.sheet, std::nullopt, Range{3, 3, 0, 0}, std::nullopt};
    auto evaluated = tavro::ranges::evaluateFilters(b.model, b.engine, q);
    ASSERT_TRUE(evaluated.ok());
    EXPECT_EQ(evaluated.value->window.has_value(), c.windowed) << c.criterion;
    ASSERT_TRUE(tavro::ranges::applyFilters(b.model, b.engine, q).ok());
    std::vector<int> hidden;
    b.model.sheetById(b.sheet)->features->filteredRows.forEach([&](int r) { hidden.push_back(r); });
    // The order in which forEach visits the rows is not relied on, so they are sorted before the
    // comparison.
    std::sort(hidden.begin(), hidden.end());
    EXPECT_EQ(hidden, c.hidden) << c.criterion;
  }
}

// A formula in a filtered column may change with any edit: everything is judged again.
TEST(FilterRows, FormulasInAFilteredColumnJudgeEveryRow) {
  Book b;
  b.rows(0, 0, {{"Score"}, {1}, {"=A2*10"}, {9}});
  b.model.setAutoFilter(b.sheet, Range{0, 3, 0, 0}, JsonValue(tavro::model::JsonObject{}));
  ASSERT_TRUE(b.model.setFilterCriteria(
      b.sheet, 0, json(R"({"type":"condition","operator":"greater","value":5})")));
  // Only row 1 is reported, and "greater" needs no other rows, so without the formula this query
  // would be windowed as in the test above.
  tavro::ranges::FilterQuery q{b.sheet, std::nullopt, Range{1, 1, 0, 0}, std::nullopt};
  auto evaluated = tavro::ranges::evaluateFilters(b.model, b.engine, q);
  ASSERT_TRUE(evaluated.ok());
  EXPECT_FALSE(evaluated.value->window.has_value());
  // Row 2 calculates to 10 and row 3 holds 9, so both pass; only the 1 in row 1 is hidden.
  EXPECT_EQ(evaluated.value->hiddenRows, (std::vector<int>{1}));
}

// In Croatian and Slovenian č is a letter of its own: "equal" tells it from c, and the value
// list puts it after c; other languages fold it to c.
TEST(FilterRows, TheInterfaceLanguageDecidesTextEquality) {
  struct Case {
    const char* locale;
    std::vector<int> hidden;  // rows not equal to "caj"
    std::vector<std::string> list;
  };
  // In English "čaj" equals "caj" and stays visible, yet the value list still shows the two as
  // separate items.
  const Case cases[] = {
      {"hr", {2, 3}, {"caj", "cvijet", "čaj"}},
      {"en", {2}, {"caj", "čaj", "cvijet"}},
  };
  for (const Case& c : cases) {
    Book b;
    b.rows(0, 0, {{"Word"}, {"caj"}, {"cvijet"}, {"čaj"}});
    b.model.setAutoFilter(b.sheet, Range{0, 3, 0, 0}, JsonValue(tavro::model::JsonObject{}));
    ASSERT_TRUE(b.model.setFilterCriteria(
        b.sheet, 0, json(R"({"type":"condition","operator":"equal","value":"caj"})")));
    tavro::ranges::FilterQuery q{b.sheet, std::nullopt, std::nullopt, std::string(c.locale)};
    auto evaluated = tavro::ranges::evaluateFilters(b.model, b.engine, q);
    ASSERT_TRUE(evaluated.ok());
    EXPECT_EQ(evaluated.value->hiddenRows, c.hidden) << c.locale;
    auto list =
        tavro::ranges::filterValues(b.model, b.engine, {b.sheet, "", 0, std::string(c.locale)});
    ASSERT_TRUE(list.ok());
    std::vector<std::string> labels;
    for (const auto& item : list.value->items) labels.push_back(item.label);
    EXPECT_EQ(labels, c.list) << c.locale;
  }
}
