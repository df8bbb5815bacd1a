// Chart data read from a rectangle of cells: categories and series for category charts, x and
// y lists for scatter charts.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tavro/model/json_value.hpp"
#include "tavro/model/range.hpp"

namespace tavro::charts {

// Reads the source cells. `label`, when set, gives the displayed text of a header or label
// cell; without it (or when it has no text for a cell) the value's own text is used.
struct CellReader {
  std::function<model::JsonValue(int row, int col)> value;
  std::function<std::optional<std::string>(int row, int col)> label;
};

struct DatasetOptions {
  bool firstRowHeaders = true;
  bool firstColLabels = true;
  bool byRows = false;  // series are the rows of the source
  bool skipEmptyLabels = false;
  bool scatterSwapAxes = false;
};

struct ChartSeriesData {
  std::string name;
  std::vector<std::optional<double>> values;   // y values for scatter data
  std::vector<std::optional<double>> xValues;  // scatter data only
  friend bool operator==(const ChartSeriesData&, const ChartSeriesData&) = default;
};

struct ChartDataset {
  std::vector<std::string> categories;
  std::vector<ChartSeriesData> series;
  bool scatter = false;
  friend bool operator==(const ChartDataset&, const ChartDataset&) = default;
};

// A finite number whose text is not blank; anything else is a gap.
std::optional<double> chartNumber(const model::JsonValue& value);

ChartDataset datasetFromRange(const model::Range& range, const CellReader& reader,
                              const DatasetOptions& options = {});
ChartDataset scatterDatasetFromRange(const model::Range& range, const CellReader& reader,
                                     const DatasetOptions& options = {});

// The reader options a worksheet chart implies (table-linked charts skip empty labels).
DatasetOptions datasetOptionsOf(const model::JsonValue& chart);
// Picks the scatter or the category reader for the chart over the given range.
ChartDataset chartDataset(const model::JsonValue& chart, const model::Range& range,
                          const CellReader& reader);

// {categories, series: [{name, values}]}; scatter series also carry `xValues`.
model::JsonObject datasetToJson(const ChartDataset& data);

}  // namespace tavro::charts
