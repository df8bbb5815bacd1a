// The solver: up to 32 input values that minimise, maximise or hit a target for an objective
// under constraints. A compass pattern search with a quadratic penalty for nonlinear models; a
// two-phase simplex method for linear ones, with branch and bound for integer and binary
// variables, a verification of every answer and local sensitivity figures. Like goal seek it
// knows nothing about cells: the caller's functions evaluate a point. Nothing throws; every
// answer carries `success` and a `reason` code.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tavro::analysis {

inline constexpr std::size_t kMaxVariables = 32;

enum class Relation { LessEqual, GreaterEqual, Equal, Invalid };
enum class SolveMode { Min, Max, Value };
enum class VariableType { Continuous, Integer, Binary };

// "<=", ">=", "=" (also "==" and a missing relation); anything else is Invalid.
Relation relationOf(std::string_view text);

// One constraint's sides at a point; without `rhs` the constraint's fixed right side applies.
struct ConstraintValue {
  double lhs = 0;
  std::optional<double> rhs;
};

struct ConstraintSpec {
  Relation relation = Relation::Equal;
  std::optional<double> rhs;
};

using PointFunction = std::function<double(std::span<const double>)>;
using ConstraintFunction = std::function<std::vector<ConstraintValue>(std::span<const double>)>;

struct SolverOptions {
  // "simplex" or "simplex-lp" choose the linear method; anything else the nonlinear search.
  std::string method;
  PointFunction evaluateObjective;
  ConstraintFunction evaluateConstraints;
  std::vector<ConstraintSpec> constraints;
  std::vector<double> initial;
  SolveMode mode = SolveMode::Min;
  double target = 0;
  std::optional<double> tolerance;
  std::optional<double> maxIterations;
  bool nonNegative = false;
  std::vector<std::optional<double>> lower;
  std::vector<std::optional<double>> upper;
  std::vector<VariableType> variableTypes;
  double penaltyWeight = 1e6;
  double maxNodes = 512;
  double integerTolerance = 1e-7;
  std::optional<double> linearTolerance;
  bool sensitivity = true;
  // Asked between iterations; true stops the search with reason "stopped".
  std::function<bool(int iteration)> shouldStop;
};

struct VariableSensitivity {
  int index = 0;
  double finalValue = 0;
  double objectiveCoefficient = 0;
  double reducedCost = 0;
  std::optional<double> lowerBound;
  std::optional<double> upperBound;
};

struct ConstraintSensitivity {
  int index = 0;
  Relation relation = Relation::Equal;
  double rhs = 0;
  double finalGap = 0;
  double slack = 0;
  bool binding = false;
  double shadowPrice = 0;
};

struct Sensitivity {
  std::string method = "local-lp-marginals";
  std::vector<VariableSensitivity> variables;
  std::vector<ConstraintSensitivity> constraints;
};

struct VerifiedConstraint {
  double lhs = 0;
  double rhs = 0;
};

struct SolverResult {
  bool success = false;
  std::string reason;
  int iterations = 0;
  std::vector<double> values;
  double objective = std::numeric_limits<double>::quiet_NaN();
  std::optional<double> violation;
  std::string method;  // "nonlinear" or "simplex-lp"
  std::optional<int> nodes;
  std::optional<bool> optimal;
  std::string detail;
  std::vector<VerifiedConstraint> verifiedConstraints;
  std::optional<double> relaxationObjective;
  std::optional<Sensitivity> sensitivity;
};

// A linear model sampled from the caller's functions: objective = c0 + c·x, gap_i = g0_i + A_i·x.
struct LinearModel {
  double objectiveConstant = 0;
  std::vector<double> objective;
  std::vector<double> gapConstants;
  std::vector<std::vector<double>> gaps;
};

// max(0, value - rhs - tol) for "<=", max(0, rhs - value - tol) for ">=", max(0, |value - rhs|
// - tol) for "="; infinite when either side is not finite.
double constraintViolation(double value, Relation relation, double rhs, double tolerance = 1e-7);

SolverResult solve(const SolverOptions& options);
SolverResult solveNonlinear(const SolverOptions& options);
SolverResult solveSimplexLP(const SolverOptions& options);
// Checks a proposed solution against the caller's functions (and the linear model when given).
SolverResult verifySolution(const SolverOptions& options, const SolverResult& solution,
                            const LinearModel* model = nullptr);

}  // namespace tavro::analysis
