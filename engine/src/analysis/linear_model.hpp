// The linear method's pieces: the model sampled from the caller's functions with its linearity
// test, and the linear relaxation over it (bounds, branch rows and right-side shifts), solved
// by the two-phase simplex in variables shifted to be non-negative.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "solver_support.hpp"
#include "tavro/analysis/solver.hpp"

namespace tavro::analysis::linear {

struct Sampled {
  std::optional<LinearModel> model;
  std::string reason;  // when no model: "non-finite-objective" or "non-linear-model"
  std::string detail;  // "objective" or "constraint-N"
};

Sampled sampleModel(const SolverOptions& options, double linearTolerance);

// A row on one variable: x_j (relation) value.
struct Branch {
  std::size_t variable = 0;
  Relation relation = Relation::GreaterEqual;
  double value = 0;
};

struct Changes {
  std::vector<Branch> branches;
  // Added to each constraint's right side (sensitivity probes); empty for none.
  std::vector<double> rhsShift;
};

struct Relaxation {
  bool ok = false;
  std::string reason;
  std::vector<double> x;
  double objective = support::kNaN;
  int iterations = 0;
};

Relaxation solveRelaxation(const SolverOptions& options, const LinearModel& model,
                           const support::Bounds& bounds, const Changes& changes,
                           double tolerance, int maxIterations);

double objectiveAt(const LinearModel& model, std::span<const double> x);
double gapAt(const LinearModel& model, std::size_t constraint, std::span<const double> x);

}  // namespace tavro::analysis::linear
