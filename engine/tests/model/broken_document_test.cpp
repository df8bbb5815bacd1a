// Broken workbook documents load without losing or inventing data, and say where they fail.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tavro/model/json_text.hpp"
#include "tavro/model/load_budget.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::model {
namespace {

// The stored value of a cell as compact JSON ("" for no cell).
std::string valueAt(const WorkbookModel& m, const std::string& sheet, int row, int col) {
  const auto cell = m.getCell(sheet, row, col);
  const JsonValue* v = cell ? cell->get("v") : nullptr;
  return v ? writeJson(*v, false) : std::string();
}

TEST(BrokenDocument, ARepeatedSheetIdGetsANewIdAndKeepsItsCells) {
  WorkbookModel m;
  ASSERT_TRUE(m.load(R"({"sheets":[
      {"id":"s1","name":"First","cells":[[0,0,{"v":1}]]},
      {"id":"s1","name":"Second","cells":[[0,0,{"v":2}]]}]})")
                  .ok);
  ASSERT_EQ(m.sheets().size(), 2u);
  const auto& first = *m.sheets()[0];
  const auto& second = *m.sheets()[1];
  EXPECT_EQ(first.id, "s1");
  EXPECT_NE(second.id, "s1");
  EXPECT_EQ(first.name, "First");
  EXPECT_EQ(second.name, "Second");
  EXPECT_EQ(valueAt(m, first.id, 0, 0), "1");
  EXPECT_EQ(valueAt(m, second.id, 0, 0), "2");
}

TEST(BrokenDocument, NonFiniteNumbersAreNumErrors) {
  // A JSON text cannot carry them (1e999 is refused where it stands), but a document handed
  // over as values can.
  auto doc = parseJson(R"({"sheets":[{"id":"s","name":"S","cells":[
      [0,0,{"v":0}],[0,1,{"v":0,"s":{"bold":true}}],[0,2,{"v":2}]]}]})");
  ASSERT_TRUE(doc);
  auto& cells = doc->asObject().find("sheets")->asArray()[0].asObject().find("cells")->asArray();
  cells[0].asArray()[2].asObject().set("v", JsonValue(std::nan("")));
  cells[1].asArray()[2].asObject().set("v", JsonValue(-HUGE_VAL));
  WorkbookModel m;
  ASSERT_TRUE(m.loadDocument(*doc).ok);
  EXPECT_EQ(valueAt(m, "s", 0, 0), "\"#NUM!\"");
  EXPECT_EQ(valueAt(m, "s", 0, 1), "\"#NUM!\"");
  EXPECT_EQ(valueAt(m, "s", 0, 2), "2");
  EXPECT_EQ(m.load(R"({"sheets":[{"cells":[[0,0,{"v":1e999}]]}]})").failure,
            "Invalid JSON text at line 1, column 36.");
}

struct PositionCase {
  const char* text;
  const char* failure;
};

TEST(BrokenDocument, TextThatIsNotJsonSaysWhere) {
  const PositionCase cases[] = {
      {R"({"sheets": [)", "Invalid JSON text at line 1, column 13."},
      {"{\n  \"sheets\": [\n    {\"id\": x}\n  ]\n}", "Invalid JSON text at line 3, column 12."},
      {"{\"title\": \"\xC3\xA9\xC3\xA9\", ]", "Invalid JSON text at line 1, column 17."},
      {"", "Invalid JSON text at line 1, column 1."},
  };
  for (const auto& c : cases) {
    WorkbookModel m;
    const auto r = m.load(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.failure, c.failure) << c.text;
  }
}

}  // namespace
}  // namespace tavro::model

namespace tavro::model {
namespace {

// A 32,000-character text or formula in 4,200 cells: 134.4 MB once copied into cells, past the
// 128 MB budget, though the pools would keep one copy. Both loaders refuse it and keep the
// workbook they had.
TEST(BrokenDocument, TextsPastTheBudgetRefuseTheWholeDocument) {
  const std::string text(32000, 'x');
  for (const char* key : {"v", "f"}) {
    std::string json = R"({"sheets":[{"id":"s","name":"S","cells":[)";
    const std::string value = std::string(key) == "f" ? "=\"" + text.substr(0, 31000) + "\"&\"" +
                                                            text.substr(0, 995) + "\""
                                                      : text;
    for (int r = 0; r < 4200; ++r) {
      if (r) json += ",";
      json += "[" + std::to_string(r) + R"(,0,{")" + key + R"(":)" +
              writeJson(JsonValue(value), false) + "}]";
    }
    json += "]}]}";
    WorkbookModel m;
    m.setRaw(m.activeSheetId(), 0, 0, JsonValue(7.0));
    const LoadResult streamed = m.load(json);
    EXPECT_FALSE(streamed.ok) << key;
    EXPECT_EQ(streamed.failure, kLoadMemoryMessage);
    EXPECT_EQ(valueAt(m, m.activeSheetId(), 0, 0), "7");
    const auto doc = parseJson(json);
    ASSERT_TRUE(doc);
    const LoadResult whole = m.loadDocument(*doc);
    EXPECT_FALSE(whole.ok) << key;
    EXPECT_EQ(whole.failure, kLoadMemoryMessage);
  }
  // The same cells under the budget load.
  std::string json = R"({"sheets":[{"id":"s","name":"S","cells":[)";
  for (int r = 0; r < 3000; ++r)
    json += (r ? "," : "") + ("[" + std::to_string(r) + R"(,0,{"v":")" + text + "\"}]");
  json += "]}]}";
  WorkbookModel m;
  EXPECT_TRUE(m.load(json).ok);
}

}  // namespace
}  // namespace tavro::model
