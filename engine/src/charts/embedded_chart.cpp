/*
 * Builds complete embedded chart records, either from a raw embedded chart or by converting a
 * worksheet chart together with its data. The main path settles the chart type first, then the
 * categories, then the series, because the type limits how many series remain and the category
 * count fixes the length of their value lists. The worksheet path resolves colours, widths and
 * line styles per series, assembles an intermediate record and sends it through the main path, so
 * both routes end with the same rules. Options arrive as JSON or as a struct and govern the
 * allowed types, limits and defaults.
 */
#include "tavro/charts/embedded_chart.hpp"

#include <algorithm>
#include <cmath>

#include "chart_fields.hpp"
#include "tavro/charts/chart_model.hpp"
#include "tavro/model/normalize.hpp"

namespace tavro::charts {

using model::clampedNumber;
using model::falseOnlyIfFalse;
using model::JsonArray;
using model::JsonObject;
using model::JsonValue;
using model::textField;
using model::validColor;
using namespace detail;

namespace {

const std::vector<std::string_view> kMarkers = {"none", "circle", "square"};

bool isPieLike(std::string_view type) {
  return type == "pie" || type == "doughnut";
}

bool blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  });
}

// A missing list and an empty one are kept apart: nullopt lets the caller use its default, while
// an empty list counts as given. Items without cell text become empty strings, so the others keep
// their positions.
std::optional<std::vector<std::string>> textList(const JsonValue* v) {
  if (!v || !v->isArray()) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& item : v->asArray()) out.push_back(valueText(item));
  return out;
}

// Clamped as a double before the cast, because a negative double cannot be converted to an
// unsigned type. 7.9 gives 7, and both 0 and -5 give 1.
std::size_t countOption(const JsonValue& options, std::string_view key, std::size_t fallback,
                        std::size_t hi) {
  const JsonValue* v = options.get(key);
  if (!v || !v->isFiniteNumber()) return fallback;
  return static_cast<std::size_t>(
      std::clamp(std::floor(v->asNumber()), 1.0, static_cast<double>(hi)));
}

// Four values per series, to match the four default category names.
JsonArray sampleSeries() {
  const auto sample = [](const char* name, std::initializer_list<int> values) {
    JsonArray list;
    for (int v : values) list.emplace_back(v);
    JsonObject s;
    s.set("name", name);
    s.set("values", std::move(list));
    return JsonValue(std::move(s));
  };
  return {sample("Series 1", {12, 19, 14, 24}), sample("Series 2", {8, 13, 18, 16})};
}

// Takes the chart's own list first, then the one from the options, then the built-in names. The
// result always holds at least one category.
std::vector<std::string> embeddedCategories(const JsonValue& raw,
                                            const EmbeddedChartOptions& options) {
  std::vector<std::string> categories;
  if (auto given = textList(raw.get("categories"))) {
    categories = std::move(*given);
  } else if (options.defaultCategories) {
    categories = *options.defaultCategories;
  } else {
    categories = {"Category 1", "Category 2", "Category 3", "Category 4"};
  }
  // Blanks go before the empty check and the limit, so they use up no places and a list of nothing
  // but blanks ends as "Category 1". With a limit of 2, the list "", "A", "B" keeps both "A" and
  // "B".
  if (options.dropEmptyCategories)
    categories.erase(std::remove_if(categories.begin(), categories.end(),
                                    [](const std::string& c) { return blank(c); }),
                     categories.end());
  if (categories.empty()) categories.emplace_back("Category 1");
  // The inner max keeps one category even if the limit is 0, and the outer min stops resize from
  // adding empty names.
  categories.resize(std::min(categories.size(), std::max<std::size_t>(1, options.maxCategories)));
  return categories;
}

}  // namespace

// Fields set under a condition keep the struct's own defaults when the JSON lacks a usable value,
// while the two limits always receive a number within their range.
EmbeddedChartOptions embeddedChartOptionsFromJson(const JsonValue& options) {
  EmbeddedChartOptions o;
  // An empty array is not the same as a missing one here: it allows no type at all, and the chart
  // then becomes a column chart.
  o.allowedTypes = textList(options.get("allowedTypes"));
  if (const JsonValue* t = options.get("defaultTitle"); t && t->isString())
    o.defaultTitle = t->asString();
  if (const JsonValue* p = options.get("legendPosition"); inList(p, LEGEND_POSITIONS))
    o.legendPosition = p->asString();
  o.defaultCategories = textList(options.get("defaultCategories"));
  o.dropEmptyCategories = model::trueOnlyIfTrue(options.get("dropEmptyCategories"));
  o.maxCategories = countOption(options, "maxCategories", 50, 100000);
  o.maxSeries = countOption(options, "maxSeries", 12, 256);
  if (const JsonValue* s = options.get("defaultSeries"); s && s->isArray())
    o.defaultSeries = s->asArray();
  return o;
}

SeriesOptions seriesOptionsFromJson(const JsonValue& options) {
  SeriesOptions o;
  o.chartType = chartTypeOf(options);
  o.chartStyleId = styleIdOf(options.get("chartStyleId"));
  o.maxSeries = countOption(options, "maxSeries", 12, 256);
  if (const JsonValue* s = options.get("defaultSeries"); s && s->isArray())
    o.defaultSeries = s->asArray();
  return o;
}

// Returns series whose value lists are exactly as long as categories, so a renderer can walk both
// with one index.
JsonArray normalizeSeries(const JsonValue& series, const std::vector<std::string>& categories,
                          const SeriesOptions& options) {
  JsonArray given;
  // An empty array is handled like a missing one. Default series that are set but empty are
  // respected, however, and that is how a caller asks for no sample data.
  if (series.isArray() && !series.asArray().empty()) {
    given = series.asArray();
  } else {
    given = options.defaultSeries ? *options.defaultSeries : sampleSeries();
  }
  // Pie and doughnut charts draw a single series, so the first is kept and the others are dropped
  // whatever the limit says.
  std::size_t keep = std::clamp<std::size_t>(options.maxSeries, 1, 256);
  if (isPieLike(options.chartType)) keep = 1;
  if (given.size() > keep) given.resize(keep);

  // Built once for the whole chart, so series without a valid colour take successive entries of
  // one palette.
  const std::vector<std::string> palette = chartStylePalette(options.chartStyleId);
  JsonArray out;
  for (std::size_t i = 0; i < given.size(); ++i) {
    const JsonValue& s = given[i];
    JsonObject o;
    const JsonValue* name = s.get("name");
    o.set("name", name && name->isString() && !blank(name->asString())
                      ? name->asString()
                      : "Series " + std::to_string(i + 1));
    const JsonArray* values = arrayField(s, "values");
    JsonArray list;
    for (std::size_t j = 0; j < categories.size(); ++j) {
      const JsonValue* v = values && j < values->size() ? &(*values)[j] : nullptr;
      // Missing and non-numeric values become 0, and surplus ones are never read. With 4
      // categories, [5, null, "7"] becomes [5, 0, 0, 0], since number-like text is not parsed.
      list.emplace_back(v && v->isFiniteNumber() ? v->asNumber() : 0.0);
    }
    o.set("values", std::move(list));
    const auto color = validColor(s.get("color"));
    o.set("color", color ? *color : palette[i % palette.size()]);
    // The key is left out unless the reference is an object.
    if (const JsonValue* ref = s.get("colorRef"); ref && ref->isObject()) o.set("colorRef", *ref);
    o.set("lineWidth", clampedNumber(s.get("lineWidth"), 1, 12, 2));
    o.set("lineStyle", pick(s.get("lineStyle"), SERIES_LINE_STYLES, "solid"));
    o.set("marker", pick(s.get("marker"), kMarkers, "circle"));
    // The key is written just when the series supplied an array. Unlike the values, a short list
    // is not padded; a long one is cut at the category count.
    if (const JsonArray* points = arrayField(s, "pointColors")) {
      // Positions matter: point i keeps its colour, an invalid entry falls back to the palette.
      JsonArray colors;
      for (std::size_t j = 0; j < points->size() && j < categories.size(); ++j) {
        const auto c = validColor(&(*points)[j]);
        colors.push_back(c ? JsonValue(*c) : JsonValue(nullptr));
      }
      o.set("pointColors", std::move(colors));
    }
    out.emplace_back(std::move(o));
  }
  return out;
}

// Fills a new record and leaves raw untouched. Series are handled last because they depend on the
// resolved type, style and categories.
JsonObject normalizeEmbeddedChart(const JsonValue& raw, const EmbeddedChartOptions& options) {
  std::vector<std::string_view> allowed;
  if (options.allowedTypes) {
    // Unknown names are ignored. The stored views refer to the entries of CHART_TYPES and not to
    // the strings of the option.
    for (const auto& t : *options.allowedTypes)
      if (std::find(CHART_TYPES.begin(), CHART_TYPES.end(), t) != CHART_TYPES.end())
        allowed.push_back(*std::find(CHART_TYPES.begin(), CHART_TYPES.end(), t));
  } else {
    allowed = CHART_TYPES;
  }
  std::string type;
  // "chartType" is tried first; "type" is consulted when the first is missing, unknown or not
  // allowed.
  for (const char* key : {"chartType", "type"})
    if (type.empty() && inList(raw.get(key), allowed)) type = raw.get(key)->asString();
  // Column is preferred where it is allowed, or where the allowed list is empty; otherwise the
  // first allowed type is taken. With "pie" and "bar" allowed, a raw "line" becomes "pie".
  if (type.empty())
    type = allowed.empty() || std::find(allowed.begin(), allowed.end(), "column") != allowed.end()
               ? std::string("column")
               : std::string(allowed.front());

  JsonObject c;
  c.set("chartType", type);
  c.set("title", textField(raw.get("title"), options.defaultTitle.value_or("Chart"), 160));
  c.set("showTitle", falseOnlyIfFalse(raw.get("showTitle")));
  c.set("pointLabelOverrides", pointLabelOverrides(raw.get("pointLabelOverrides")));
  setAxisFontKeys(c, raw);
  c.set("showLegend", falseOnlyIfFalse(raw.get("showLegend")));
  // The legend sits at the bottom by default, whereas worksheet charts put it on the right.
  c.set("legendPosition", pick(raw.get("legendPosition"), LEGEND_POSITIONS,
                               options.legendPosition.value_or("bottom")));
  c.set("showGridlines", falseOnlyIfFalse(raw.get("showGridlines")));
  c.set("showXAxis", falseOnlyIfFalse(raw.get("showXAxis")));
  c.set("showYAxis", falseOnlyIfFalse(raw.get("showYAxis")));
  for (const char* key : {"xAxisTitle", "yAxisTitle", "secondaryYAxisTitle"})
    c.set(key, textField(raw.get(key), "", 120));
  // The value-axis settings are stored under their own keys and also stand in for missing y-axis
  // settings further down.
  const JsonValue valueMin = finiteOrNull(raw.get("valueAxisMin"));
  const JsonValue valueMax = finiteOrNull(raw.get("valueAxisMax"));
  const JsonValue valueMajor = positiveOrNull(raw.get("valueAxisMajor"));
  const JsonValue valueMinor = positiveOrNull(raw.get("valueAxisMinor"));
  c.set("valueAxisMin", valueMin);
  c.set("valueAxisMax", valueMax);
  c.set("valueAxisMajor", valueMajor);
  c.set("valueAxisMinor", valueMinor);
  // Only null gives way to the fallback, so an explicit yAxisMinimum of 0 wins over a valueAxisMin
  // of 10.
  const auto orElse = [](JsonValue v, const JsonValue& fallback) {
    return v.isNull() ? fallback : v;
  };
  c.set("xAxisMinimum", finiteOrNull(raw.get("xAxisMinimum")));
  c.set("xAxisMaximum", finiteOrNull(raw.get("xAxisMaximum")));
  c.set("yAxisMinimum", orElse(finiteOrNull(raw.get("yAxisMinimum")), valueMin));
  c.set("yAxisMaximum", orElse(finiteOrNull(raw.get("yAxisMaximum")), valueMax));
  c.set("secondaryAxisMinimum", finiteOrNull(raw.get("secondaryAxisMinimum")));
  c.set("secondaryAxisMaximum", finiteOrNull(raw.get("secondaryAxisMaximum")));
  c.set("xAxisMajorUnit", positiveOrNull(raw.get("xAxisMajorUnit")));
  c.set("xAxisMinorUnit", positiveOrNull(raw.get("xAxisMinorUnit")));
  c.set("yAxisMajorUnit", orElse(positiveOrNull(raw.get("yAxisMajorUnit")), valueMajor));
  c.set("yAxisMinorUnit", orElse(positiveOrNull(raw.get("yAxisMinorUnit")), valueMinor));
  c.set("secondaryAxisMajorUnit", positiveOrNull(raw.get("secondaryAxisMajorUnit")));
  c.set("secondaryAxisMinorUnit", positiveOrNull(raw.get("secondaryAxisMinorUnit")));
  c.set("axisTickPosition", pick(raw.get("axisTickPosition"), AXIS_TICK_POSITIONS, "outside"));
  c.set("seriesLineStyle", pick(raw.get("seriesLineStyle"), SERIES_LINE_STYLES, "solid"));
  c.set("seriesTypes", seriesTypesOf(raw));
  c.set("secondaryAxisSeries", secondaryAxisSeriesOf(raw));
  c.set("trendlineTypes", trendlineTypesOf(raw));
  c.set("trendlineOrder", roundedClamp(raw.get("trendlineOrder"), 2, 6, 2));
  c.set("trendlinePeriod", roundedClamp(raw.get("trendlinePeriod"), 2, 100, 2));
  c.set("dataLabelMode", pick(raw.get("dataLabelMode"), DATA_LABEL_MODES, "none"));
  // Other types store "none" even if raw asks for stacking, so a line chart marked "stacked" does
  // not carry a mode it cannot use.
  const bool stackable = type == "column" || type == "bar" || type == "area";
  c.set("stackMode", stackable ? pick(raw.get("stackMode"), STACK_MODES, "none") : "none");
  // Resolved once and used for both the record and the series, so fallback colours match the
  // stored style.
  const double style = styleIdOf(raw.get("chartStyleId"));
  c.set("chartStyleId", style);
  setDesignKeys(c, raw);

  // Must be final before the series are normalized, since their values and point colours are
  // fitted to this count.
  const std::vector<std::string> categories = embeddedCategories(raw, options);
  JsonArray categoryList;
  for (const auto& text : categories) categoryList.emplace_back(text);
  c.set("categories", std::move(categoryList));
  // Carries the resolved type and not the raw one, so the single-series rule also holds when the
  // type came from a fallback.
  SeriesOptions seriesOptions;
  seriesOptions.chartType = type;
  seriesOptions.chartStyleId = style;
  seriesOptions.maxSeries = options.maxSeries;
  seriesOptions.defaultSeries = options.defaultSeries;
  const JsonValue* series = raw.get("series");
  c.set("series",
        normalizeSeries(series ? *series : JsonValue(nullptr), categories, seriesOptions));
  return c;
}

// Per series, the settings of the worksheet chart and of the data are merged here; whatever is
// copied unchecked, such as names and values, is put in order by the final normalizeEmbeddedChart
// call.
JsonObject canonicalEmbeddedFromWorksheet(const JsonValue& chart, const JsonValue& data) {
  // The references taken below point into this record, so it has to stay alive and unchanged until
  // the function returns.
  const JsonValue ws(normalizeWorksheetChart(chart));
  const std::string type = ws.get("type")->asString();
  const JsonArray* dataSeries = arrayField(data, "series");
  const std::size_t count =
      dataSeries ? std::min(dataSeries->size(), kMaxSeriesEntries) : std::size_t{0};
  // Holds exactly count entries, which keeps the later access by series index in range.
  const std::vector<std::string> colors = normalizedSeriesColors(ws, count);
  const JsonArray& chartColors = ws.get("seriesColors")->asArray();
  const JsonArray& colorRefs = ws.get("seriesColorRefs")->asArray();
  const JsonArray& widths = ws.get("seriesLineWidths")->asArray();
  const JsonArray& lineStyles = ws.get("seriesLineStyles")->asArray();

  JsonArray series;
  for (std::size_t i = 0; i < count; ++i) {
    const JsonValue& s = (*dataSeries)[i];
    JsonObject o;
    // Copied as found, of whatever type; a missing name is numbered later and missing values
    // become zeros.
    if (const JsonValue* name = s.get("name")) o.set("name", *name);
    if (const JsonValue* values = s.get("values")) o.set("values", *values);
    // A valid colour on the data series beats the chart's list. Its reference is then taken from
    // that series too, so a colour is not paired with a reference from another source.
    if (const auto own = validColor(s.get("color"))) {
      o.set("color", *own);
      if (const JsonValue* ref = s.get("colorRef"); ref && ref->isObject()) o.set("colorRef", *ref);
    } else {
      o.set("color", colors[i]);
      if (i < chartColors.size() && i < colorRefs.size() && colorRefs[i].isObject())
        o.set("colorRef", colorRefs[i]);
    }
    o.set("marker", pick(s.get("marker"), kMarkers, "circle"));
    // The order is the chart's width for this series, then the data's own, then the chart-wide
    // width. The worksheet range of 1 to 6 applies to the result, although embedded charts accept
    // up to 12.
    const JsonValue* width = i < widths.size() && widths[i].isFiniteNumber() ? &widths[i] : nullptr;
    if (!width && s.get("lineWidth") && s.get("lineWidth")->isFiniteNumber())
      width = s.get("lineWidth");
    if (!width) width = ws.get("seriesLineWidth");
    o.set("lineWidth", clampedNumber(width, 1, 6, 2));
    // Follows the same order as the width: starts from the chart-wide style and lets the chart's
    // entry for this series, or failing that the data's, replace it.
    std::string lineStyle = ws.get("seriesLineStyle")->asString();
    if (i < lineStyles.size() && inList(&lineStyles[i], SERIES_LINE_STYLES)) {
      lineStyle = lineStyles[i].asString();
    } else if (inList(s.get("lineStyle"), SERIES_LINE_STYLES)) {
      lineStyle = s.get("lineStyle")->asString();
    }
    o.set("lineStyle", lineStyle);
    series.emplace_back(std::move(o));
  }
  const JsonArray* categories = arrayField(data, "categories");
  // In a pie-like chart the colour list belongs to slices, so it is resolved per category and
  // stored on the first series, the one that survives normalization. The empty check is required
  // because front() on an empty array is undefined.
  if (isPieLike(type) && !series.empty()) {
    JsonArray points;
    for (const auto& c : normalizedSeriesColors(ws, categories ? categories->size() : 0))
      points.emplace_back(c);
    series.front().asObject().set("pointColors", std::move(points));
  }

  // Starts from a copy of the worksheet record, so settings both records share under one name
  // carry over without being listed here.
  JsonObject raw = ws.asObject();
  raw.set("chartType", type);
  const std::string& title = ws.get("title")->asString();
  // An empty title switches the title off, so that no space is kept for a line without text.
  raw.set("showTitle", ws.get("showTitle")->isTrue() && !title.empty());
  // Bar charts measure their values along x and the other types along y, so the value-axis keys
  // are filled from the matching side: for a bar chart, valueAxisMin takes xAxisMinimum.
  const char* axis = type == "bar" ? "x" : "y";
  const std::string a(axis);
  raw.set("valueAxisMin", *ws.get(a + "AxisMinimum"));
  raw.set("valueAxisMax", *ws.get(a + "AxisMaximum"));
  raw.set("valueAxisMajor", *ws.get(a + "AxisMajorUnit"));
  raw.set("valueAxisMinor", *ws.get(a + "AxisMinorUnit"));
  raw.set("categories", categories ? JsonValue(*categories) : JsonValue(JsonArray{}));
  raw.set("series", std::move(series));

  EmbeddedChartOptions options;
  // Well above the usual default of 50, so longer sheet ranges are not cut to that length.
  options.maxCategories = 1000;
  // Equal to the limit applied to count above, so no series prepared here is lost to the series
  // limit, apart from the pie-like rule.
  options.maxSeries = kMaxSeriesEntries;
  // Matches the default side of worksheet charts; the normalized record already holds a valid
  // position, so this is a second line of defence.
  options.legendPosition = "right";
  options.defaultTitle = "";
  // Sheet data is drawn as it is: a source without series shows no invented sample series.
  options.defaultSeries = JsonArray{};
  return normalizeEmbeddedChart(JsonValue(std::move(raw)), options);
}

}  // namespace tavro::charts
