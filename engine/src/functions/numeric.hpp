#pragma once
// Numerical helpers shared by the function families.

#include <cmath>
#include <span>

#include "tavro/value.hpp"

namespace tavro {

// Compensated (Neumaier) summation.
class NeumaierSum {
 public:
  void add(double term) {
    double t = total_ + term;
    if (std::fabs(total_) >= std::fabs(term)) correction_ += (total_ - t) + term;
    else correction_ += (term - t) + total_;
    total_ = t;
  }
  double result() const { return total_ + correction_; }

 private:
  double total_ = 0;
  double correction_ = 0;
};

inline double compensatedSum(std::span<const double> values) {
  NeumaierSum s;
  for (double v : values) s.add(v);
  return s.result();
}

// The stable mean: "#DIV/0!" when empty, "#NUM!" when not finite.
inline Value stableMean(std::span<const double> values) {
  if (values.empty()) return makeError(ErrorCode::Div0);
  double n = double(values.size());
  double first = values[0];
  NeumaierSum diffs;
  bool finite = true;
  for (double v : values) {
    double d = v - first;
    if (!std::isfinite(d)) {
      finite = false;
      break;
    }
    diffs.add(d);
  }
  double mean;
  if (finite) {
    mean = first + diffs.result() / n;
  } else {
    NeumaierSum parts;
    for (double v : values) parts.add(v / n);
    mean = parts.result();
  }
  if (!std::isfinite(mean)) return makeError(ErrorCode::Num);
  return mean;
}

}  // namespace tavro
