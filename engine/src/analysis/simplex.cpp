/*
 * Solves a small linear program by moving from one basic solution to the next in a dense tableau.
 * maximise first makes right sides non-negative and adds slack, surplus and artificial columns, so
 * that a starting basis can be read off directly. If there are artificials, a first phase drives
 * them to zero or reports the rows infeasible; they are then removed from the basis and barred.
 * The second phase prices the real objective on the basis left behind, so the phases cannot be
 * swapped. Both share one tableau and one iteration count.
 */
#include "simplex.hpp"

#include <algorithm>
#include <cmath>

namespace tavro::analysis::lp {
namespace {

// Cells lie row by row, with the right side as an extra last column, so row operations over cols()
// + 1 cells update it too.
class Tableau {
 public:
  Tableau(std::size_t rows, std::size_t cols) : cols_(cols), cells_(rows * (cols + 1), 0.0) {}
  double& at(std::size_t r, std::size_t c) { return cells_[r * (cols_ + 1) + c]; }
  double& rhs(std::size_t r) { return at(r, cols_); }
  [[nodiscard]] std::size_t cols() const { return cols_; }

 private:
  std::size_t cols_;
  std::vector<double> cells_;
};

// Between pivots, the basic column of an active row is 1 in that row and 0 in the other active
// rows, and its reduced cost is 0 once price has run. Right sides stay non-negative up to
// rounding.
struct Simplex {
  Tableau t;
  std::vector<std::size_t> basis;
  std::vector<bool> active;       // rows not dropped
  std::vector<bool> artificial;   // per column
  std::vector<bool> excluded;     // columns that may no longer enter
  std::vector<double> z;          // reduced costs, plus the objective value at the end
  double eps;
  int iterations = 0;

  Simplex(std::size_t rows, std::size_t cols, double tolerance)
      : t(rows, cols), basis(rows, 0), active(rows, true), artificial(cols, false),
        excluded(cols, false), z(cols + 1, 0.0), eps(tolerance) {}

  void pivot(std::size_t r, std::size_t c) {
    const std::size_t width = t.cols() + 1;
    // Copied because the loop overwrites this cell with 1. The pivot must not be zero, and its row
    // must be scaled before it is subtracted from the others.
    const double p = t.at(r, c);
    for (std::size_t j = 0; j < width; ++j) t.at(r, j) /= p;
    for (std::size_t i = 0; i < basis.size(); ++i) {
      if (i == r || !active[i]) continue;
      const double f = t.at(i, c);
      if (f == 0) continue;
      for (std::size_t j = 0; j < width; ++j) t.at(i, j) -= f * t.at(r, j);
    }
    const double f = z[c];
    if (f != 0)
      for (std::size_t j = 0; j < width; ++j) z[j] -= f * t.at(r, j);
    basis[r] = c;
  }

  // Reduced costs of maximising `cost` for the current basis.
  void price(const std::vector<double>& cost) {
    const std::size_t width = t.cols() + 1;
    std::fill(z.begin(), z.end(), 0.0);
    for (std::size_t j = 0; j < t.cols(); ++j) z[j] = -cost[j];
    // Adding the basic rows times their costs clears z at the basic columns. In the last column it
    // builds the objective: an artificial of cost -1 in a row with right side 4 contributes -4.
    for (std::size_t i = 0; i < basis.size(); ++i) {
      if (!active[i]) continue;
      const double cb = cost[basis[i]];
      if (cb == 0) continue;
      for (std::size_t j = 0; j < width; ++j) z[j] += cb * t.at(i, j);
    }
  }

  // "optimal", "unbounded" or "iteration-limit".
  std::string run(int budget) {
    for (;;) {
      std::size_t enter = t.cols();
      // Starting at -eps means that a column enters only if it gains more than the tolerance; the
      // most negative reduced cost wins.
      double most = -eps;
      for (std::size_t j = 0; j < t.cols(); ++j) {
        if (excluded[j]) continue;
        if (z[j] < most) {
          most = z[j];
          enter = j;
        }
      }
      if (enter == t.cols()) return "optimal";
      // Tested after optimality, so a tableau that is already optimal succeeds even with the
      // budget spent.
      if (iterations >= budget) return "iteration-limit";
      std::size_t leave = basis.size();
      double bestRatio = 0;
      for (std::size_t i = 0; i < basis.size(); ++i) {
        if (!active[i]) continue;
        const double a = t.at(i, enter);
        // Such a row sets no limit on the entering variable, and dividing by a tiny entry would
        // magnify errors.
        if (a <= eps) continue;
        // The smallest ratio must leave, or another right side would turn negative. Right sides 8
        // and 9 over entries 2 and 3 give 4 and 3, so the second row leaves.
        const double ratio = t.rhs(i) / a;
        // Ties within eps go to the smaller basic column, which keeps degenerate steps from cycling.
        const bool better = leave == basis.size() || ratio < bestRatio - eps ||
                            (std::fabs(ratio - bestRatio) <= eps && basis[i] < basis[leave]);
        if (better) {
          leave = i;
          bestRatio = ratio;
        }
      }
      if (leave == basis.size()) return "unbounded";
      pivot(leave, enter);
      ++iterations;
    }
  }
};

}  // namespace

Solution maximise(const Problem& problem, double tolerance, int maxIterations) {
  Solution out;
  const double eps = std::max(1e-10, tolerance);
  const std::size_t n = problem.columns;
  std::vector<Row> rows = problem.rows;
  std::size_t slacks = 0, artificials = 0;
  for (Row& row : rows) {
    if (row.relation == Relation::Invalid) {
      out.reason = "invalid-relation";
      return out;
    }
    bool finite = std::isfinite(row.rhs) && row.coefficients.size() <= n;
    for (double a : row.coefficients) finite = finite && std::isfinite(a);
    if (!finite) {
      out.reason = "invalid-linear-model";
      return out;
    }
    row.coefficients.resize(n, 0.0);
    // The starting basis takes its values from the right sides, so they may not be negative: x - y
    // <= -3 becomes -x + y >= 3.
    if (row.rhs < 0) {
      for (double& a : row.coefficients) a = -a;
      row.rhs = -row.rhs;
      if (row.relation == Relation::LessEqual)
        row.relation = Relation::GreaterEqual;
      else if (row.relation == Relation::GreaterEqual)
        row.relation = Relation::LessEqual;
    }
    if (row.relation != Relation::Equal) ++slacks;
    if (row.relation != Relation::LessEqual) ++artificials;
  }
  for (double c : problem.objective)
    if (!std::isfinite(c)) {
      out.reason = "invalid-linear-model";
      return out;
    }

  const std::size_t cols = n + slacks + artificials;
  Simplex s(rows.size(), cols, eps);
  // Columns are ordered as variables, slacks and surpluses, then artificials, so an index below n
  // is a variable of the problem.
  std::size_t nextSlack = n, nextArtificial = n + slacks;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < n; ++j) s.t.at(i, j) = rows[i].coefficients[j];
    s.t.rhs(i) = rows[i].rhs;
    switch (rows[i].relation) {
      case Relation::LessEqual:
        s.t.at(i, nextSlack) = 1;
        s.basis[i] = nextSlack++;
        break;
      case Relation::GreaterEqual:
        // A surplus of -1 cannot start the basis, as it would take a negative value; the
        // artificial stands in for it.
        s.t.at(i, nextSlack++) = -1;
        s.t.at(i, nextArtificial) = 1;
        s.artificial[nextArtificial] = true;
        s.basis[i] = nextArtificial++;
        break;
      default:
        s.t.at(i, nextArtificial) = 1;
        s.artificial[nextArtificial] = true;
        s.basis[i] = nextArtificial++;
        break;
    }
  }

  const int budget = std::max(1, maxIterations);
  if (artificials > 0) {
    std::vector<double> phaseOne(cols, 0.0);
    // Maximising minus the sum of the artificials reaches 0 exactly when the rows can be met
    // without them.
    for (std::size_t j = 0; j < cols; ++j)
      if (s.artificial[j]) phaseOne[j] = -1;
    s.price(phaseOne);
    const std::string reason = s.run(budget);
    if (reason != "optimal") {
      out.reason = reason;
      out.iterations = s.iterations;
      return out;
    }
    // The last entry is minus the sum still held by artificials, so a remainder of 0.5 shows as
    // -0.5.
    if (s.z[cols] < -std::max(10 * eps, 1e-8)) {
      out.reason = "infeasible";
      out.iterations = s.iterations;
      return out;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (!s.artificial[s.basis[i]]) continue;
      std::size_t column = cols;
      // An artificial may stay basic at zero. Any real column with a usable entry can replace it,
      // whatever the sign, because the right side is about 0.
      for (std::size_t j = 0; j < cols && column == cols; ++j)
        if (!s.artificial[j] && std::fabs(s.t.at(i, j)) > eps) column = j;
      if (column != cols) {
        s.pivot(i, column);
      } else if (std::fabs(s.t.rhs(i)) <= eps) {
        // No real column is left, so the row repeats others: after x + y = 4, the row 2x + 2y = 8
        // reduces to zeros.
        s.active[i] = false;
      } else {
        out.reason = "infeasible";
        out.iterations = s.iterations;
        return out;
      }
    }
    for (std::size_t j = 0; j < cols; ++j)
      if (s.artificial[j]) s.excluded[j] = true;
  }

  std::vector<double> cost(cols, 0.0);
  for (std::size_t j = 0; j < n && j < problem.objective.size(); ++j) cost[j] = problem.objective[j];
  s.price(cost);
  // Iterations carry over from phase one, so this allows at least one more pivot when that phase
  // used up the budget.
  const std::string reason = s.run(std::max(s.iterations + 1, budget));
  out.iterations = s.iterations;
  if (reason != "optimal") {
    out.reason = reason;
    return out;
  }
  // Variables outside the basis are 0; basic ones equal their row's right side.
  out.values.assign(n, 0.0);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!s.active[i] || s.basis[i] >= n) continue;
    const double v = s.t.rhs(i);
    out.values[s.basis[i]] = std::fabs(v) <= eps ? 0.0 : v;
  }
  out.ok = true;
  out.reason = "optimal";
  return out;
}

}  // namespace tavro::analysis::lp
