/*
 * Covers the scenario list of a sheet: saving, replacing, deleting, and keeping input cells right
 * when a block of cells moves. saveScenario returns the stored record, or null when it refuses,
 * and the id in that record decides whether a later save replaces or appends. Refusals and moves
 * without effect are checked by comparing the serialized workbook before and after. An input's ref
 * lies on the sheet that owns the scenario, which is why moving its cell to another sheet leaves
 * the ref null.
 */
#include <gtest/gtest.h>

#include "tavro/model/json_text.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::model {
namespace {

JsonValue json(std::string_view text) { return *parseJson(text); }

// Joins the refs in stored order, each followed by a semicolon, so one string comparison covers
// both position and order. A ref lost in a move shows up as "null;".
std::string refsOf(const WorkbookModel& m, const std::string& sheet) {
  std::string out;
  for (const JsonValue& s : m.sheetById(sheet)->features->scenarios)
    for (const JsonValue& in : s.get("inputs")->asArray()) out += writeJson(*in.get("ref"), false) + ";";
  return out;
}

TEST(Scenarios, SaveAppendsThenReplacesById) {
  WorkbookModel m;
  const std::string sheet = m.activeSheetId();
  const JsonValue a = m.saveScenario(sheet, json(R"({"name":" Best ","inputs":[{"ref":{"row":0,"col":0},"value":5}]})"));
  ASSERT_TRUE(a.isObject());
  EXPECT_EQ(a.get("name")->asString(), "Best");
  // rfind with position 0 can match at the start alone, which makes it a prefix test.
  EXPECT_EQ(a.get("id")->asString().rfind("scenario-", 0), 0u);

  // The copy carries the id given by the first save. Without it, the second save would append a
  // new scenario instead of replacing this one.
  JsonValue edit = a;
  edit.asObject().set("name", "Best case");
  const JsonValue saved = m.saveScenario(sheet, edit);
  ASSERT_TRUE(saved.isObject());
  ASSERT_EQ(m.sheetById(sheet)->features->scenarios.size(), 1u);
  EXPECT_EQ(m.sheetById(sheet)->features->scenarios[0].get("name")->asString(), "Best case");
}

TEST(Scenarios, RefusedSavesLeaveTheListUnchanged) {
  WorkbookModel m;
  const std::string sheet = m.activeSheetId();
  ASSERT_TRUE(m.saveScenario(sheet, json(R"({"name":"Plan","inputs":[{"ref":{"row":0,"col":0},"value":1}]})")).isObject());
  const std::string before = m.serialize();
  // Apart from the last entry, which is no object, each text breaks one rule. The names other than
  // "PLAN" are still free, and a missing value is allowed, as the Delete test shows, so neither
  // can be the hidden cause of a refusal.
  const char* refused[] = {
      R"({"name":"PLAN","inputs":[{"ref":{"row":1,"col":0},"value":1}]})",             // name taken, other case
      R"({"id":"scenario-unknown","name":"X","inputs":[{"ref":{"row":1,"col":0}}]})",  // unknown id
      R"({"name":"X","inputs":[{"ref":null,"value":1}]})",                             // input without a cell
      R"({"name":"X","inputs":[]})",                                                   // no inputs
      R"({"name":"   ","inputs":[{"ref":{"row":1,"col":0}}]})",                        // empty name
      R"({"name":"X","inputs":[{"ref":{"row":1,"col":0}},{"ref":{"row":1,"col":0}}]})",  // same cell twice
      R"({"name":"X","inputs":[{"ref":{"row":1.5,"col":0}}]})",                        // not a cell
      R"({"name":"X","inputs":[{"ref":{"row":1048576,"col":0}}]})",                    // outside the sheet
      R"({"name":"X","inputs":[{"ref":{"row":1,"col":0},"value":{"a":1}}]})",          // value kind
      R"({"id":7,"name":"X","inputs":[{"ref":{"row":1,"col":0}}]})",                   // id kind
      R"([1])",
  };
  for (const char* text : refused) {
    EXPECT_TRUE(m.saveScenario(sheet, json(text)).isNull()) << text;
    // Comparing after each attempt ties a partial change to the text that caused it.
    EXPECT_EQ(m.serialize(), before) << text;
  }
  EXPECT_TRUE(m.saveScenario("sheet-missing", json(R"({"name":"Y","inputs":[{"ref":{"row":0,"col":0}}]})")).isNull());
}

TEST(Scenarios, TheThirtyThirdIsRefused) {
  WorkbookModel m;
  const std::string sheet = m.activeSheetId();
  // The names S0, S1 and so on keep the saves from clashing, since names must be unique. All of
  // them use the same cell, which is allowed across scenarios.
  for (int i = 0; i < MAX_SCENARIOS; ++i)
    ASSERT_TRUE(m.saveScenario(sheet, json(R"({"name":"S)" + std::to_string(i) +
                                           R"(","inputs":[{"ref":{"row":0,"col":0},"value":1}]})"))
                    .isObject());
  EXPECT_TRUE(m.saveScenario(sheet, json(R"({"name":"one more","inputs":[{"ref":{"row":0,"col":0}}]})")).isNull());
  EXPECT_EQ(m.sheetById(sheet)->features->scenarios.size(), 32u);
}

TEST(Scenarios, Delete) {
  WorkbookModel m;
  const std::string sheet = m.activeSheetId();
  const JsonValue s = m.saveScenario(sheet, json(R"({"name":"A","inputs":[{"ref":{"row":0,"col":0}}]})"));
  EXPECT_FALSE(m.deleteScenario(sheet, "scenario-nope"));
  EXPECT_TRUE(m.deleteScenario(sheet, s.get("id")->asString()));
  EXPECT_TRUE(m.sheetById(sheet)->features->scenarios.empty());
  EXPECT_FALSE(m.deleteScenario(sheet, s.get("id")->asString()));
}

// Inputs at B2 (1,1), C2 (1,2) and E5 (4,4); the block B2:C2 moves.
struct MoveCase {
  const char* name;
  bool otherSheet;
  // The cell where the block's top left corner lands.
  int startRow, startCol;
  bool transpose;
  const char* sourceRefs;
  // Compared just for the case that moves to the other sheet.
  const char* targetRefs;
};

TEST(Scenarios, InputsFollowAMovedBlock) {
  // Transposed at row 3, column 4, the block's second cell goes down instead of right and lands on
  // (4,4). The input already there was overwritten, so its ref becomes null. On the other sheet
  // the block covers (4,4) and (4,5), which clears that sheet's input at (4,5) and leaves (9,9).
  // At the edge, the second cell would need column 16384, one past the last, so its ref is cleared
  // too.
  const MoveCase cases[] = {
      {"down one row", false, 2, 1, false, R"({"row":2,"col":1};{"row":2,"col":2};{"row":4,"col":4};)", ""},
      {"transposed to E4", false, 3, 4, true, R"({"row":3,"col":4};{"row":4,"col":4};null;)", ""},
      {"onto the other sheet", true, 4, 4, false, "null;null;{\"row\":4,\"col\":4};", "null;{\"row\":9,\"col\":9};"},
      {"off the sheet's edge", false, 0, MAX_COLS - 1, false, R"({"row":0,"col":16383};null;{"row":4,"col":4};)", ""},
  };
  for (const MoveCase& c : cases) {
    WorkbookModel m;
    const std::string sheet = m.activeSheetId();
    const std::string other = m.addSheet("Other");
    ASSERT_TRUE(m.saveScenario(sheet, json(R"({"name":"A","inputs":[{"ref":{"row":1,"col":1},"value":1},
        {"ref":{"row":1,"col":2},"value":2},{"ref":{"row":4,"col":4},"value":3}]})")).isObject());
    ASSERT_TRUE(m.saveScenario(other, json(R"({"name":"B","inputs":[{"ref":{"row":4,"col":5},"value":1},
        {"ref":{"row":9,"col":9},"value":2}]})")).isObject());
    const std::string target = c.otherSheet ? other : sheet;
    // The result is true in all four cases, as at least one ref changes in each.
    EXPECT_TRUE(m.moveScenarioInputs(sheet, Range{1, 1, 1, 2}, target, c.startRow, c.startCol, c.transpose))
        << c.name;
    EXPECT_EQ(refsOf(m, sheet), c.sourceRefs) << c.name;
    if (c.otherSheet) {
      EXPECT_EQ(refsOf(m, other), c.targetRefs) << c.name;
    }
  }
}

TEST(Scenarios, MoveWithoutInputsInEitherBlockChangesNothing) {
  WorkbookModel m;
  const std::string sheet = m.activeSheetId();
  ASSERT_TRUE(m.saveScenario(sheet, json(R"({"name":"A","inputs":[{"ref":{"row":9,"col":9}}]})")).isObject());
  const std::string before = m.serialize();
  // The moved block covers rows and columns 0 to 1 and lands on 3 to 4, so the input at (9,9) is
  // in neither.
  EXPECT_FALSE(m.moveScenarioInputs(sheet, Range{0, 1, 0, 1}, sheet, 3, 3, false));
  EXPECT_FALSE(m.moveScenarioInputs(sheet, Range{0, 1, 0, 1}, "sheet-missing", 3, 3, false));
  EXPECT_EQ(m.serialize(), before);
}

}  // namespace
}  // namespace tavro::model
