/*
 * Checks the rules that turn a loose chart record into a complete one, and the palettes,
 * validation issues and editor flags derived from charts. Normalizing fills in defaults, clamps
 * numbers and drops bad list entries, and the colour test relies on such a normalized record.
 * Validation is run on the raw record instead and reports problems as codes tied to a field.
 */
#include <gtest/gtest.h>

#include "tavro/charts/chart_model.hpp"
#include "tavro/model/json_text.hpp"

namespace tavro::charts {
namespace {

JsonValue json(std::string_view text) { return *model::parseJson(text); }
// The shortcut for tests that look at the normalized record; validation tests pass json()
// directly.
JsonValue chart(std::string_view text) { return normalizeWorksheetChart(json(text)); }

TEST(ChartModel, EmptyRecordGetsDefaults) {
  JsonValue c = chart("{}");
  EXPECT_EQ(c.get("type")->asString(), "column");
  EXPECT_EQ(c.get("width")->asNumber(), 440);
  EXPECT_EQ(c.get("height")->asNumber(), 280);
  EXPECT_EQ(c.get("chartStyleId")->asNumber(), 10);
  EXPECT_EQ(c.get("legendPosition")->asString(), "right");
  EXPECT_EQ(c.get("dataLabelMode")->asString(), "none");
  EXPECT_FALSE(c.get("showDataLabels")->asBool());
  // An unset axis bound is present with the value null, so get() finds it and the dereference is
  // valid.
  for (auto k : {"xAxisMinimum", "yAxisMaximum", "secondaryAxisMinorUnit"}) EXPECT_TRUE(c.get(k)->isNull()) << k;
  // An unset zIndex is left out altogether, unlike the axis bounds above.
  EXPECT_FALSE(c.get("zIndex"));
}

TEST(ChartModel, ValuesAreClampedAndCleaned) {
  // One record with many faults at once. Override keys are series:point: "01:3" fails for its
  // leading zero and "32:0" for a series above 31, while 31:9999 is kept.
  JsonValue c = chart(R"({"width":5000,"chartStyleId":0,"seriesColors":["#ABCDEF","red"],"showDataLabels":true,
    "pointLabelOverrides":{"01:3":"a","31:9999":"b","32:0":"c","2:15":"d"},"secondaryAxisSeries":[3,1,3,40,1.5],
    "titleFontStyle":"bold-italic","background":"transparent","type":"nope","chartType":"radar","zIndex":2.7})");
  EXPECT_EQ(c.get("width")->asNumber(), 1200);
  EXPECT_EQ(c.get("chartStyleId")->asNumber(), 1);
  EXPECT_EQ(model::writeJson(*c.get("seriesColors"), false), R"(["#abcdef"])");
  // No mode was given, so showDataLabels alone turns on the value labels.
  EXPECT_EQ(c.get("dataLabelMode")->asString(), "value");
  EXPECT_EQ(model::writeJson(*c.get("pointLabelOverrides"), false), R"({"31:9999":"b","2:15":"d"})");
  // The list [3,1,3,40,1.5] loses the duplicate, the out-of-range 40 and the fraction, and comes
  // out sorted.
  EXPECT_EQ(model::writeJson(*c.get("secondaryAxisSeries"), false), "[1,3]");
  EXPECT_EQ(c.get("titleFontStyle")->asString(), "boldItalic");
  EXPECT_EQ(c.get("chartBackground")->asString(), "transparent");
  // "nope" is no known type, so the chartType field is used instead.
  EXPECT_EQ(c.get("type")->asString(), "radar");
  EXPECT_EQ(c.get("zIndex")->asNumber(), 2);
  EXPECT_EQ(chart(R"({"chartStyleId":99})").get("chartStyleId")->asNumber(), 48);
  // An explicit mode wins over the contradicting flag, and the flag is then corrected to match.
  JsonValue k = chart(R"({"dataLabelMode":"category","showDataLabels":false})");
  EXPECT_EQ(k.get("dataLabelMode")->asString(), "category");
  EXPECT_TRUE(k.get("showDataLabels")->asBool());
  // A scatter chart needs its first column for x, so switching it off has no effect.
  EXPECT_TRUE(chart(R"({"type":"scatter","firstColLabels":false})").get("firstColLabels")->asBool());
}

TEST(ChartModel, StylePalettes) {
  const auto base = chartStylePalette(1);
  EXPECT_EQ(base[0], "#13875a");
  const auto lighter = chartStylePalette(9);
  // Per channel: 0x13 is 19, and 19 + 0.2*(255-19) is about 66, or 0x42.
  EXPECT_EQ(lighter[0], "#429f7b");  // #13875a mixed 20 % toward white
  const auto reversed = chartStylePalette(41);
  EXPECT_EQ(reversed[0], "#65758b");
  // Index 7 holds the base palette's first colour, so the reversed palette ends there with eight
  // colours.
  EXPECT_EQ(reversed[7], "#13875a");
  EXPECT_EQ(chartStylePalette(10)[0], "#5a93c4");  // rotated by one, lightened
  const auto colors = normalizedSeriesColors(chart(R"({"chartStyleId":1,"seriesColors":["#000000"]})"), 10);
  EXPECT_EQ(colors[0], "#000000");
  EXPECT_EQ(colors[1], "#3178b5");
  // The chart's own colour covers index 0 only. The palette continues by position, and 9 mod 8 is
  // 1, the same colour as index 1.
  EXPECT_EQ(colors[9], "#3178b5");  // cycles
}

TEST(ChartModel, PalettesMixOnlyValidColours) {
  const std::vector<std::string_view> given = {"#FF0000", "red", "#12"};
  // The two invalid entries are dropped, not replaced, so the palette has one colour. Lightening
  // by 20 % lifts its zero channels to 51, or 0x33.
  EXPECT_EQ(chartStylePalette(2, given), (std::vector<std::string>{"#ff3333"}));  // one colour, lightened
  // With no valid colour left, the built-in palette is used, so the result is not empty.
  EXPECT_EQ(chartStylePalette(1, {"", "#zzzzzz"}), chartStylePalette(1));
}

TEST(ChartModel, ValidationIssues) {
  // Each issue becomes code@field, and comparing whole lists also fixes their order and rules out
  // extra issues.
  const auto codes = [](std::string_view text) {
    std::vector<std::string> out;
    for (const auto& i : validateWorksheetChart(json(text))) out.push_back(i.code + "@" + i.field);
    return out;
  };
  EXPECT_EQ(codes(R"({"sourceRange":{"minRow":0,"maxRow":0,"minCol":0,"maxCol":0}})"),
            (std::vector<std::string>{"source-too-small@sourceRange"}));
  EXPECT_EQ(codes(R"({"type":"scatter","sourceRange":{"minRow":0,"maxRow":5,"minCol":0,"maxCol":0}})"),
            (std::vector<std::string>{"scatter-needs-xy@sourceRange"}));
  // Rows 0 to 2 are three rows, but the first holds the headers, which leaves two categories.
  EXPECT_EQ(codes(R"({"type":"radar","sourceRange":{"minRow":0,"maxRow":2,"minCol":0,"maxCol":2}})"),
            (std::vector<std::string>{"radar-needs-three-categories@sourceRange"}));
  // Three columns are one of labels and two series, and both are on the secondary axis. Equal
  // minimum and maximum also count as a wrong order.
  EXPECT_EQ(codes(R"({"type":"combo","secondaryAxisSeries":[0,1],"yAxisMinimum":5,"yAxisMaximum":5,
                     "sourceRange":{"minRow":0,"maxRow":4,"minCol":0,"maxCol":2}})"),
            (std::vector<std::string>{"combo-all-secondary@secondaryAxisSeries", "y-axis-order@yAxisMaximum"}));
  // The ends are inclusive, so this is 1000 rows by 51 columns, or 51000 cells.
  EXPECT_EQ(codes(R"({"sourceRange":{"minRow":0,"maxRow":999,"minCol":0,"maxCol":50}})"),
            (std::vector<std::string>{"source-too-large@sourceRange"}));
}

TEST(ChartModel, CapabilityFlags) {
  // The flag is dereferenced unchecked, so each key asked for must exist even when its value is
  // false.
  const auto flag = [](std::string_view type, const char* key, std::string_view mode = "worksheet") {
    return chartEditorCapabilities(type, mode).find(key)->asBool();
  };
  EXPECT_TRUE(flag("pie", "pieLike"));
  EXPECT_FALSE(flag("pie", "gridlines"));
  // The same type and key give different answers by mode: a column chart is stackable when
  // embedded but not on a worksheet.
  EXPECT_FALSE(flag("column", "stackable"));
  EXPECT_TRUE(flag("column", "stackable", "embedded"));
  EXPECT_TRUE(flag("combo", "secondaryAxis"));
  EXPECT_FALSE(flag("radar", "tickPosition"));
  EXPECT_TRUE(flag("bar", "tickPosition"));
  // A scatter chart offers swapping x and y in place of switching rows and columns.
  EXPECT_FALSE(flag("scatter", "switchRowsColumns"));
  EXPECT_TRUE(flag("scatter", "swapXY"));
}

}  // namespace
}  // namespace tavro::charts
