/*
 * Drives a workbook through runCommand, where an operation name and JSON argument text go in and
 * JSON reply text comes out. A reply carries ok, then either an error or a result with the
 * revision. The tests hold the wording of refusals, the effect and report of a write, and the
 * codec that turns records into JSON and back. The targets have a null engine, so a formula is
 * checked as stored text.
 */
#include <gtest/gtest.h>

#include "tavro/boundary/command_table.hpp"
#include "tavro/model/json_text.hpp"

namespace {

using tavro::boundary::CommandTarget;
using tavro::boundary::runCommand;
using tavro::model::JsonValue;
using tavro::model::parseJson;

// A refusal must be JSON too. EXPECT is used because the ASSERT macros return no value and so
// cannot leave this function; a reply that fails to parse goes on as null.
JsonValue run(CommandTarget& target, std::string_view name, std::string_view args) {
  const std::string text = runCommand(target, name, args);
  auto parsed = parseJson(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed ? *parsed : JsonValue(nullptr);
}

std::string errorOf(const JsonValue& reply) {
  const JsonValue* e = reply.get("error");
  return e && e->isString() ? e->asString() : std::string();
}

TEST(CommandTable, RefusalsNameWhatIsWrong) {
  tavro::model::WorkbookModel model;
  CommandTarget target{&model, nullptr};
  const std::string sheet = model.activeSheetId();
  struct Case {
    std::string_view name;
    std::string args;
    std::string error;
  };
  // The cases go from the outside in: name, argument text, top-level shape, field types, then what
  // the sheet accepts. Paths count from 0, so the string in [[1],"x"] is reported as rows[1].
  const Case cases[] = {
      {"noSuchOperation", "{}", "Unknown operation."},
      {"setCellInputs", "{not json", "arguments: not JSON text"},
      {"setCellInputs", "[1]", "arguments: expected a record"},
      {"setCellInputs", R"({"sheet":")" + sheet + R"(","row":1.5})",
       "row: expected a whole number"},
      {"setCellInputs", R"({"sheet":")" + sheet + R"(","rows":[[1],"x"]})",
       "rows[1]: expected a list"},
      {"setCellInputs", R"({"sheet":")" + sheet + R"(","row":-1,"rows":[[1]]})",
       "The block does not fit on the sheet."},
      {"setCellInputs", R"({"sheet":")" + sheet + R"(","rows":[[{"a":1}]]})",
       "A cell input must be a single value."},
      {"setCellInputs", R"({"sheet":"nope","rows":[[1]]})", "The sheet does not exist."},
  };
  for (const Case& c : cases) {
    const JsonValue reply = run(target, c.name, c.args);
    EXPECT_TRUE(reply.get("ok")->isFalse()) << c.args;
    EXPECT_EQ(errorOf(reply), c.error) << c.args;
  }
  EXPECT_FALSE(model.getCell(sheet, 0, 0).has_value()) << "a refused write changes nothing";
}

TEST(CommandTable, WritesAndReportsTheRevision) {
  tavro::model::WorkbookModel model;
  CommandTarget target{&model, nullptr};
  const std::string sheet = model.activeSheetId();
  const auto before = model.revision();
  const JsonValue reply =
      run(target, "setCellInputs",
          R"({"sheet":")" + sheet + R"(","row":2,"col":1,"rows":[["5","=B3*2"],[true,null]]})");
  ASSERT_TRUE(reply.get("ok")->isTrue()) << errorOf(reply);
  // Two rows of two inputs make 4 cells, the null included. The block starts at column 1, so its
  // last column is 1 + 2 - 1 = 2.
  EXPECT_EQ(reply.get("result")->get("cells")->asNumber(), 4);
  EXPECT_EQ(reply.get("result")->get("range")->get("maxCol")->asNumber(), 2);
  EXPECT_GT(reply.get("revision")->asNumber(), static_cast<double>(before));
  // The text "5" is stored as a number, as if typed. B3 in the formula is this same cell, filled
  // by the same block.
  EXPECT_EQ(model.getCell(sheet, 2, 1)->get("v")->asNumber(), 5);
  EXPECT_EQ(model.getCell(sheet, 2, 2)->get("f")->asString(), "=B3*2");
}

TEST(CommandTable, RecordsRoundTripThroughTheCodec) {
  tavro::model::ChangeSet set;
  set.fromRevision = 3;
  set.toRevision = 9;
  set.cells.push_back({"s1", {1, 2, 3, 4}, tavro::model::CellValues});
  set.lines.push_back({"s1", tavro::LineAxis::Col, 5, 2, true});
  const JsonValue json = tavro::boundary::toJson(set);
  tavro::model::ChangeSet back;
  tavro::boundary::DecodeError error;
  ASSERT_TRUE(tavro::boundary::fromJson(json, back, error, "")) << error.text();
  EXPECT_EQ(back.cells, set.cells);
  EXPECT_EQ(back.lines, set.lines);
  EXPECT_EQ(json.get("lines")->asArray()[0].get("axis")->asString(), "col");
  JsonValue badAxis = parseJson(R"({"lines":[{"axis":"diagonal"}]})").value();
  EXPECT_FALSE(tavro::boundary::fromJson(badAxis, back, error, ""));
  EXPECT_EQ(error.text(), R"(lines[0].axis: expected one of "row", "col")");
}

}  // namespace
