// Moving a block of cells by dragging the selection's outline (or copying it with Ctrl): the
// cells, their merges, tables, chart sources and sheet-scoped names go along, and every formula
// that pointed into the block follows it.
#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/described.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/outcome.hpp"

namespace tavro::ranges {

inline constexpr long long kMaxMoveCells = 100000;
inline constexpr std::string_view kMoveLimit = "Moving is limited to 100,000 cells per operation.";
inline constexpr std::string_view kMoveSplitsMerge =
    "Selection must contain complete merged cells before moving.";
inline constexpr std::string_view kMoveMeetsMerge = "Destination intersects an existing merged cell.";
inline constexpr std::string_view kMoveSplitsTable =
    "Selection must contain the complete table before moving.";
inline constexpr std::string_view kMoveMeetsTable = "Destination intersects another table.";
inline constexpr std::string_view kMoveSplitsChartSource =
    "Selection must contain the complete chart source range before moving.";
inline constexpr std::string_view kMoveMeetsChartSource =
    "Destination intersects another chart source range.";

struct MoveRequest {
  std::string sheet;
  model::Range range;  // the source
  int row = 0;         // the destination's top-left
  int col = 0;
  bool copy = false;  // copy instead of moving
};

struct MoveResult {
  model::Range range;  // the destination
  bool moved = false;
};

// Every refusal leaves the workbook unchanged. A destination equal to the source changes nothing.
Outcome<MoveResult> moveBlock(model::WorkbookModel& model, calc::CalculationEngine& engine,
                              const MoveRequest& request);

}  // namespace tavro::ranges

namespace tavro {

template <>
struct Described<ranges::MoveRequest> {
  using R = ranges::MoveRequest;
  static constexpr auto fields =
      std::make_tuple(field("sheet", &R::sheet), field("range", &R::range), field("row", &R::row),
                      field("col", &R::col), field("copy", &R::copy));
};

template <>
struct Described<ranges::MoveResult> {
  using R = ranges::MoveResult;
  static constexpr auto fields =
      std::make_tuple(field("range", &R::range), field("moved", &R::moved));
};

}  // namespace tavro
