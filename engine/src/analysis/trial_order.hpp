// A schedule for repeated trials: the formula cells between the input cells and the result
// formulas, each after the cells it reads. Evaluating them in this order after the inputs
// change keeps every evaluation one level deep, where reading the last cell of a long chain on
// demand recurses through the whole chain. It is a schedule only: a cell it misses (read
// through a range, or through a branch another trial takes) is still evaluated on demand, so
// a changing dependency costs time, never a wrong value.
#pragma once

#include <cstddef>
#include <vector>

#include "tavro/analysis/cell_trials.hpp"

namespace tavro::analysis {

// Found on a copy whose formulas were evaluated once (so their direct precedents are
// recorded). Empty past `limit` cells visited.
std::vector<CellRef> trialOrder(CellTrials& trials, const std::vector<CellRef>& inputs,
                                const std::vector<CellRef>& formulas, std::size_t limit);

}  // namespace tavro::analysis
