// Embedded chart records: charts that carry their own categories and series. The renderer
// draws these; a worksheet chart is converted into one together with its data.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tavro/model/json_value.hpp"

namespace tavro::charts {

struct SeriesOptions {
  std::string chartType = "column";
  double chartStyleId = 10;
  std::size_t maxSeries = 12;  // at most 256
  std::optional<model::JsonArray> defaultSeries;
};

struct EmbeddedChartOptions {
  std::optional<std::vector<std::string>> allowedTypes;
  std::optional<std::string> defaultTitle;
  std::optional<std::string> legendPosition;
  std::optional<std::vector<std::string>> defaultCategories;
  bool dropEmptyCategories = false;
  std::size_t maxCategories = 50;
  std::size_t maxSeries = 12;
  std::optional<model::JsonArray> defaultSeries;
};

// Options as JavaScript passes them; unknown keys and wrong types fall back to the defaults.
EmbeddedChartOptions embeddedChartOptionsFromJson(const model::JsonValue& options);
SeriesOptions seriesOptionsFromJson(const model::JsonValue& options);

model::JsonObject normalizeEmbeddedChart(const model::JsonValue& raw,
                                         const EmbeddedChartOptions& options = {});
model::JsonArray normalizeSeries(const model::JsonValue& series,
                                 const std::vector<std::string>& categories,
                                 const SeriesOptions& options = {});

// The embedded record that draws a worksheet chart with its data ({categories, series}).
model::JsonObject canonicalEmbeddedFromWorksheet(const model::JsonValue& chart,
                                                 const model::JsonValue& data);

}  // namespace tavro::charts
