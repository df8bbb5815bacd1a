/*
 * Tests sparkline groups from creation to removal: which items are accepted, how options are
 * normalised, lookup by cell, and saving. A group owns a list of items, each pairing the cell that
 * shows the sparkline with a source range one row or one column wide. Unusable items are dropped,
 * but a cell claimed twice refuses the whole group. Updates work the other way round: an invalid
 * value is ignored or replaced and the call still succeeds, so the tests read the field back
 * rather than trust the return value.
 */
#include <gtest/gtest.h>

#include "tavro/model/json_text.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::model {
namespace {

JsonValue json(std::string_view text) {
  return *parseJson(text);
}

struct SparkFixture {
  WorkbookModel m;
  std::string s = m.sheetIds()[0];
  // Returns the stored group, or null when the model refuses it.
  JsonValue add(std::string_view options) { return m.addSparklineGroup(s, json(options)); }
};

// One sparkline in F1 that reads A1:E1.
constexpr const char* kOneItem =
    R"({"items":[{"location":{"row":0,"col":5},"sourceRange":{"minRow":0,"maxRow":0,"minCol":0,"maxCol":4}}]})";

TEST(Sparklines, AddKeepsOnlyLineSourcesAndRefusesTakenCells) {
  struct Case {
    const char* name;
    const char* options;
    bool accepted;
    std::size_t items;
  };
  // In the second case the 3 by 5 block is dropped and the single column of ten rows stays,
  // leaving one item. In the third case the sole item is dropped, which leaves an empty group, and
  // that is refused like an empty list.
  const Case cases[] = {
      {"one row", kOneItem, true, 1},
      {"block source dropped", R"({"items":[
          {"location":{"row":1,"col":5},"sourceRange":{"minRow":0,"maxRow":2,"minCol":0,"maxCol":4}},
          {"location":{"row":2,"col":5},"sourceRange":{"minRow":0,"maxRow":9,"minCol":1,"maxCol":1}}]})",
       true, 1},
      {"fractional location dropped", R"({"items":[{"location":{"row":1.5,"col":5},
          "sourceRange":{"minRow":0,"maxRow":0,"minCol":0,"maxCol":4}}]})",
       false, 0},
      {"no items", R"({"items":[]})", false, 0},
      {"same cell twice", R"({"items":[
          {"location":{"row":3,"col":5},"sourceRange":{"minRow":0,"maxRow":0,"minCol":0,"maxCol":4}},
          {"location":{"row":3,"col":5},"sourceRange":{"minRow":1,"maxRow":1,"minCol":0,"maxCol":4}}]})",
       false, 0},
  };
  for (const auto& c : cases) {
    SparkFixture f;
    const JsonValue g = f.add(c.options);
    EXPECT_EQ(!g.isNull(), c.accepted) << c.name;
    if (!g.isNull()) {
      EXPECT_EQ(g.get("items")->asArray().size(), c.items) << c.name;
    }
  }
  // A fresh model is needed because the second add has to collide with the first one alone.
  SparkFixture f;
  ASSERT_FALSE(f.add(kOneItem).isNull());
  EXPECT_TRUE(f.add(kOneItem).isNull());  // the cell already shows a sparkline
  EXPECT_EQ(f.m.sheetById(f.s)->features->sparklines.size(), 1u);
}

TEST(Sparklines, AddGivesDefaultsAndANewId) {
  SparkFixture f;
  const JsonValue g = f.add(R"({"id":"sparkline-mine","type":"pie","sameScale":true,"lineWeight":99,
      "seriesColor":"#ABCDEF","items":[{"location":{"row":0,"col":5},
      "sourceRange":{"minRow":0,"maxRow":0,"minCol":0,"maxCol":4}}]})");
  ASSERT_FALSE(g.isNull());
  // An id given by the caller is not used when adding, even though it is free.
  EXPECT_NE(g.get("id")->asString(), "sparkline-mine");
  EXPECT_EQ(g.get("id")->asString().rfind("sparkline-", 0), 0u);
  EXPECT_EQ(g.get("type")->asString(), "line");
  // Setting sameScale sets the axis type to "group".
  EXPECT_EQ(g.get("minAxisType")->asString(), "group");
  EXPECT_TRUE(g.get("sameScale")->isTrue());
  // 99 is cut to the upper limit of 6.
  EXPECT_EQ(g.get("lineWeight")->asNumber(), 6);
  EXPECT_EQ(g.get("seriesColor")->asString(), "#abcdef");
  EXPECT_EQ(g.get("items")->asArray()[0].get("sourceSheetId")->asString(), f.s);
}

TEST(Sparklines, UpdateAppliesOnlyValidValues) {
  struct Case {
    const char* name;
    const char* patch;
    const char* key;
    const char* expected;  // JSON text of the field afterwards
  };
  // Type and colour keep their present value when the new one is invalid, while a weight is
  // clamped. sameScale and the two axis types must agree, so naming one axis "individual" turns
  // sameScale off again. A "custom" axis without its number falls back to "individual", and a
  // manual number is cleared while its axis is not custom. The date range names no sheet, so it
  // takes the group's own.
  const Case cases[] = {
      {"type kept when invalid", R"({"type":"pie"})", "type", R"("line")"},
      {"type changed", R"({"type":"column"})", "type", R"("column")"},
      {"colour refused", R"({"seriesColor":"red"})", "seriesColor", R"("#13875a")"},
      {"weight clamped", R"({"lineWeight":0.1})", "lineWeight", "0.5"},
      {"same scale sets both axes", R"({"sameScale":true})", "maxAxisType", R"("group")"},
      {"named axis wins over same scale", R"({"sameScale":true,"minAxisType":"individual"})",
       "sameScale", "false"},
      {"custom needs a value", R"({"minAxisType":"custom"})", "minAxisType", R"("individual")"},
      {"custom with value", R"({"minAxisType":"custom","manualMin":-3})", "manualMin", "-3"},
      {"manual cleared off custom", R"({"manualMax":7})", "manualMax", "null"},
      {"flag must be logical", R"({"showMarkers":"yes"})", "showMarkers", "false"},
      {"date range",
       R"({"dateRange":{"minRow":5,"maxRow":5,"minCol":0,"maxCol":4},"dateAxis":true})",
       "dateSheetId", "SHEET"},
  };
  for (const auto& c : cases) {
    // A new group for each case means a patch is applied to defaults, not to what an earlier case
    // left behind.
    SparkFixture f;
    const std::string id = f.add(kOneItem).get("id")->asString();
    ASSERT_TRUE(f.m.updateSparklineGroup(f.s, id, json(c.patch))) << c.name;
    const JsonValue g = f.m.sparklineGroupById(f.s, id);
    // "SHEET" is replaced by the id of the fixture's sheet, quoted to match the JSON text.
    const std::string expected =
        std::string(c.expected) == "SHEET" ? "\"" + f.s + "\"" : c.expected;
    EXPECT_EQ(writeJson(*g.get(c.key), false), expected) << c.name;
  }
}

TEST(Sparklines, ClearingTheDateRangeClearsTheDateAxis) {
  SparkFixture f;
  const std::string id = f.add(kOneItem).get("id")->asString();
  ASSERT_TRUE(f.m.updateSparklineGroup(
      f.s, id,
      json(R"({"dateAxis":true,"dateRange":{"minRow":5,"maxRow":5,"minCol":0,"maxCol":4}})")));
  EXPECT_TRUE(f.m.sparklineGroupById(f.s, id).get("dateAxis")->isTrue());
  // The patch mentions the range alone. The axis flag and the sheet id have to be reset with it,
  // or the group would claim a date axis without dates.
  ASSERT_TRUE(f.m.updateSparklineGroup(f.s, id, json(R"({"dateRange":null})")));
  const JsonValue g = f.m.sparklineGroupById(f.s, id);
  EXPECT_TRUE(g.get("dateAxis")->isFalse());
  EXPECT_EQ(g.get("dateSheetId")->asString(), "");
  EXPECT_TRUE(g.get("dateRange")->isNull());
  EXPECT_FALSE(f.m.updateSparklineGroup(f.s, "sparkline-none", json("{}")));
}

TEST(Sparklines, LookupAndRemovalByCellAndRange) {
  SparkFixture f;
  const JsonValue a = f.add(R"({"items":[
      {"location":{"row":0,"col":5},"sourceRange":{"minRow":0,"maxRow":0,"minCol":0,"maxCol":4}},
      {"location":{"row":1,"col":5},"sourceRange":{"minRow":1,"maxRow":1,"minCol":0,"maxCol":4}}]})");
  const JsonValue b = f.add(R"({"items":[
      {"location":{"row":9,"col":5},"sourceRange":{"minRow":9,"maxRow":9,"minCol":0,"maxCol":4}}]})");
  // The lookup returns both the group and the matching item, and row 1 belongs to the second item
  // of a.
  const JsonValue at = f.m.sparklineAt(f.s, 1, 5);
  ASSERT_FALSE(at.isNull());
  EXPECT_EQ(*at.get("group")->get("id"), *a.get("id"));
  EXPECT_EQ(at.get("item")->get("sourceRange")->get("minRow")->asNumber(), 1);
  EXPECT_TRUE(f.m.sparklineAt(f.s, 2, 5).isNull());

  // Removes one item of a and all of b; b goes, a keeps its other item.
  EXPECT_EQ(f.m.removeSparklinesInRange(f.s, Range{1, 9, 5, 5}), 2);
  EXPECT_TRUE(f.m.sparklineGroupById(f.s, b.get("id")->asString()).isNull());
  EXPECT_EQ(f.m.sparklineGroupById(f.s, a.get("id")->asString()).get("items")->asArray().size(),
            1u);
  // Repeating the call finds nothing, because a's remaining item is at row 0.
  EXPECT_EQ(f.m.removeSparklinesInRange(f.s, Range{1, 9, 5, 5}), 0);
  EXPECT_TRUE(f.m.removeSparklineGroup(f.s, a.get("id")->asString()));
  EXPECT_FALSE(f.m.removeSparklineGroup(f.s, a.get("id")->asString()));
}

TEST(Sparklines, GroupsSurviveASaveAndReload) {
  SparkFixture f;
  const JsonValue g = f.add(kOneItem);
  // Values other than the defaults are set first, since a field lost in saving would otherwise
  // come back as its default and go unnoticed.
  f.m.updateSparklineGroup(f.s, g.get("id")->asString(),
                           json(R"({"type":"winLoss","showHigh":true})"));
  WorkbookModel copy;
  ASSERT_TRUE(copy.load(f.m.serialize()).ok);
  EXPECT_EQ(copy.sparklineGroupById(f.s, g.get("id")->asString()),
            f.m.sparklineGroupById(f.s, g.get("id")->asString()));
}

}  // namespace
}  // namespace tavro::model
