// Texts a chart presents: data-label texts and the accessible name and description.
#pragma once

#include <string>

#include "tavro/model/json_value.hpp"

namespace tavro::charts {

// `context`: `value`, `category` (or `x` for scatter points), and for percentages `total`,
// else `seriesValues`, else `values`.
std::string worksheetDataLabelText(const model::JsonValue& chart, const model::JsonValue& context);

// `data` ({categories, series}) may be null for an embedded chart, which carries its own.
// `options`: `typeLabel` (the chart type's name) and `chartWord` (default "Chart"), for
// translated texts.
model::JsonObject chartAccessibilityMetadata(const model::JsonValue& chart,
                                             const model::JsonValue& data,
                                             const model::JsonValue& options);

}  // namespace tavro::charts
