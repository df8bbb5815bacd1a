/*
 * Turns a rectangle of cells and a chart's JSON settings into categories and series of numbers,
 * and writes the result back as JSON. chartDataset derives the options and picks the layout:
 * scatter charts pair an x column with y columns, while other types use a grid of categories and
 * series. Both layouts read cells only through the callbacks of CellReader. A cell without a
 * usable number stays in its list as an empty optional and becomes null in the JSON, so positions
 * keep matching across lists.
 */
#include "tavro/charts/chart_dataset.hpp"

#include <cmath>

#include "chart_fields.hpp"
#include "tavro/model/normalize.hpp"

namespace tavro::charts {

using model::JsonArray;
using model::JsonObject;
using model::JsonValue;
using model::Range;

namespace {

bool blank(std::string_view s) {
  for (char c : s)
    if (!(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v')) return false;
  return true;
}

// The label callback is asked first; when it is unset or has no text for the cell, the text comes
// from the raw value. With neither callback set the label is empty.
std::string labelText(const CellReader& reader, int row, int col) {
  if (reader.label) {
    if (std::optional<std::string> text = reader.label(row, col)) return *text;
  }
  return reader.value ? detail::valueText(reader.value(row, col)) : std::string();
}

std::optional<double> numberAt(const CellReader& reader, int row, int col) {
  return reader.value ? chartNumber(reader.value(row, col)) : std::nullopt;
}

// `number` counts from 1 and is used only when the name is empty or white space.
std::string seriesName(std::string name, std::size_t number) {
  return blank(name) ? "Series " + std::to_string(number) : name;
}

}  // namespace

std::optional<double> chartNumber(const JsonValue& value) {
  // Blank and empty cells are gaps even though they would read as 0.
  if (value.isNull() || value.isArray() || value.isObject()) return std::nullopt;
  if (value.isString() && blank(value.asString())) return std::nullopt;
  // Text goes through the number conversion too; whatever does not give a finite number becomes a
  // gap.
  const double n = model::jsNumber(value);
  if (!std::isfinite(n)) return std::nullopt;
  return n;
}

// With both header flags on and series in columns, a range of 4 rows by 3 columns gives 3
// categories labelled from the first column and 2 series named from the first row. With `byRows`
// the roles of rows and columns swap, giving 2 categories and 3 series.
ChartDataset datasetFromRange(const Range& range, const CellReader& reader,
                              const DatasetOptions& options) {
  ChartDataset out;
  const int rows = range.maxRow - range.minRow + 1;
  const int cols = range.maxCol - range.minCol + 1;
  // Along: the lines that become categories; across: the lines that become series.
  const int categoryLines = options.byRows ? cols : rows;
  const int seriesLines = options.byRows ? rows : cols;
  const bool categoryHeader = options.byRows ? options.firstColLabels : options.firstRowHeaders;
  bool labelLine = options.byRows ? options.firstRowHeaders : options.firstColLabels;
  const int firstCategory = categoryHeader ? 1 : 0;
  // A source with nothing but its label line plots that line as the only series.
  const bool labelLineDropped = labelLine && seriesLines <= 1;
  // `labelLineDropped` is kept apart from `labelLine` because series naming below still needs it:
  // the lone line gets a numbered name, not its header cell, and its categories are numbered.
  if (labelLineDropped) labelLine = false;
  const int firstSeries = labelLine ? 1 : 0;
  const auto cellOf = [&](int categoryIndex, int seriesIndex) {
    return options.byRows ? std::pair{range.minRow + seriesIndex, range.minCol + categoryIndex}
                          : std::pair{range.minRow + categoryIndex, range.minCol + seriesIndex};
  };

  // Positions of the categories that were not skipped. Each series reads exactly these, so its
  // values line up with `out.categories` one to one.
  std::vector<int> kept;
  for (int i = firstCategory; i < categoryLines; ++i) {
    std::string label;
    if (labelLine) {
      const auto [r, c] = cellOf(i, 0);
      label = labelText(reader, r, c);
      if (options.skipEmptyLabels && blank(label)) continue;
    } else {
      // Numbering starts at 1 whether or not a header line was passed over: with a header,
      // position 1 gives "1".
      label = std::to_string(i - firstCategory + 1);
    }
    out.categories.push_back(std::move(label));
    kept.push_back(i);
  }
  for (int s = firstSeries; s < seriesLines; ++s) {
    ChartSeriesData series;
    const std::size_t number = out.series.size() + 1;
    if (categoryHeader && !labelLineDropped) {
      const auto [r, c] = cellOf(0, s);
      series.name = seriesName(labelText(reader, r, c), number);
    } else {
      series.name = "Series " + std::to_string(number);
    }
    for (int i : kept) {
      const auto [r, c] = cellOf(i, s);
      series.values.push_back(numberAt(reader, r, c));
    }
    out.series.push_back(std::move(series));
  }
  return out;
}

// The first column holds x and each further column is one series, whatever `byRows` and
// `firstColLabels` say. A range of one column has no series and therefore no categories.
ChartDataset scatterDatasetFromRange(const Range& range, const CellReader& reader,
                                     const DatasetOptions& options) {
  ChartDataset out;
  out.scatter = true;
  const int firstRow = range.minRow + (options.firstRowHeaders ? 1 : 0);
  std::vector<std::optional<double>> xs;
  for (int r = firstRow; r <= range.maxRow; ++r) xs.push_back(numberAt(reader, r, range.minCol));
  for (int c = range.minCol + 1; c <= range.maxCol; ++c) {
    ChartSeriesData series;
    const std::size_t number = out.series.size() + 1;
    series.name = options.firstRowHeaders ? seriesName(labelText(reader, range.minRow, c), number)
                                          : "Series " + std::to_string(number);
    for (int r = firstRow; r <= range.maxRow; ++r) series.values.push_back(numberAt(reader, r, c));
    // Each series gets its own copy of the x list, since the swap below changes it. For columns A
    // to C, swapping makes A the y values of both series, with B and C as their x values.
    series.xValues = xs;
    if (options.scatterSwapAxes) std::swap(series.values, series.xValues);
    out.series.push_back(std::move(series));
  }
  // The categories are the x values of the first series after any swap; a gap becomes an empty
  // text to keep its place.
  if (!out.series.empty())
    for (const auto& x : out.series.front().xValues)
      out.categories.push_back(x ? detail::numberText(*x) : std::string());
  return out;
}

DatasetOptions datasetOptionsOf(const JsonValue& chart) {
  DatasetOptions o;
  o.firstRowHeaders = model::falseOnlyIfFalse(chart.get("firstRowHeaders"));
  o.firstColLabels = model::falseOnlyIfFalse(chart.get("firstColLabels"));
  const JsonValue* orientation = chart.get("dataOrientation");
  // Exactly the text "rows" puts series in rows; a missing or different value means columns.
  o.byRows = orientation && orientation->isString() && orientation->asString() == "rows";
  const JsonValue* table = chart.get("sourceTableId");
  // A chart tied to a source table by a non-empty id skips unlabelled lines even when its own
  // setting does not ask for it.
  o.skipEmptyLabels = model::trueOnlyIfTrue(chart.get("skipEmptyLabels")) ||
                      (table && table->isString() && !table->asString().empty());
  o.scatterSwapAxes = model::trueOnlyIfTrue(chart.get("scatterSwapAxes"));
  return o;
}

ChartDataset chartDataset(const JsonValue& chart, const Range& range, const CellReader& reader) {
  const DatasetOptions options = datasetOptionsOf(chart);
  const JsonValue* type = chart.get("type");
  // "chartType" is consulted only when "type" is missing or not a string.
  if (!type || !type->isString()) type = chart.get("chartType");
  if (type && type->isString() && type->asString() == "scatter")
    return scatterDatasetFromRange(range, reader, options);
  return datasetFromRange(range, reader, options);
}

JsonObject datasetToJson(const ChartDataset& data) {
  const auto numbers = [](const std::vector<std::optional<double>>& list) {
    JsonArray a;
    a.reserve(list.size());
    for (const auto& v : list) {
      if (v) {
        a.emplace_back(*v);
      } else {
        // Gaps are written as null rather than left out, so index i means the same point in each
        // list.
        a.emplace_back(nullptr);
      }
    }
    return a;
  };
  JsonArray categories;
  for (const auto& c : data.categories) categories.emplace_back(c);
  JsonArray series;
  for (const auto& s : data.series) {
    JsonObject o;
    o.set("name", s.name);
    o.set("values", numbers(s.values));
    if (data.scatter) o.set("xValues", numbers(s.xValues));
    series.emplace_back(std::move(o));
  }
  JsonObject out;
  out.set("categories", std::move(categories));
  out.set("series", std::move(series));
  return out;
}

}  // namespace tavro::charts
