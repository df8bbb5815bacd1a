// The linear method: sample the model, test that it is linear, solve the relaxation, and for
// integer or binary variables search by branch and bound, lower branch first.
#include <algorithm>
#include <cmath>

#include "linear_model.hpp"
#include "sensitivity.hpp"
#include "solver_support.hpp"

namespace tavro::analysis {
namespace {

// Successful results start from this too: the solver fills in the method and reason here, then
// sets success and the values.
SolverResult refusal(const char* reason, std::string detail = {}) {
  SolverResult r;
  r.method = "simplex-lp";
  r.reason = reason;
  r.detail = std::move(detail);
  return r;
}

bool stopAsked(const SolverOptions& options, int iteration) {
  return options.shouldStop && options.shouldStop(iteration);
}

}  // namespace

// The simplex works on coefficients sampled once from the model, not on the model itself. That is
// why a found point goes through verifySolution before it is returned as a success.
SolverResult solveSimplexLP(const SolverOptions& options) {
  if (!options.evaluateObjective) return refusal("invalid-objective");
  const std::size_t n = options.initial.size();
  if (n < 1 || n > kMaxVariables) return refusal("invalid-variables");
  for (const ConstraintSpec& c : options.constraints)
    if (c.relation == Relation::Invalid) return refusal("invalid-relation");
  const double t = support::toleranceOf(options, true);
  const int maxIterations = support::iterationsOf(options, true);
  // By default this is ten times the solver tolerance but at least 1e-7, so t = 1e-6 gives 1e-5. A
  // caller's own value replaces that, and 1e-8 is the floor for both.
  const double linearTolerance = std::max(options.linearTolerance && std::isfinite(*options.linearTolerance)
                                              ? std::fabs(*options.linearTolerance)
                                              : std::max(10 * t, 1e-7),
                                          1e-8);
  const linear::Sampled sampled = linear::sampleModel(options, linearTolerance);
  if (!sampled.model) return refusal(sampled.reason.c_str(), sampled.detail);
  const LinearModel& model = *sampled.model;
  const support::Bounds bounds = support::linearBounds(options);
  // Crossed bounds are reported with the zero-based index of the variable as the detail.
  for (std::size_t j = 0; j < n; ++j)
    if (bounds.lower[j] > bounds.upper[j]) return refusal("infeasible-bounds", std::to_string(j));

  // With continuous variables only, the relaxation is the whole problem, so one solve settles it
  // and counts as one node.
  if (!support::anyDiscrete(options)) {
    const linear::Relaxation r = linear::solveRelaxation(options, model, bounds, {}, t, maxIterations);
    SolverResult out = refusal(r.reason.c_str());
    out.iterations = r.iterations;
    if (!r.ok) return out;
    out.success = true;
    out.values = r.x;
    out.objective = r.objective;
    out.optimal = true;
    out.nodes = 1;
    out.relaxationObjective = r.objective;
    out = verifySolution(options, out, &model);
    // Sensitivity is worked out around the verified point, so it waits for verification. In Value
    // mode the objective is a target to hit, not something to optimise, and there is none.
    if (out.success && options.sensitivity && options.mode != SolveMode::Value)
      out.sensitivity = linear::sensitivityOf(options, model, bounds, out.values, out.objective, t, maxIterations);
    return out;
  }

  // Branch and bound over a stack of branch lists; the lower branch is pushed last so it runs first.
  const int maxNodes = static_cast<int>(support::clampInto(std::isfinite(options.maxNodes) ? std::trunc(options.maxNodes) : 512, 2, 5000));
  const double integerTolerance = std::max(std::isfinite(options.integerTolerance) ? std::fabs(options.integerTolerance) : 1e-7, 1e-8);
  // The stack starts with one empty branch list, which is the root: the problem with no extra
  // limits.
  std::vector<std::vector<linear::Branch>> stack(1);
  std::optional<linear::Relaxation> incumbent;
  std::optional<linear::Relaxation> root;
  int nodes = 0, iterations = 0;
  bool limitReached = false;
  while (!stack.empty()) {
    if (nodes >= maxNodes) {
      limitReached = true;
      break;
    }
    // A stopped search hands over the best integer point so far, but without marking it a success.
    if (stopAsked(options, nodes)) {
      SolverResult out = refusal("stopped");
      out.nodes = nodes;
      out.iterations = iterations;
      if (incumbent) {
        out.values = incumbent->x;
        out.objective = incumbent->objective;
      }
      return out;
    }
    std::vector<linear::Branch> branches = std::move(stack.back());
    stack.pop_back();
    linear::Changes changes;
    // A node carries every branch from the root down, so it is solved afresh from the original
    // bounds and needs nothing from its parent.
    changes.branches = branches;
    const linear::Relaxation r = linear::solveRelaxation(options, model, bounds, changes, t, maxIterations);
    ++nodes;
    iterations += r.iterations;
    if (!root) root = r;
    if (!r.ok) {
      // An unbounded node ends the search while there is no integer point to fall back on. Any
      // other failed node is dropped, since further branches only narrow it.
      if (r.reason == "unbounded" && !incumbent) {
        SolverResult out = refusal("unbounded");
        out.nodes = nodes;
        out.iterations = iterations;
        return out;
      }
      continue;
    }
    if (incumbent) {
      // A node's relaxation is at least as good as anything below it, so a node that cannot beat
      // the incumbent by more than t is cut. With an incumbent of 20 when maximising, a node at 20
      // is dropped with all its descendants. Value mode has no better or worse and cuts nothing
      // here.
      const bool noBetter = options.mode == SolveMode::Max ? r.objective <= incumbent->objective + t
                            : options.mode == SolveMode::Min ? r.objective >= incumbent->objective - t
                                                             : false;
      if (noBetter) continue;
    }
    // n stands for "nothing to branch on". Otherwise the variable farthest from a whole number is
    // taken: of 2.4 and 3.5, the second, at distance 0.5. Ties keep the lower index.
    std::size_t branchOn = n;
    double farthest = integerTolerance;
    for (std::size_t j = 0; j < n; ++j) {
      if (support::typeOf(options, j) == VariableType::Continuous) continue;
      const double distance = std::fabs(r.x[j] - std::round(r.x[j]));
      if (distance > farthest) {
        farthest = distance;
        branchOn = j;
      }
    }
    if (branchOn == n) {
      // The solver may leave 2.99999999 for 3. Rounding makes the discrete values exact, and the
      // objective is then recomputed so that it belongs to the rounded point.
      linear::Relaxation point = r;
      for (std::size_t j = 0; j < n; ++j)
        if (support::typeOf(options, j) != VariableType::Continuous) point.x[j] = std::round(point.x[j]);
      point.objective = linear::objectiveAt(model, point.x);
      const bool better = !incumbent || options.mode == SolveMode::Value ||
                          (options.mode == SolveMode::Max ? point.objective > incumbent->objective + t
                                                          : point.objective < incumbent->objective - t);
      if (better) incumbent = point;
      if (options.mode == SolveMode::Value) break;
      continue;
    }
    // A value of 3.5 splits into x >= 4 and x <= 3, which excludes 3.5 itself but loses no whole
    // number.
    std::vector<linear::Branch> upper = branches, lower = std::move(branches);
    upper.push_back({branchOn, Relation::GreaterEqual, std::ceil(r.x[branchOn])});
    lower.push_back({branchOn, Relation::LessEqual, std::floor(r.x[branchOn])});
    stack.push_back(std::move(upper));
    stack.push_back(std::move(lower));
  }

  if (!incumbent) {
    // When the very first relaxation failed for its own reason, say that, not "infeasible".
    const bool rootFailed = root && !root->ok && root->reason != "infeasible";
    // The node limit comes first, because an unfinished search has not shown that no solution
    // exists.
    SolverResult out = refusal(limitReached ? "node-limit" : rootFailed ? root->reason.c_str() : "infeasible");
    out.nodes = nodes;
    out.iterations = iterations;
    return out;
  }
  SolverResult out = refusal("optimal");
  out.success = true;
  out.values = incumbent->x;
  out.objective = incumbent->objective;
  out.nodes = nodes;
  out.iterations = iterations;
  out.optimal = !limitReached;
  if (root && root->ok) out.relaxationObjective = root->objective;
  out = verifySolution(options, out, &model);
  // The point passed verification, but open nodes may hold a better one, so its values are
  // returned without success.
  if (out.success && limitReached) {
    out.success = false;
    out.reason = "node-limit";
    out.optimal = false;
  }
  return out;
}

}  // namespace tavro::analysis
