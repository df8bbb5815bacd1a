// What the chart dialogs show per series: colours, series types, axes, trendlines and lines.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tavro/model/json_value.hpp"

namespace tavro::charts {

// One entry per series of `data` ({categories, series}), or per category for pie and doughnut
// charts; at most 32. `palette` replaces the chart's style palette when given and not empty.
model::JsonArray chartSeriesEditorState(
    const model::JsonValue& chart, const model::JsonValue& data,
    const std::optional<std::vector<std::string>>& palette = std::nullopt);

struct SeriesStyleOptions {
  double defaultLineWidth = 3;
};

// Name, colour, marker and line width per series of an embedded chart.
model::JsonArray chartSeriesStyleState(
    const model::JsonValue& chart,
    const std::optional<std::vector<std::string>>& palette = std::nullopt,
    const SeriesStyleOptions& options = {});

}  // namespace tavro::charts
