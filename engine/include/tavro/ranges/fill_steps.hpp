// The Fill Series dialog's fill: every row (or column) of a range continues from its first cell
// by a given step, linearly, by growth, or as dates stepping by days, weekdays, months or years,
// optionally up to a stop value.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/described.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/outcome.hpp"
#include "tavro/ranges/fill_series.hpp"

namespace tavro::ranges {

inline constexpr std::string_view kStepNeedsNumber =
    "The first cell of each line must hold a number.";

enum class StepKind { Linear, Growth, Date };
enum class DateUnit { Day, Weekday, Month, Year };

struct StepFillRequest {
  std::string sheet;
  model::Range range;
  bool byRows = false;  // series run along each row (else down each column)
  StepKind kind = StepKind::Linear;
  DateUnit unit = DateUnit::Day;
  double step = 1;
  std::optional<double> stop = std::nullopt;
};

struct StepFillResult {
  model::Range range;
  long long cells = 0;  // cells written
};

Outcome<StepFillResult> fillSteps(model::WorkbookModel& model, calc::CalculationEngine& engine,
                                  const StepFillRequest& request);

}  // namespace tavro::ranges

namespace tavro {

template <>
struct EnumNames<ranges::StepKind> {
  using K = ranges::StepKind;
  static constexpr std::array names{std::pair{K::Linear, std::string_view("linear")},
                                    std::pair{K::Growth, std::string_view("growth")},
                                    std::pair{K::Date, std::string_view("date")}};
};

template <>
struct EnumNames<ranges::DateUnit> {
  using U = ranges::DateUnit;
  static constexpr std::array names{std::pair{U::Day, std::string_view("day")},
                                    std::pair{U::Weekday, std::string_view("weekday")},
                                    std::pair{U::Month, std::string_view("month")},
                                    std::pair{U::Year, std::string_view("year")}};
};

template <>
struct Described<ranges::StepFillRequest> {
  using R = ranges::StepFillRequest;
  static constexpr auto fields =
      std::make_tuple(field("sheet", &R::sheet), field("range", &R::range),
                      field("byRows", &R::byRows), field("kind", &R::kind), field("unit", &R::unit),
                      field("step", &R::step), field("stop", &R::stop));
};

template <>
struct Described<ranges::StepFillResult> {
  using R = ranges::StepFillResult;
  static constexpr auto fields =
      std::make_tuple(field("range", &R::range), field("cells", &R::cells));
};

}  // namespace tavro
