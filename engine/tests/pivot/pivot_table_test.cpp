/*
 * Checks pivot tables from single aggregates up to the commands that drive them. Most tests build
 * the same small sales sheet, apply a layout below it and read the written cells back as text, so
 * the expected numbers can be added up from the source rows. Later tests change the source, filter
 * through slicers and timelines, or protect the sheet, then look at the same output cells.
 * Refusals are checked together with the state they leave behind, in several places by comparing
 * the whole serialized document.
 */
#include "tavro/pivot/pivot_table.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "../ranges/range_fixture.hpp"
#include "tavro/boundary/command_table.hpp"
#include "tavro/dates.hpp"

namespace {

using tavro::Value;
using tavro::model::JsonValue;
using tavro::model::Range;
using tavro::ranges::testing::Book;
using tavro::ranges::testing::json;
namespace pivot = tavro::pivot;

// Blank and zero are kept apart: text without numbers sums to 0 but has a blank minimum and
// maximum, its average is #DIV/0!, and an empty list is blank even for a count.
TEST(PivotAggregate, OverNoNumbersIsBlankOrDivisionError) {
  using A = pivot::Aggregate;
  // The numbers here are 3, the text " 4 " and -1, so the sum is 6 and the average 6 / 3 = 2. TRUE
  // and "x" add to the count only; the text of spaces counts as blank.
  const std::vector<Value> mixed{
      3.0, std::string(" 4 "), std::string("x"), std::string("  "), tavro::Blank{}, true, -1.0};
  const std::vector<Value> words{std::string("a"), std::string("b"), tavro::Blank{}};
  const std::vector<Value> none;  // a row and column pair no source row falls in
  struct Case {
    const std::vector<Value>* values;
    A kind;
    Value expected;
  };
  const Case cases[] = {
      {&mixed, A::Count, 5.0},  // 3, " 4 ", "x", TRUE, -1
      {&mixed, A::Sum, 6.0},
      {&mixed, A::Average, 2.0},
      {&mixed, A::Min, -1.0},
      {&mixed, A::Max, 4.0},
      {&words, A::Count, 2.0},
      {&words, A::Sum, 0.0},
      {&words, A::Average, tavro::Error{tavro::ErrorCode::Div0}},
      {&words, A::Min, tavro::Blank{}},
      {&words, A::Max, tavro::Blank{}},
      {&none, A::Sum, tavro::Blank{}},
      {&none, A::Count, tavro::Blank{}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pivot::aggregatePivot(*c.values, c.kind), c.expected) << pivot::aggregateName(c.kind);
}

TEST(PivotValues, KeysAndDates) {
  EXPECT_EQ(pivot::valueKey(2.5), "n:2.5");
  // Both zeros share one key, so they cannot form two groups. Blank and a text of spaces share
  // "s:" in the same way.
  EXPECT_EQ(pivot::valueKey(-0.0), "n:0");
  EXPECT_EQ(pivot::valueKey(true), "b:1");
  EXPECT_EQ(pivot::valueKey(tavro::Blank{}), "s:");
  EXPECT_EQ(pivot::valueKey(std::string("  ")), "s:");
  EXPECT_EQ(pivot::valueKey(std::string("North")), "s:North");
  // Half a day is added to show that the time of day is dropped from the date.
  const double serial = static_cast<double>(tavro::serialFromCivil(2026, 3, 9)) + 0.5;
  EXPECT_EQ(pivot::isoDateOf(serial, true), "2026-03-09");
  // The flag says whether a number is to be read as a date; without it a serial stays a plain
  // number. Date texts are recognised either way, but only whole, existing dates: 31 February and
  // a month without a day give nothing.
  EXPECT_EQ(pivot::isoDateOf(serial, false), std::nullopt);
  EXPECT_EQ(pivot::isoDateOf(std::string("2026/3/9"), false), "2026-03-09");
  EXPECT_EQ(pivot::isoDateOf(std::string("09.03.2026"), false), "2026-03-09");
  EXPECT_EQ(pivot::isoDateOf(std::string("31.02.2026"), false), std::nullopt);
  EXPECT_EQ(pivot::isoDateOf(std::string("2026-03"), false), std::nullopt);
}

// Region, Product, Sales, Units; North appears first.
struct SalesBook : Book {
  // Headers are in row 0 and data in rows 1 to 5. Sales add up to 10 + 5 + 1 = 16 for North and 20
  // + 7 = 27 for South. One Units cell is empty, which lets counts and averages differ from the
  // number of rows.
  SalesBook() {
    rows(0, 0,
         {{"Region", "Product", "Sales", "Units"},
          {"North", "Pen", 10, 1},
          {"South", "Pen", 20, 2},
          {"North", "Ink", 5, ""},
          {"South", "Ink", 7, 4},
          {"North", "Pen", 1, 5}});
  }
  const Range source{0, 5, 0, 3};
  // By default the output starts at row 8, below the source: header in row 8, first group in row
  // 9. The row numbers in the tests below rest on this.
  tavro::Outcome<pivot::PivotApplyResult> apply(const pivot::PivotLayout& layout, int row = 8,
                                                int col = 0) {
    pivot::PivotApplyRequest r;
    r.sheet = sheet;
    r.sourceRange = source;
    // A single cell: only the top left corner is given, and the size follows from the layout.
    r.destination = Range{row, row, col, col};
    r.layout = layout;
    return pivot::applyPivot(model, engine, r);
  }
  // Both column ends are included.
  std::vector<std::string> line(int row, int from, int to) const {
    std::vector<std::string> out;
    for (int c = from; c <= to; ++c) out.push_back(raw(row, c));
    return out;
  }
};

using Lines = std::vector<std::vector<std::string>>;

// Covers exactly the range given, so a pivot that reports too many or too few rows fails the
// comparison too.
Lines grid(const SalesBook& b, const Range& r) {
  Lines out;
  for (int row = r.minRow; row <= r.maxRow; ++row) out.push_back(b.line(row, r.minCol, r.maxCol));
  return out;
}

TEST(PivotLayout, ShapesOfTheSummary) {
  struct Case {
    const char* name;
    pivot::PivotLayout layout;
    Lines expected;
  };
  // Totals are worked out from the source rows, not from the cells above them. Average units are
  // (1 + 2 + 5) / 3 for Pen and 4 for Ink, whose other cell is empty, and the total is 12 / 4 = 3.
  // Likewise the total of a maximum is the largest value, 20, not a sum.
  const Case cases[] = {
      {"one row field: a total row, no total column",
       {{0}, {}, {{2, "sum"}}, {}, true},
       {{"Region", "SUM of Sales"}, {"North", "16"}, {"South", "27"}, {"Grand Total", "43"}}},
      {"two value fields label each value column",
       {{0}, {}, {{2, "sum"}, {3, "count"}}, {}, false},
       {{"Region", "SUM of Sales", "COUNT of Units"}, {"North", "16", "2"}, {"South", "27", "2"}}},
      {"rows and columns with both totals",
       {{0}, {1}, {{2, "sum"}}, {}, true},
       {{"Region", "Pen", "Ink", "Grand Total"},
        {"North", "11", "5", "16"},
        {"South", "20", "7", "27"},
        {"Grand Total", "31", "12", "43"}}},
      {"no row fields: one total line",
       {{}, {1}, {{3, "average"}}, {}, true},
       {{"Product", "Pen", "Ink", "Grand Total"}, {"Grand Total", "2.6666666666666665", "4", "3"}}},
      {"a filter keeps the allowed values",
       {{1}, {}, {{2, "max"}}, {{0, {"s:South"}, "", ""}}, true},
       {{"Product", "SUM of Sales"}, {"Pen", "20"}, {"Ink", "7"}, {"Grand Total", "20"}}},
      {"nothing matched",
       {{0}, {}, {{2, "sum"}}, {{1, {"s:Paper"}, "", ""}}, true},
       {{"Region", "SUM of Sales"}, {"No matching data", ""}}},
  };
  for (const Case& c : cases) {
    // A new book for each case, as output left by the one before would occupy the destination.
    SalesBook b;
    auto done = b.apply(c.layout);
    ASSERT_TRUE(done.ok()) << c.name << ": " << done.refusal;
    Lines expected = c.expected;
    // The filter case takes the maximum, so its header differs from the text in the table. The
    // match is on the case's name, so renaming that case would break the check.
    if (std::string(c.name).find("filter") != std::string::npos) expected[0][1] = "MAX of Sales";
    EXPECT_EQ(grid(b, done.value->outputRange), expected) << c.name;
  }
}

TEST(PivotLayout, MinimumOverTextIsBlankAndAverageIsDivisionError) {
  SalesBook b;
  // Replaces the Units with texts, which leaves the minimum and the average without a number to
  // work on.
  b.rows(1, 3, {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}});
  auto done = b.apply({{0}, {}, {{3, "min"}, {3, "average"}}, {}, true});
  ASSERT_TRUE(done.ok()) << done.refusal;
  EXPECT_EQ(b.line(9, 0, 2), (std::vector<std::string>{"North", "", "#DIV/0!"}));
}

TEST(PivotLayout, APairNoRowFallsInIsBlankNotZero) {
  SalesBook b;
  b.put(5, 0, JsonValue("East"));  // East sells only Pen
  b.engine.invalidateAll();
  // Groups follow first appearance: North in row 9, South in 10, East in 11. East has one row, Pen
  // with sales of 1, so its Ink cell is empty and its total is 1.
  auto done = b.apply({{0}, {1}, {{2, "sum"}}, {}, true});
  ASSERT_TRUE(done.ok()) << done.refusal;
  EXPECT_EQ(b.line(11, 0, 3), (std::vector<std::string>{"East", "1", "", "1"}));
}

TEST(PivotWrite, StylesWidthsAndRefresh) {
  SalesBook b;
  auto done = b.apply({{0}, {}, {{2, "sum"}}, {}, true});
  ASSERT_TRUE(done.ok());
  const auto header = b.model.cellView(b.sheet, 8, 0);
  // Checked before the style is dereferenced. The header and the total row have fills of their
  // own, and a body cell has no style at all.
  ASSERT_NE(header.style, nullptr);
  EXPECT_EQ(header.style->find("fillColor")->asString(), "#13875a");
  EXPECT_EQ(b.model.cellView(b.sheet, 11, 1).style->find("fillColor")->asString(), "#edf8f3");
  EXPECT_EQ(b.model.cellView(b.sheet, 9, 1).style, nullptr);
  // The header has 12 characters, so the column must be at least 7 * 12 + 22 = 106 wide.
  EXPECT_GE(b.model.columnWidth(b.sheet, 1), 7.0 * 12 + 22);  // "SUM of Sales"

  // Changes North's first sale from 10 to 100. The written cells stay as they are until a refresh,
  // which then gives 100 + 5 + 1 = 106.
  b.put(1, 2, JsonValue(100.0));
  EXPECT_EQ(b.raw(9, 1), "16");  // not until refreshed
  auto refreshed = pivot::refreshPivots(b.model, b.engine, {b.sheet, {}});
  ASSERT_TRUE(refreshed.ok());
  EXPECT_EQ(b.raw(9, 1), "106");

  // A new region makes the output one row longer; a value below it blocks that.
  b.put(11 + 1, 0, JsonValue("note"));
  // With East as a third region the grand total moves from row 11 to row 12, where the note now
  // stands.
  b.put(5, 0, JsonValue("East"));
  // Taken after both source edits, so the comparison below sees only what the blocked refresh
  // does.
  const std::string before = b.model.serialize();
  auto blocked = pivot::refreshPivots(b.model, b.engine, {b.sheet, {}});
  EXPECT_EQ(blocked.refusal, pivot::kRefreshBlocked);
  EXPECT_EQ(b.model.serialize(), before);  // modified time included
}

TEST(PivotWrite, MeasuresKeepTheirSourceFormatButCountsDoNot) {
  SalesBook b;
  // Formats just the Sales data cells. Both measures read this column, yet only the sum takes the
  // format over: a count of amounts is not an amount.
  b.model.applyStyle(b.sheet, Range{1, 5, 2, 2}, json(R"({"numFormat":"currency"})").asObject());
  auto done = b.apply({{0}, {}, {{2, "sum"}, {2, "count"}}, {}, true});
  ASSERT_TRUE(done.ok()) << done.refusal;
  // Gives an empty text both for a cell without a style and for a style without a number format.
  const auto format = [&](int row, int col) -> std::string {
    const auto view = b.model.cellView(b.sheet, row, col);
    const JsonValue* f = view.style ? view.style->find("numFormat") : nullptr;
    return f ? f->asString() : "";
  };
  EXPECT_EQ(format(9, 1), "currency");
  EXPECT_EQ(format(11, 1), "currency");  // the grand total too, with its total look
  EXPECT_EQ(b.model.cellView(b.sheet, 11, 1).style->find("fillColor")->asString(), "#edf8f3");
  EXPECT_EQ(format(9, 2), "");
}

TEST(PivotWrite, RefusesToCoverDataOrTheSource) {
  SalesBook b;
  // This cell lies inside the output, which would fill rows 8 to 11 in columns 0 and 1.
  b.put(9, 1, JsonValue("keep"));
  EXPECT_EQ(b.apply({{0}, {}, {{2, "sum"}}, {}, true}).refusal, pivot::kPivotOccupied);
  EXPECT_EQ(b.raw(9, 1), "keep");
  // Starting at row 3, column 2 would write over the source itself.
  EXPECT_EQ(b.apply({{0}, {}, {{2, "sum"}}, {}, true}, 3, 2).refusal, pivot::kPivotOccupied);
  // The kept cell is still in the way here, so this also shows that a missing measure is reported
  // before an occupied destination.
  EXPECT_EQ(b.apply({{0}, {}, {}, {}, true}).refusal, pivot::kPivotNeedsValue);
  // Only two rows remain from here to the end of the sheet, and this output needs four.
  EXPECT_EQ(b.apply({{0}, {}, {{2, "sum"}}, {}, true}, tavro::model::MAX_ROWS - 2).refusal,
            pivot::kPivotOccupied);
  // The merge holds no values but still blocks output that starts at row 19 and reaches rows 20
  // and 21.
  ASSERT_TRUE(b.model.mergeRange(b.sheet, Range{20, 21, 0, 1}));
  EXPECT_EQ(b.apply({{0}, {}, {{2, "sum"}}, {}, true}, 19).refusal, pivot::kPivotOccupied);
  // After the refusals no pivot record may remain either, or a later refresh would find one
  // without output.
  EXPECT_TRUE(b.model.sheetById(b.sheet)->features->pivots.empty());
}

TEST(PivotControls, SlicerAndTimelineFilterTheirPivots) {
  SalesBook b;
  const double day = static_cast<double>(tavro::serialFromCivil(2026, 1, 1));
  // The added days are 1 January, 10 February twice, 22 March and 1 May 2026. The gaps between
  // them are what the timeline cases below use.
  b.rows(0, 4, {{"Day"}, {day}, {day + 40}, {day + 40}, {day + 80}, {day + 120}});
  // The stored days are plain serial numbers; the date format on the cells is what lets the pivot
  // treat the column as dates.
  b.model.applyStyle(b.sheet, Range{1, 5, 4, 4}, json(R"({"numFormat":"shortDate"})").asObject());
  const Range source{0, 5, 0, 4};
  pivot::PivotApplyRequest r{
      b.sheet, "", "", source, Range{8, 8, 0, 0}, "", {{0}, {}, {{2, "sum"}}, {}, true}};
  auto made = pivot::applyPivot(b.model, b.engine, r);
  ASSERT_TRUE(made.ok()) << made.refusal;
  const std::string id = made.value->id;

  auto items = pivot::pivotItems(b.model, b.engine, {b.sheet, id, std::nullopt, 0, "", 0, 10});
  ASSERT_TRUE(items.ok());
  EXPECT_EQ(items.value->total, 2);
  EXPECT_EQ(items.value->items[1].key, "s:South");
  // With no pivot id, the items are read straight from a source range, as for a layout that is not
  // saved yet. Field 1 is Product, so Pen comes first.
  auto unsaved = pivot::pivotItems(b.model, b.engine, {b.sheet, "", source, 1, "", 0, 10});
  ASSERT_TRUE(unsaved.ok());
  EXPECT_EQ(unsaved.value->items[0].label, "Pen");
  // The search ignores case: "sou" finds South.
  auto found = pivot::pivotItems(b.model, b.engine, {b.sheet, id, std::nullopt, 0, "sou", 0, 10});
  EXPECT_EQ(found.value->matched, 1);

  const JsonValue slicer = b.model.addPivotControl(
      b.sheet, json(R"({"type":"slicer","field":0,"pivotIds":[")" + id + R"("]})"));
  const std::string sid = slicer.get("id")->asString();
  // Filtering rewrites the pivot's output at once, so South moves up to row 9 and no refresh call
  // is needed.
  ASSERT_TRUE(
      pivot::filterPivotControl(b.model, b.engine, {b.sheet, sid, {"s:South"}, "", ""}).ok());
  EXPECT_EQ(b.line(9, 0, 1), (std::vector<std::string>{"South", "27"}));
  // Every value selected is "all" again.
  ASSERT_TRUE(
      pivot::filterPivotControl(b.model, b.engine, {b.sheet, sid, {"s:South", "s:North"}, "", ""})
          .ok());
  // An empty selection stands for "all", so selecting both regions is stored as none.
  EXPECT_EQ(b.model.pivotControlById(b.sheet, sid).get("selected")->asArray().size(), 0u);
  EXPECT_EQ(b.line(10, 0, 1), (std::vector<std::string>{"South", "27"}));

  const JsonValue timeline = b.model.addPivotControl(
      b.sheet, json(R"({"type":"timeline","field":4,"pivotIds":[")" + id + R"("]})"));
  const std::string tid = timeline.get("id")->asString();
  // A limit of 0 asks for no items, yet the first and last dates still describe the whole field.
  auto dates = pivot::pivotItems(b.model, b.engine, {b.sheet, id, std::nullopt, 4, "", 0, 0});
  EXPECT_EQ(dates.value->firstDate, "2026-01-01");
  EXPECT_EQ(dates.value->lastDate, "2026-05-01");
  // Labels of a date field show dates, not serial numbers.
  auto dated = pivot::pivotItems(b.model, b.engine, {b.sheet, id, std::nullopt, 4, "", 0, 1});
  EXPECT_EQ(dated.value->items[0].label, "01/01/2026");
  // The key keeps the serial number although the label shows a date, so filtering does not depend
  // on the display format.
  EXPECT_EQ(dated.value->items[0].key, "n:" + std::to_string(static_cast<int>(day)));
  struct Case {
    std::string start, end, refusal;
  };
  // The data spans 1 January to 1 May. A start in 2025 lies outside it, while 2 to 3 January lies
  // inside but holds no row, which is a separate refusal.
  const Case refusals[] = {{"2026-03-01", "2026-02-01", std::string(pivot::kStartAfterEnd)},
                           {"2025-12-01", "2026-02-01", std::string(pivot::kOutsideSpan)},
                           {"2026-01-02", "2026-01-03", std::string(pivot::kNoTimelineItems)}};
  for (const Case& c : refusals)
    EXPECT_EQ(
        pivot::filterPivotControl(b.model, b.engine, {b.sheet, tid, {}, c.start, c.end}).refusal,
        c.refusal);
  ASSERT_TRUE(
      pivot::filterPivotControl(b.model, b.engine, {b.sheet, tid, {}, "2026-02-01", "2026-03-01"})
          .ok());
  // The filter keeps the span, not the keys of the dates in it.
  EXPECT_EQ(tavro::model::writeJson(*b.model.pivotById(b.sheet, id).get("filters"), false),
            R"([{"field":4,"allowed":[],"from":"2026-02-01","to":"2026-03-01"}])");
  // Rows 2 and 3 (South 20, North 5) fall in February.
  EXPECT_EQ(grid(b, Range{9, 11, 0, 1}),
            (Lines{{"South", "20"}, {"North", "5"}, {"Grand Total", "25"}}));

  // Removing the timeline also lifts its filter: both regions are back and the total is 43 again.
  ASSERT_TRUE(pivot::removePivotControl(b.model, b.engine, {b.sheet, tid}).ok());
  EXPECT_EQ(b.line(11, 0, 1), (std::vector<std::string>{"Grand Total", "43"}));
}

TEST(PivotControls, AProtectedSheetFiltersOnlyWhenItAllowsFiltering) {
  for (const bool allowFilter : {false, true}) {
    SalesBook b;
    auto made = b.apply({{0}, {}, {{2, "sum"}}, {}, true});
    ASSERT_TRUE(made.ok());
    const std::string id = made.value->id;
    const std::string sid =
        b.model
            .addPivotControl(b.sheet,
                             json(R"({"type":"slicer","field":0,"pivotIds":[")" + id + R"("]})"))
            .get("id")
            ->asString();
    // Protection comes last, because the pivot and the slicer have to be made while the sheet can
    // still be edited.
    b.model.setSheetProtection(
        b.sheet, true, json(allowFilter ? R"({"allow":{"filter":true}})" : R"({"allow":{}})"));
    auto filtered =
        pivot::filterPivotControl(b.model, b.engine, {b.sheet, sid, {"s:South"}, "", ""});
    EXPECT_EQ(filtered.ok(), allowFilter) << filtered.refusal;
    // When the filter is refused the output must be untouched, so North is still the first group.
    EXPECT_EQ(b.raw(9, 0), allowFilter ? "South" : "North");
    // Removing the control is editing an object, which neither sheet allows.
    EXPECT_FALSE(pivot::removePivotControl(b.model, b.engine, {b.sheet, sid}).ok());
  }
}

TEST(PivotBuilder, FieldsAndPreview) {
  SalesBook b;
  auto fields = pivot::pivotFields(b.model, b.engine, {b.sheet, b.source});
  ASSERT_TRUE(fields.ok());
  ASSERT_EQ(fields.value->fields.size(), 4u);
  EXPECT_EQ(fields.value->fields[0].name, "Region");
  EXPECT_FALSE(fields.value->fields[0].numeric);
  EXPECT_TRUE(fields.value->fields[2].numeric);
  EXPECT_TRUE(fields.value->fields[3].numeric);  // an empty value does not count

  // A preview gives one group for each pair of row and column values. North / Pen is 10 + 1 = 11,
  // and two regions with two products make four groups.
  auto preview = pivot::previewPivot(b.model, b.engine,
                                     {b.sheet, b.source, {{0}, {1}, {{2, "sum"}}, {}, true}});
  ASSERT_TRUE(preview.ok());
  ASSERT_EQ(preview.value->groups.size(), 4u);
  EXPECT_EQ(preview.value->groups[0].label, "North / Pen");
  EXPECT_EQ(preview.value->groups[0].value.asNumber(), 11);
  // Without row or column fields there is a single group, labelled "Total". The five rows read
  // leave out the header.
  auto total = pivot::previewPivot(b.model, b.engine,
                                   {b.sheet, b.source, {{}, {}, {{2, "count"}}, {}, true}});
  EXPECT_EQ(total.value->groups[0].label, "Total");
  EXPECT_EQ(total.value->rowsRead, 5);
  // A range of one row holds only headers, so there is no data to build from.
  EXPECT_EQ(pivot::pivotFields(b.model, b.engine, {b.sheet, Range{0, 0, 0, 3}}).refusal,
            pivot::kPivotNeedsData);
}

TEST(PivotCommands, RunThroughTheCommandTable) {
  SalesBook b;
  // The target holds plain pointers to the book's model and engine, so the book must outlive the
  // calls.
  tavro::boundary::CommandTarget target{&b.model, &b.engine};
  const auto reply = tavro::boundary::runCommandValue(
      target, "pivotApply",
      json(
          R"({"sheet":")" + b.sheet +
          R"(","sourceRange":{"minRow":0,"maxRow":5,"minCol":0,"maxCol":3},"destination":{"minRow":0,"maxRow":0,"minCol":6,"maxCol":6},"layout":{"rows":[1],"columns":[],"values":[{"field":2,"aggregate":"sum"}],"filters":[],"showGrandTotals":true}})"));
  ASSERT_TRUE(reply.ok) << reply.error;
  // The output starts at the top of column 6, beside the source. Pen sold 10 + 20 + 1 = 31.
  EXPECT_EQ(b.line(1, 6, 7), (std::vector<std::string>{"Pen", "31"}));
  const std::string id = reply.result.get("id")->asString();
  EXPECT_TRUE(
      tavro::boundary::runCommandValue(target, "pivotDelete",
                                       json(R"({"sheet":")" + b.sheet + R"(","id":")" + id + "\"}"))
          .ok);
  // Deleting takes away the written cells together with the pivot record.
  EXPECT_EQ(b.raw(1, 6), "");
  EXPECT_TRUE(b.model.pivotById(b.sheet, id).isNull());
}

TEST(PivotCommands, BadArgumentsAreRefusedNotFollowed) {
  SalesBook b;
  tavro::boundary::CommandTarget target{&b.model, &b.engine};
  const std::string sheet = b.sheet;
  const std::string range = R"({"minRow":0,"maxRow":5,"minCol":0,"maxCol":3})";
  // Each call has one kind of bad argument: nothing given, a range with its minimum past its
  // maximum, fields outside the four columns, an unknown aggregate, or ids and a sheet that do not
  // exist. Such values must be caught before they are used as an index or a key.
  const std::pair<const char*, std::string> calls[] = {
      {"pivotFields", "{}"},
      {"pivotFields",
       R"({"sheet":")" + sheet + R"(","range":{"minRow":4,"maxRow":2,"minCol":0,"maxCol":1}})"},
      {"pivotPreview", R"({"sheet":")" + sheet + R"(","range":)" + range +
                           R"(,"layout":{"rows":[9],"values":[{"field":2}]}})"},
      {"pivotPreview", R"({"sheet":")" + sheet + R"(","range":)" + range +
                           R"(,"layout":{"rows":[0],"values":[{"field":-1}]}})"},
      {"pivotApply", R"({"sheet":")" + sheet + R"(","sourceRange":)" + range +
                         R"(,"layout":{"rows":[0],"values":[{"field":2,"aggregate":"median"}]}})"},
      {"pivotApply",
       R"({"sheet":")" + sheet + R"(","id":"pivot-none","layout":{"values":[{"field":2}]}})"},
      {"pivotApply",
       R"({"sheet":"nowhere","sourceRange":)" + range + R"(,"layout":{"values":[{"field":2}]}})"},
      {"pivotRefresh", R"({"sheet":")" + sheet + R"(","ids":["pivot-none"]})"},
      {"pivotItems",
       R"({"sheet":")" + sheet + R"(","pivot":"","field":99,"sourceRange":)" + range + "}"},
      {"pivotItems", R"({"sheet":")" + sheet + R"(","pivot":"pivot-none","field":0})"},
      {"pivotControlFilter", R"({"sheet":")" + sheet + R"(","control":"slicer-none"})"},
      {"pivotControlRemove", R"({"sheet":")" + sheet + R"(","control":"slicer-none"})"},
      {"pivotDelete", R"({"sheet":")" + sheet + R"(","id":"pivot-none"})"},
  };
  // Compared once after the whole list, so no refused command may leave a trace in the document.
  const std::string before = b.model.serialize();
  for (const auto& [name, args] : calls)
    EXPECT_FALSE(tavro::boundary::runCommandValue(target, name, json(args)).ok)
        << name << " " << args;
  EXPECT_EQ(b.model.serialize(), before);
}

}  // namespace
