/*
 * Builds a linear model by evaluating the real one at chosen points, then solves it with bounds,
 * branches and shifts applied. Sampling reads constants at the origin and coefficients at unit
 * points, and accepts them only if three further points agree. Solving rewrites the variables as
 * non-negative columns for the simplex and maps its answer back to the original variables.
 */
#include "linear_model.hpp"

#include <algorithm>
#include <cmath>

#include "simplex.hpp"

namespace tavro::analysis::linear {

double objectiveAt(const LinearModel& model, std::span<const double> x) {
  double sum = model.objectiveConstant;
  for (std::size_t j = 0; j < x.size() && j < model.objective.size(); ++j) sum += model.objective[j] * x[j];
  return sum;
}

// A constraint's gap is compared with zero by its relation, so "gap <= 0" is the satisfied form of
// a LessEqual constraint.
double gapAt(const LinearModel& model, std::size_t constraint, std::span<const double> x) {
  double sum = model.gapConstants[constraint];
  const std::vector<double>& row = model.gaps[constraint];
  for (std::size_t j = 0; j < x.size() && j < row.size(); ++j) sum += row[j] * x[j];
  return sum;
}

namespace {

bool predicted(double actual, double expected, double tolerance) {
  // The tolerance is relative for large values and absolute below 1: at 1e-7, a value near 2000
  // may be off by 0.0002.
  return std::fabs(actual - expected) <= tolerance * std::max({1.0, std::fabs(actual), std::fabs(expected)});
}

}  // namespace

Sampled sampleModel(const SolverOptions& options, double linearTolerance) {
  Sampled out;
  const std::size_t n = options.initial.size();
  const std::size_t m = options.constraints.size();
  std::vector<double> x(n, 0.0);
  // The constants come from the point where every variable is 0, whatever the variables' bounds
  // are.
  const auto origin = support::evaluatePoint(options, x);
  if (!origin) {
    out.reason = "non-finite-objective";
    return out;
  }
  LinearModel model;
  model.objectiveConstant = origin->objective;
  model.gapConstants = origin->gaps;
  model.objective.assign(n, 0.0);
  model.gaps.assign(m, std::vector<double>(n, 0.0));
  for (std::size_t j = 0; j < n; ++j) {
    x[j] = 1;
    const auto p = support::evaluatePoint(options, x);
    x[j] = 0;
    if (!p) {
      out.reason = "non-finite-objective";
      return out;
    }
    // For 3x + 5 the origin gives 5 and x = 1 gives 8, so the coefficient is 3. This holds only
    // because x[j] is put back to 0 each time, leaving one variable moved per sample.
    model.objective[j] = p->objective - origin->objective;
    for (std::size_t i = 0; i < m; ++i) model.gaps[i][j] = p->gaps[i] - origin->gaps[i];
  }

  std::vector<std::vector<double>> probes;
  probes.push_back(options.initial);
  std::vector<double> alternating(n), rising(n);
  // Unit points cannot expose a curve: x * x also gives 0 and 1 there, but 0.4225 at 0.65, where a
  // line predicts 0.65. For three variables the probes are 0.65, -0.70, 1.95 and 0.34, 0.57, 0.80;
  // mixed signs and unequal sizes also bring out products of variables.
  for (std::size_t i = 0; i < n; ++i) {
    const double k = static_cast<double>(i + 1);
    alternating[i] = i % 2 == 0 ? 0.65 * k : -0.35 * k;
    rising[i] = k * 0.23 + 0.11;
  }
  probes.push_back(std::move(alternating));
  probes.push_back(std::move(rising));
  for (std::vector<double>& probe : probes) {
    for (double& v : probe)
      if (!std::isfinite(v)) v = 0;
    const auto p = support::evaluatePoint(options, probe);
    if (!p) {
      out.reason = "non-finite-objective";
      return out;
    }
    if (!predicted(p->objective, objectiveAt(model, probe), linearTolerance)) {
      out.reason = "non-linear-model";
      out.detail = "objective";
      return out;
    }
    for (std::size_t i = 0; i < m; ++i)
      if (!predicted(p->gaps[i], gapAt(model, i, probe), linearTolerance)) {
        out.reason = "non-linear-model";
        out.detail = "constraint-" + std::to_string(i + 1);
        return out;
      }
  }
  out.model = std::move(model);
  return out;
}

namespace {

// How an original variable is written in non-negative columns.
struct Column {
  // With u the non-negative column, Lower means x = offset + u, Upper means x = offset - u, and
  // Free means x = u - v, where v is the second column.
  enum class Kind { Lower, Upper, Free } kind = Kind::Free;
  double offset = 0;
  std::size_t column = 0;
  std::size_t negative = 0;  // the second column of a free variable
};

struct Layout {
  std::vector<Column> columns;
  std::size_t width = 0;
};

Layout layoutOf(const support::Bounds& bounds) {
  Layout layout;
  for (std::size_t j = 0; j < bounds.lower.size(); ++j) {
    Column c;
    // When both bounds are finite the lower one becomes the offset, and solveRelaxation adds the
    // upper one as a row.
    if (std::isfinite(bounds.lower[j])) {
      c.kind = Column::Kind::Lower;
      c.offset = bounds.lower[j];
    } else if (std::isfinite(bounds.upper[j])) {
      c.kind = Column::Kind::Upper;
      c.offset = bounds.upper[j];
    }
    // A free variable takes two columns, so column numbers drift from variable numbers: Lower,
    // Free, Upper use 0, then 1 and 2, then 3.
    c.column = layout.width++;
    if (c.kind == Column::Kind::Free) c.negative = layout.width++;
    layout.columns.push_back(c);
  }
  return layout;
}

// a·x (relation) b rewritten in the layout's columns.
lp::Row rowOf(const Layout& layout, std::span<const double> a, Relation relation, double b) {
  lp::Row row;
  row.coefficients.assign(layout.width, 0.0);
  row.relation = relation;
  row.rhs = b;
  // Substituting moves each offset to the right-hand side. For 2x <= 10, a lower bound of 3 gives
  // 2u <= 4, while an upper bound of 8 alone gives -2u <= -6, so the right-hand side can turn
  // negative.
  for (std::size_t j = 0; j < a.size(); ++j) {
    const Column& c = layout.columns[j];
    switch (c.kind) {
      case Column::Kind::Lower:
        row.coefficients[c.column] += a[j];
        row.rhs -= a[j] * c.offset;
        break;
      case Column::Kind::Upper:
        row.coefficients[c.column] -= a[j];
        row.rhs -= a[j] * c.offset;
        break;
      case Column::Kind::Free:
        row.coefficients[c.column] += a[j];
        row.coefficients[c.negative] -= a[j];
        break;
    }
  }
  return row;
}

}  // namespace

Relaxation solveRelaxation(const SolverOptions& options, const LinearModel& model,
                           const support::Bounds& bounds, const Changes& changes,
                           double tolerance, int maxIterations) {
  Relaxation out;
  const std::size_t n = bounds.lower.size();
  for (std::size_t j = 0; j < n; ++j)
    if (bounds.lower[j] > bounds.upper[j]) {
      out.reason = "infeasible-bounds";
      return out;
    }
  const Layout layout = layoutOf(bounds);
  lp::Problem problem;
  problem.columns = layout.width;
  for (std::size_t i = 0; i < model.gaps.size(); ++i) {
    // A missing shift counts as 0, so callers that only branch can leave the list empty.
    const double shift = i < changes.rhsShift.size() ? changes.rhsShift[i] : 0.0;
    // The model holds a·x + constant compared with 0; the constant changes sign as it moves to the
    // right.
    problem.rows.push_back(rowOf(layout, model.gaps[i], options.constraints[i].relation,
                                 -model.gapConstants[i] + shift));
  }
  std::vector<double> unit(n, 0.0);
  for (std::size_t j = 0; j < n; ++j) {
    const Column& c = layout.columns[j];
    // Other kinds need no such row: an Upper column cannot go past its bound while it is
    // non-negative, and a free variable has no bound.
    if (c.kind == Column::Kind::Lower && std::isfinite(bounds.upper[j])) {
      lp::Row row;
      row.coefficients.assign(layout.width, 0.0);
      row.coefficients[c.column] = 1;
      row.relation = Relation::LessEqual;
      row.rhs = bounds.upper[j] - bounds.lower[j];
      problem.rows.push_back(std::move(row));
    }
  }
  // Branch limits are stated on the original variable, so they pass through rowOf: with a lower
  // bound of 3, x <= 5 becomes u <= 2.
  for (const Branch& branch : changes.branches) {
    unit.assign(n, 0.0);
    unit[branch.variable] = 1;
    problem.rows.push_back(rowOf(layout, unit, branch.relation, branch.value));
  }
  // Only the coefficients of this row are used. The offsets' share of the objective is constant
  // and does not affect which point is best.
  const lp::Row objectiveRow = rowOf(layout, model.objective, Relation::Equal, 0);
  problem.objective.assign(layout.width, 0.0);
  if (options.mode == SolveMode::Value) {
    if (!std::isfinite(options.target)) {
      out.reason = "invalid-target";
      return out;
    }
    // The target becomes an equality row and the objective stays all zero, so any feasible point
    // will do.
    problem.rows.push_back(rowOf(layout, model.objective, Relation::Equal, options.target - model.objectiveConstant));
  } else {
    // The simplex only maximises, so a minimum is found as the maximum of the negated objective.
    const double sign = options.mode == SolveMode::Max ? 1.0 : -1.0;
    for (std::size_t k = 0; k < layout.width; ++k) problem.objective[k] = sign * objectiveRow.coefficients[k];
  }

  const lp::Solution solution = lp::maximise(problem, tolerance, maxIterations);
  out.iterations = solution.iterations;
  out.reason = solution.reason;
  if (!solution.ok) return out;
  out.x.assign(n, 0.0);
  for (std::size_t j = 0; j < n; ++j) {
    const Column& c = layout.columns[j];
    switch (c.kind) {
      case Column::Kind::Lower:
        out.x[j] = c.offset + solution.values[c.column];
        break;
      case Column::Kind::Upper:
        out.x[j] = c.offset - solution.values[c.column];
        break;
      case Column::Kind::Free:
        out.x[j] = solution.values[c.column] - solution.values[c.negative];
        break;
    }
  }
  // Recomputing from the original variables gives the objective with its own sign and constant,
  // with no need to undo the negation and offsets.
  out.objective = objectiveAt(model, out.x);
  out.ok = true;
  return out;
}

}  // namespace tavro::analysis::linear
