/*
 * Turns loosely filled solver options into values the methods can compute with, and reads the
 * caller's functions at a point. Missing, non-finite or out-of-range settings fall back to
 * defaults or limits here, so the methods apply the same rules. A point with any unusable number
 * is given back as nothing, which spares callers their own checks of its sides.
 */
#include "solver_support.hpp"

#include <algorithm>

namespace tavro::analysis {

// The match is exact, so "<= " with a trailing space is Invalid, while an empty text means
// equality.
Relation relationOf(std::string_view text) {
  if (text == "<=") return Relation::LessEqual;
  if (text == ">=") return Relation::GreaterEqual;
  if (text.empty() || text == "=" || text == "==") return Relation::Equal;
  return Relation::Invalid;
}

// Returns the excess beyond the tolerance, 0 when met: 10.3 <= 10 with tolerance 0.1 gives 0.2.
// Relations other than the two inequalities are measured as equalities.
double constraintViolation(double value, Relation relation, double rhs, double tolerance) {
  if (!std::isfinite(value) || !std::isfinite(rhs)) return support::kInf;
  switch (relation) {
    case Relation::LessEqual:
      return std::max(0.0, value - rhs - tolerance);
    case Relation::GreaterEqual:
      return std::max(0.0, rhs - value - tolerance);
    default:
      return std::max(0.0, std::fabs(value - rhs) - tolerance);
  }
}

namespace support {

std::optional<SolverPoint> evaluatePoint(const SolverOptions& options, std::span<const double> x) {
  if (!options.evaluateObjective) return std::nullopt;
  SolverPoint point;
  point.objective = options.evaluateObjective(x);
  if (!std::isfinite(point.objective)) return std::nullopt;
  const std::size_t count = options.constraints.size();
  if (count == 0) return point;
  std::vector<ConstraintValue> sides;
  if (options.evaluateConstraints) sides = options.evaluateConstraints(x);
  point.lhs.resize(count);
  point.rhs.resize(count);
  point.gaps.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    // A list of sides that is too short yields NaN, so the point is refused below.
    const ConstraintValue side = i < sides.size() ? sides[i] : ConstraintValue{kNaN, std::nullopt};
    const double lhs = side.lhs;
    // A right side computed at this point takes precedence over the fixed one in the options.
    const double rhs = side.rhs ? *side.rhs : options.constraints[i].rhs.value_or(kNaN);
    if (!std::isfinite(lhs) || !std::isfinite(rhs)) return std::nullopt;
    point.lhs[i] = lhs;
    point.rhs[i] = rhs;
    point.gaps[i] = lhs - rhs;
  }
  return point;
}

// If the bounds cross, hi wins: x = 5 with lo = 8 and hi = 3 gives 3. A NaN x passes through.
double clampInto(double x, double lo, double hi) { return std::min(std::max(x, lo), hi); }

double toleranceOf(const SolverOptions& options, bool linear) {
  const double fallback = linear ? 1e-7 : 1e-6;
  // The sign is dropped, so -1e-4 acts as 1e-4, and 0 is raised to the floor of 1e-9.
  const double t = options.tolerance && std::isfinite(*options.tolerance) ? std::fabs(*options.tolerance) : fallback;
  return std::max(t, 1e-9);
}

int iterationsOf(const SolverOptions& options, bool linear) {
  const double fallback = linear ? 5000 : 800;
  const double raw = options.maxIterations && std::isfinite(*options.maxIterations) ? std::trunc(*options.maxIterations) : fallback;
  // Clamped before the cast, because converting a double beyond int's range is undefined. For the
  // nonlinear method 120.9 becomes 120 and 7 becomes 20.
  return static_cast<int>(linear ? clampInto(raw, 50, 50000) : clampInto(raw, 20, 5000));
}

VariableType typeOf(const SolverOptions& options, std::size_t i) {
  return i < options.variableTypes.size() ? options.variableTypes[i] : VariableType::Continuous;
}

bool anyDiscrete(const SolverOptions& options) {
  for (std::size_t i = 0; i < options.initial.size(); ++i)
    if (typeOf(options, i) != VariableType::Continuous) return true;
  return false;
}

Bounds linearBounds(const SolverOptions& options) {
  const std::size_t n = options.initial.size();
  Bounds b{std::vector<double>(n, -kInf), std::vector<double>(n, kInf)};
  for (std::size_t i = 0; i < n; ++i) {
    const bool binary = typeOf(options, i) == VariableType::Binary;
    // NaN stands for "not given", so an infinite bound is treated like a missing one and gets the
    // same default.
    const double lo = i < options.lower.size() ? options.lower[i].value_or(kNaN) : kNaN;
    const double hi = i < options.upper.size() ? options.upper[i].value_or(kNaN) : kNaN;
    if (std::isfinite(lo))
      b.lower[i] = lo;
    else if (options.nonNegative || binary)
      b.lower[i] = 0;
    if (std::isfinite(hi))
      b.upper[i] = hi;
    else if (binary)
      b.upper[i] = 1;
  }
  return b;
}

bool agrees(double a, double b, double t) {
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  const double scale = std::max({1.0, std::fabs(a), std::fabs(b)});
  // The extra term covers rounding in large numbers: near 1e9 neighbouring doubles are about
  // 1.2e-7 apart, more than t = 1e-7, and the term adds about 3.6e-6.
  return std::fabs(a - b) <= t + 16 * std::numeric_limits<double>::epsilon() * scale;
}

}  // namespace support
}  // namespace tavro::analysis
