// A worksheet chart's data read straight from the model and its calculated values: the source
// rectangle (or the imported per-series references) in one viewport read, so the editor asks
// once per chart and never passes cell values back and forth.
#pragma once

#include <string_view>

#include "tavro/model/json_value.hpp"
#include "tavro/outcome.hpp"

namespace tavro::model {
class WorkbookModel;
}
namespace tavro::calc {
class CalculationEngine;
}

namespace tavro::charts {

inline constexpr long long kMaxChartSourceCells = 50000;
inline constexpr std::string_view kSourceTooLarge = "Charts are limited to 50,000 source cells.";
inline constexpr std::string_view kNoSource = "Select a data range for the chart.";

// {categories, series: [{name, values, xValues?}], sourceCells, formulas}; `formulas` tells
// whether any value is calculated (the chart then follows edits outside its range). Gaps (blanks, texts, errors)
// are null and keep their position. The chart's own `sourceSheetId` names the sheet it reads,
// else `holdingSheetId`.
Outcome<model::JsonValue> readChartData(calc::CalculationEngine& engine,
                                        std::string_view holdingSheetId,
                                        const model::JsonValue& chart);

}  // namespace tavro::charts
