// Safeguarded secant search with bracketing.
#include "tavro/analysis/goal_seek.hpp"

#include <algorithm>
#include <cmath>

namespace tavro::analysis {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double clampInto(double x, double lo, double hi) { return std::min(std::max(x, lo), hi); }

struct Point {
  double x = 0;
  double e = kNaN;  // objective - target; NaN when not a number
  double objective = kNaN;
};

}  // namespace

GoalSeekResult goalSeek(const GoalSeekOptions& o) {
  GoalSeekResult result;
  if (!o.evaluate) {
    result.reason = "invalid-evaluator";
    return result;
  }
  if (!std::isfinite(o.target)) {
    result.reason = "invalid-target";
    return result;
  }
  // The sign of a given tolerance is dropped and a non-finite one becomes 1e-7. The floor of 1e-12
  // keeps a tolerance of 0 from demanding an exact hit.
  const double tolerance = std::max(std::isfinite(o.tolerance) ? std::fabs(o.tolerance) : 1e-7, 1e-12);
  const double rawLimit = std::isfinite(o.maxIterations) ? std::trunc(o.maxIterations) : 100;
  const int limit = static_cast<int>(clampInto(rawLimit, 4, 500));
  const double lo = std::isfinite(o.lower) ? o.lower : -1e12;
  // Inverted bounds collapse to the single point lo. Both probes then land on the start, and the
  // search ends with "no-search-direction" unless that point already meets the target.
  const double hi = std::isfinite(o.upper) ? std::max(o.upper, lo) : std::max(1e12, lo);

  const auto at = [&](double x) {
    Point p;
    p.x = x;
    const double y = o.evaluate(x);
    if (std::isfinite(y)) {
      p.objective = y;
      p.e = y - o.target;
    }
    return p;
  };
  const auto finish = [&](const Point& best, bool success, const char* reason, int iterations) {
    result.success = success;
    result.reason = reason;
    result.iterations = iterations;
    result.value = best.x;
    result.objective = best.objective;
    result.error = best.e;
    return result;
  };

  Point p0 = at(clampInto(std::isfinite(o.initial) ? o.initial : 0, lo, hi));
  if (std::isnan(p0.e)) {
    result.value = p0.x;
    return finish(p0, false, "non-finite-objective", 0);
  }
  if (std::fabs(p0.e) <= tolerance) return finish(p0, true, "converged", 0);

  // The first probe follows the input's own scale, so a rate of 0.05 is not probed by steps of 1.
  double step = p0.x != 0 ? std::max(1e-4, 0.1 * std::fabs(p0.x)) : 1.0;
  // From x = 0.05 the step is 0.005, so the probe is 0.055. A start on the upper bound is clamped
  // back onto itself, which is why the other side is tried next.
  Point p1 = at(clampInto(p0.x + step, lo, hi));
  if (std::isnan(p1.e) || p1.x == p0.x) p1 = at(clampInto(p0.x - step, lo, hi));
  if (std::isnan(p1.e) || p1.x == p0.x) return finish(p0, false, "no-search-direction", 1);

  Point best = std::fabs(p1.e) < std::fabs(p0.e) ? p1 : p0;
  // Errors of opposite sign, or a zero, mean a continuous objective meets the target between the
  // two points.
  bool bracketed = p0.e * p1.e <= 0;
  Point a = p0, b = p1;

  for (int iteration = 1; iteration <= limit; ++iteration) {
    if (std::fabs(best.e) <= tolerance) return finish(best, true, "converged", iteration);
    double x2;
    if (bracketed) {
      const double mid = 0.5 * (a.x + b.x);
      // The secant's zero crossing: with a = (0, -4) and b = (10, 6) it is 10 - 6 * 10 / 10 = 4.
      // Nearly equal errors would make the division blow up, so the midpoint is used.
      x2 = std::fabs(b.e - a.e) <= 1e-15 ? mid : b.x - b.e * (b.x - a.x) / (b.e - a.e);
      const double left = std::min(a.x, b.x), right = std::max(a.x, b.x);
      if (!std::isfinite(x2) || x2 <= left || x2 >= right) x2 = mid;
    } else {
      // Without a usable slope the direction assumes an objective that rises with x: too high
      // steps down, too low steps up.
      const double toward = p1.e > 0 ? -1.0 : 1.0;
      if (std::fabs(p1.e - p0.e) > 1e-15) {
        x2 = p1.x - p1.e * (p1.x - p0.x) / (p1.e - p0.e);
        // An almost flat secant can throw the next point very far away; such a leap is replaced by
        // a plain step.
        if (!std::isfinite(x2) || std::fabs(x2 - p1.x) > 1000 * std::max(1.0, std::fabs(p1.x)))
          x2 = p1.x + step * toward;
      } else {
        x2 = p1.x + step * toward;
      }
    }
    x2 = clampInto(x2, lo, hi);
    // Evaluating the same place again would teach nothing, so the step grows and odd iterations
    // try above p1, even ones below.
    if (std::fabs(x2 - p1.x) <= std::max(1e-12, 1e-12 * std::fabs(p1.x))) {
      step *= 1.8;
      x2 = clampInto(iteration % 2 == 1 ? p1.x + step : p1.x - step, lo, hi);
    }
    const Point p2 = at(x2);
    if (std::isnan(p2.e)) {
      step *= 0.5;
      continue;
    }
    if (std::fabs(p2.e) < std::fabs(best.e)) best = p2;
    // The two newest points make the tightest known bracket when their signs differ, and b stays
    // the newest point.
    if (p1.e * p2.e <= 0) {
      a = p1;
      b = p2;
      bracketed = true;
    } else if (bracketed) {
      if (a.e * p2.e <= 0) {
        b = p2;
        // The far end stayed again: halving its weight (the Illinois rule) keeps the secant from
        // creeping towards the root from one side, as it does on any convex function.
        a.e *= 0.5;
      } else if (b.e * p2.e <= 0) {
        a = b, b = p2;
      }
    }
    p0 = p1;
    p1 = p2;
    if (!bracketed) step = 1.25 * std::max(step, std::fabs(p1.x - p0.x));
  }
  // At the limit an error up to ten times the tolerance still counts as success, though the reason
  // stays "iteration-limit".
  return finish(best, std::fabs(best.e) <= 10 * tolerance, "iteration-limit", limit);
}

}  // namespace tavro::analysis
