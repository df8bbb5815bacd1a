/*
 * Sends the chartData command as JSON text and checks the categories, series and refusals in the
 * reply. The Sheet fixture joins a model, a calculation engine and the command target; put fills
 * cells, chart builds the arguments, and run passes them to the command table and parses what
 * comes back. Comparing lists as written JSON makes gaps visible as null and checks order and
 * length at once.
 */
#include <gtest/gtest.h>

#include "tavro/boundary/command_table.hpp"
#include "tavro/model/json_text.hpp"

namespace {

using tavro::boundary::CommandTarget;
using tavro::boundary::runCommand;
using tavro::model::JsonValue;
using tavro::model::parseJson;
using tavro::model::writeJson;

// ASSERT macros can't be used in a function that returns a value, so an unreadable reply is
// recorded with EXPECT and answered with a null value.
JsonValue run(CommandTarget& target, const std::string& args) {
  const std::string text = runCommand(target, "chartData", args);
  auto parsed = parseJson(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed ? *parsed : JsonValue(nullptr);
}

// The member order matters: engine points to model and target points to both, so model must be
// built first and destroyed last. A copied Sheet would still point into the original, so pass it
// by reference.
struct Sheet {
  tavro::model::WorkbookModel model;
  tavro::calc::CalculationEngine engine{&model};
  CommandTarget target{&model, &engine};
  std::string id = model.activeSheetId();

  // raw is JSON, not bare cell text: "3" enters a number, while a text or a formula needs its own
  // quotes inside. It must parse, since the result is dereferenced directly.
  void put(int row, int col, std::string_view raw) {
    model.setRaw(id, row, col, *parseJson(raw));
  }
  // fields are inserted as they are between the chart's braces, so pass comma-separated members
  // without outer braces.
  std::string chart(std::string_view fields) const {
    return R"({"sheet":")" + id + R"(","chart":{)" + std::string(fields) + "}}";
  }
};

TEST(ChartDataCommand, ReadsCalculatedValuesAndKeepsGapsInPlace) {
  Sheet s;
  s.put(0, 0, R"("Month")");
  s.put(0, 1, R"("Sales")");
  s.put(1, 0, R"("Jan")");
  s.put(1, 1, "3");
  s.put(2, 0, R"("Feb")");  // B3 left blank: a gap, not 0
  s.put(3, 0, R"("Mar")");
  s.put(3, 1, R"("n/a")");  // a text: a gap that keeps its category
  s.put(4, 0, R"("Apr")");
  s.put(4, 1, R"("=B2*4")");
  const JsonValue reply =
      run(s.target, s.chart(R"("type":"line","sourceRange":{"minRow":0,"maxRow":4,"minCol":0,"maxCol":1})"));
  ASSERT_TRUE(reply.get("ok")->isTrue()) << writeJson(reply, false);
  const JsonValue& result = *reply.get("result");
  EXPECT_EQ(writeJson(*result.get("categories"), false), R"(["Jan","Feb","Mar","Apr"])");
  const JsonValue& series = result.get("series")->asArray().at(0);
  EXPECT_EQ(series.get("name")->asString(), "Sales");
  // Both gaps stay as null, so the four values still line up with the four months; dropping them
  // would move 12 from Apr to Feb. The 12 is B5's calculated 3 * 4.
  EXPECT_EQ(writeJson(*series.get("values"), false), "[3,null,null,12]");
  // Counts the whole range, 5 rows by 2 columns, including the headers and the blank cell.
  EXPECT_EQ(result.get("sourceCells")->asNumber(), 10);
  EXPECT_TRUE(result.get("formulas")->isTrue());
}

// For a scatter chart the first column supplies x coordinates rather than category labels, and the
// header row stays out of both lists.
TEST(ChartDataCommand, ScatterSeriesCarryXValues) {
  Sheet s;
  s.put(0, 0, R"("x")");
  s.put(0, 1, R"("y")");
  s.put(1, 0, "1");
  s.put(1, 1, "2");
  s.put(2, 0, "3");
  s.put(2, 1, "5");
  const JsonValue reply =
      run(s.target, s.chart(R"("type":"scatter","sourceRange":{"minRow":0,"maxRow":2,"minCol":0,"maxCol":1})"));
  ASSERT_TRUE(reply.get("ok")->isTrue());
  const JsonValue& series = reply.get("result")->get("series")->asArray().at(0);
  EXPECT_EQ(writeJson(*series.get("xValues"), false), "[1,3]");
  EXPECT_EQ(writeJson(*series.get("values"), false), "[2,5]");
  EXPECT_TRUE(reply.get("result")->get("formulas")->isFalse());
}

TEST(ChartDataCommand, RefusesLargeOrMissingSources) {
  Sheet s;
  struct Case {
    std::string fields;
    std::string error;
  };
  // Range ends are inclusive, so rows 0 to 50000 hold 50,001 cells, one above the limit. The third
  // case shows that imported series references are held to the same limit as a plain source range.
  const Case cases[] = {
      {R"("sourceRange":{"minRow":0,"maxRow":50000,"minCol":0,"maxCol":0})",
       "Charts are limited to 50,000 source cells."},
      {R"("type":"column")", "Select a data range for the chart."},
      {R"("seriesSourceRefs":[{"val":{"range":{"minRow":0,"maxRow":60000,"minCol":0,"maxCol":0}}}])",
       "Charts are limited to 50,000 source cells."},
  };
  for (const Case& c : cases) {
    const JsonValue reply = run(s.target, s.chart(c.fields));
    EXPECT_TRUE(reply.get("ok")->isFalse()) << c.fields;
    EXPECT_EQ(reply.get("error")->asString(), c.error) << c.fields;
  }
}

TEST(ChartDataCommand, ImportedSeriesReferencesNameAndPadCategories) {
  Sheet s;
  s.put(0, 0, R"("Cost")");
  s.put(1, 0, "4");
  s.put(2, 0, "6");
  s.put(3, 0, "8");
  s.put(1, 1, R"("A")");
  s.put(2, 1, R"("B")");
  const JsonValue reply = run(s.target, s.chart(R"("seriesSourceRefs":[{
      "tx":{"range":{"minRow":0,"maxRow":0,"minCol":0,"maxCol":0}},
      "cat":{"range":{"minRow":1,"maxRow":2,"minCol":1,"maxCol":1}},
      "val":{"range":{"minRow":1,"maxRow":3,"minCol":0,"maxCol":0}}}])"));
  ASSERT_TRUE(reply.get("ok")->isTrue()) << writeJson(reply, false);
  const JsonValue& result = *reply.get("result");
  // The category range has two rows but the values have three, so the third point is labelled with
  // its position, 3.
  EXPECT_EQ(writeJson(*result.get("categories"), false), R"(["A","B","3"])");
  EXPECT_EQ(result.get("series")->asArray().at(0).get("name")->asString(), "Cost");
}

}  // namespace
