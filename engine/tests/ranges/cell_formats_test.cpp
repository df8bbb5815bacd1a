// Whole-line styles and the formatting state the ribbon shows, through the command table.
#include <gtest/gtest.h>

#include "range_fixture.hpp"
#include "tavro/boundary/command_table.hpp"
#include "tavro/view/viewport.hpp"

namespace {

using tavro::boundary::CommandTarget;
using tavro::boundary::runCommandValue;
using tavro::ranges::testing::Book;
using tavro::ranges::testing::json;

std::string state(CommandTarget& target, const std::string& sheet, const std::string& ranges,
                  const std::string& key) {
  auto r = runCommandValue(
      target, "formatState",
      json(R"({"sheet":")" + sheet + R"(","ranges":)" + ranges + R"(,"row":0,"col":0})"));
  EXPECT_TRUE(r.ok) << r.error;
  return r.ok ? r.result.get(key)->asString() : std::string();
}

TEST(CellFormats, BoldOnAWholeColumnStylesItsCellsAndItsEmptyPositions) {
  Book b;
  b.rows(0, 0, {{"a", "x"}, {1, "y"}, {2, "z"}});
  CommandTarget target{&b.model, &b.engine};
  const std::string column = R"([{"minRow":0,"maxRow":1048575,"minCol":0,"maxCol":0}])";
  EXPECT_EQ(state(target, b.sheet, column, "bold"), "off");

  auto done = runCommandValue(target, "applyLineStyle",
                              json(R"({"sheet":")" + b.sheet +
                                   R"(","axis":"col","first":0,"last":0,"patch":{"bold":true}})"));
  ASSERT_TRUE(done.ok) << done.error;
  EXPECT_EQ(done.result.get("written")->asNumber(), 3);  // the stored cells, not a million
  EXPECT_EQ(state(target, b.sheet, column, "bold"), "on");
  // Column B is untouched; A and B together are mixed.
  EXPECT_EQ(state(target, b.sheet, R"([{"minRow":0,"maxRow":2,"minCol":0,"maxCol":1}])", "bold"),
            "mixed");

  // An empty position far down shows the column's style; so does a value typed there later.
  auto read = tavro::view::readViewport(b.engine, b.sheet, {500000, 500000, 0, 1});
  ASSERT_TRUE(read);
  const auto bold = read->styles[0];
  EXPECT_NE(bold, 0u);
  EXPECT_EQ(read->styles[1], 0u);
  EXPECT_TRUE(b.model.pools().styles.style(bold).find("bold")->isTrue());

  // Turning one cell plain keeps it plain, although its column is bold.
  b.model.applyStyle(b.sheet, {1, 1, 0, 0}, json(R"({"bold":false})").asObject());
  EXPECT_EQ(state(target, b.sheet, R"([{"minRow":1,"maxRow":1,"minCol":0,"maxCol":0}])", "bold"),
            "off");
  EXPECT_EQ(state(target, b.sheet, column, "bold"), "mixed");

  // Saved and loaded with the workbook; inserting a column moves the default with it.
  tavro::model::WorkbookModel copy;
  ASSERT_TRUE(copy.load(b.model.serialize(false)).ok);
  const auto* sheet = copy.sheetById(b.sheet);
  ASSERT_TRUE(sheet && sheet->features->colStyles.find(0));
  ASSERT_TRUE(copy.insertCols(b.sheet, 0, 2));
  EXPECT_EQ(copy.sheetById(b.sheet)->features->colStyles.find(0), nullptr);
  EXPECT_NE(copy.sheetById(b.sheet)->features->colStyles.find(2), nullptr);
}

TEST(CellFormats, RowDefaultsAreBoundedAndAlignmentIsCompared) {
  Book b;
  b.rows(0, 0, {{"a", "b"}});
  CommandTarget target{&b.model, &b.engine};
  const auto all =
      runCommandValue(target, "applyLineStyle",
                      json(R"({"sheet":")" + b.sheet +
                           R"(","axis":"row","first":0,"last":1048575,"patch":{"bold":true}})"));
  EXPECT_FALSE(all.ok);
  EXPECT_EQ(all.error, tavro::model::kTooManyStyledCells);
  b.model.applyStyle(b.sheet, {0, 0, 0, 0}, json(R"({"align":"center"})").asObject());
  EXPECT_EQ(state(target, b.sheet, R"([{"minRow":0,"maxRow":0,"minCol":0,"maxCol":0}])", "align"),
            "center");
  EXPECT_EQ(state(target, b.sheet, R"([{"minRow":0,"maxRow":0,"minCol":0,"maxCol":1}])", "align"),
            "mixed");
  EXPECT_EQ(runCommandValue(target, "applyLineStyle",
                            json(R"({"sheet":")" + b.sheet +
                                 R"(","axis":"diagonal","first":0,"last":0,"patch":{}})"))
                .ok,
            false);
}

}  // namespace
