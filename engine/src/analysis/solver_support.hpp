// What the solver's methods share: reading the caller's functions at a point, defaults and
// limits of the options, and the variables' bounds.
#pragma once

#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "tavro/analysis/solver.hpp"

namespace tavro::analysis::support {

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The objective and each constraint's two sides at a point; nothing when any is not a number.
struct SolverPoint {
  double objective = 0;
  std::vector<double> lhs;
  std::vector<double> rhs;
  std::vector<double> gaps;  // lhs - rhs
};

std::optional<SolverPoint> evaluatePoint(const SolverOptions& options, std::span<const double> x);

double clampInto(double x, double lo, double hi);
// Nonlinear 1e-6 (at least 1e-9); linear and verification 1e-7 (at least 1e-9).
double toleranceOf(const SolverOptions& options, bool linear);
// Nonlinear 800 within 20..5000; simplex 5000 within 50..50000.
int iterationsOf(const SolverOptions& options, bool linear);
VariableType typeOf(const SolverOptions& options, std::size_t i);
bool anyDiscrete(const SolverOptions& options);

struct Bounds {
  std::vector<double> lower;  // -inf when none
  std::vector<double> upper;  // +inf when none
};

// Given, else 0 with nonNegative or for binaries (lower), else 1 for binaries (upper).
Bounds linearBounds(const SolverOptions& options);

// Two numbers agree when both are finite and differ by at most t + 16 eps max(1, |a|, |b|).
bool agrees(double a, double b, double t);

}  // namespace tavro::analysis::support
