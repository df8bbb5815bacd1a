// The two-phase simplex method over a dense tableau: maximise c·y with y >= 0 under rows of
// "<=", ">=" and "=". Small models only (the solver's 32 variables, split into at most 64
// columns, and their rows), so a dense tableau is the simplest and fastest form.
#pragma once

#include <string>
#include <vector>

#include "tavro/analysis/solver.hpp"

namespace tavro::analysis::lp {

struct Row {
  std::vector<double> coefficients;
  Relation relation = Relation::LessEqual;
  double rhs = 0;
};

struct Problem {
  std::size_t columns = 0;
  std::vector<double> objective;  // maximised
  std::vector<Row> rows;
};

struct Solution {
  bool ok = false;
  std::string reason;  // "optimal", "infeasible", "unbounded", "iteration-limit", ...
  std::vector<double> values;
  int iterations = 0;
};

Solution maximise(const Problem& problem, double tolerance, int maxIterations);

}  // namespace tavro::analysis::lp
