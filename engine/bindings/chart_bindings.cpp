// The chart module for the editor. Records cross as JSON text like the workbook model's; cell
// data for a chart comes in one batch (the rectangle's values, plus the displayed texts of its
// first row and column) so that reading a source never calls back into JavaScript per cell.
#include <emscripten/bind.h>

#include <optional>
#include <string>
#include <vector>

#include "tavro/charts/chart_dataset.hpp"
#include "tavro/charts/chart_editor_state.hpp"
#include "tavro/charts/chart_model.hpp"
#include "tavro/charts/chart_text.hpp"
#include "tavro/charts/embedded_chart.hpp"
#include "tavro/model/json_text.hpp"
#include "tavro/model/range.hpp"

namespace {

using tavro::model::JsonArray;
using tavro::model::JsonObject;
using tavro::model::JsonValue;
namespace charts = tavro::charts;

std::string toText(const JsonValue& v) {
  return tavro::model::writeJson(v, false);
}

// Text that does not parse becomes a JSON null, so a bad argument raises no error here. It then
// fails the isObject, isArray or isString tests below and takes the same path as a value left out
// on purpose.
JsonValue fromText(const std::string& text) {
  std::optional<JsonValue> v = tavro::model::parseJson(text);
  return v ? std::move(*v) : JsonValue(nullptr);
}

JsonArray textList(const std::vector<std::string_view>& list) {
  JsonArray out;
  for (std::string_view s : list) out.emplace_back(s);
  return out;
}

// No palette and an empty palette are different results: anything but an array gives nullopt,
// while [] gives a present, empty list. Items that are not strings are dropped, so ["#111111", 5]
// yields one colour and later colours move up.
std::optional<std::vector<std::string>> paletteFrom(const JsonValue& v) {
  if (!v.isArray()) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& item : v.asArray())
    if (item.isString()) out.push_back(item.asString());
  return out;
}

// Hands the C++ lists to JavaScript as one record, so the editor can read the accepted names from
// here without a second copy of them.
std::string vocabulary() {
  JsonArray styles;
  // Both bounds are included, so the highest style id is in the list.
  for (int i = charts::kMinChartStyleId; i <= charts::kMaxChartStyleId; ++i) styles.emplace_back(i);
  JsonObject o;
  o.set("VERSION", charts::kChartsVersion);
  o.set("CHART_TYPES", textList(charts::CHART_TYPES));
  o.set("EMBEDDED_CHART_TYPES", textList(charts::EMBEDDED_CHART_TYPES));
  o.set("BASIC_CHART_TYPES", textList(charts::BASIC_CHART_TYPES));
  o.set("LEGEND_POSITIONS", textList(charts::LEGEND_POSITIONS));
  o.set("DATA_LABEL_MODES", textList(charts::DATA_LABEL_MODES));
  o.set("STACK_MODES", textList(charts::STACK_MODES));
  o.set("SERIES_LINE_STYLES", textList(charts::SERIES_LINE_STYLES));
  o.set("TRENDLINE_TYPES", textList(charts::TRENDLINE_TYPES));
  o.set("AXIS_TICK_POSITIONS", textList(charts::AXIS_TICK_POSITIONS));
  o.set("SERIES_TYPES", textList(charts::SERIES_TYPES));
  o.set("CHART_STYLE_IDS", std::move(styles));
  o.set("DEFAULT_PALETTE", textList(charts::DEFAULT_PALETTE));
  return toText(o);
}

std::string normalizeWorksheetChart(const std::string& raw) {
  return toText(charts::normalizeWorksheetChart(fromText(raw)));
}

std::string normalizeEmbeddedChart(const std::string& raw, const std::string& options) {
  return toText(charts::normalizeEmbeddedChart(
      fromText(raw), charts::embeddedChartOptionsFromJson(fromText(options))));
}

std::string normalizeSeries(const std::string& series, const std::string& categories,
                            const std::string& options) {
  std::vector<std::string> labels;
  const JsonValue list = fromText(categories);
  // Each category yields one label, which keeps labels and categories at the same positions.
  // Strings are taken as they are, null becomes an empty label and other values become their JSON
  // text, so true gives "true". Anything but an array leaves the list empty.
  if (list.isArray())
    for (const auto& c : list.asArray())
      labels.push_back(c.isString() ? c.asString() : c.isNull() ? std::string() : toText(c));
  return toText(charts::normalizeSeries(fromText(series), labels,
                                        charts::seriesOptionsFromJson(fromText(options))));
}

std::string stylePalette(const std::string& styleId, const std::string& palette) {
  const JsonValue id = fromText(styleId);
  // A style id that is missing, unreadable or not a finite number falls back to style 10.
  const double style = id.isFiniteNumber() ? id.asNumber() : 10;
  JsonArray out;
  if (auto given = paletteFrom(fromText(palette))) {
    // The views point into the strings held by given, so given has to stay alive and unchanged
    // until chartStylePalette returns.
    const std::vector<std::string_view> views(given->begin(), given->end());
    for (auto& c : charts::chartStylePalette(style, views)) out.emplace_back(std::move(c));
  } else {
    for (auto& c : charts::chartStylePalette(style)) out.emplace_back(std::move(c));
  }
  return toText(out);
}

std::string seriesColors(const std::string& chart, double count) {
  JsonArray out;
  // The count is checked before the cast: 3.9 becomes 3, while negatives, NaN and anything from
  // 100000 up ask for no colours. This bounds the size of the list a single call can request.
  const std::size_t n = count > 0 && count < 100000 ? static_cast<std::size_t>(count) : 0;
  for (auto& c : charts::normalizedSeriesColors(fromText(chart), n)) out.emplace_back(std::move(c));
  return toText(out);
}

// Returns the bare type name and not JSON text, so the caller must not parse it. dataLabelMode and
// dataLabelText do the same.
std::string typeOf(const std::string& chart) {
  return charts::chartTypeOf(fromText(chart));
}

// kind: "category", "scatter" or "chart" (the chart record picks, with its own options).
std::string dataset(const std::string& kind, const std::string& options, const std::string& range,
                    const std::string& cells) {
  const JsonValue rangeValue = fromText(range);
  const JsonValue data = fromText(cells);
  const JsonValue optionValue = fromText(options);
  // Without a range record and a data record there is nothing to read, so the caller gets a
  // default dataset in the usual JSON shape, not a null.
  if (!rangeValue.isObject() || !data.isObject()) return toText(charts::datasetToJson({}));
  const tavro::model::Range r = tavro::model::normalizeRange(rangeValue);
  const JsonValue* values = data.get("values");
  const JsonValue* labelRow = data.get("labelRow");
  const JsonValue* labelCol = data.get("labelCol");
  // Returns nullptr for a missing list, a value that is not an array or an index outside it. Since
  // it also accepts nullptr as the list, lookups can be chained: a missing row simply yields a
  // missing cell.
  const auto at = [](const JsonValue* list, int i) -> const JsonValue* {
    if (!list || !list->isArray() || i < 0 || static_cast<std::size_t>(i) >= list->asArray().size())
      return nullptr;
    return &list->asArray()[static_cast<std::size_t>(i)];
  };
  charts::CellReader reader;
  // The reader is asked in sheet coordinates, but the batch starts at the range's corner. For a
  // range starting at row 5, column 2, cell (7, 3) is values[2][1]. Short or missing rows read as
  // null.
  reader.value = [&](int row, int col) {
    const JsonValue* line = at(values, row - r.minRow);
    const JsonValue* cell = at(line, col - r.minCol);
    return cell ? *cell : JsonValue(nullptr);
  };
  // The label reader is set only if at least one list of displayed texts came with the data. It
  // captures local variables by reference, as the value reader does, so neither may be used after
  // this function returns.
  if ((labelRow && labelRow->isArray()) || (labelCol && labelCol->isArray()))
    reader.label = [&](int row, int col) -> std::optional<std::string> {
      const JsonValue* text = nullptr;
      if (row == r.minRow) text = at(labelRow, col - r.minCol);
      // The corner cell belongs to both lists. The row's entry wins, and the column is tried only
      // when the row has no entry there; an entry that is not a string ends the search without a
      // label.
      if (!text && col == r.minCol) text = at(labelCol, row - r.minRow);
      if (text && text->isString()) return text->asString();
      return std::nullopt;
    };
  const charts::DatasetOptions o = charts::datasetOptionsOf(optionValue);
  if (kind == "scatter")
    return toText(charts::datasetToJson(charts::scatterDatasetFromRange(r, reader, o)));
  // Here the whole option record is passed on as the chart, in place of the options extracted
  // above. Any kind other than "scatter" and "chart" is treated as "category".
  if (kind == "chart")
    return toText(charts::datasetToJson(charts::chartDataset(optionValue, r, reader)));
  return toText(charts::datasetToJson(charts::datasetFromRange(r, reader, o)));
}

std::string canonicalEmbedded(const std::string& chart, const std::string& data) {
  return toText(charts::canonicalEmbeddedFromWorksheet(fromText(chart), fromText(data)));
}

std::string validate(const std::string& chart, const std::string& context) {
  charts::ValidationContext c;
  const JsonValue options = fromText(context);
  // The limit in ValidationContext keeps its default unless the context brings a finite number.
  if (const JsonValue* max = options.get("maxSourceCells"); max && max->isFiniteNumber())
    c.maxSourceCells = max->asNumber();
  JsonArray out;
  for (const auto& issue : charts::validateWorksheetChart(fromText(chart), c))
    out.emplace_back(tavro::model::makeObject({{"code", issue.code}, {"field", issue.field}}));
  return toText(out);
}

std::string capabilities(const std::string& chartOrType, const std::string& mode) {
  const JsonValue v = fromText(chartOrType);
  // Accepts a type name or a whole chart record. The argument is JSON text, so a name has to
  // arrive in quotes; a bare word does not parse and is handled as a null chart.
  const std::string type = v.isString() ? v.asString() : charts::chartTypeOf(v);
  return toText(charts::chartEditorCapabilities(type, mode));
}

std::string seriesEditorState(const std::string& chart, const std::string& data,
                              const std::string& palette) {
  return toText(charts::chartSeriesEditorState(fromText(chart), fromText(data),
                                               paletteFrom(fromText(palette))));
}

std::string seriesStyleState(const std::string& chart, const std::string& palette,
                             const std::string& options) {
  charts::SeriesStyleOptions o;
  const JsonValue given = fromText(options);
  // Only a finite number replaces the default line width, so null or a text leaves it unchanged.
  if (const JsonValue* w = given.get("defaultLineWidth"); w && w->isFiniteNumber())
    o.defaultLineWidth = w->asNumber();
  return toText(charts::chartSeriesStyleState(fromText(chart), paletteFrom(fromText(palette)), o));
}

std::string dataLabelMode(const std::string& chart) {
  return charts::worksheetDataLabelMode(fromText(chart));
}

std::string dataLabelText(const std::string& chart, const std::string& context) {
  return charts::worksheetDataLabelText(fromText(chart), fromText(context));
}

std::string accessibility(const std::string& chart, const std::string& data,
                          const std::string& options) {
  return toText(
      charts::chartAccessibilityMetadata(fromText(chart), fromText(data), fromText(options)));
}

}  // namespace

// These functions share one module namespace with the other bindings, hence the common prefix.
// Records cross as JSON strings in both directions, so JavaScript has to stringify its arguments
// and parse the results, apart from the three functions that return plain text.
EMSCRIPTEN_BINDINGS(tavro_charts) {
  using emscripten::function;
  function("chartsVocabulary", &vocabulary);
  function("chartsNormalizeWorksheetChart", &normalizeWorksheetChart);
  function("chartsNormalizeEmbeddedChart", &normalizeEmbeddedChart);
  function("chartsNormalizeSeries", &normalizeSeries);
  function("chartsStylePalette", &stylePalette);
  function("chartsNormalizedSeriesColors", &seriesColors);
  function("chartsTypeOf", &typeOf);
  function("chartsDataset", &dataset);
  function("chartsCanonicalEmbedded", &canonicalEmbedded);
  function("chartsValidate", &validate);
  function("chartsCapabilities", &capabilities);
  function("chartsSeriesEditorState", &seriesEditorState);
  function("chartsSeriesStyleState", &seriesStyleState);
  function("chartsDataLabelMode", &dataLabelMode);
  function("chartsDataLabelText", &dataLabelText);
  function("chartsAccessibility", &accessibility);
}
