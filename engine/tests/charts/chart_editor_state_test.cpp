/*
 * Checks what the chart editor shows for each series and the texts derived from a chart: data
 * labels and the accessibility description. Chart records and data are written as JSON, run
 * through the functions and compared as compact JSON or short strings. Many inputs leave out or
 * spoil a setting on purpose, so the expected output shows which fallback applies: the chart-wide
 * value, the palette or a fixed default.
 */
#include <gtest/gtest.h>

#include "tavro/charts/chart_editor_state.hpp"
#include "tavro/charts/chart_text.hpp"
#include "tavro/model/json_text.hpp"

namespace tavro::charts {
namespace {

using model::JsonValue;

// Dereferenced without a check, so a typing error in a test's JSON is not reported as a normal
// test failure.
JsonValue json(std::string_view text) {
  return *model::parseJson(text);
}
std::string text(const JsonValue& v) {
  return model::writeJson(v, false);
}

// Three categories and three series, so both kinds of chart list three entries. The empty second
// name forces the fallback "Series 2".
const char* kData =
    R"({"categories":["Jan","Feb","Mar"],"series":[{"name":"North"},{"name":""},{"name":"West"}]})";

TEST(ChartEditorState, SeriesEntries) {
  // The per-series lists are shorter than the series or hold null, so each entry mixes own and
  // fallback settings. Widths [null,5] with the chart-wide 3 give 3, 5, 3. Colours are the given
  // red, then the palette's second and third. A missing line style is solid, a missing trendline
  // none, and secondaryAxisSeries names positions from zero, so [2] marks West.
  const auto state = chartSeriesEditorState(
      json(R"({"type":"combo","chartStyleId":1,"seriesColors":["#ff0000"],"seriesTypes":["line"],
              "secondaryAxisSeries":[2],"trendlineTypes":["none","linear"],"seriesLineWidths":[null,5],
              "seriesLineStyles":["dash"],"seriesLineWidth":3})"),
      json(kData));
  EXPECT_EQ(
      text(state),
      R"([{"index":0,"label":"North","color":"#ff0000","seriesType":"line","secondaryAxis":false,)"
      R"("trendline":"none","lineWidth":3,"lineStyle":"dash","lineEditable":true,"typeEditable":true,)"
      R"("secondaryAxisEditable":true,"trendlineEditable":true},)"
      R"({"index":1,"label":"Series 2","color":"#3178b5","seriesType":"line","secondaryAxis":false,)"
      R"("trendline":"linear","lineWidth":5,"lineStyle":"solid","lineEditable":true,"typeEditable":true,)"
      R"("secondaryAxisEditable":true,"trendlineEditable":true},)"
      R"({"index":2,"label":"West","color":"#d98324","seriesType":"line","secondaryAxis":true,)"
      R"("trendline":"none","lineWidth":3,"lineStyle":"solid","lineEditable":true,"typeEditable":true,)"
      R"("secondaryAxisEditable":true,"trendlineEditable":true}])");
}

TEST(ChartEditorState, KindsOfChart) {
  // A pie lists its categories, hence the label Jan where the others start with North. The four
  // digits are the line, type, secondary axis and trendline flags in that order: a line chart's
  // 1001 allows line style and trendline, a radar's 1000 only line style.
  struct Case {
    const char* chart;
    const char* palette;  // empty for the chart's own palette
    std::size_t count;
    const char* first;  // the first entry's label, colour, series type and the editable flags
  } cases[] = {
      {R"({"type":"pie","seriesColors":["#00ff00"]})", "", 3, "Jan #00ff00 column 0000"},
      {R"({"type":"column"})", "", 3, "North #5a93c4 column 0000"},
      {R"({"type":"line"})", R"(["#111111","bad"])", 3, "North #111111 column 1001"},
      {R"({"type":"radar"})", "", 3, "North #5a93c4 column 1000"},
  };
  for (const auto& c : cases) {
    // Left unset, the colours come from the chart's own style; a given palette replaces it, as
    // #111111 shows for the line chart.
    std::optional<std::vector<std::string>> palette;
    if (*c.palette) {
      palette.emplace();
      // Named so that the array stays alive while the loop walks it.
      const JsonValue given = json(c.palette);
      for (const auto& p : given.asArray()) palette->push_back(p.asString());
    }
    const auto state = chartSeriesEditorState(json(c.chart), json(kData), palette);
    // ASSERT and not EXPECT, because state[0] is read next and an empty list would have no such
    // element.
    ASSERT_EQ(state.size(), c.count) << c.chart;
    const JsonValue& e = state[0];
    // The key is dereferenced unchecked, so an entry must carry every flag, false ones included.
    const auto bit = [&](const char* key) { return e.get(key)->isTrue() ? "1" : "0"; };
    EXPECT_EQ(e.get("label")->asString() + " " + e.get("color")->asString() + " " +
                  e.get("seriesType")->asString() + " " + bit("lineEditable") +
                  bit("typeEditable") + bit("secondaryAxisEditable") + bit("trendlineEditable"),
              c.first)
        << c.chart;
  }
}

TEST(ChartEditorState, AtMostThirtyTwoEntries) {
  std::string categories;
  // The comma goes before each item but the first. One operand is made a std::string because two
  // literals cannot be added.
  for (int i = 0; i < 40; ++i) categories += std::string(i ? "," : "") + "\"c\"";
  // A doughnut lists categories, so 40 of them would give 40 entries without the limit.
  EXPECT_EQ(chartSeriesEditorState(json(R"({"type":"doughnut"})"),
                                   json(R"({"categories":[)" + categories + "]}"))
                .size(),
            32u);
}

TEST(ChartEditorState, SeriesStyleState) {
  // Here the settings are read from the chart's own series list. The colour is lowercased and the
  // width 20 is cut to 12. In the second entry the unknown marker "hex" becomes circle, and the
  // width "4" is text and not a number, so it falls back to 3.
  EXPECT_EQ(
      text(chartSeriesStyleState(json(
          R"({"chartStyleId":1,"series":[{"name":"A","color":"#ABCDEF","marker":"square","lineWidth":20},
                         {"marker":"hex","lineWidth":"4"}]})"))),
      R"([{"name":"A","color":"#abcdef","marker":"square","lineWidth":12},)"
      R"({"name":"Series 2","color":"#3178b5","marker":"circle","lineWidth":3}])");
  // A chart without a series list gives an empty list, not null.
  EXPECT_EQ(text(chartSeriesStyleState(json("{}"))), "[]");
}

TEST(ChartText, DataLabelText) {
  // Percentages divide by total if given, even if it is 0, which yields 0% and not the 100% that
  // seriesValues [1] would give. Otherwise the positive numbers are summed: [1,-4,2,null] makes 3,
  // so 1 is 33%. A zero sum gives 0% instead of a division by zero. 1 of 8 is 12.5 and rounds up
  // to 13%. In category mode x stands in for a missing category.
  struct Case {
    const char* chart;
    const char* context;
    const char* expected;
  } cases[] = {
      {"{}", R"({"value":5})", ""},
      {R"({"showDataLabels":true})", R"({"value":2.5})", "2.5"},
      {R"({"dataLabelMode":"value"})", R"({"value":null})", ""},
      {R"({"dataLabelMode":"category"})", R"({"value":5,"category":"Jan"})", "Jan"},
      {R"({"dataLabelMode":"category"})", R"({"value":5,"x":1.5})", "1.5"},
      {R"({"dataLabelMode":"percentage"})", R"({"value":1,"total":3})", "33%"},
      {R"({"dataLabelMode":"percentage"})", R"({"value":1,"seriesValues":[1,-4,2,null]})", "33%"},
      {R"({"dataLabelMode":"percentage"})", R"({"value":1,"values":[1,1,2,"x"]})", "25%"},
      {R"({"dataLabelMode":"percentage"})", R"({"value":1,"total":0,"seriesValues":[1]})", "0%"},
      {R"({"dataLabelMode":"percentage"})", R"({"value":0,"seriesValues":[-1,0]})", "0%"},
      {R"({"dataLabelMode":"percentage"})", R"({"value":1,"total":8})", "13%"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(worksheetDataLabelText(json(c.chart), json(c.context)), c.expected)
        << c.chart << " " << c.context;
}

TEST(ChartText, AccessibilityMetadata) {
  // Counts come from the data, or from the chart's own lists if the data is null, as in the
  // doughnut case. Without a title the label starts at the type, with no dash. The title is
  // trimmed, the chart word is lowercased after the type label, and a count of one takes the
  // singular: "1 category".
  struct Case {
    const char* chart;
    const char* data;
    const char* options;
    const char* expected;
  } cases[] = {
      {R"({"title":"Sales","xAxisTitle":"Month","yAxisTitle":"Sales"})",
       R"({"categories":["a","b","c","d"],"series":[{},{}]})", "{}",
       R"({"role":"img","type":"column","title":"Sales","seriesCount":2,"categoryCount":4,)"
       R"("ariaLabel":"Sales — Column chart","description":"2 series; 4 categories; X: Month; Y: Sales"})"},
      {R"({"chartType":"doughnut","secondaryYAxisTitle":"Rate","categories":["a"],"series":[{}]})",
       "null", "{}",
       R"({"role":"img","type":"doughnut","title":"","seriesCount":1,"categoryCount":1,)"
       R"("ariaLabel":"Doughnut chart","description":"1 series; 1 category; Secondary Y: Rate"})"},
      {R"({"type":"line","title":" Rast "})", "{}",
       R"({"typeLabel":"Linijski","chartWord":"Grafikon"})",
       R"({"role":"img","type":"line","title":"Rast","seriesCount":0,"categoryCount":0,)"
       R"("ariaLabel":"Rast — Linijski grafikon","description":"0 series; 0 categories"})"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text(chartAccessibilityMetadata(json(c.chart), json(c.data), json(c.options))),
              c.expected)
        << c.chart;
}

}  // namespace
}  // namespace tavro::charts
