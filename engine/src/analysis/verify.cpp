// Every answer is checked against the caller's functions before it is reported.
#include <algorithm>
#include <cmath>

#include "linear_model.hpp"
#include "solver_support.hpp"

namespace tavro::analysis {

// Recomputes the solution from its values alone and returns it with the recomputed objective and
// constraint sides, or marked as failed at the first check that does not hold. A solution that
// already failed passes through unchanged.
SolverResult verifySolution(const SolverOptions& options, const SolverResult& solution, const LinearModel* model) {
  if (!solution.success) return solution;
  SolverResult out = solution;
  // A refusal keeps the rejected values in the result and changes success, reason and detail.
  const auto refuse = [&](const char* reason, std::string detail = {}) {
    out.success = false;
    out.reason = reason;
    out.detail = std::move(detail);
    return out;
  };
  const double t = support::toleranceOf(options, true);
  const std::size_t n = options.initial.size();
  if (solution.values.size() != n) return refuse("invalid-solution");
  for (double v : solution.values)
    if (!std::isfinite(v)) return refuse("invalid-solution");

  const support::Bounds bounds = support::linearBounds(options);
  for (std::size_t i = 0; i < n; ++i) {
    const double v = solution.values[i];
    const VariableType type = support::typeOf(options, i);
    const bool inBounds = v >= bounds.lower[i] - t && v <= bounds.upper[i] + t;
    // Bounds allow for t, types do not: an integer variable at 2.9999999 is refused however large
    // t is.
    const bool typed = type == VariableType::Binary    ? (v == 0 || v == 1)
                       : type == VariableType::Integer ? v == std::round(v)
                                                       : true;
    if (!inBounds || !typed) return refuse("invalid-solution", std::to_string(i));
  }

  const auto point = support::evaluatePoint(options, solution.values);
  if (!point) return refuse("non-finite-solution");
  // With a linear model given, a mismatch means the caller's function does not follow that model,
  // hence the other reason.
  if (!support::agrees(point->objective, solution.objective, t))
    return refuse(model ? "non-linear-model" : "objective-mismatch", "objective");
  out.verifiedConstraints.clear();
  for (std::size_t i = 0; i < options.constraints.size(); ++i) {
    const std::string detail = "constraint-" + std::to_string(i + 1);
    if (model && !support::agrees(point->gaps[i], linear::gapAt(*model, i, solution.values), t))
      return refuse("non-linear-model", detail);
    const double lhs = point->lhs[i], rhs = point->rhs[i];
    // Rounding grows with the size of the sides, so the limit does too: with t = 1e-7 and sides
    // near 1e12 the second term is about 0.0036 and decides.
    const double limit = t + 16 * std::numeric_limits<double>::epsilon() * std::max({1.0, std::fabs(lhs), std::fabs(rhs)});
    if (constraintViolation(lhs, options.constraints[i].relation, rhs, limit) > 0)
      return refuse("constraint-violation", detail);
    out.verifiedConstraints.push_back({lhs, rhs});
  }
  // The allowance is relative above 1: a target of 1,000,000 with t = 1e-7 may be missed by 0.1.
  if (options.mode == SolveMode::Value &&
      std::fabs(point->objective - options.target) > t * std::max({1.0, std::fabs(point->objective), std::fabs(options.target)}))
    return refuse("target-mismatch");
  out.objective = point->objective;
  return out;
}

}  // namespace tavro::analysis
