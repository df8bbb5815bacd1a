/*
 * Checks the commands that hand a workbook out: the ODS parts, the CSV text, and the outline with
 * row bands from which it can be loaded again. Each test builds the same small workbook with
 * marks(), wraps it in a CommandTarget and reads the parsed reply. The two exports need a
 * CalculationEngine bound to that same model, while the outline and the bands give stored cells
 * and run with a null engine.
 */
#include <gtest/gtest.h>

#include "tavro/boundary/command_table.hpp"
#include "tavro/document/csv_export.hpp"
#include "tavro/document/ods_export.hpp"
#include "tavro/model/json_text.hpp"

namespace {

using tavro::boundary::CommandTarget;
using tavro::model::JsonValue;

JsonValue run(CommandTarget& target, std::string_view name, std::string_view args) {
  auto parsed = tavro::model::parseJson(tavro::boundary::runCommand(target, name, args));
  EXPECT_TRUE(parsed.has_value());
  return parsed ? *parsed : JsonValue(nullptr);
}

// B1 is the text =cmd(), given as v and so not a formula, which is what the CSV guard acts on. B3
// is 4.5 * 2 = 9. B4 spills 1 and 2 into B4:B5, so an export has a fifth row that is not stored.
tavro::model::WorkbookModel marks() {
  tavro::model::WorkbookModel model;
  const std::string doc =
      R"J({"sheets":[{"name":"Marks","cells":[[0,0,{"v":"Name"}],[0,1,{"v":"=cmd()"}],)J"
      R"J([1,0,{"v":"Ana \"A\" Horvat"}],[1,1,{"v":4.5}],[2,0,{"v":"Čedo"}],)J"
      R"J([2,1,{"f":"=B2*2"}],[3,1,{"f":"=SEQUENCE(2)"}]]}]})J";
  const auto loaded = model.load(doc);
  EXPECT_TRUE(loaded.ok) << loaded.failure;
  return model;
}

// The page zips what the command answers; those parts must be the native writer's, byte for byte.
TEST(ExportCommands, OdsPartsAreTheNativeWritersParts) {
  auto model = marks();
  tavro::calc::CalculationEngine engine(&model);
  CommandTarget target{&model, &engine};
  const JsonValue reply = run(target, "exportOdsParts", "{}");
  ASSERT_TRUE(reply.get("ok")->isTrue());
  const JsonValue& result = *reply.get("result");

  // A second engine keeps the comparison from resting on values the command has already
  // calculated.
  tavro::calc::CalculationEngine fresh(&model);
  const auto native = tavro::document::buildOdsParts(model, fresh);
  ASSERT_TRUE(native.ok);
  const auto& parts = result.get("parts")->asArray();
  // The loop indexes both lists by i, so a differing count has to stop the test first.
  ASSERT_EQ(parts.size(), native.parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    EXPECT_EQ(parts[i].get("name")->asString(), native.parts[i].name);
    EXPECT_EQ(parts[i].get("text")->asString(), native.parts[i].bytes) << native.parts[i].name;
  }
  EXPECT_EQ(result.get("sheetCount")->asNumber(), 1);
  EXPECT_EQ(result.get("cellCount")->asNumber(), static_cast<double>(native.cellCount));
}

TEST(ExportCommands, CsvOfASheetWithItsOptions) {
  auto model = marks();
  tavro::calc::CalculationEngine engine(&model);
  CommandTarget target{&model, &engine};
  const std::string sheet = model.sheets()[0]->id;
  struct Case {
    std::string args;
    std::string text;
  };
  // By default a text that starts with = gets an apostrophe in front; with the guard off it stays
  // as it is. A field with quotes is quoted and its quotes doubled, CRLF stands between lines but
  // not after the last, and EF BB BF is the UTF-8 byte order mark.
  const Case cases[] = {
      {R"({"sheet":")" + sheet + R"("})",
       "Name,'=cmd()\r\n\"Ana \"\"A\"\" Horvat\",4.5\r\nČedo,9\r\n,1\r\n,2"},
      {R"({"sheet":")" + sheet +
           R"(","delimiter":"semicolon","guardFormulaText":false,"bom":true})",
       "\xEF\xBB\xBFName;=cmd()\r\n\"Ana \"\"A\"\" Horvat\";4.5\r\nČedo;9\r\n;1\r\n;2"},
  };
  for (const Case& c : cases) {
    const JsonValue reply = run(target, "exportSheetCsv", c.args);
    ASSERT_TRUE(reply.get("ok")->isTrue()) << c.args;
    EXPECT_EQ(reply.get("result")->get("text")->asString(), c.text) << c.args;
  }
  EXPECT_EQ(run(target, "exportSheetCsv", R"({"sheet":"none"})").get("error")->asString(),
            "The sheet does not exist.");
}

TEST(ExportCommands, NeedTheCalculationEngine) {
  auto model = marks();
  CommandTarget target{&model, nullptr};
  // No sheet is given either, yet the missing engine is what gets reported.
  for (const char* name : {"exportOdsParts", "exportSheetCsv"}) {
    EXPECT_EQ(run(target, name, "{}").get("error")->asString(),
              std::string(tavro::boundary::kNeedsEngine));
  }
}

}  // namespace

namespace {

// The outline and the row bands give back the same workbook, band by band.
TEST(DocumentParts, OutlineAndBandsReloadToTheSameWorkbook) {
  auto model = marks();
  CommandTarget target{&model, nullptr};
  const std::string sheet = model.sheets()[0]->id;
  ASSERT_TRUE(model.setColumnWidth(sheet, 1, JsonValue(150)));
  ASSERT_TRUE(run(target, "setCellInputs",
                  R"({"sheet":")" + sheet + R"(","row":1000,"col":0,"rows":[["far"]]})")
                  .get("ok")
                  ->isTrue());
  // The result is copied because the reply is a temporary that ends with this statement, so a
  // reference into it would dangle. The copy is also edited below, when the cells are put back.
  JsonValue outline = *run(target, "documentOutline", "{}").get("result");
  auto& sheets = outline.asObject().find("sheets")->asArray();
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_TRUE(sheets[0].get("cells")->asArray().empty());
  tavro::model::JsonArray all;
  int from = 0;
  int bands = 0;
  // Each reply names the row to go on from, and a negative nextRow ends the walk. maxCells is 2,
  // yet the first band returns 7 cells because it is not cut inside rows 0..255.
  while (from >= 0) {
    const JsonValue reply = run(
        target, "documentRows",
        R"({"sheet":")" + sheet + R"(","fromRow":)" + std::to_string(from) + R"(,"maxCells":2})");
    ASSERT_TRUE(reply.get("ok")->isTrue());
    for (const auto& c : reply.get("result")->get("cells")->asArray()) all.push_back(c);
    from = static_cast<int>(reply.get("result")->get("nextRow")->asNumber());
    ++bands;
  }
  // Seven cells from marks() and the far one. The spilled B5 is absent because it is not stored.
  // The size has to be read before the list is moved from.
  EXPECT_EQ(all.size(), 8u);
  EXPECT_EQ(bands, 2) << "rows 0..255 fill the first band; the far row is the second";
  sheets[0].asObject().set("cells", JsonValue(std::move(all)));
  tavro::model::WorkbookModel again;
  ASSERT_TRUE(again.loadDocument(outline).ok);
  EXPECT_EQ(again.sheetSummary(sheet), model.sheetSummary(sheet));
  for (const auto& [row, col] : {std::pair{0, 1}, {1, 0}, {2, 1}, {3, 1}, {1000, 0}}) {
    EXPECT_EQ(again.getCell(sheet, row, col), model.getCell(sheet, row, col)) << row << "," << col;
  }
  EXPECT_EQ(again.title(), model.title());
  EXPECT_EQ(run(target, "documentRows", R"({"sheet":"none"})").get("error")->asString(),
            "The sheet does not exist.");
}

}  // namespace
