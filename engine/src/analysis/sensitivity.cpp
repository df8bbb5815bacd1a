/*
 * Measures how the optimum reacts to small changes by solving the relaxation again and dividing
 * the change in objective by the size of the step. The first loop pins variables that sit on a
 * bound slightly off it, and the second shifts constraint right sides up and down. Both compare
 * with the objective passed in, so x and objective must belong to the same solved model and
 * bounds. A probe that cannot be solved is left out and does not fail the whole result.
 */
#include "sensitivity.hpp"

#include <algorithm>
#include <cmath>

namespace tavro::analysis::linear {
namespace {

// Figures within ten tolerances of zero are solver noise: with t = 1e-7, 5e-7 is reported as 0.
double zeroSmall(double v, double t) { return std::fabs(v) <= 10 * t ? 0.0 : v; }

}  // namespace

Sensitivity sensitivityOf(const SolverOptions& options, const LinearModel& model,
                          const support::Bounds& bounds, std::span<const double> x,
                          double objective, double t, int maxIterations) {
  Sensitivity out;
  const std::size_t n = x.size();
  const auto resolve = [&](const Changes& changes) -> std::optional<double> {
    const Relaxation r = solveRelaxation(options, model, bounds, changes, t, maxIterations);
    if (!r.ok) return std::nullopt;
    return r.objective;
  };

  for (std::size_t j = 0; j < n; ++j) {
    VariableSensitivity v;
    v.index = static_cast<int>(j);
    v.finalValue = zeroSmall(x[j], t);
    v.objectiveCoefficient = model.objective[j];
    if (std::isfinite(bounds.lower[j])) v.lowerBound = bounds.lower[j];
    if (std::isfinite(bounds.upper[j])) v.upperBound = bounds.upper[j];
    const double near = 10 * t * std::max(1.0, std::fabs(x[j]));
    const bool atLower = std::isfinite(bounds.lower[j]) && std::fabs(x[j] - bounds.lower[j]) <= near;
    const bool atUpper = std::isfinite(bounds.upper[j]) && std::fabs(x[j] - bounds.upper[j]) <= near;
    // A variable strictly between its bounds gets no probe, and its reducedCost stays at the
    // default.
    if (atLower || atUpper) {
      const double move = std::max({1e-5, 1e-6 * std::fabs(x[j]), 1e-7 * std::fabs(model.objective[j])});
      const double away = atLower ? 1.0 : -1.0;
      // The step into the allowed range comes first, the opposite one serves if that fails.
      // Clamping can cancel a step: with equal bounds neither direction moves, and the division
      // below is never reached with a zero step.
      for (double direction : {away, -away}) {
        const double to = support::clampInto(x[j] + direction * move, bounds.lower[j], bounds.upper[j]);
        if (std::fabs(to - x[j]) <= t) continue;
        Changes fix;
        fix.branches.push_back({j, Relation::Equal, to});
        if (const auto moved = resolve(fix)) {
          // If a step of 1e-5 lowers the objective by 3e-5, the reduced cost is -3.
          v.reducedCost = zeroSmall((*moved - objective) / (to - x[j]), t);
          break;
        }
      }
    }
    out.variables.push_back(v);
  }

  for (std::size_t i = 0; i < options.constraints.size(); ++i) {
    ConstraintSensitivity c;
    c.index = static_cast<int>(i);
    c.relation = options.constraints[i].relation;
    // The constant sits on the left of the gap, so its sign turns when it moves right: a constant
    // of -12 means a right side of 12.
    c.rhs = -model.gapConstants[i];
    const double gap = gapAt(model, i, x);
    c.finalGap = zeroSmall(gap, t);
    // Slack is the room left, so a gap of -3 gives 3 under "<=".
    const double slack = c.relation == Relation::LessEqual ? -gap : c.relation == Relation::GreaterEqual ? gap : std::fabs(gap);
    c.slack = std::max(0.0, zeroSmall(slack, t));
    c.binding = std::fabs(gap) <= std::max(10 * t, 1e-7 * std::max(1.0, std::fabs(c.rhs)));
    const double delta = std::max({1e-5, 1e-6 * std::fabs(c.rhs), 1e-6});
    Changes up, down;
    up.rhsShift.assign(options.constraints.size(), 0.0);
    down.rhsShift = up.rhsShift;
    up.rhsShift[i] = delta;
    down.rhsShift[i] = -delta;
    const auto high = resolve(up);
    const auto low = resolve(down);
    // With both probes this is the mean of the slopes on either side, so 2 below and 6 above give
    // 4. With one probe it is that side's slope, with none it is 0.
    double price = 0;
    if (high && low)
      price = (*high - *low) / (2 * delta);
    else if (high)
      price = (*high - objective) / delta;
    else if (low)
      price = (objective - *low) / delta;
    c.shadowPrice = zeroSmall(price, t);
    out.constraints.push_back(c);
  }
  return out;
}

}  // namespace tavro::analysis::linear
