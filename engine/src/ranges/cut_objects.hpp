// Tables and chart sources that a cut carries: a cut may not split one, and those wholly inside
// move with the cells (a table transposed only when it is simple).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavro/model/workbook_model.hpp"
#include "tavro/outcome.hpp"

namespace tavro::ranges {

inline constexpr std::string_view kCutSplitsTable =
    "Selection must contain the complete table before cutting.";
inline constexpr std::string_view kCutSplitsChart =
    "Selection must contain the complete chart source range before cutting.";
inline constexpr std::string_view kTableNotTransposable =
    "Only simple structured tables without totals, calculated columns, active criteria, or "
    "structured references can be transposed.";
inline constexpr std::string_view kTableMeetsTable =
    "Destination intersects another table or the transposed range is invalid.";
inline constexpr std::string_view kTableNotMoved =
    "The table cannot be moved safely to the destination.";
inline constexpr std::string_view kChartMeetsChart =
    "Destination intersects another chart source range.";
inline constexpr std::string_view kChartNotMoved =
    "The chart source cannot be moved safely to the destination.";

struct MovingObjects {
  std::vector<std::pair<std::string, model::Range>> tables;  // id, new range
  std::vector<std::pair<std::string, model::Range>> charts;  // id, new source range
};

// The refusal of a cut that holds part of a table or of a chart's source; "" when none.
std::string cutSplitsObjects(const model::Sheet& sheet, const model::Range& range);

// Where the tables and chart sources wholly inside `source` go, checked against what is at the
// destination; refused with the texts above.
Outcome<MovingObjects> planObjectMove(const model::WorkbookModel& model,
                                      const std::string& sourceSheet, const model::Range& source,
                                      const std::string& destSheet, int destRow, int destCol,
                                      bool transpose);

// Moves the planned records; false when one could not be moved.
bool moveObjects(model::WorkbookModel& model, const MovingObjects& plan,
                 const std::string& sourceSheet, const std::string& destSheet, bool transpose);

}  // namespace tavro::ranges
