// The range operations through the command table, as the editor calls them.
#include <gtest/gtest.h>

#include "range_fixture.hpp"
#include "tavro/boundary/command_table.hpp"

namespace {

using tavro::boundary::CommandTarget;
using tavro::boundary::runCommandValue;
using tavro::model::JsonValue;
using tavro::ranges::testing::Book;
using tavro::ranges::testing::json;

// The steps build on each other: the filter and the searches run on the order left by the sort.
TEST(RangeCommands, SortFilterAndFindByName) {
  Book b;
  b.rows(0, 0, {{"Name", "Score"}, {"Ivo", 9}, {"Ana", 5}, {"Eva", 7}});
  CommandTarget target{&b.model, &b.engine};
  // Holds the key as well as the value, ready to be placed inside any argument object.
  const std::string sheet = "\"sheet\":\"" + b.sheet + "\"";

  // Filled by the command with the cells it touched, beside the result it returns.
  tavro::model::ChangeSet changes;
  auto sorted = runCommandValue(
      target, "sortRange",
      json(
          "{" + sheet +
          R"(,"range":{"minRow":0,"maxRow":3,"minCol":0,"maxCol":1},"levels":[{"offset":1,"descending":true}],"hasHeader":true})"),
      &changes);
  ASSERT_TRUE(sorted.ok) << sorted.error;
  // Sorting scores downwards gives 9, 7, 5. Ivo is already first and stays, so two rows move.
  EXPECT_EQ(sorted.result.get("rowsMoved")->asNumber(), 2);
  EXPECT_EQ(b.column(0, 0, 3), (std::vector<std::string>{"Name", "Ivo", "Eva", "Ana"}));
  ASSERT_FALSE(changes.cells.empty());

  // The key "1" is the Score column. Of 9, 7 and 5 only Ivo's 9 is not below 8, so one row is
  // hidden.
  b.model.setAutoFilter(b.sheet, {0, 3, 0, 1},
                        json(R"({"1":{"type":"condition","operator":"less","value":8}})"));
  auto applied = runCommandValue(target, "applyFilters", json("{" + sheet + "}"));
  ASSERT_TRUE(applied.ok) << applied.error;
  EXPECT_EQ(applied.result.get("hiddenRows")->asNumber(), 1);
  auto values =
      runCommandValue(target, "filterValues", json("{" + sheet + R"(,"tableId":"","column":0})"));
  ASSERT_TRUE(values.ok) << values.error;
  // Three names are offered without the header. Ivo is among them although the filter on the other
  // column hides his row.
  EXPECT_EQ(values.result.get("items")->asArray().size(), 3u);

  auto found = runCommandValue(target, "findAll",
                               json(R"({"options":{"text":"a",)" + sheet + R"(},"limit":2})"));
  ASSERT_TRUE(found.ok) << found.error;
  // The total goes on counting past the limit of 2, and truncated tells the caller that the list
  // is shorter.
  EXPECT_EQ(found.result.get("total")->asNumber(), 3);  // Name, Eva, Ana
  EXPECT_TRUE(found.result.get("truncated")->isTrue());
  auto replaced =
      runCommandValue(target, "replaceAll",
                      json(R"({"options":{"text":"a","wholeCell":true,"lookIn":"formulas",)" +
                           sheet + R"(},"replacement":"b"})"));
  ASSERT_TRUE(replaced.ok) << replaced.error;
  // No cell consists of just the letter a, so nothing changes, and that is a success with a count
  // of 0.
  EXPECT_EQ(replaced.result.get("cells")->asNumber(), 0);

  auto noEngine = CommandTarget{&b.model, nullptr};
  EXPECT_EQ(runCommandValue(noEngine, "findAll", json(R"({"options":{"text":"a"}})")).error,
            "This operation needs a calculation engine.");
  // Compares the first 15 characters, exactly the length of the argument path with its colon, and
  // leaves the explanation after it free.
  EXPECT_EQ(
      runCommandValue(target, "findAll", json(R"({"options":{"text":"a","lookIn":"both ways"}})"))
          .error.substr(0, 15),
      "options.lookIn:");
}

}  // namespace
