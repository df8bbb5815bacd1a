/*
 * Reduces plain lists of doubles to a spread, median, mode, rank or percentile, and reports
 * failure as an error value. The functions that reorder their list take it by value, so a caller's
 * order survives unless it moves the list in. Quartiles reduce to percentiles, and both percentile
 * forms turn k into a 0-based fractional rank for one shared interpolation. No state is kept
 * between calls.
 */
#include "functions/statistics_kernels.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "functions/numeric.hpp"

namespace tavro::stats {

namespace {

Value finiteOrNum(double x) {
  if (!std::isfinite(x)) return makeError(ErrorCode::Num);
  return x;
}

// Sorted values, rank r (0-based, fractional) interpolated between neighbours.
double interpolate(const std::vector<double>& sorted, double rank) {
  double lowIndex = std::floor(rank);
  size_t lo = size_t(lowIndex);
  double frac = rank - lowIndex;
  // A whole rank or one at the top has no upper neighbour to blend, and returning here keeps lo +
  // 1 inside the list.
  if (lo + 1 >= sorted.size() || frac == 0) return sorted[std::min(lo, sorted.size() - 1)];
  return sorted[lo] + frac * (sorted[lo + 1] - sorted[lo]);
}

}  // namespace

// Deviations are divided by the largest one, so each square lies between 0 and 1 and cannot
// overflow. For 2, 4, 6 the mean is 4, the scale 2 and s is 2, so VarS gives (2 * sqrt(2 / 2))
// squared, which is 4.
Value dispersion(std::span<const double> values, Dispersion kind) {
  bool sample = kind == Dispersion::VarS || kind == Dispersion::StdevS;
  double n = double(values.size());
  double divisor = sample ? n - 1 : n;
  // An empty list fails for every kind, a single value only for the sample kinds.
  if (divisor <= 0) return makeError(ErrorCode::Div0);
  Value meanValue = stableMean(values);
  if (!isNumber(meanValue)) return meanValue;
  double mean = std::get<double>(meanValue);
  std::vector<double> dev;
  dev.reserve(values.size());
  double scale = 0;
  for (double v : values) {
    double d = v - mean;
    if (!std::isfinite(d)) return makeError(ErrorCode::Num);
    dev.push_back(d);
    scale = std::max(scale, std::fabs(d));
  }
  // All values equal the mean; returning now also avoids dividing by zero below.
  if (scale == 0) return 0.0;
  NeumaierSum squares;
  NeumaierSum absolute;
  for (double d : dev) {
    double z = d / scale;
    squares.add(z * z);
    absolute.add(std::fabs(z));
  }
  double s = squares.result();
  switch (kind) {
    case Dispersion::StdevS:
    case Dispersion::StdevP: return finiteOrNum(scale * std::sqrt(s / divisor));
    case Dispersion::VarS:
    case Dispersion::VarP: {
      double sd = scale * std::sqrt(s / divisor);
      return finiteOrNum(sd * sd);
    }
    case Dispersion::DevSq: return finiteOrNum(scale * (scale * s));
    case Dispersion::AveDev: return finiteOrNum(scale * absolute.result() / n);
  }
  return makeError(ErrorCode::Value);
}

Value median(std::vector<double> values) {
  if (values.empty()) return makeError(ErrorCode::Num);
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  if (n % 2 == 1) return values[n / 2];
  double pair[2] = {values[n / 2 - 1], values[n / 2]};
  return stableMean(pair);
}

Value modeSingle(std::span<const double> values) {
  if (values.empty()) return makeError(ErrorCode::NA);
  std::unordered_map<double, size_t> counts;
  for (double v : values) ++counts[v == 0 ? 0.0 : v];
  size_t best = 1;
  std::optional<double> answer;
  for (double v : values) {
    size_t c = counts[v == 0 ? 0.0 : v];
    // The strict test keeps the earliest value on a tie: 3, 5, 5, 3 gives 3.
    if (c > best) {
      best = c;
      answer = v;
    }
  }
  if (!answer) return makeError(ErrorCode::NA);
  return *answer;
}

Value kth(std::vector<double> values, double k, bool largest) {
  // An empty list fails here too, since k >= 1 exceeds its size.
  if (!std::isfinite(k) || k < 1 || k > double(values.size())) return makeError(ErrorCode::Num);
  size_t index = size_t(k) - 1;
  if (largest) {
    std::nth_element(values.begin(), values.begin() + long(index), values.end(), std::greater<double>());
  } else {
    std::nth_element(values.begin(), values.begin() + long(index), values.end());
  }
  return values[index];
}

Value percentileInc(std::vector<double> values, double k) {
  if (values.empty() || !(k >= 0 && k <= 1)) return makeError(ErrorCode::Num);
  if (values.size() == 1) return values[0];
  std::sort(values.begin(), values.end());
  // For 1, 2, 3, 4 and k = 0.25 the rank is 0.75, giving 1.75.
  return finiteOrNum(interpolate(values, double(values.size() - 1) * k));
}

Value percentileExc(std::vector<double> values, double k) {
  if (values.empty() || !(k > 0 && k < 1)) return makeError(ErrorCode::Num);
  double n = double(values.size());
  double rank = (n + 1) * k;
  // With four values, k = 0.25 gives rank 1.25 and passes, while k = 0.1 gives 0.5 and fails.
  if (rank < 1 || rank > n) return makeError(ErrorCode::Num);
  std::sort(values.begin(), values.end());
  return finiteOrNum(interpolate(values, rank - 1));
}

Value quartileInc(std::vector<double> values, double quart) {
  quart = std::trunc(quart);
  if (!(quart >= 0 && quart <= 4)) return makeError(ErrorCode::Num);
  return percentileInc(std::move(values), quart / 4);
}

Value quartileExc(std::vector<double> values, double quart) {
  quart = std::trunc(quart);
  if (!(quart >= 1 && quart <= 3)) return makeError(ErrorCode::Num);
  return percentileExc(std::move(values), quart / 4);
}

}  // namespace tavro::stats
