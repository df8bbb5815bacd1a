// Chart data for the editor's chart layer: one call per chart, read from the model's cells and
// calculated values in the core.
#include "tavro/boundary/command_table.hpp"
#include "tavro/charts/chart_source.hpp"

namespace tavro::charts {
namespace {

struct ChartDataQuery {
  std::string sheet;        // the sheet that holds the chart
  model::JsonValue chart;   // the stored record, or a draft from the chart dialog
};

Outcome<model::JsonValue> chartData(model::WorkbookModel&, calc::CalculationEngine& engine,
                                    const ChartDataQuery& q) {
  return readChartData(engine, q.sheet, q.chart);
}

}  // namespace
}  // namespace tavro::charts

template <>
struct tavro::Described<tavro::charts::ChartDataQuery> {
  static constexpr auto fields = std::make_tuple(field("sheet", &charts::ChartDataQuery::sheet),
                                                 field("chart", &charts::ChartDataQuery::chart));
};

TAVRO_COMMAND(chartData, tavro::charts::chartData);
