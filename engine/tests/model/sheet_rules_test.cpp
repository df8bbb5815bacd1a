/*
 * Edits one sheet of a workbook model through its public calls and checks what ends up in the
 * sheet's stored features. Conditional formats and data validations run through the same test
 * bodies by way of a table of member pointers; filters, objects and charts have tests of their
 * own. Each test starts from a fresh fixture, but the case tables for filters and objects apply
 * their rows in turn to one sheet, so their order matters.
 */
#include <gtest/gtest.h>

#include "tavro/model/json_text.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::model {
namespace {

// Dereferences the parse result unchecked, so the text must be valid JSON.
JsonValue json(std::string_view text) {
  return *parseJson(text);
}

// The sheet id is read from the model while the fixture is being built, so m has to stay declared
// before s.
struct RulesFixture {
  WorkbookModel m;
  std::string s = m.sheetIds()[0];
  // Looks the features up on each call, so a check sees the state after the latest edit.
  const SheetFeatures& f() const { return *m.sheetById(s)->features; }
};

// Both rule lists behave alike; run every case against each.
struct RuleList {
  // Printed with a failed check, since both lists share the same lines of test code.
  const char* name;
  JsonValue (WorkbookModel::*add)(std::string_view, const JsonValue&);
  bool (WorkbookModel::*set)(std::string_view, const JsonValue&);
  bool (WorkbookModel::*remove)(std::string_view, std::string_view);
  const std::vector<JsonValue> SheetFeatures::*list;
};
// A further rule list with calls of these shapes needs just another row here to go through both
// shared tests.
const RuleList kLists[] = {
    {"conditional formats", &WorkbookModel::addConditionalFormat,
     &WorkbookModel::setConditionalFormats, &WorkbookModel::removeConditionalFormat,
     &SheetFeatures::conditionalFormats},
    {"data validations", &WorkbookModel::addDataValidation, &WorkbookModel::setDataValidations,
     &WorkbookModel::removeDataValidation, &SheetFeatures::dataValidations},
};

TEST(SheetRules, AddNormalisesTheRangeAndKeepsIdsUnique) {
  for (const auto& l : kLists) {
    RulesFixture fx;
    // The range is brought onto the sheet: minRow -4 becomes 0 and maxRow 4.5 becomes 4. The other
    // fields, such as the value "5", stay as given.
    const JsonValue a = (fx.m.*l.add)(fx.s, json(R"({"id":"r-1","type":"greater","value":"5",
        "range":{"minRow":-4,"maxRow":4.5,"minCol":0,"maxCol":0}})"));
    ASSERT_FALSE(a.isNull()) << l.name;
    EXPECT_EQ(a.get("id")->asString(), "r-1") << l.name;
    EXPECT_EQ(a.get("value")->asString(), "5") << l.name;
    EXPECT_EQ(normalizeRange(*a.get("range")), (Range{0, 4, 0, 0})) << l.name;
    // The id is already taken, so the second rule gets a new one. That keeps removal by id
    // unambiguous: "r-1" goes once, the second try finds nothing, and this rule is the one left.
    const JsonValue b = (fx.m.*l.add)(
        fx.s, json(R"({"id":"r-1","range":{"minRow":0,"maxRow":0,"minCol":1,"maxCol":1}})"));
    ASSERT_FALSE(b.isNull()) << l.name;
    EXPECT_NE(b.get("id")->asString(), "r-1") << l.name;
    // A rule without a range is answered with null and is not stored.
    EXPECT_TRUE((fx.m.*l.add)(fx.s, json(R"({"type":"greater"})")).isNull()) << l.name;
    EXPECT_TRUE((fx.m.*l.remove)(fx.s, "r-1")) << l.name;
    EXPECT_FALSE((fx.m.*l.remove)(fx.s, "r-1")) << l.name;
    EXPECT_EQ((fx.f().*l.list).size(), 1u) << l.name;
  }
}

TEST(SheetRules, ListsStopAtTwoHundred) {
  for (const auto& l : kLists) {
    RulesFixture fx;
    JsonArray many;
    for (int i = 0; i < 205; ++i)
      many.push_back(json(R"({"range":{"minRow":)" + std::to_string(i) +
                          R"(,"maxRow":0,"minCol":0,"maxCol":0}})"));
    many.push_back(json(R"({"norange":true})"));
    // Setting succeeds although the list is too long: of 205 rules with a range, 200 are kept.
    // Adding to the full list is refused instead.
    ASSERT_TRUE((fx.m.*l.set)(fx.s, JsonValue(many))) << l.name;
    EXPECT_EQ((fx.f().*l.list).size(), 200u) << l.name;
    EXPECT_TRUE(
        (fx.m.*l.add)(fx.s, json(R"({"range":{"minRow":0,"maxRow":0,"minCol":0,"maxCol":0}})"))
            .isNull())
        << l.name;
    // Something other than an array is refused, while an empty array is a valid way to clear the
    // list.
    EXPECT_FALSE((fx.m.*l.set)(fx.s, json("{}"))) << l.name;
    ASSERT_TRUE((fx.m.*l.set)(fx.s, json("[]"))) << l.name;
    EXPECT_TRUE((fx.f().*l.list).empty()) << l.name;
  }
}

TEST(SheetRules, FilterCriteriaFollowTheFilterColumns) {
  RulesFixture fx;
  EXPECT_FALSE(fx.m.setFilterCriteria(fx.s, 1, json(R"({"values":["a"]})")));  // no filter yet
  ASSERT_TRUE(fx.m.setAutoFilter(fx.s, Range{0, 9, 1, 3}, json("null")));
  struct Case {
    const char* name;
    int col;
    const char* criteria;
    bool accepted;
  };
  // The filter covers columns 1 to 3, so 0 and 4 lie just outside. The rows build on each other:
  // column 1 gets criteria and the last row takes them away with null, which leaves only column 2
  // in the stored text below.
  const Case cases[] = {
      {"inside", 2, R"({"values":["a"]})", true},
      {"first column", 1, R"({"top":3})", true},
      {"left of the filter", 0, R"({"values":["a"]})", false},
      {"right of the filter", 4, R"({"values":["a"]})", false},
      {"cleared", 1, "null", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fx.m.setFilterCriteria(fx.s, c.col, json(c.criteria)), c.accepted) << c.name;
  EXPECT_EQ(
      writeJson(fx.f().autoFilter, false),
      R"({"range":{"minRow":0,"maxRow":9,"minCol":1,"maxCol":3},"criteria":{"2":{"values":["a"]}}})");
  // The whole row numbers on the sheet are 3, 4 and 7, which makes the three expected; 1048576 is
  // one past the last row.
  ASSERT_TRUE(fx.m.setFilteredRows(fx.s, json("[3, 4, 4.5, -1, 1048576, 7]")));
  EXPECT_EQ(fx.f().filteredRows.size(), 3u);
  EXPECT_TRUE(fx.m.clearAutoFilter(fx.s));
  EXPECT_TRUE(fx.f().autoFilter.isNull());
  // Clearing reports whether there was a filter, so the second call is false.
  EXPECT_FALSE(fx.m.clearAutoFilter(fx.s));
}

TEST(SheetRules, ObjectUpdatesAreNormalised) {
  RulesFixture fx;
  const std::string id =
      fx.m.addObject(fx.s, json(R"({"type":"shape","text":"hi"})")).get("id")->asString();
  struct Case {
    const char* name;
    const char* patch;
    const char* key;
    const char* expected;
  };
  // Applied one after another to the same object. An unknown type turns into "text" and does not
  // leave the former "shape" in place.
  const Case cases[] = {
      {"width clamped", R"({"width":9999})", "width", "1600"},
      {"zero height is the default", R"({"height":0})", "height", "100"},
      {"unknown type", R"({"type":"video"})", "type", R"("text")"},
      {"free field kept", R"({"text":"there"})", "text", R"("there")"},
      {"anchor clamped", R"({"anchor":{"row":-4,"col":2}})", "anchor",
       R"({"row":0,"col":2,"offsetX":0,"offsetY":0})"},
      {"id fixed", R"({"id":"object-x"})", "id", "ID"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(fx.m.updateObject(fx.s, id, json(c.patch))) << c.name;
    // The id is made at run time, so the table holds the marker ID and the real one is put in
    // here, quoted as JSON.
    const std::string expected = std::string(c.expected) == "ID" ? "\"" + id + "\"" : c.expected;
    EXPECT_EQ(writeJson(*fx.f().objects[0].get(c.key), false), expected) << c.name;
  }
  EXPECT_FALSE(fx.m.updateObject(fx.s, "object-none", json("{}")));
}

TEST(SheetRules, ChartUpdatesGoThroughTheChartModel) {
  RulesFixture fx;
  const std::string id =
      fx.m.addChart(fx.s, Range{0, 4, 0, 1}, json(R"({"type":"bar","title":"T"})"))
          .get("id")
          ->asString();
  ASSERT_TRUE(fx.m.updateChart(fx.s, id,
                               json(R"({"title":"New","zIndex":-3,"anchor":{"row":2,"col":2}})")));
  const JsonValue c = fx.m.chartById(fx.s, id);
  EXPECT_EQ(c.get("title")->asString(), "New");
  // A negative zIndex is raised to 0.
  EXPECT_EQ(c.get("zIndex")->asNumber(), 0);
  EXPECT_EQ(c.get("anchor")->get("row")->asNumber(), 2);
  EXPECT_EQ(c.get("id")->asString(), id);
  // A link to a pivot that does not exist is dropped, as a reload would.
  ASSERT_TRUE(fx.m.updateChart(fx.s, id, json(R"({"sourcePivotId":"pivot-none"})")));
  EXPECT_FALSE(fx.m.chartById(fx.s, id).get("sourcePivotId"));
  // The lock is kept through updates and a reload; anything but true is no lock.
  ASSERT_TRUE(fx.m.updateChart(fx.s, id, json(R"({"locked":true})")));
  EXPECT_TRUE(fx.m.chartById(fx.s, id).get("locked")->isTrue());
  WorkbookModel copy;
  ASSERT_TRUE(copy.load(fx.m.serialize()).ok);
  // Looked up by the old sheet and chart ids, so this also needs both ids to survive saving and
  // loading.
  EXPECT_EQ(copy.chartById(fx.s, id), fx.m.chartById(fx.s, id));
  ASSERT_TRUE(fx.m.updateChart(fx.s, id, json(R"({"locked":"yes"})")));
  EXPECT_FALSE(fx.m.chartById(fx.s, id).get("locked"));
}

}  // namespace
}  // namespace tavro::model
