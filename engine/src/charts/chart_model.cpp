/*
 * Defines the chart vocabularies and turns a raw worksheet chart into a complete record with
 * bounded values. The same file derives colour palettes from a style number, reports problems in a
 * chart's source range and axis limits, and tells which editor controls suit a chart type.
 * Normalization fills gaps silently, whereas validation reads the chart as given and returns a
 * list of issues without changing it. Code elsewhere dereferences keys of the normalized record
 * and of the capability object without checking, so those keys must go on being set
 * unconditionally.
 */
#include "tavro/charts/chart_model.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "chart_fields.hpp"
#include "tavro/model/normalize.hpp"

namespace tavro::charts {

using model::clampedNumber;
using model::colorField;
using model::cutText;
using model::falseOnlyIfFalse;
using model::JsonArray;
using model::jsRound;
using model::textField;
using model::trueOnlyIfTrue;
using model::validColor;
using namespace detail;

const std::vector<std::string_view> CHART_TYPES = {"column",   "bar",     "line",  "pie",  "area",
                                                   "doughnut", "scatter", "combo", "radar"};
// This copies CHART_TYPES while globals are being set up, so it has to stay below that definition;
// within one source file, such initialization runs in order of definition.
const std::vector<std::string_view> EMBEDDED_CHART_TYPES = CHART_TYPES;
const std::vector<std::string_view> BASIC_CHART_TYPES = {"column", "bar", "line", "pie"};
const std::vector<std::string_view> LEGEND_POSITIONS = {"right", "left", "top", "bottom"};
const std::vector<std::string_view> DATA_LABEL_MODES = {"none", "value", "percentage", "category"};
const std::vector<std::string_view> STACK_MODES = {"none", "stacked", "percentage"};
const std::vector<std::string_view> SERIES_LINE_STYLES = {"solid", "dash", "dot"};
const std::vector<std::string_view> TRENDLINE_TYPES = {
    "none", "linear", "exponential", "logarithmic", "polynomial", "movingAverage"};
const std::vector<std::string_view> AXIS_TICK_POSITIONS = {"outside", "inside", "cross", "none"};
const std::vector<std::string_view> SERIES_TYPES = {"column", "line"};
// These entries are used without validation when a palette has no valid colour, and mix reads
// their digits, so they must keep the form of a hash sign and six hex digits.
const std::vector<std::string_view> DEFAULT_PALETTE = {"#13875a", "#3178b5", "#d98324", "#c64e5b",
                                                       "#7c5cc4", "#2497a8", "#8b6f47", "#65758b"};

namespace {

// A recognised mode wins over the boolean flag. The flag matters when the mode is missing or
// unknown, and then true means "value".
std::string dataLabelMode(const JsonValue& raw) {
  const JsonValue* mode = raw.get("dataLabelMode");
  if (inList(mode, DATA_LABEL_MODES)) return mode->asString();
  return trueOnlyIfTrue(raw.get("showDataLabels")) ? "value" : "none";
}

// Keys are tried in the order given, and an unknown value does not end the search: an unrecognised
// "type" beside a "chartType" of "pie" still gives "pie".
std::string chartTypeFrom(const JsonValue& raw, std::initializer_list<std::string_view> keys) {
  for (auto k : keys)
    if (inList(raw.get(k), CHART_TYPES)) return raw.get(k)->asString();
  return "column";
}

// Moves c towards target by the share t, so 0 keeps c and 1 reaches target. For c = 19, target 255
// and t = 0.2 the result is 66.2, rounded to 66.
int mixChannel(int c, int target, double t) {
  return static_cast<int>(jsRound(c + (target - c) * t));
}

// Expects a hash sign and six hex digits, since std::stoi throws on a pair it cannot read. Mixing
// "#13875a" with 255 at 0.2 turns 19, 135 and 90 into 66, 159 and 123, which gives "#429f7b".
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

// Here "chartType" is tried before "type", the reverse of normalizeWorksheetChart. The order
// decides the result when a chart carries both keys with different valid types.
std::string chartTypeOf(const JsonValue& chart) {
  return chartTypeFrom(chart, {"chartType", "type"});
}

std::string worksheetDataLabelMode(const JsonValue& chart) {
  return dataLabelMode(chart);
}

// Builds a new object and leaves raw untouched. Apart from zIndex and the two source ids, the keys
// are present whatever raw contains, which lets callers read them without null checks.
JsonObject normalizeWorksheetChart(const JsonValue& raw) {
  JsonObject c;
  const std::string type = chartTypeFrom(raw, {"type", "chartType"});
  c.set("type", type);
  c.set("title", textField(raw.get("title"), "", 160));
  c.set("showTitle", falseOnlyIfFalse(raw.get("showTitle")));
  c.set("dataOrientation",
        model::oneOf(raw.get("dataOrientation"), {"rows", "columns"}, "columns"));
  c.set("scatterSwapAxes", trueOnlyIfTrue(raw.get("scatterSwapAxes")));
  c.set("width", clampedNumber(raw.get("width"), 220, 1200, 440));
  c.set("height", clampedNumber(raw.get("height"), 160, 800, 280));
  c.set("firstRowHeaders", falseOnlyIfFalse(raw.get("firstRowHeaders")));
  // A scatter chart has this forced on whatever raw says, in line with validation and with the
  // firstColumnLabelsLocked capability.
  c.set("firstColLabels", type == "scatter" ? true : falseOnlyIfFalse(raw.get("firstColLabels")));
  c.set("pointLabelOverrides", pointLabelOverrides(raw.get("pointLabelOverrides")));
  setAxisFontKeys(c, raw);
  c.set("showLegend", falseOnlyIfFalse(raw.get("showLegend")));
  c.set("legendPosition", pick(raw.get("legendPosition"), LEGEND_POSITIONS, "right"));
  c.set("xAxisTitle", textField(raw.get("xAxisTitle"), "", 120));
  c.set("yAxisTitle", textField(raw.get("yAxisTitle"), "", 120));
  c.set("secondaryYAxisTitle", textField(raw.get("secondaryYAxisTitle"), "", 120));
  const std::string mode = dataLabelMode(raw);
  c.set("dataLabelMode", mode);
  // Derived from the resolved mode and not from the raw flag, so the two keys cannot disagree: a
  // mode of "percentage" with showDataLabels false is stored as true.
  c.set("showDataLabels", mode != "none");
  c.set("showGridlines", falseOnlyIfFalse(raw.get("showGridlines")));
  c.set("chartStyleId", styleIdOf(raw.get("chartStyleId")));

  JsonArray colors;
  if (const JsonArray* a = arrayField(raw, "seriesColors"))
    for (const auto& v : *a)
      if (auto col = validColor(&v); col && colors.size() < kMaxSeriesEntries)
        colors.emplace_back(*col);
  c.set("seriesColors", std::move(colors));

  // An entry that is not an object becomes null, which keeps the later entries in their slots.
  JsonArray refs;
  if (const JsonArray* a = arrayField(raw, "seriesColorRefs"))
    for (std::size_t i = 0; i < a->size() && i < kMaxSeriesEntries; ++i)
      refs.push_back((*a)[i].isObject() ? (*a)[i] : JsonValue(nullptr));
  c.set("seriesColorRefs", std::move(refs));

  c.set("seriesLineWidth", clampedNumber(raw.get("seriesLineWidth"), 1, 6, 2));
  c.set("seriesLineStyle", pick(raw.get("seriesLineStyle"), SERIES_LINE_STYLES, "solid"));
  // In these two lists null means that the series follows the chart-wide width or style. Storing
  // the default instead would hide later changes to the chart-wide value.
  JsonArray widths, lineStyles;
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
  c.set("seriesLineWidths", std::move(widths));
  c.set("seriesLineStyles", std::move(lineStyles));
  c.set("seriesTypes", seriesTypesOf(raw));
  c.set("secondaryAxisSeries", secondaryAxisSeriesOf(raw));
  c.set("trendlineTypes", trendlineTypesOf(raw));
  // Rounded, then limited: 2.4 gives 2, 9 gives 6, and a missing order gives 2.
  c.set("trendlineOrder", roundedClamp(raw.get("trendlineOrder"), 2, 6, 2));
  c.set("trendlinePeriod", roundedClamp(raw.get("trendlinePeriod"), 2, 100, 2));
  // Axis limits may be zero or negative, so any finite number is kept; null leaves that end of the
  // axis unset.
  for (auto k : {"xAxisMinimum", "xAxisMaximum", "yAxisMinimum", "yAxisMaximum",
                 "secondaryAxisMinimum", "secondaryAxisMaximum"})
    c.set(k, finiteOrNull(raw.get(k)));
  // Steps between ticks have to be above zero, so these keys use the stricter reader.
  for (auto k : {"xAxisMajorUnit", "xAxisMinorUnit", "yAxisMajorUnit", "yAxisMinorUnit",
                 "secondaryAxisMajorUnit", "secondaryAxisMinorUnit"})
    c.set(k, positiveOrNull(raw.get(k)));
  c.set("axisTickPosition", pick(raw.get("axisTickPosition"), AXIS_TICK_POSITIONS, "outside"));

  setDesignKeys(c, raw);

  // The key stays absent unless a finite number was given. Otherwise it becomes a whole number of
  // at least zero: 2.7 gives 2 and -3 gives 0.
  if (const JsonValue* z = raw.get("zIndex"); z && z->isFiniteNumber())
    c.set("zIndex", std::max(0.0, std::floor(z->asNumber())));
  // The ids are written just when they hold text, so the presence of the key can be taken as a
  // link to a source.
  for (auto k : {"sourceTableId", "sourcePivotId"})
    if (const JsonValue* v = raw.get(k); v && v->isString() && !v->asString().empty()) c.set(k, *v);
  return c;
}

// A style number picks a rotation of the palette and one of six variants. With eight colours,
// styles 1 to 48 cover the 48 pairs once each. Style 10 gives rotation 9 % 8 = 1 and variant 9 / 8
// = 1, so the list starts at the second colour and is lightened by a fifth.
std::vector<std::string> chartStylePalette(double styleId,
                                           const std::vector<std::string_view>& palette) {
  std::vector<std::string> out;
  // Only valid colours are mixed; a palette without any falls back to the default one.
  std::vector<std::string> colors;
  for (std::string_view entry : palette)
    if (const JsonValue text(entry); auto c = validColor(&text)) colors.push_back(*c);
  if (colors.empty()) colors.assign(DEFAULT_PALETTE.begin(), DEFAULT_PALETTE.end());
  // The finite test must come first, because a NaN would pass through the clamp and make the cast
  // to int undefined.
  const int style =
      std::isfinite(styleId) ? static_cast<int>(std::clamp(jsRound(styleId), 1.0, 48.0)) : 10;
  const int k = static_cast<int>(colors.size());
  const int rotation = (style - 1) % k;
  // The remainder matters for short palettes: with 4 colours, style 48 gives 47 / 4 = 11, which
  // wraps to variant 5.
  const int variant = ((style - 1) / k) % 6;
  std::vector<std::string> rotated;
  for (int i = 0; i < k; ++i)
    rotated.push_back(colors[static_cast<std::size_t>((i + rotation) % k)]);
  for (int i = 0; i < k; ++i) {
    const std::string& base = rotated[static_cast<std::size_t>(i)];
    switch (variant) {
      case 1:
        out.push_back(mix(base, 255, 0.20));
        break;
      case 2:
        out.push_back(mix(base, 0, 0.18));
        break;
      case 3:
        // This variant is a ramp of one hue: it ignores base and lightens the first rotated colour
        // a little more at each step. With eight colours the last step would be 0.77, and the cap
        // holds it at 0.72 so it does not fade towards white.
        out.push_back(mix(rotated[0], 255, std::min(0.72, 0.11 * i)));
        break;
      case 4:
        // Even positions are darkened slightly and odd ones lightened, which sets neighbours
        // apart.
        out.push_back(i % 2 ? mix(base, 255, 0.14) : mix(base, 0, 0.08));
        break;
      case 5:
        // Walks the rotated list backwards, so with eight colours position 0 takes entry 7.
        out.push_back(rotated[static_cast<std::size_t>(k - 1 - i)]);
        break;
      default:
        // Variant 0 leaves the colours unmixed; with eight colours that covers styles 1 to 8.
        out.push_back(base);
    }
  }
  return out;
}

// Returns exactly count colours, so callers may index the result up to that count. An invalid or
// missing entry takes the palette colour of its own position, wrapping around, and does not shift
// its neighbours.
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

// Collects issues without stopping at the first one, so a caller can show them together. Each
// pairs a code with the field it concerns.
std::vector<ChartIssue> validateWorksheetChart(const JsonValue& chart,
                                               const ValidationContext& context) {
  std::vector<ChartIssue> issues;
  // A chart without a source range is handed on as an empty object, leaving the range reader to
  // choose the bounds.
  const model::Range r = model::normalizeRange(chart.get("sourceRange") ? *chart.get("sourceRange")
                                                                        : JsonValue(JsonObject{}));
  const std::string type = chartTypeOf(chart);
  const long long cells = r.cellCount();
  if (static_cast<double>(cells) > context.maxSourceCells)
    issues.push_back({"source-too-large", "sourceRange"});
  if (cells == 1) issues.push_back({"source-too-small", "sourceRange"});
  // Both ends of the range are included, hence the added one: rows 2 to 5 make 4 rows.
  const int rows = r.maxRow - r.minRow + 1;
  const int cols = r.maxCol - r.minCol + 1;
  if (type == "scatter" && cols < 2) issues.push_back({"scatter-needs-xy", "sourceRange"});
  const bool headers = falseOnlyIfFalse(chart.get("firstRowHeaders"));
  // A scatter chart counts its first column as taken even when the chart says otherwise, as
  // normalization does.
  const bool labels = type == "scatter" || falseOnlyIfFalse(chart.get("firstColLabels"));
  const bool byRows = chart.get("dataOrientation") && chart.get("dataOrientation")->isString() &&
                      chart.get("dataOrientation")->asString() == "rows";
  // For 5 rows and 3 columns with headers and labels, 4 data rows and 2 data columns remain. Read
  // by columns, that is 4 categories and 2 series; read by rows, it is the reverse.
  const int dataRows = rows - (headers ? 1 : 0);
  const int dataCols = cols - (labels ? 1 : 0);
  const int categories = byRows ? dataCols : dataRows;
  int series = byRows ? dataRows : dataCols;
  // A lone header row read by rows leaves 1 - 1 = 0 series. Without a label column it still counts
  // as one.
  if (series <= 0 && !labels) series = 1;
  // Zero categories are not reported here; the issue is raised for one or two.
  if (type == "radar" && (categories == 1 || categories == 2))
    issues.push_back({"radar-needs-three-categories", "sourceRange"});
  // The series > 0 condition is needed because the loop below would otherwise leave "all" true for
  // a chart with no series and report it.
  if (type == "combo" && series > 0) {
    std::set<int> secondary;
    if (const JsonArray* a = arrayField(chart, "secondaryAxisSeries"))
      for (const auto& v : *a)
        if (model::isInteger(&v)) secondary.insert(static_cast<int>(v.asNumber()));
    bool all = true;
    // Stops at the first series missing from the set. With two series, {0, 1} raises the issue and
    // {1} does not; indexes beyond the series count have no effect.
    for (int i = 0; i < series && all; ++i) all = secondary.count(i) > 0;
    if (all) issues.push_back({"combo-all-secondary", "secondaryAxisSeries"});
  }
  // Compares a pair just when both limits are finite, so one open end raises nothing. Equal limits
  // are reported as well, as they leave an axis without length. The issue is attached to the
  // maximum.
  const auto order = [&](const char* code, const char* minKey, const char* maxKey) {
    const JsonValue* lo = chart.get(minKey);
    const JsonValue* hi = chart.get(maxKey);
    if (lo && hi && lo->isFiniteNumber() && hi->isFiniteNumber() &&
        !(hi->asNumber() > lo->asNumber()))
      issues.push_back({code, maxKey});
  };
  order("x-axis-order", "xAxisMinimum", "xAxisMaximum");
  order("y-axis-order", "yAxisMinimum", "yAxisMaximum");
  order("secondary-axis-order", "secondaryAxisMinimum", "secondaryAxisMaximum");
  return issues;
}

// Sets each flag for any type, known or not, because callers dereference the lookups directly. An
// unknown type is treated as neither pie-like nor radar, so it keeps axes and gridlines but has no
// numeric axis.
JsonObject chartEditorCapabilities(std::string_view type, std::string_view mode) {
  const bool pieLike = type == "pie" || type == "doughnut";
  const bool scatter = type == "scatter", combo = type == "combo", radar = type == "radar",
             bar = type == "bar", embedded = mode == "embedded";
  // Bars run sideways, so their values lie along x; a scatter chart has numbers on both axes.
  const bool numericX = scatter || bar;
  const bool numericY =
      scatter || combo || radar || type == "column" || type == "line" || type == "area";
  JsonObject f;
  f.set("pieLike", pieLike);
  f.set("scatter", scatter);
  f.set("combo", combo);
  f.set("radar", radar);
  f.set("bar", bar);
  f.set("embedded", embedded);
  // Stacking is offered for embedded charts alone, since the worksheet record carries no stack
  // mode.
  f.set("stackable", embedded && (type == "column" || bar || type == "area"));
  f.set("numericXAxis", numericX);
  f.set("numericYAxis", numericY);
  f.set("trendlines", type == "line" || scatter || combo);
  f.set("lineAppearance", type == "line" || type == "area" || scatter || combo || radar);
  // Radar counts as numeric in y, so it has to be excluded explicitly here and for minor units.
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
