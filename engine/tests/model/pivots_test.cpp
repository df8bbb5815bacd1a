/*
 * Exercises pivots and their controls through WorkbookModel: adding, updating, removing, and the
 * links that charts and controls hold to a pivot. Refused additions come back as a null JsonValue
 * and refused updates or removals as false, and the tests read the stored record back to see what
 * was kept. PivotFixture supplies a sheet with one valid pivot. The table-driven tests build a new
 * model or fixture for each case where a case could disturb the next.
 */
#include <gtest/gtest.h>

#include "tavro/model/json_text.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::model {
namespace {

// The parse result is dereferenced without a check, so callers must pass valid JSON.
JsonValue json(std::string_view text) {
  return *parseJson(text);
}

// Source A1:C10 (three fields) with one pivot summing field 2.
struct PivotFixture {
  // Member order matters: s, pivot and pid are initialised in declaration order, and each reads
  // members declared before it.
  WorkbookModel m;
  std::string s = m.sheetIds()[0];
  Range source{0, 9, 0, 2};
  JsonValue pivot = m.addPivot(s, source, json(R"({"rows":[0],"values":[{"field":2}]})"));
  std::string pid = pivot.get("id")->asString();
  std::size_t controls() const { return m.sheetById(s)->features->pivotControls.size(); }
};

TEST(Pivots, AddRefusesShortSourcesAndMissingValues) {
  struct Case {
    const char* name;
    Range source;
    const char* options;
    bool accepted;
  };
  // Columns 0 to 2 give the fields 0, 1 and 2, so field 3 is the first one outside. A field must
  // also be a whole number, and the source needs more than one row.
  const Case cases[] = {
      {"valid", {0, 9, 0, 2}, R"({"values":[{"field":2}]})", true},
      {"one row", {0, 0, 0, 2}, R"({"values":[{"field":2}]})", false},
      {"no values", {0, 9, 0, 2}, R"({"rows":[0]})", false},
      {"value field outside", {0, 9, 0, 2}, R"({"values":[{"field":3}]})", false},
      {"fractional field", {0, 9, 0, 2}, R"({"values":[{"field":1.5}]})", false},
      {"unknown source sheet",
       {0, 9, 0, 2},
       R"({"sourceSheetId":"sheet-x","values":[{"field":0}]})",
       false},
  };
  for (const auto& c : cases) {
    WorkbookModel m;
    const JsonValue p = m.addPivot(m.sheetIds()[0], c.source, json(c.options));
    EXPECT_EQ(!p.isNull(), c.accepted) << c.name;
  }
}

TEST(Pivots, AddFillsDefaults) {
  PivotFixture f;
  const JsonValue& p = f.pivot;
  EXPECT_EQ(p.get("name")->asString(), "Pivot1");
  EXPECT_EQ(p.get("sourceSheetId")->asString(), f.s);
  // The source ends at row 9, and the default destination is row 11, which leaves row 10 empty
  // between them.
  EXPECT_EQ(writeJson(*p.get("destination"), false), R"({"row":11,"col":0})");
  EXPECT_EQ(p.get("values")->asArray()[0].get("aggregate")->asString(), "sum");
  EXPECT_TRUE(p.get("showGrandTotals")->isTrue());
  // Adding a pivot does not work out its output. The range stays null until setPivotOutputRange
  // supplies it.
  EXPECT_TRUE(p.get("outputRange")->isNull());
  const JsonValue second =
      f.m.addPivot(f.s, f.source, json(R"({"values":[{"field":0,"aggregate":"count"}]})"));
  EXPECT_EQ(second.get("name")->asString(), "Pivot2");
}

TEST(Pivots, UpdateNormalisesAndRefusesWhatWouldNotSurvive) {
  struct Case {
    const char* name;
    const char* patch;
    bool accepted;
    const char* key;
    const char* expected;
  };
  // Bad entries are repaired where something usable remains: [1,1,7] loses the repeat and the
  // field 7 that lies outside the source, and "median" falls back to "sum". A patch that leaves no
  // values is refused and the old list stays. A patch to the id is accepted but has no effect.
  const Case cases[] = {
      {"rows deduplicated", R"({"rows":[1,1,7]})", true, "rows", "[1]"},
      {"aggregate defaulted", R"({"values":[{"field":1,"aggregate":"median"}]})", true, "values",
       R"([{"field":1,"aggregate":"sum"}])"},
      {"no values left", R"({"values":[]})", false, "values", R"([{"field":2,"aggregate":"sum"}])"},
      {"name changed", R"({"name":"N"})", true, "name", R"("N")"},
      {"id fixed", R"({"id":"pivot-other"})", true, "id", "ID"},
      {"grand totals off", R"({"showGrandTotals":false})", true, "showGrandTotals", "false"},
  };
  for (const auto& c : cases) {
    PivotFixture f;
    EXPECT_EQ(f.m.updatePivot(f.s, f.pid, json(c.patch)), c.accepted) << c.name;
    const JsonValue p = f.m.pivotById(f.s, f.pid);
    ASSERT_FALSE(p.isNull()) << c.name;
    // "ID" is a marker for the fixture's pivot id, which is not known until the model has made it.
    // The quotes are added because the comparison is on JSON text.
    const std::string expected = std::string(c.expected) == "ID" ? "\"" + f.pid + "\"" : c.expected;
    EXPECT_EQ(writeJson(*p.get(c.key), false), expected) << c.name;
  }
}

TEST(Pivots, OutputRangeMovesChartsThatFollowThePivot) {
  PivotFixture f;
  const Range out{11, 15, 0, 1};
  ASSERT_TRUE(f.m.setPivotOutputRange(f.s, f.pid, out));
  // The chart gets no range of its own, so the pivot's output is the range it has to follow.
  const JsonValue chart =
      f.m.addChart(f.s, std::nullopt, json(R"({"sourcePivotId":")" + f.pid + R"("})"));
  ASSERT_FALSE(chart.isNull());
  ASSERT_TRUE(f.m.setPivotOutputRange(f.s, f.pid, Range{11, 20, 0, 2}));
  const JsonValue moved = f.m.chartById(f.s, chart.get("id")->asString());
  EXPECT_EQ(normalizeRange(*moved.get("sourceRange")), (Range{11, 20, 0, 2}));
}

TEST(Pivots, ControlAnchorSitsBesideTheOutput) {
  struct Case {
    const char* name;
    std::optional<Range> output;
    double col;
  };
  // The column is three past the end of the output: an output ending in column 2 gives 5. Without
  // an output the same step is taken from destination column 0 and gives 3. The row is the pivot's
  // destination row, 11, in both cases.
  const Case cases[] = {{"without output", std::nullopt, 3},
                        {"output three wide", Range{11, 15, 0, 2}, 5}};
  for (const auto& c : cases) {
    PivotFixture f;
    if (c.output) f.m.setPivotOutputRange(f.s, f.pid, c.output);
    const JsonValue ctl =
        f.m.addPivotControl(f.s, json(R"({"pivotIds":[")" + f.pid + R"("],"field":0})"));
    ASSERT_FALSE(ctl.isNull()) << c.name;
    EXPECT_EQ(ctl.get("anchor")->get("row")->asNumber(), 11) << c.name;
    EXPECT_EQ(ctl.get("anchor")->get("col")->asNumber(), c.col) << c.name;
    EXPECT_EQ(ctl.get("width")->asNumber(), 190) << c.name;
  }
}

TEST(Pivots, ControlNeedsAPivotOfTheSheetAndAValidField) {
  PivotFixture f;
  const std::string other = f.m.addSheet("Other");
  // This pivot has six fields, so the control below that asks it for field 0 can be refused just
  // for pointing at another sheet.
  const JsonValue elsewhere =
      f.m.addPivot(other, Range{0, 9, 0, 5}, json(R"({"values":[{"field":5}]})"));
  struct Case {
    const char* name;
    std::string options;
    bool accepted;
  };
  const Case cases[] = {
      {"valid timeline", R"({"type":"timeline","pivotIds":[")" + f.pid + R"("],"field":1})", true},
      {"no pivots", R"({"field":0})", false},
      {"pivot of another sheet",
       R"({"pivotIds":[")" + elsewhere.get("id")->asString() + R"("],"field":0})", false},
      {"field beyond the source", R"({"pivotIds":[")" + f.pid + R"("],"field":3})", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(!f.m.addPivotControl(f.s, json(c.options)).isNull(), c.accepted) << c.name;
  // One of the four cases was accepted, so the refused ones must have stored nothing.
  EXPECT_EQ(f.controls(), 1u);
}

TEST(Pivots, RemovingAPivotUnlinksChartsAndDropsOrphanControls) {
  PivotFixture f;
  const std::string second =
      f.m.addPivot(f.s, f.source, json(R"({"values":[{"field":1}]})")).get("id")->asString();
  // The output range is set before a chart without a range of its own is linked to the pivot.
  f.m.setPivotOutputRange(f.s, f.pid, Range{11, 15, 0, 1});
  const std::string chart =
      f.m.addChart(f.s, std::nullopt, json(R"({"sourcePivotId":")" + f.pid + R"("})"))
          .get("id")
          ->asString();
  // This control depends on the first pivot alone, while the next one lists both. Removing the
  // first pivot must delete this one and merely shorten the list of the other.
  const std::string only =
      f.m.addPivotControl(f.s, json(R"({"pivotIds":[")" + f.pid + R"("],"field":0})"))
          .get("id")
          ->asString();
  const std::string both = f.m.addPivotControl(f.s, json(R"({"pivotIds":[")" + f.pid + R"(",")" +
                                                         second + R"("],"field":0})"))
                               .get("id")
                               ->asString();
  ASSERT_TRUE(f.m.removePivot(f.s, f.pid));
  // The key itself is removed rather than set to null, so get returns a null pointer.
  EXPECT_FALSE(f.m.chartById(f.s, chart).get("sourcePivotId"));
  EXPECT_TRUE(f.m.pivotControlById(f.s, only).isNull());
  EXPECT_EQ(writeJson(*f.m.pivotControlById(f.s, both).get("pivotIds"), false),
            "[\"" + second + "\"]");
  EXPECT_FALSE(f.m.removePivot(f.s, f.pid));
  EXPECT_TRUE(f.m.removePivotControl(f.s, both));
  EXPECT_EQ(f.controls(), 0u);
}

TEST(Pivots, UpdateControlKeepsItLinked) {
  PivotFixture f;
  const std::string id =
      f.m.addPivotControl(f.s, json(R"({"pivotIds":[")" + f.pid + R"("],"field":0})"))
          .get("id")
          ->asString();
  // The width of 5000 is cut to the upper limit of 800 without refusing the patch.
  EXPECT_TRUE(f.m.updatePivotControl(
      f.s, id, json(R"({"caption":"Region","selected":["North"],"width":5000})")));
  const JsonValue c = f.m.pivotControlById(f.s, id);
  EXPECT_EQ(c.get("caption")->asString(), "Region");
  EXPECT_EQ(c.get("width")->asNumber(), 800);
  EXPECT_FALSE(f.m.updatePivotControl(f.s, id, json(R"({"pivotIds":[]})")));
  EXPECT_FALSE(f.m.updatePivotControl(f.s, id, json(R"({"field":9})")));
  // c was read after the accepted update, so equality shows that the two refused patches changed
  // nothing, not even in part.
  EXPECT_EQ(f.m.pivotControlById(f.s, id), c);
}

}  // namespace
}  // namespace tavro::model
