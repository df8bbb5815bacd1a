#include "tavro/charts/chart_model.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "tavro/model/normalize.hpp"

namespace tavro::charts {

using model::clampedNumber;
using model::JsonArray;
using model::colorField;
using model::cutText;
using model::falseOnlyIfFalse;
using model::jsRound;
using model::textField;
using model::trueOnlyIfTrue;
using model::validColor;

const std::vector<std::string_view> CHART_TYPES = {"column",   "bar",     "line",  "pie",  "area",
                                                   "doughnut", "scatter", "combo", "radar"};
const std::vector<std::string_view> BASIC_CHART_TYPES = {"column", "bar", "line", "pie"};
const std::vector<std::string_view> LEGEND_POSITIONS = {"right", "left", "top", "bottom"};
const std::vector<std::string_view> DATA_LABEL_MODES = {"none", "value", "percentage",
                                                        "category"};
const std::vector<std::string_view> STACK_MODES = {"none", "stacked", "percentage"};
const std::vector<std::string_view> SERIES_LINE_STYLES = {"solid", "dash", "dot"};
const std::vector<std::string_view> TRENDLINE_TYPES = {
    "none", "linear", "exponential", "logarithmic", "polynomial", "movingAverage"};
const std::vector<std::string_view> AXIS_TICK_POSITIONS = {"outside", "inside", "cross", "none"};
const std::vector<std::string_view> SERIES_TYPES = {"column", "line"};
const std::vector<std::string_view> DEFAULT_PALETTE = {"#13875a", "#3178b5", "#d98324",
                                                       "#c64e5b", "#7c5cc4", "#2497a8",
                                                       "#8b6f47", "#65758b"};

namespace {

constexpr std::size_t kMaxSeriesEntries = 32;

bool inList(const JsonValue* v, const std::vector<std::string_view>& list) {
  return v && v->isString() && std::find(list.begin(), list.end(), v->asString()) != list.end();
}

std::string pick(const JsonValue* v, const std::vector<std::string_view>& list,
                 std::string_view fallback) {
  return inList(v, list) ? v->asString() : std::string(fallback);
}

std::string fontFamily(const JsonValue* v, std::string_view fallback) {
  if (v && v->isString() && !v->asString().empty() && v->asString().size() <= 120)
    return v->asString();
  return std::string(fallback);
}

JsonValue finiteOrNull(const JsonValue* v) {
  if (v && v->isFiniteNumber()) return v->asNumber();
  return nullptr;
}

JsonValue positiveOrNull(const JsonValue* v) {
  if (v && v->isFiniteNumber() && v->asNumber() > 0) return v->asNumber();
  return nullptr;
}

const JsonArray* arrayField(const JsonValue& raw, std::string_view key) {
  const JsonValue* v = raw.get(key);
  return v && v->isArray() ? &v->asArray() : nullptr;
}

bool isCanonicalIndex(std::string_view s, long maxValue) {
  if (s.empty() || s.size() > 5) return false;
  if (s.size() > 1 && s[0] == '0') return false;
  long n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return n <= maxValue;
}

JsonObject pointLabelOverrides(const JsonValue* v) {
  JsonObject out;
  if (!v || !v->isObject()) return out;
  std::size_t examined = 0;
  for (const auto& m : v->asObject().members()) {
    if (examined++ >= 1000) break;
    const auto colon = m.key.find(':');
    if (colon == std::string::npos) continue;
    if (!isCanonicalIndex(std::string_view(m.key).substr(0, colon), 31) ||
        !isCanonicalIndex(std::string_view(m.key).substr(colon + 1), 9999))
      continue;
    if (!m.value.isString()) continue;
    out.set(m.key, cutText(m.value.asString(), 100));
  }
  return out;
}

std::string dataLabelMode(const JsonValue& raw) {
  const JsonValue* mode = raw.get("dataLabelMode");
  if (inList(mode, DATA_LABEL_MODES)) return mode->asString();
  return trueOnlyIfTrue(raw.get("showDataLabels")) ? "value" : "none";
}

std::string chartTypeFrom(const JsonValue& raw, std::initializer_list<std::string_view> keys) {
  for (auto k : keys)
    if (inList(raw.get(k), CHART_TYPES)) return raw.get(k)->asString();
  return "column";
}

int mixChannel(int c, int target, double t) {
  return static_cast<int>(jsRound(c + (target - c) * t));
}

std::string mix(std::string_view hex, int target, double t) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "#";
  for (int i = 0; i < 3; ++i) {
    const int c = std::stoi(std::string(hex.substr(1 + 2 * i, 2)), nullptr, 16);
    const int m = std::clamp(mixChannel(c, target, t), 0, 255);
    out += kHex[m >> 4];
    out += kHex[m & 15];
  }
  return out;
}

}  // namespace

std::string chartTypeOf(const JsonValue& chart) { return chartTypeFrom(chart, {"chartType", "type"}); }

std::string worksheetDataLabelMode(const JsonValue& chart) { return dataLabelMode(chart); }

JsonObject normalizeWorksheetChart(const JsonValue& raw) {
  JsonObject c;
  const std::string type = chartTypeFrom(raw, {"type", "chartType"});
  c.set("type", type);
  c.set("title", textField(raw.get("title"), "", 160));
  c.set("showTitle", falseOnlyIfFalse(raw.get("showTitle")));
  c.set("dataOrientation", model::oneOf(raw.get("dataOrientation"), {"rows", "columns"}, "columns"));
  c.set("scatterSwapAxes", trueOnlyIfTrue(raw.get("scatterSwapAxes")));
  c.set("width", clampedNumber(raw.get("width"), 220, 1200, 440));
  c.set("height", clampedNumber(raw.get("height"), 160, 800, 280));
  c.set("firstRowHeaders", falseOnlyIfFalse(raw.get("firstRowHeaders")));
  c.set("firstColLabels", type == "scatter" ? true : falseOnlyIfFalse(raw.get("firstColLabels")));
  c.set("pointLabelOverrides", pointLabelOverrides(raw.get("pointLabelOverrides")));
  const std::string labelFont = fontFamily(raw.get("labelFontFamily"), "Inter");
  c.set("axisLabelFontFamily", fontFamily(raw.get("axisLabelFontFamily"), labelFont));
  c.set("axisTitleFontFamily", fontFamily(raw.get("axisTitleFontFamily"), labelFont));
  c.set("axisTitleFontSize", clampedNumber(raw.get("axisTitleFontSize"), 6, 32, 11));
  c.set("axisTitleColor", colorField(raw.get("axisTitleColor"), "#334155"));
  c.set("axisLabelFontSize", clampedNumber(raw.get("axisLabelFontSize"), 6, 32, 9));
  c.set("axisLabelColor", colorField(raw.get("axisLabelColor"), "#64748b"));
  c.set("showLegend", falseOnlyIfFalse(raw.get("showLegend")));
  c.set("legendPosition", pick(raw.get("legendPosition"), LEGEND_POSITIONS, "right"));
  c.set("xAxisTitle", textField(raw.get("xAxisTitle"), "", 120));
  c.set("yAxisTitle", textField(raw.get("yAxisTitle"), "", 120));
  c.set("secondaryYAxisTitle", textField(raw.get("secondaryYAxisTitle"), "", 120));
  const std::string mode = dataLabelMode(raw);
  c.set("dataLabelMode", mode);
  c.set("showDataLabels", mode != "none");
  c.set("showGridlines", falseOnlyIfFalse(raw.get("showGridlines")));
  const JsonValue* style = raw.get("chartStyleId");
  c.set("chartStyleId",
        style && style->isFiniteNumber() ? std::clamp(jsRound(style->asNumber()), 1.0, 48.0) : 10.0);

  JsonArray colors;
  if (const JsonArray* a = arrayField(raw, "seriesColors"))
    for (const auto& v : *a)
      if (auto col = validColor(&v); col && colors.size() < kMaxSeriesEntries) colors.emplace_back(*col);
  c.set("seriesColors", std::move(colors));

  JsonArray refs;
  if (const JsonArray* a = arrayField(raw, "seriesColorRefs"))
    for (std::size_t i = 0; i < a->size() && i < kMaxSeriesEntries; ++i)
      refs.push_back((*a)[i].isObject() ? (*a)[i] : JsonValue(nullptr));
  c.set("seriesColorRefs", std::move(refs));

  c.set("seriesLineWidth", clampedNumber(raw.get("seriesLineWidth"), 1, 6, 2));
  c.set("seriesLineStyle", pick(raw.get("seriesLineStyle"), SERIES_LINE_STYLES, "solid"));
  JsonArray widths, lineStyles, seriesTypes, trendlines;
  if (const JsonArray* a = arrayField(raw, "seriesLineWidths"))
    for (std::size_t i = 0; i < a->size() && i < kMaxSeriesEntries; ++i) {
      if ((*a)[i].isFiniteNumber()) {
        widths.emplace_back(clampedNumber(&(*a)[i], 1, 6, 2));
      } else {
        widths.emplace_back(nullptr);
      }
    }
  if (const JsonArray* a = arrayField(raw, "seriesLineStyles"))
    for (std::size_t i = 0; i < a->size() && i < kMaxSeriesEntries; ++i)
      lineStyles.push_back(inList(&(*a)[i], SERIES_LINE_STYLES) ? (*a)[i] : JsonValue(nullptr));
  if (const JsonArray* a = arrayField(raw, "seriesTypes"))
    for (std::size_t i = 0; i < a->size() && i < kMaxSeriesEntries; ++i)
      seriesTypes.emplace_back(pick(&(*a)[i], SERIES_TYPES, "column"));
  c.set("seriesLineWidths", std::move(widths));
  c.set("seriesLineStyles", std::move(lineStyles));
  c.set("seriesTypes", std::move(seriesTypes));
  std::set<int> secondary;
  if (const JsonArray* a = arrayField(raw, "secondaryAxisSeries"))
    for (const auto& v : *a)
      if (model::isInteger(&v) && v.asNumber() >= 0 && v.asNumber() <= 31)
        secondary.insert(static_cast<int>(v.asNumber()));
  JsonArray secondaryList;
  for (int s : secondary) secondaryList.emplace_back(s);
  c.set("secondaryAxisSeries", std::move(secondaryList));
  if (const JsonArray* a = arrayField(raw, "trendlineTypes"))
    for (std::size_t i = 0; i < a->size() && i < kMaxSeriesEntries; ++i)
      trendlines.emplace_back(pick(&(*a)[i], TRENDLINE_TYPES, "none"));
  c.set("trendlineTypes", std::move(trendlines));
  const JsonValue* order = raw.get("trendlineOrder");
  c.set("trendlineOrder",
        order && order->isFiniteNumber() ? std::clamp(jsRound(order->asNumber()), 2.0, 6.0) : 2.0);
  const JsonValue* period = raw.get("trendlinePeriod");
  c.set("trendlinePeriod", period && period->isFiniteNumber()
                               ? std::clamp(jsRound(period->asNumber()), 2.0, 100.0)
                               : 2.0);
  for (auto k : {"xAxisMinimum", "xAxisMaximum", "yAxisMinimum", "yAxisMaximum",
                 "secondaryAxisMinimum", "secondaryAxisMaximum"})
    c.set(k, finiteOrNull(raw.get(k)));
  for (auto k : {"xAxisMajorUnit", "xAxisMinorUnit", "yAxisMajorUnit", "yAxisMinorUnit",
                 "secondaryAxisMajorUnit", "secondaryAxisMinorUnit"})
    c.set(k, positiveOrNull(raw.get(k)));
  c.set("axisTickPosition", pick(raw.get("axisTickPosition"), AXIS_TICK_POSITIONS, "outside"));

  c.set("titleFontFamily", fontFamily(raw.get("titleFontFamily"), "Inter"));
  c.set("titleFontSize", clampedNumber(raw.get("titleFontSize"), 8, 72, 18));
  std::string titleStyle = "bold";
  if (const JsonValue* ts = raw.get("titleFontStyle"); ts && ts->isString()) {
    if (ts->asString() == "bold-italic") titleStyle = "boldItalic";
    else if (model::isOneOf(ts, {"regular", "bold", "italic", "boldItalic"})) titleStyle = ts->asString();
  }
  c.set("titleFontStyle", titleStyle);
  c.set("titleUnderline", trueOnlyIfTrue(raw.get("titleUnderline")));
  c.set("titleColor", colorField(raw.get("titleColor"), "#17202a"));
  c.set("titleAlign", model::oneOf(raw.get("titleAlign"), {"left", "center", "right"}, "center"));
  c.set("labelFontFamily", labelFont);
  c.set("labelFontSize", clampedNumber(raw.get("labelFontSize"), 6, 48, 9));
  c.set("labelColor", colorField(raw.get("labelColor"), "#17202a"));
  c.set("legendFontFamily", fontFamily(raw.get("legendFontFamily"), "Inter"));
  c.set("legendFontSize", clampedNumber(raw.get("legendFontSize"), 6, 48, 9));
  c.set("legendColor", colorField(raw.get("legendColor"), "#17202a"));
  const JsonValue* bg = model::firstOf(raw, {"chartBackground", "background"});
  c.set("chartBackground", bg && bg->isString() && bg->asString() == "transparent"
                               ? std::string("transparent")
                               : colorField(bg, "#ffffff"));
  c.set("chartBorderColor",
        colorField(model::firstOf(raw, {"chartBorderColor", "borderColor"}), "#cfd8d3"));
  c.set("chartBorderWidth",
        clampedNumber(model::firstOf(raw, {"chartBorderWidth", "borderWidth"}), 0, 12, 1));
  c.set("chartBorderRadius",
        clampedNumber(model::firstOf(raw, {"chartBorderRadius", "radius"}), 0, 64, 8));
  c.set("chartPadding", clampedNumber(raw.get("chartPadding"), 0, 64, 20));

  if (const JsonValue* z = raw.get("zIndex"); z && z->isFiniteNumber())
    c.set("zIndex", std::max(0.0, std::floor(z->asNumber())));
  for (auto k : {"sourceTableId", "sourcePivotId"})
    if (const JsonValue* v = raw.get(k); v && v->isString() && !v->asString().empty()) c.set(k, *v);
  return c;
}

std::vector<std::string> chartStylePalette(double styleId,
                                           const std::vector<std::string_view>& palette) {
  std::vector<std::string> out;
  if (palette.empty()) return out;
  const int style = std::isfinite(styleId) ? static_cast<int>(std::clamp(jsRound(styleId), 1.0, 48.0)) : 10;
  const int k = static_cast<int>(palette.size());
  const int rotation = (style - 1) % k;
  const int variant = ((style - 1) / k) % 6;
  std::vector<std::string> rotated;
  for (int i = 0; i < k; ++i) rotated.emplace_back(palette[static_cast<std::size_t>((i + rotation) % k)]);
  for (int i = 0; i < k; ++i) {
    const std::string& base = rotated[static_cast<std::size_t>(i)];
    switch (variant) {
      case 1: out.push_back(mix(base, 255, 0.20)); break;
      case 2: out.push_back(mix(base, 0, 0.18)); break;
      case 3: out.push_back(mix(rotated[0], 255, std::min(0.72, 0.11 * i))); break;
      case 4: out.push_back(i % 2 ? mix(base, 255, 0.14) : mix(base, 0, 0.08)); break;
      case 5: out.push_back(rotated[static_cast<std::size_t>(k - 1 - i)]); break;
      default: out.push_back(base);
    }
  }
  return out;
}

std::vector<std::string> normalizedSeriesColors(const JsonValue& chart, std::size_t count) {
  const JsonValue* style = chart.get("chartStyleId");
  const auto palette = chartStylePalette(style && style->isFiniteNumber() ? style->asNumber() : 10);
  const JsonArray* given = arrayField(chart, "seriesColors");
  std::vector<std::string> out;
  for (std::size_t i = 0; i < count; ++i) {
    std::optional<std::string> c;
    if (given && i < given->size()) c = validColor(&(*given)[i]);
    out.push_back(c ? *c : palette[i % palette.size()]);
  }
  return out;
}

std::vector<ChartIssue> validateWorksheetChart(const JsonValue& chart,
                                               const ValidationContext& context) {
  std::vector<ChartIssue> issues;
  const model::Range r = model::normalizeRange(chart.get("sourceRange") ? *chart.get("sourceRange")
                                                                        : JsonValue(JsonObject{}));
  const std::string type = chartTypeOf(chart);
  const long long cells = r.cellCount();
  if (static_cast<double>(cells) > context.maxSourceCells) issues.push_back({"source-too-large", "sourceRange"});
  if (cells == 1) issues.push_back({"source-too-small", "sourceRange"});
  const int rows = r.maxRow - r.minRow + 1;
  const int cols = r.maxCol - r.minCol + 1;
  if (type == "scatter" && cols < 2) issues.push_back({"scatter-needs-xy", "sourceRange"});
  const bool headers = falseOnlyIfFalse(chart.get("firstRowHeaders"));
  const bool labels = type == "scatter" || falseOnlyIfFalse(chart.get("firstColLabels"));
  const bool byRows = chart.get("dataOrientation") && chart.get("dataOrientation")->isString() &&
                      chart.get("dataOrientation")->asString() == "rows";
  const int dataRows = rows - (headers ? 1 : 0);
  const int dataCols = cols - (labels ? 1 : 0);
  const int categories = byRows ? dataCols : dataRows;
  int series = byRows ? dataRows : dataCols;
  if (series <= 0 && !labels) series = 1;
  if (type == "radar" && (categories == 1 || categories == 2))
    issues.push_back({"radar-needs-three-categories", "sourceRange"});
  if (type == "combo" && series > 0) {
    std::set<int> secondary;
    if (const JsonArray* a = arrayField(chart, "secondaryAxisSeries"))
      for (const auto& v : *a)
        if (model::isInteger(&v)) secondary.insert(static_cast<int>(v.asNumber()));
    bool all = true;
    for (int i = 0; i < series && all; ++i) all = secondary.count(i) > 0;
    if (all) issues.push_back({"combo-all-secondary", "secondaryAxisSeries"});
  }
  const auto order = [&](const char* code, const char* minKey, const char* maxKey) {
    const JsonValue* lo = chart.get(minKey);
    const JsonValue* hi = chart.get(maxKey);
    if (lo && hi && lo->isFiniteNumber() && hi->isFiniteNumber() && !(hi->asNumber() > lo->asNumber()))
      issues.push_back({code, maxKey});
  };
  order("x-axis-order", "xAxisMinimum", "xAxisMaximum");
  order("y-axis-order", "yAxisMinimum", "yAxisMaximum");
  order("secondary-axis-order", "secondaryAxisMinimum", "secondaryAxisMaximum");
  return issues;
}

JsonObject chartEditorCapabilities(std::string_view type, std::string_view mode) {
  const bool pieLike = type == "pie" || type == "doughnut";
  const bool scatter = type == "scatter", combo = type == "combo", radar = type == "radar",
             bar = type == "bar", embedded = mode == "embedded";
  const bool numericX = scatter || bar;
  const bool numericY = scatter || combo || radar || type == "column" || type == "line" ||
                        type == "area";
  JsonObject f;
  f.set("pieLike", pieLike);
  f.set("scatter", scatter);
  f.set("combo", combo);
  f.set("radar", radar);
  f.set("bar", bar);
  f.set("embedded", embedded);
  f.set("stackable", embedded && (type == "column" || bar || type == "area"));
  f.set("numericXAxis", numericX);
  f.set("numericYAxis", numericY);
  f.set("trendlines", type == "line" || scatter || combo);
  f.set("lineAppearance", type == "line" || type == "area" || scatter || combo || radar);
  f.set("tickPosition", !pieLike && !radar && (numericX || numericY || combo));
  f.set("minorUnits", (numericX || numericY) && !radar);
  f.set("axes", !pieLike && !radar);
  f.set("axisTitles", !pieLike && !radar);
  f.set("gridlines", !pieLike);
  f.set("secondaryAxis", combo);
  f.set("seriesType", combo);
  f.set("seriesSecondaryAxis", combo);
  f.set("firstColumnLabelsLocked", scatter);
  f.set("switchRowsColumns", !scatter);
  f.set("swapXY", scatter);
  return f;
}

}  // namespace tavro::charts
