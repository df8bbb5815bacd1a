// The status bar's figures for the selected ranges: how many stored cells hold a value, and the
// count, sum and average of their numbers (formula results included). One call per selection.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/described.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/outcome.hpp"

namespace tavro::ranges {

struct SelectionStatsRequest {
  std::string sheet;
  std::vector<model::Range> ranges;  // may overlap; each cell counts once
};

struct SelectionStats {
  long long count = 0;    // cells with a non-empty value
  long long numbers = 0;  // of them, finite numbers
  double sum = 0;
  double average = 0;  // 0 when there are no numbers
};

Outcome<SelectionStats> selectionStats(const model::WorkbookModel& model,
                                       calc::CalculationEngine& engine,
                                       const SelectionStatsRequest& request);

}  // namespace tavro::ranges

namespace tavro {

template <>
struct Described<ranges::SelectionStatsRequest> {
  using R = ranges::SelectionStatsRequest;
  static constexpr auto fields =
      std::make_tuple(field("sheet", &R::sheet), field("ranges", &R::ranges));
};

template <>
struct Described<ranges::SelectionStats> {
  using R = ranges::SelectionStats;
  static constexpr auto fields =
      std::make_tuple(field("count", &R::count), field("numbers", &R::numbers),
                      field("sum", &R::sum), field("average", &R::average));
};

}  // namespace tavro
