/*
 * Builds the rows a chart editor shows, one JSON object per series or, for pie and doughnut
 * worksheet charts, one per category. The worksheet path normalizes the raw chart first and then
 * reads its lists by index, so short or null entries give way to chart-wide values. The style path
 * skips normalization and reads the series objects straight from the chart it receives. Both take
 * fallback colours from one palette helper, which must never return an empty list because rows
 * index it by remainder.
 */
#include "tavro/charts/chart_editor_state.hpp"

#include <algorithm>

#include "chart_fields.hpp"
#include "tavro/charts/chart_model.hpp"
#include "tavro/model/normalize.hpp"

namespace tavro::charts {

using model::JsonArray;
using model::JsonObject;
using model::JsonValue;
using model::validColor;
using namespace detail;

namespace {

// An empty string counts as blank too, since all_of is true for an empty range.
bool blank(const std::string& s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// Invalid colours in the given palette are dropped, so later ones move up. If none survive, the
// chart's style palette is used, and that one always has entries.
std::vector<std::string> paletteOf(const JsonValue& chart,
                                   const std::optional<std::vector<std::string>>& given) {
  std::vector<std::string> palette;
  if (given)
    for (const auto& c : *given) {
      const JsonValue text(c);
      if (auto valid = validColor(&text)) palette.push_back(*valid);
    }
  if (palette.empty()) palette = chartStylePalette(styleIdOf(chart.get("chartStyleId")));
  return palette;
}

// An index past the end and a null slot both mean that the series has no setting of its own; the
// normalizer keeps nulls so that later entries hold their position.
const JsonValue* entry(const JsonArray& list, std::size_t i) {
  return i < list.size() && !list[i].isNull() ? &list[i] : nullptr;
}

}  // namespace

JsonArray chartSeriesEditorState(const JsonValue& rawChart, const JsonValue& data,
                                 const std::optional<std::vector<std::string>>& palette) {
  // The unchecked dereferences below depend on this call, because it sets these keys whatever the
  // raw chart holds. The references taken further down point into this local.
  const JsonValue chart(normalizeWorksheetChart(rawChart));
  const std::string type = chart.get("type")->asString();
  const JsonObject caps = chartEditorCapabilities(type);
  const bool pieLike = caps.find("pieLike")->isTrue();
  const bool lineEditable = caps.find("lineAppearance")->isTrue();
  const bool typeEditable = caps.find("seriesType")->isTrue();
  const bool axisEditable = caps.find("seriesSecondaryAxis")->isTrue();
  const bool trendlineEditable = caps.find("trendlines")->isTrue();

  std::vector<std::string> labels;
  // A pie-like chart colours slices rather than series, so its rows follow the categories.
  if (pieLike) {
    if (const JsonArray* categories = arrayField(data, "categories"))
      for (const auto& c : *categories) labels.push_back(valueText(c));
  } else if (const JsonArray* series = arrayField(data, "series")) {
    // A series without a name still adds an empty label, which keeps row i matched to series i.
    for (const auto& s : *series) labels.push_back(s.get("name") ? valueText(*s.get("name")) : "");
  }
  // The min makes this resize shrink only: 40 labels become 32, while 5 stay 5.
  labels.resize(std::min(labels.size(), kMaxSeriesEntries));

  const std::vector<std::string> colors = paletteOf(chart, palette);
  const JsonArray& chartColors = chart.get("seriesColors")->asArray();
  const JsonArray& seriesTypes = chart.get("seriesTypes")->asArray();
  const JsonArray& secondary = chart.get("secondaryAxisSeries")->asArray();
  const JsonArray& trendlines = chart.get("trendlineTypes")->asArray();
  const JsonArray& widths = chart.get("seriesLineWidths")->asArray();
  const JsonArray& lineStyles = chart.get("seriesLineStyles")->asArray();

  JsonArray out;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    JsonObject o;
    o.set("index", i);
    o.set("label", blank(labels[i]) ? (pieLike ? "Category " : "Series ") + std::to_string(i + 1)
                                    : labels[i]);
    const JsonValue* color = entry(chartColors, i);
    o.set("color", color ? color->asString() : colors[i % colors.size()]);
    const JsonValue* seriesType = entry(seriesTypes, i);
    // This default applies past the end of the list: the first series is drawn as a column and
    // later ones as lines.
    o.set("seriesType", seriesType ? seriesType->asString() : (i == 0 ? "column" : "line"));
    // Unlike the other lists, this one holds series indexes, so membership is searched by value
    // and not looked up at position i.
    o.set("secondaryAxis", !pieLike && std::find(secondary.begin(), secondary.end(),
                                                 JsonValue(i)) != secondary.end());
    const JsonValue* trendline = entry(trendlines, i);
    o.set("trendline", trendline && !pieLike ? trendline->asString() : "none");
    const JsonValue* width = entry(widths, i);
    o.set("lineWidth", width ? *width : *chart.get("seriesLineWidth"));
    const JsonValue* lineStyle = entry(lineStyles, i);
    o.set("lineStyle", lineStyle ? *lineStyle : *chart.get("seriesLineStyle"));
    o.set("lineEditable", lineEditable);
    o.set("typeEditable", typeEditable);
    o.set("secondaryAxisEditable", axisEditable);
    o.set("trendlineEditable", trendlineEditable);
    out.emplace_back(std::move(o));
  }
  return out;
}

JsonArray chartSeriesStyleState(const JsonValue& chart,
                                const std::optional<std::vector<std::string>>& palette,
                                const SeriesStyleOptions& options) {
  static const std::vector<std::string_view> kMarkers = {"none", "circle", "square"};
  const std::vector<std::string> colors = paletteOf(chart, palette);
  JsonArray out;
  const JsonArray* series = arrayField(chart, "series");
  if (!series) return out;
  // This limit is wider than the 32 of worksheet charts and equals the largest series count that
  // embedded charts accept.
  const std::size_t count = std::min<std::size_t>(series->size(), 256);
  for (std::size_t i = 0; i < count; ++i) {
    const JsonValue& s = (*series)[i];
    JsonObject o;
    const JsonValue* name = s.get("name");
    o.set("name", name && name->isString() && !blank(name->asString())
                      ? name->asString()
                      : "Series " + std::to_string(i + 1));
    const auto color = validColor(s.get("color"));
    o.set("color", color ? *color : colors[i % colors.size()]);
    o.set("marker", pick(s.get("marker"), kMarkers, "circle"));
    o.set("lineWidth", model::clampedNumber(s.get("lineWidth"), 1, 12, options.defaultLineWidth));
    out.emplace_back(std::move(o));
  }
  return out;
}

}  // namespace tavro::charts
