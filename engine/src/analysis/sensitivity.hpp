// Local sensitivity figures of a continuous linear answer: reduced costs by moving a variable
// off its bound, shadow prices by moving a constraint's right side, each by solving again.
#pragma once

#include "linear_model.hpp"

namespace tavro::analysis::linear {

Sensitivity sensitivityOf(const SolverOptions& options, const LinearModel& model,
                          const support::Bounds& bounds, std::span<const double> x,
                          double objective, double tolerance, int maxIterations);

}  // namespace tavro::analysis::linear
