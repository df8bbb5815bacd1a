// Transposing a block of a sheet about its top-left cell: cell (r, c) of it goes to (top + c,
// left + r). References to the block, inside it and anywhere in the workbook, follow the cells
// to their transposed places; references to cells outside it keep naming the same cells.
#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/described.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/outcome.hpp"

namespace tavro::ranges {

struct TransposeRequest {
  std::string sheet;
  model::Range range;
};

struct TransposeResult {
  model::Range range;  // where the block now stands
  int cells = 0;       // cells moved
};

inline constexpr long long kMaxTransposeCells = 100000;
inline constexpr std::string_view kTransposeLimit = "Transpose is limited to 100,000 cells.";
inline constexpr std::string_view kTransposeOutside =
    "The transposed range exceeds the sheet limits.";
inline constexpr std::string_view kTransposeOverwrite =
    "Transpose would overwrite existing data or a structured range.";

Outcome<TransposeResult> transposeRange(model::WorkbookModel& model,
                                        calc::CalculationEngine& engine,
                                        const TransposeRequest& request);

}  // namespace tavro::ranges

namespace tavro {

template <>
struct Described<ranges::TransposeRequest> {
  static constexpr auto fields = std::make_tuple(field("sheet", &ranges::TransposeRequest::sheet),
                                                 field("range", &ranges::TransposeRequest::range));
};

template <>
struct Described<ranges::TransposeResult> {
  static constexpr auto fields = std::make_tuple(field("range", &ranges::TransposeResult::range),
                                                 field("cells", &ranges::TransposeResult::cells));
};

}  // namespace tavro
