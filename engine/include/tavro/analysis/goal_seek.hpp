// Goal seek: the input value that makes a function of one input reach a target, by a
// safeguarded secant method that brackets the target when it can. It knows nothing about
// cells; the caller's function writes the trial value, recalculates and reads the result.
#pragma once

#include <functional>
#include <limits>
#include <string>

namespace tavro::analysis {

// Any non-finite answer counts as "not a number".
using Function1 = std::function<double(double)>;

struct GoalSeekOptions {
  Function1 evaluate;
  double target = std::numeric_limits<double>::quiet_NaN();
  double tolerance = 1e-7;
  double maxIterations = 100;
  double lower = -1e12;
  double upper = 1e12;
  double initial = 0;
};

struct GoalSeekResult {
  bool success = false;
  std::string reason;
  int iterations = 0;
  double value = 0;  // best input found
  double objective = std::numeric_limits<double>::quiet_NaN();
  double error = std::numeric_limits<double>::quiet_NaN();  // objective - target
};

GoalSeekResult goalSeek(const GoalSeekOptions& options);

}  // namespace tavro::analysis
