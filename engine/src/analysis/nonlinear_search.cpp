// Compass pattern search with pairwise transfers and a quadratic penalty for constraints.
#include <algorithm>
#include <cmath>

#include "solver_support.hpp"

namespace tavro::analysis {
namespace {

// The defaults describe a point that could not be read: an infinite score never beats another one,
// so such a point is never moved to.
struct Assessed {
  double score = support::kInf;
  double objective = support::kNaN;
  double violation = support::kInf;
  bool feasible = false;
};

// Holds the options by reference, so they must outlive it. The bounds are filled in after
// construction and must have one entry per variable before project runs.
struct Search {
  const SolverOptions& o;
  double tolerance;
  double weight;
  std::vector<double> lower, upper;

  Assessed assess(std::span<const double> x) const {
    Assessed a;
    const auto point = support::evaluatePoint(o, x);
    if (!point) return a;
    double penalty = 0;
    bool feasible = true;
    for (std::size_t i = 0; i < o.constraints.size(); ++i) {
      // The tolerance is already taken off here, so v is exactly 0 for a constraint met within it,
      // and the test for feasibility can compare with 0.
      const double v = constraintViolation(point->lhs[i], o.constraints[i].relation, point->rhs[i], tolerance);
      penalty += v * v;
      feasible = feasible && v == 0;
    }
    // Lower is better in the three modes: Max turns the sign, Value measures the distance from the
    // target, and Min takes the objective as it is.
    const double primary = o.mode == SolveMode::Max     ? -point->objective
                           : o.mode == SolveMode::Value ? std::fabs(point->objective - o.target)
                                                        : point->objective;
    a.objective = point->objective;
    a.feasible = feasible;
    a.violation = std::sqrt(penalty);
    // The penalty grows with the size of the objective, so large objectives cannot drown it.
    // Minimising at objective 5 with weight 1e6 and a violation of 0.01, the penalty is 1e-4 and
    // the score 5 + 1e6 * 5 * 1e-4 = 505.
    a.score = primary + weight * std::max({1.0, std::fabs(primary), std::fabs(point->objective)}) * penalty;
    // An overflow to infinity or a NaN becomes +inf, which loses the comparison in attempt.
    if (!std::isfinite(a.score)) a.score = support::kInf;
    return a;
  }

  void project(std::vector<double>& x) const {
    for (std::size_t i = 0; i < x.size(); ++i)
      x[i] = std::isfinite(x[i]) ? support::clampInto(x[i], lower[i], upper[i]) : 0.0;
  }

  [[nodiscard]] bool onTarget(double objective, double allowed) const {
    return o.mode != SolveMode::Value || std::fabs(objective - o.target) <= allowed;
  }
};

}  // namespace

SolverResult solveNonlinear(const SolverOptions& options) {
  SolverResult out;
  out.method = "nonlinear";
  if (!options.evaluateObjective) {
    out.reason = "invalid-objective";
    return out;
  }
  const std::size_t n = options.initial.size();
  if (n < 1 || n > kMaxVariables) {
    out.reason = "invalid-variables";
    return out;
  }
  // constraintViolation handles an invalid relation like an equality, so it has to be refused
  // before the first assessment.
  for (const ConstraintSpec& c : options.constraints)
    if (c.relation == Relation::Invalid) {
      out.reason = "invalid-relation";
      return out;
    }
  // The pattern search moves in continuous steps; rounding its answer would not be a solution.
  if (support::anyDiscrete(options)) {
    out.reason = "nonlinear-integer";
    return out;
  }

  Search s{options, support::toleranceOf(options, false),
           std::max(std::isfinite(options.penaltyWeight) ? options.penaltyWeight : 1e6, 1.0), {}, {}};
  // Variables without a finite bound still get a box of 1e9, which keeps the growing steps from
  // running away.
  s.lower.assign(n, options.nonNegative ? 0.0 : -1e9);
  s.upper.assign(n, 1e9);
  for (std::size_t i = 0; i < n; ++i) {
    if (i < options.lower.size() && options.lower[i] && std::isfinite(*options.lower[i])) s.lower[i] = *options.lower[i];
    if (i < options.upper.size() && options.upper[i] && std::isfinite(*options.upper[i])) s.upper[i] = *options.upper[i];
  }
  const int limit = support::iterationsOf(options, false);

  std::vector<double> current = options.initial;
  s.project(current);
  Assessed now = s.assess(current);
  // The start may break constraints, since the penalty pulls it in, but it needs a finite score to
  // compare moves with.
  if (!std::isfinite(now.score)) {
    out.reason = "non-finite-objective";
    out.values = current;
    return out;
  }
  std::vector<double> best = current;
  Assessed bestAssessed = now;
  std::vector<double> steps(n);
  for (std::size_t i = 0; i < n; ++i) steps[i] = std::max({0.25, 0.2 * std::fabs(current[i]), 1.0});

  const auto finish = [&](bool success, const char* reason, int iterations) {
    out.success = success;
    out.reason = reason;
    out.iterations = iterations;
    out.values = best;
    out.objective = bestAssessed.objective;
    out.violation = bestAssessed.violation;
    return out;
  };
  std::vector<double> trial;
  const auto attempt = [&](bool& improved) {
    s.project(trial);
    const Assessed a = s.assess(trial);
    // The small margin stops rounding noise from counting as progress, which would reset
    // stagnation and enlarge the steps. An accepted point becomes the base at once, so later moves
    // of the same round start from it.
    if (a.score < now.score - 1e-12) {
      current = trial;
      now = a;
      improved = true;
      if (a.score < bestAssessed.score) {
        best = current;
        bestAssessed = a;
      }
    }
  };

  int stagnation = 0;
  for (int iteration = 1; iteration <= limit; ++iteration) {
    // Asked before the round begins, so the count reported is that of the completed rounds.
    if (options.shouldStop && options.shouldStop(iteration)) return finish(false, "stopped", iteration - 1);
    bool improved = false;
    for (std::size_t i = 0; i < n; ++i)
      for (double direction : {1.0, -1.0}) {
        trial = current;
        trial[i] += direction * steps[i];
        attempt(improved);
      }
    // A transfer keeps the sum of two variables. On x + y = 10 a single move leaves the constraint
    // and is penalised, while (4, 6) to (5, 5) stays on it.
    for (std::size_t i = 0; i + 1 < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j)
        for (double direction : {1.0, -1.0}) {
          const double delta = std::min(steps[i], steps[j]);
          trial = current;
          trial[i] += direction * delta;
          trial[j] -= direction * delta;
          attempt(improved);
        }
    if (improved) {
      stagnation = 0;
      // Growth is slow and shrinking fast: one failed round halves the steps, and about nine good
      // ones are needed to double them.
      for (double& step : steps) step = std::min(step * 1.08, 1e8);
    } else {
      ++stagnation;
      for (double& step : steps) step *= 0.5;
    }
    const double largestStep = *std::max_element(steps.begin(), steps.end());
    double largestCoordinate = 1;
    for (double v : best) largestCoordinate = std::max(largestCoordinate, std::fabs(v));
    // Small steps alone are not enough; the point must also be feasible and, in Value mode, on
    // target. With steps of 1, tolerance 1e-6 and coordinates up to 1, twenty failed rounds in a
    // row bring the steps to about 9.5e-7.
    if (largestStep <= s.tolerance * largestCoordinate && bestAssessed.feasible &&
        s.onTarget(bestAssessed.objective, s.tolerance * std::max(1.0, std::fabs(options.target))))
      return finish(true, "converged", iteration);
    // No move of any size improves any more: a local optimum at the steps' resolution.
    if (stagnation > 25 && largestStep < 1e-5) {
      // The target is judged more loosely here than above, by at least 1e-5 of its size;
      // feasibility is not loosened.
      const bool ok = bestAssessed.feasible &&
                      s.onTarget(bestAssessed.objective, std::max(10 * s.tolerance, 1e-5 * std::max(1.0, std::fabs(options.target))));
      return finish(ok, ok ? "converged" : "iteration-limit", iteration);
    }
  }
  // The iteration limit is not convergence: the best point is reported, but not as a solution.
  return finish(false, "iteration-limit", limit);
}

SolverResult solve(const SolverOptions& options) {
  if (options.method == "simplex" || options.method == "simplex-lp") return solveSimplexLP(options);
  SolverResult result = solveNonlinear(options);
  // The search counts a constraint met within its own tolerance; verifying at the linear
  // default would refuse every answer that sits on an active constraint.
  SolverOptions checked = options;
  // Passes on the tolerance the search really used, with its default and its floor applied.
  checked.tolerance = support::toleranceOf(options, false);
  result = verifySolution(checked, result);
  result.method = "nonlinear";
  return result;
}

}  // namespace tavro::analysis
