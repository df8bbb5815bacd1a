// The range operations through the command table, as the editor calls them.
#include <gtest/gtest.h>

#include "tavro/boundary/command_table.hpp"
#include "tavro/model/json_text.hpp"

namespace {

using tavro::model::JsonValue;

// Sends one command as text and parses the reply. A reply that is not JSON fails the test with the
// raw text shown, and null is returned because EXPECT does not stop the test.
JsonValue run(tavro::boundary::CommandTarget& target, std::string_view name,
              const std::string& args) {
  const std::string text = tavro::boundary::runCommand(target, name, args);
  auto parsed = tavro::model::parseJson(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed ? *parsed : JsonValue(nullptr);
}

// The steps share one workbook and depend on their order: the paste uses the copied block, and the
// last formula still reads the 4 put in B1 at the start.
TEST(PasteCommands, EachFamilyAnswersThroughTheTable) {
  tavro::model::WorkbookModel model;
  tavro::calc::CalculationEngine engine(&model);
  tavro::boundary::CommandTarget target{&model, &engine};
  // The id is wrapped in quotes once here, so it can be spliced into the argument texts below as a
  // finished JSON string.
  const std::string sheet = "\"" + model.activeSheetId() + "\"";
  model.setRaw(model.activeSheetId(), 0, 0, JsonValue("=B1"));
  model.setRaw(model.activeSheetId(), 0, 1, JsonValue(4.0));

  const JsonValue copied =
      run(target, "copyBlock",
          R"({"sheet":)" + sheet + R"(,"range":{"minRow":0,"maxRow":0,"minCol":0,"maxCol":1}})");
  ASSERT_TRUE(copied.get("ok")->asBool());
  const JsonValue& block = *copied.get("result");
  // The text of the block carries the formula itself, not its result 4, with a tab between the
  // columns.
  EXPECT_EQ(block.get("text")->asString(), "=B1\t4");

  // The block goes back in as the JSON that came out, so this also checks that a copied block
  // survives being written and read again.
  const JsonValue pasted = run(target, "pasteBlock",
                               R"({"block":)" + tavro::model::writeJson(block, false) +
                                   R"(,"sheet":)" + sheet + R"(,"row":2,"col":2,"mode":"all"})");
  ASSERT_TRUE(pasted.get("ok")->asBool()) << tavro::model::writeJson(pasted, false);
  // A1 pasted at C3 moves two rows down and two columns right, so B1 becomes D3.
  EXPECT_EQ(model.getCell(model.activeSheetId(), 2, 2)->get("f")->asString(), "=D3");
  ASSERT_NE(pasted.get("changes"), nullptr);

  const JsonValue badMode = run(target, "pasteBlock",
                                R"({"block":)" + tavro::model::writeJson(block, false) +
                                    R"(,"sheet":)" + sheet + R"(,"mode":"everything"})");
  EXPECT_TRUE(badMode.get("ok")->isFalse());
  // The error has to name the argument that was wrong; the rest of its wording is left open.
  EXPECT_NE(badMode.get("error")->asString().find("mode"), std::string::npos);

  // In the raw literal \t and \n stay as two characters each, and the JSON parser turns them into
  // a tab and a line end. The final line end adds no cells, so the count is 2.
  const JsonValue text =
      run(target, "pasteText", R"({"sheet":)" + sheet + R"(,"row":5,"col":0,"text":"7\t8\n"})");
  EXPECT_TRUE(text.get("ok")->asBool());
  EXPECT_EQ(text.get("result")->get("cells")->asNumber(), 2);

  // G1 is still empty here, so the list lo, hi has nothing to match and the preview falls back to
  // a plain copy.
  const JsonValue preview = run(
      target, "previewFill",
      R"({"sheet":)" + sheet +
          R"(,"source":{"minRow":0,"maxRow":0,"minCol":6,"maxCol":6},"target":{"minRow":0,"maxRow":2,"minCol":6,"maxCol":6},"lists":[{"name":"L","entries":["lo","hi"]}]})");
  EXPECT_TRUE(preview.get("ok")->asBool());
  EXPECT_EQ(preview.get("result")->get("series")->asString(), "copy");

  // With lo in the source cell the same request is recognised as a list, and the next row receives
  // hi.
  model.setRaw(model.activeSheetId(), 0, 6, JsonValue("lo"));
  const JsonValue fill = run(
      target, "applyFill",
      R"({"sheet":)" + sheet +
          R"(,"source":{"minRow":0,"maxRow":0,"minCol":6,"maxCol":6},"target":{"minRow":0,"maxRow":2,"minCol":6,"maxCol":6},"lists":[{"name":"L","entries":["lo","hi"]}]})");
  ASSERT_TRUE(fill.get("ok")->asBool());
  EXPECT_EQ(fill.get("result")->get("series")->asString(), "list");
  EXPECT_EQ(model.getCell(model.activeSheetId(), 1, 6)->get("v")->asString(), "hi");

  // The rule names no style, and the verdict below expects stop for an input outside the list.
  model.addDataValidation(model.activeSheetId(),
                          *tavro::model::parseJson(R"({"range":{"minRow":9,"maxRow":9,"minCol":0,
                            "maxCol":0},"type":"list","source":"a,b"})"));
  const JsonValue verdict =
      run(target, "checkValidation", R"({"sheet":)" + sheet + R"(,"row":9,"col":0,"input":"c"})");
  EXPECT_TRUE(verdict.get("result")->get("allowed")->isFalse());
  EXPECT_EQ(verdict.get("result")->get("style")->asString(), "stop");
  const JsonValue items =
      run(target, "validationListItems", R"({"sheet":)" + sheet + R"(,"row":9,"col":0})");
  EXPECT_EQ(items.get("result")->get("items")->asArray().size(), 2u);

  const JsonValue value =
      run(target, "formulaAt", R"({"sheet":)" + sheet + R"(,"row":0,"col":3,"formula":"=B1*2"})");
  EXPECT_EQ(value.get("result")->get("kind")->asString(), "number");
  EXPECT_EQ(value.get("result")->get("number")->asNumber(), 8);

  // The arguments are empty, yet the error is about the engine, so the engine is checked before
  // any argument is read.
  tavro::boundary::CommandTarget noEngine{&model, nullptr};
  EXPECT_EQ(run(noEngine, "formulaAt", "{}").get("error")->asString(),
            "This operation needs a calculation engine.");
}

}  // namespace
