// Chart records: normalisation of worksheet charts, style palettes, series colours,
// validation issues and the capability flags that drive the chart dialogs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tavro/model/json_value.hpp"
#include "tavro/model/range.hpp"

namespace tavro::charts {

using model::JsonObject;
using model::JsonValue;

inline constexpr std::string_view kChartsVersion = "1.32.0";

extern const std::vector<std::string_view> CHART_TYPES;
extern const std::vector<std::string_view> EMBEDDED_CHART_TYPES;
extern const std::vector<std::string_view> BASIC_CHART_TYPES;
extern const std::vector<std::string_view> LEGEND_POSITIONS;
extern const std::vector<std::string_view> DATA_LABEL_MODES;
extern const std::vector<std::string_view> STACK_MODES;
extern const std::vector<std::string_view> SERIES_LINE_STYLES;
extern const std::vector<std::string_view> TRENDLINE_TYPES;
extern const std::vector<std::string_view> AXIS_TICK_POSITIONS;
extern const std::vector<std::string_view> SERIES_TYPES;
extern const std::vector<std::string_view> DEFAULT_PALETTE;
inline constexpr int kMinChartStyleId = 1;
inline constexpr int kMaxChartStyleId = 48;

JsonObject normalizeWorksheetChart(const JsonValue& raw);
std::string chartTypeOf(const JsonValue& chart);
std::string worksheetDataLabelMode(const JsonValue& chart);

std::vector<std::string> chartStylePalette(
    double styleId = 10, const std::vector<std::string_view>& palette = DEFAULT_PALETTE);
std::vector<std::string> normalizedSeriesColors(const JsonValue& chart, std::size_t count);

struct ChartIssue {
  std::string code;
  std::string field;
  friend bool operator==(const ChartIssue&, const ChartIssue&) = default;
};

struct ValidationContext {
  double maxSourceCells = 50000;
};

// Issues of a worksheet chart whose `sourceRange` is set; categories and series are counted
// from the range and the header options.
std::vector<ChartIssue> validateWorksheetChart(const JsonValue& chart,
                                               const ValidationContext& context = {});

// Flags for the chart dialogs; `mode` "embedded" for embedded charts.
JsonObject chartEditorCapabilities(std::string_view type, std::string_view mode = "worksheet");

}  // namespace tavro::charts
