/*
 * Turns loosely written chart JSON into complete embedded charts and compares the outcome with
 * fixed values. Small helpers parse the literals, run the normalizer and write results back as
 * compact JSON, so a text comparison covers key order as well as values. Table rows cover
 * precedence, limits and fallbacks for chart fields and for a series list on its own. The
 * worksheet tests go through a second entry point that takes a chart and its data separately and
 * has some defaults of its own.
 */
#include <gtest/gtest.h>

#include "tavro/charts/embedded_chart.hpp"
#include "tavro/model/json_text.hpp"

namespace tavro::charts {
namespace {

using model::JsonValue;

// The parse result is dereferenced without a check, so a literal passed here must be valid JSON.
JsonValue json(std::string_view text) {
  return *model::parseJson(text);
}
std::string text(const JsonValue& v) {
  return model::writeJson(v, false);
}
// Options go through their own JSON parser first, so a table row exercises option parsing and
// chart normalization together. The default "{}" leaves the choice of every option to that parser.
JsonValue embedded(std::string_view raw, std::string_view options = "{}") {
  return normalizeEmbeddedChart(json(raw), embeddedChartOptionsFromJson(json(options)));
}

TEST(EmbeddedChart, Defaults) {
  const JsonValue c = embedded("{}");
  EXPECT_EQ(c.get("chartType")->asString(), "column");
  EXPECT_EQ(c.get("title")->asString(), "Chart");
  EXPECT_EQ(c.get("legendPosition")->asString(), "bottom");
  EXPECT_EQ(c.get("dataLabelMode")->asString(), "none");
  EXPECT_EQ(c.get("stackMode")->asString(), "none");
  EXPECT_TRUE(c.get("showXAxis")->isTrue());
  EXPECT_EQ(text(*c.get("categories")), R"(["Category 1","Category 2","Category 3","Category 4"])");
  // The values match the four default categories in length. The whole array is compared as one
  // string, so reordering keys within a series fails here even if the values stay right.
  EXPECT_EQ(text(*c.get("series")),
            R"([{"name":"Series 1","values":[12,19,14,24],"color":"#5a93c4","lineWidth":2,)"
            R"("lineStyle":"solid","marker":"circle"},{"name":"Series 2","values":[8,13,18,16],)"
            R"("color":"#e19c50","lineWidth":2,"lineStyle":"solid","marker":"circle"}])");
  EXPECT_EQ(c.get("chartBorderRadius")->asNumber(), 8);
}

// Rows sharing an input check different fields of one outcome. A pie keeps one of its three
// series, with four zeros because the default categories number four. "stacked" falls back to
// "none" for a line, while an area keeps "percentage". A chartType outside allowedTypes gives way
// to "type", then to the first allowed entry: radar becomes pie when the list is pie, line.
TEST(EmbeddedChart, FieldRules) {
  struct Case {
    const char* raw;
    const char* options;
    // The field to read back. It must exist in the normalized chart because the lookup is
    // dereferenced; an unusable value such as valueAxisMinor -1 is therefore expected as a present
    // key holding null.
    const char* key;
    // Compact JSON, so strings carry their quotes. An empty category list gives one "Category 1",
    // unlike an absent list, which gives four. A yAxisMajorUnit of 0 is passed over for
    // valueAxisMajor 2, whereas a usable yAxisMinimum of 1 beats valueAxisMin -5.
    const char* expected;
  } cases[] = {
      {R"({"type":"pie","series":[{"name":"A"},{"name":"B"},{"name":"C"}]})", "{}", "series",
       R"([{"name":"A","values":[0,0,0,0],"color":"#5a93c4","lineWidth":2,"lineStyle":"solid","marker":"circle"}])"},
      {R"({"chartType":"line","stackMode":"stacked"})", "{}", "stackMode", R"("none")"},
      {R"({"chartType":"area","stackMode":"percentage"})", "{}", "stackMode", R"("percentage")"},
      {R"({"chartType":"radar","type":"bar"})", R"({"allowedTypes":["bar","line"]})", "chartType",
       R"("bar")"},
      {R"({"chartType":"radar"})", R"({"allowedTypes":["pie","line"]})", "chartType", R"("pie")"},
      {"{}", R"({"defaultTitle":"Sales","legendPosition":"top"})", "title", R"("Sales")"},
      {"{}", R"({"legendPosition":"top"})", "legendPosition", R"("top")"},
      {R"({"legendPosition":"left"})", R"({"legendPosition":"top"})", "legendPosition",
       R"("left")"},
      {R"({"categories":["a","",null,3]})", "{}", "categories", R"(["a","","","3"])"},
      {R"({"categories":["a","",null,"b"]})", R"({"dropEmptyCategories":true})", "categories",
       R"(["a","b"])"},
      {R"({"categories":[]})", "{}", "categories", R"(["Category 1"])"},
      {R"({"categories":["a","b","c"]})", R"({"maxCategories":2})", "categories", R"(["a","b"])"},
      {"{}", R"({"defaultCategories":["Q1","Q2"]})", "categories", R"(["Q1","Q2"])"},
      {R"({"valueAxisMin":-5,"valueAxisMajor":2,"yAxisMajorUnit":0})", "{}", "yAxisMinimum", "-5"},
      {R"({"valueAxisMin":-5,"yAxisMinimum":1})", "{}", "yAxisMinimum", "1"},
      {R"({"valueAxisMin":-5,"valueAxisMajor":2,"yAxisMajorUnit":0})", "{}", "yAxisMajorUnit", "2"},
      {R"({"valueAxisMinor":-1})", "{}", "yAxisMinorUnit", "null"},
      {R"({"dataLabelMode":"percentage","showDataLabels":false})", "{}", "dataLabelMode",
       R"("percentage")"},
      {R"({"borderWidth":40,"radius":3})", "{}", "chartBorderWidth", "12"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text(*embedded(c.raw, c.options).get(c.key)), c.expected)
        << c.raw << " " << c.options;
}

TEST(EmbeddedChart, SeriesRules) {
  // Three categories fix the length of values and pointColors: [1,"2",null,4] becomes [1,0,0],
  // since numeric text is not converted and the fourth entry is cut. In pointColors, "red" becomes
  // null instead of being removed, which keeps later colours on their own points.
  const std::vector<std::string> categories = {"a", "b", "c"};
  struct Case {
    const char* series;
    const char* options;
    const char* expected;
  } cases[] = {
      {R"([{"name":" ","values":[1,"2",null,4],"color":"#ABCDEF","lineWidth":40,"lineStyle":"dot",)"
       R"("marker":"star","colorRef":{"theme":3},"pointColors":["#000000","red","#FFFFFF","#111111"]}])",
       R"({"chartStyleId":1})",
       R"([{"name":"Series 1","values":[1,0,0],"color":"#abcdef","colorRef":{"theme":3},"lineWidth":12,)"
       R"("lineStyle":"dot","marker":"circle","pointColors":["#000000",null,"#ffffff"]}])"},
      {R"([{"name":"A"},{"name":"B"},{"name":"C"}])", R"({"maxSeries":2,"chartStyleId":1})",
       R"([{"name":"A","values":[0,0,0],"color":"#13875a","lineWidth":2,"lineStyle":"solid","marker":"circle"},)"
       R"({"name":"B","values":[0,0,0],"color":"#3178b5","lineWidth":2,"lineStyle":"solid","marker":"circle"}])"},
      {"[]", R"({"defaultSeries":[{"name":"D","values":[7]}],"chartStyleId":1})",
       R"([{"name":"D","values":[7,0,0],"color":"#13875a","lineWidth":2,"lineStyle":"solid","marker":"circle"}])"},
      {"[]", R"({"defaultSeries":[]})", "[]"},
  };
  // An explicitly empty defaultSeries is respected, so the last row yields no series, while a
  // default with one value is padded with zeros like ordinary input.
  for (const auto& c : cases) {
    const JsonValue series = json(c.series);
    EXPECT_EQ(text(normalizeSeries(series, categories, seriesOptionsFromJson(json(c.options)))),
              c.expected)
        << c.series;
  }
}

TEST(EmbeddedChart, FromWorksheetChart) {
  const JsonValue data = json(R"({"categories":["Jan","Feb"],"series":[
      {"name":"North","values":[10,null]},{"name":"South","values":[4,5],"color":"#010203"},
      {"name":"East","values":[1,2],"marker":"square","lineWidth":5,"lineStyle":"dash"}]})");
  // A bar chart has its value axis running horizontally, so the x limits -1 and 9 become the value
  // limits and yAxisMinimum 100 is ignored.
  const JsonValue c = canonicalEmbeddedFromWorksheet(
      json(R"({"type":"bar","title":"Sales","showTitle":false,"xAxisMinimum":-1,"xAxisMaximum":9,
              "yAxisMinimum":100,"seriesColors":["#ff0000"],"seriesColorRefs":[{"theme":1}],
              "seriesLineWidths":[null,4],"seriesLineStyles":["dot"],"seriesLineWidth":3,
              "legendPosition":"top","chartStyleId":1})"),
      data);
  EXPECT_EQ(c.get("chartType")->asString(), "bar");
  EXPECT_EQ(c.get("title")->asString(), "Sales");
  EXPECT_FALSE(c.get("showTitle")->asBool());
  EXPECT_EQ(c.get("valueAxisMin")->asNumber(), -1);
  EXPECT_EQ(c.get("valueAxisMax")->asNumber(), 9);
  EXPECT_EQ(c.get("legendPosition")->asString(), "top");
  EXPECT_EQ(text(*c.get("categories")), R"(["Jan","Feb"])");
  // Line width shows the lookup order. North has null in the per-series list and takes the shared
  // 3, South takes 4 from the list, and East, beyond the list's end, keeps its own 5 over the
  // shared 3. East also has no colour of its own or in seriesColors, so it gets the third colour
  // of the chart style.
  EXPECT_EQ(
      text(*c.get("series")),
      R"([{"name":"North","values":[10,0],"color":"#ff0000","colorRef":{"theme":1},"lineWidth":3,)"
      R"("lineStyle":"dot","marker":"circle"},)"
      R"({"name":"South","values":[4,5],"color":"#010203","lineWidth":4,"lineStyle":"solid","marker":"circle"},)"
      R"({"name":"East","values":[1,2],"color":"#d98324","lineWidth":5,"lineStyle":"dash","marker":"square"}])");

  // Without a type the y limits feed the value axis, so 2 wins over the x value -1. An empty title
  // is kept as empty and hides the title, instead of becoming "Chart".
  const JsonValue column = canonicalEmbeddedFromWorksheet(
      json(R"({"title":"","yAxisMinimum":2,"xAxisMinimum":-1})"), data);
  EXPECT_EQ(column.get("valueAxisMin")->asNumber(), 2);
  EXPECT_EQ(column.get("title")->asString(), "");
  EXPECT_FALSE(column.get("showTitle")->asBool());
  EXPECT_EQ(column.get("legendPosition")->asString(), "right");

  const JsonValue pie = canonicalEmbeddedFromWorksheet(
      json(R"({"type":"pie","title":"Share","chartStyleId":1,"seriesColors":["#000000"]})"), data);
  EXPECT_TRUE(pie.get("showTitle")->asBool());
  // An assertion that stops the test, because the next line indexes the first series.
  ASSERT_EQ(pie.get("series")->asArray().size(), 1u);
  // In a pie, seriesColors applies to points: the first slice takes #000000 and the second falls
  // back to the style's second colour.
  EXPECT_EQ(text(*pie.get("series")->asArray()[0].get("pointColors")), R"(["#000000","#3178b5"])");
}

TEST(EmbeddedChart, FromWorksheetChartWithoutData) {
  const JsonValue c =
      canonicalEmbeddedFromWorksheet(json("{}"), json(R"({"categories":[],"series":[]})"));
  // An empty series list from a worksheet stays empty; the two sample series of a direct default
  // chart must not appear as if they were data.
  EXPECT_EQ(text(*c.get("series")), "[]");
  EXPECT_EQ(text(*c.get("categories")), R"(["Category 1"])");
}

TEST(EmbeddedChart, FromWorksheetChartKeepsManyCategoriesAndSeries) {
  std::string categories, series;
  // The comma is put before every entry but the first, which keeps the generated array valid JSON.
  for (int i = 0; i < 1200; ++i) categories += (i ? ",\"c" : "\"c") + std::to_string(i) + "\"";
  for (int i = 0; i < 40; ++i) series += std::string(i ? "," : "") + R"({"name":"s","values":[1]})";
  const JsonValue c = canonicalEmbeddedFromWorksheet(
      json("{}"), json(R"({"categories":[)" + categories + R"(],"series":[)" + series + "]}"));
  // Input above the limits is cut, not refused: 1200 categories become 1000 and 40 series become
  // 32.
  EXPECT_EQ(c.get("categories")->asArray().size(), 1000u);
  EXPECT_EQ(c.get("series")->asArray().size(), 32u);
}

}  // namespace
}  // namespace tavro::charts
