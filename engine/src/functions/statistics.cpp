// Family: descriptive statistics (dispersion, order statistics, ranks, percentiles, shape,
// FREQUENCY). SUBTOTAL and AGGREGATE live in subtotal_aggregate.cpp.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "functions/families.hpp"
#include "functions/numeric.hpp"
#include "functions/statistics_kernels.hpp"

namespace tavro {

namespace {

using stats::Dispersion;

// Turns an overflow or NaN in a final result into #NUM!.
Value finiteOrNum(double x) {
  if (!std::isfinite(x)) return makeError(ErrorCode::Num);
  return x;
}

// Which values of a dense reading count as numbers.
enum class Keep {
  Numbers,       // finite numbers only
  PlainNumbers,  // also texts that read as plain numerals; blanks and logicals dropped
};

// Dense reading of one argument into numbers. With errorsAreResults an error element is
// returned; otherwise errors are ignored like other non-numbers.
std::optional<Value> denseNumbers(CallContext& call, size_t i, Keep keep, bool errorsAreResults,
                                  std::vector<double>& out) {
  RangeRead read = call.dense(i, true);
  if (!read.ok()) return *read.error;
  for (const Value& v : read.values) {
    if (isError(v)) {
      if (errorsAreResults) return v;
      continue;
    }
    if (auto* d = std::get_if<double>(&v)) {
      // Infinite and NaN elements are dropped without an error, so sorting and comparing in the
      // callers is well defined.
      if (std::isfinite(*d)) out.push_back(*d);
      continue;
    }
    if (keep == Keep::PlainNumbers) {
      if (auto n = numberListElement(v)) out.push_back(*n);
    }
  }
  return std::nullopt;
}

// The kind is a template argument, so each instance has the plain signature that registration
// takes.
template <Dispersion kind>
Value dispersionFn(CallContext& call) {
  std::vector<double> xs;
  if (auto e = readNumberList(call, xs)) return *e;
  return stats::dispersion(xs, kind);
}

Value medianFn(CallContext& call) {
  std::vector<double> xs;
  if (auto e = readNumberList(call, xs)) return *e;
  // No numbers at all gives 0 here, not an error.
  if (xs.empty()) return 0.0;
  return stats::median(std::move(xs));
}

Value modeFn(CallContext& call) {
  std::vector<double> xs;
  if (auto e = readNumberList(call, xs)) return *e;
  return stats::modeSingle(xs);
}

// MODE.MULT: every value that reaches the highest count (above 1), in order of first
// appearance, as a column.
Value modeMultFn(CallContext& call) {
  std::vector<double> xs;
  if (auto e = readNumberList(call, xs)) return *e;
  std::unordered_map<double, size_t> counts;
  size_t best = 1;
  // Zeros of either sign share one key. `best` starts at 1, so it reaches 2 only when some value
  // repeats.
  for (double v : xs) best = std::max(best, ++counts[v == 0 ? 0.0 : v]);
  if (best < 2) return makeError(ErrorCode::NA);
  std::vector<Value> out;
  for (double v : xs) {
    // The key must be normalised just as in the counting loop, or the lookup could miss.
    auto it = counts.find(v == 0 ? 0.0 : v);
    if (it->second != best) continue;
    out.emplace_back(std::in_place_type<double>, v);
    // For 3, 1, 3, 1, 2 the highest count is 2 and the result is 3, 1; the later copies find a
    // count of 0 and are skipped.
    it->second = 0;  // listed once
  }
  // Taken before `out` is moved from.
  int32_t rows = int32_t(out.size());
  return makeArray(rows, 1, std::move(out));
}

template <bool largest>
Value kthFn(CallContext& call) {
  std::vector<double> xs;
  if (auto e = denseNumbers(call, 0, Keep::Numbers, false, xs)) return *e;
  NumberOrError k = call.number(1, 1);
  if (!k.ok()) return *k.error;
  // A fractional k is cut, so 2.9 selects like 2.
  return stats::kth(std::move(xs), std::trunc(k.number), largest);
}

// Counts the values ahead of the number and those equal to it. An order of 0 ranks from the
// largest down, anything else from the smallest up. In 9, 7, 7, 5 the number 7 has one value ahead
// and two equal, so RANK.EQ gives 2 and RANK.AVG gives 1 + 1 + 0.5 = 2.5.
template <bool average>
Value rankFn(CallContext& call) {
  NumberOrError n = call.number(0);
  if (!n.ok()) return *n.error;
  std::vector<double> xs;
  if (auto e = denseNumbers(call, 1, Keep::PlainNumbers, false, xs)) return *e;
  NumberOrError order = call.number(2, 0);
  if (!order.ok()) return *order.error;
  if (xs.empty()) return makeError(ErrorCode::NA);
  double better = 0;
  double equal = 0;
  for (double x : xs) {
    if (x == n.number) ++equal;
    else if (order.number == 0 ? x > n.number : x < n.number) ++better;
  }
  if (!average) return 1 + better;
  // Without a match there are no tied positions to average.
  if (equal == 0) return makeError(ErrorCode::NA);
  return 1 + better + (equal - 1) / 2;
}

// Averages logarithms instead of multiplying, so a long list can't overflow the product: for 2 and
// 8 the result is exp((ln 2 + ln 8) / 2) = 4. A zero or negative value anywhere makes the result
// #NUM!.
Value geomeanFn(CallContext& call) {
  std::vector<double> xs;
  if (auto e = readNumberList(call, xs)) return *e;
  if (xs.empty()) return makeError(ErrorCode::Num);
  NeumaierSum logs;
  for (double x : xs) {
    if (x <= 0) return makeError(ErrorCode::Num);
    logs.add(std::log(x));
  }
  return finiteOrNum(std::exp(logs.result() / double(xs.size())));
}

// For 2 and 6 this is 2 / (1/2 + 1/6) = 3. Zero has no inverse and negatives could cancel the sum,
// so both give #NUM!.
Value harmeanFn(CallContext& call) {
  std::vector<double> xs;
  if (auto e = readNumberList(call, xs)) return *e;
  if (xs.empty()) return makeError(ErrorCode::Num);
  NeumaierSum inverses;
  for (double x : xs) {
    if (x <= 0) return makeError(ErrorCode::Num);
    inverses.add(1 / x);
  }
  return finiteOrNum(double(xs.size()) / inverses.result());
}

enum class Shape { Skew, SkewP, Kurt };

// Skewness and kurtosis don't change when the data is shifted or scaled. The code uses this to
// bring the values into -1 to 1 before raising them to the third and fourth power.
template <Shape shape>
Value shapeFn(CallContext& call) {
  if (call.count() < 1) return makeError(ErrorCode::Value);
  std::vector<double> xs;
  if (auto e = readNumberList(call, xs)) return *e;
  size_t count = xs.size();
  // The formulas divide by n - 2 for SKEW and by (n - 2)(n - 3) for KURT. SKEW.P shares the
  // minimum of three.
  if (count < (shape == Shape::Kurt ? 4u : 3u)) return makeError(ErrorCode::Div0);
  double n = double(count);
  std::vector<double> diff(count);
  bool overflow = false;
  for (size_t i = 0; i < count; ++i) {
    // Subtracting the first value keeps the digits that matter when large values lie close
    // together.
    diff[i] = xs[i] - xs[0];
    if (!std::isfinite(diff[i])) overflow = true;
  }
  if (overflow) {
    // Values of opposite sign near the limit of double overflow when subtracted. Dividing by the
    // largest magnitude first keeps each difference within -2 to 2.
    double big = 0;
    for (double x : xs) big = std::max(big, std::fabs(x));
    for (size_t i = 0; i < count; ++i) diff[i] = xs[i] / big - xs[0] / big;
  }
  double scale = 0;
  for (double d : diff) scale = std::max(scale, std::fabs(d));
  // All values are equal, so there is no spread to divide by.
  if (scale == 0) return makeError(ErrorCode::Div0);
  NeumaierSum zs;
  for (double& d : diff) {
    d /= scale;
    zs.add(d);
  }
  double mean = zs.result() / n;
  NeumaierSum s2, s3, s4;
  for (double z : diff) {
    double c = z - mean;
    s2.add(c * c);
    s3.add(c * c * c);
    s4.add(c * c * c * c);
  }
  double ss = s2.result();
  if (ss <= 0) return makeError(ErrorCode::Div0);
  switch (shape) {
    // The sample formula written with the plain sum of squares instead of the standard deviation,
    // so the powers of n - 1 collapse to one square root. For 0, 0, 3 SKEW gives about 1.732 and
    // SKEW.P about 0.707.
    case Shape::Skew: return finiteOrNum(n * std::sqrt(n - 1) / (n - 2) * s3.result() / std::pow(ss, 1.5));
    case Shape::SkewP: return finiteOrNum(std::sqrt(n) * s3.result() / std::pow(ss, 1.5));
    case Shape::Kurt: {
      double d = (n - 2) * (n - 3);
      // The subtracted term makes this excess kurtosis, which is near 0 for normally distributed
      // data.
      return finiteOrNum(n * (n + 1) * (n - 1) / d * s4.result() / (ss * ss) - 3 * (n - 1) * (n - 1) / d);
    }
  }
  return makeError(ErrorCode::Value);
}

Value standardizeFn(CallContext& call) {
  NumberOrError x = call.number(0);
  if (!x.ok()) return *x.error;
  NumberOrError mean = call.number(1);
  if (!mean.ok()) return *mean.error;
  NumberOrError sd = call.number(2);
  if (!sd.ok()) return *sd.error;
  if (sd.number <= 0) return makeError(ErrorCode::Num);
  return finiteOrNum((x.number - mean.number) / sd.number);
}

enum class Pct { PercentileInc, PercentileExc, QuartileInc, QuartileExc };

template <Pct kind>
Value percentileFn(CallContext& call) {
  std::vector<double> xs;
  // Error elements in the data are skipped here, while PERCENTRANK, TRIMMEAN and FREQUENCY return
  // them.
  if (auto e = denseNumbers(call, 0, Keep::PlainNumbers, false, xs)) return *e;
  NumberOrError k = call.number(1);
  if (!k.ok()) return *k.error;
  switch (kind) {
    case Pct::PercentileInc: return stats::percentileInc(std::move(xs), k.number);
    case Pct::PercentileExc: return stats::percentileExc(std::move(xs), k.number);
    case Pct::QuartileInc: return stats::quartileInc(std::move(xs), k.number);
    case Pct::QuartileExc: return stats::quartileExc(std::move(xs), k.number);
  }
  return makeError(ErrorCode::Value);
}

template <bool exclusive>
Value percentRankFn(CallContext& call) {
  if (call.count() < 2 || call.count() > 3) return makeError(ErrorCode::Value);
  std::vector<double> xs;
  if (auto e = denseNumbers(call, 0, Keep::Numbers, true, xs)) return *e;
  NumberOrError x = call.number(1);
  if (!x.ok()) return *x.error;
  NumberOrError sig = call.number(2, 3);
  if (!sig.ok()) return *sig.error;
  double significance = std::trunc(sig.number);
  // The inclusive rank divides by n - 1, so one value is not enough. The negated comparison also
  // rejects NaN.
  if (!(significance >= 1) || xs.size() < 2) return makeError(ErrorCode::Num);
  std::sort(xs.begin(), xs.end());
  double n = double(xs.size());
  auto rankAt = [&](size_t i) { return exclusive ? double(i + 1) / (n + 1) : double(i) / (n - 1); };
  // Besides giving #N/A outside the data, this keeps the indexes below valid: xs[pos] exists, and
  // pos is at least 1 when there is no exact match.
  if (x.number < xs.front() || x.number > xs.back()) return makeError(ErrorCode::NA);
  // Finds the first of equal values, so ties take the lowest rank.
  size_t pos = size_t(std::lower_bound(xs.begin(), xs.end(), x.number) - xs.begin());
  double rank;
  if (xs[pos] == x.number) {
    rank = rankAt(pos);
  } else {
    size_t lo = pos - 1;  // x lies strictly between xs[lo] and xs[pos]
    // For x = 3 in 1, 2, 4, 8 the neighbours are 2 and 4 and t is 0.5. The inclusive ranks are 1/3
    // and 2/3, which gives 0.5.
    double t = (x.number - xs[lo]) / (xs[pos] - xs[lo]);
    rank = rankAt(lo) + t * (rankAt(pos) - rankAt(lo));
  }
  double factor = std::pow(10.0, std::min(significance, 15.0));
  // Digits are cut, not rounded, so 2/3 at three digits is 0.666. The small addition keeps a rank
  // that rounding left just under a digit boundary from losing a whole unit in the last place.
  return std::floor((rank + 2.220446049250313e-16) * factor) / factor;
}

Value trimmeanFn(CallContext& call) {
  if (call.count() != 2) return makeError(ErrorCode::Value);
  NumberOrError percent = call.number(1);
  if (!percent.ok()) return *percent.error;
  if (!(percent.number >= 0 && percent.number <= 1)) return makeError(ErrorCode::Num);
  std::vector<double> xs;
  if (auto e = denseNumbers(call, 0, Keep::Numbers, true, xs)) return *e;
  if (xs.empty()) return makeError(ErrorCode::Div0);
  std::sort(xs.begin(), xs.end());
  // The same number goes from each end, rounded down: 10 values at 0.3 give 1.5, so one is dropped
  // at each end and eight are averaged.
  size_t drop = size_t(std::floor(double(xs.size()) * percent.number / 2));
  // At 1 an even count leaves nothing, while an odd count still keeps its middle value.
  if (2 * drop >= xs.size()) return makeError(ErrorCode::Div0);
  return stableMean(std::span<const double>(xs).subspan(drop, xs.size() - 2 * drop));
}

// A value falls into the smallest bin not below it, and values above all bins go to one extra row
// at the end. Data 1, 2, 3, 5 with bins 2, 4 gives 2, 1, 1.
Value frequencyFn(CallContext& call) {
  if (call.count() != 2) return makeError(ErrorCode::Value);
  std::vector<double> data;
  if (auto e = denseNumbers(call, 0, Keep::Numbers, true, data)) return *e;
  RangeRead bins = call.dense(1, true);
  if (!bins.ok()) return *bins.error;
  // Numeric bins sorted by value, equal values by position; other bins receive nothing.
  std::vector<std::pair<double, size_t>> order;
  // The original position travels with each bin, so counts come back in the order the bins were
  // given: bins 4, 2 turn the example above into 1, 2, 1.
  for (size_t i = 0; i < bins.values.size(); ++i) {
    const Value& b = bins.values[i];
    if (isError(b)) return b;
    if (auto* d = std::get_if<double>(&b)) order.emplace_back(*d, i);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // One row for each bin element, numeric or not, plus the overflow row. A non-numeric bin keeps
  // its row at 0.
  std::vector<double> counts(bins.values.size() + 1, 0.0);
  for (double x : data) {
    // Returns the first of equal bins, so the earliest position gets the whole count and its
    // repeats show 0.
    auto it = std::lower_bound(order.begin(), order.end(), x,
                               [](const auto& bin, double v) { return bin.first < v; });
    if (it == order.end()) counts.back() += 1;
    else counts[it->second] += 1;
  }
  int32_t rows = int32_t(counts.size());
  std::vector<Value> out;
  out.reserve(counts.size());
  for (double c : counts) out.emplace_back(std::in_place_type<double>, c);
  return makeArray(rows, 1, std::move(out));
}

}  // namespace

void registerStatisticsFunctions(FunctionRegistry& r) {
  r.add("VAR.S", dispersionFn<Dispersion::VarS>);
  r.add("VAR.P", dispersionFn<Dispersion::VarP>);
  r.add("STDEV.S", dispersionFn<Dispersion::StdevS>);
  r.add("STDEV.P", dispersionFn<Dispersion::StdevP>);
  r.add("DEVSQ", dispersionFn<Dispersion::DevSq>);
  r.add("AVEDEV", dispersionFn<Dispersion::AveDev>);
  r.add("MEDIAN", medianFn);
  r.add("MODE.SNGL", modeFn);
  r.add("MODE.MULT", modeMultFn);
  r.add("LARGE", kthFn<true>);
  r.add("SMALL", kthFn<false>);
  r.add("RANK.EQ", rankFn<false>);
  r.add("RANK.AVG", rankFn<true>);
  r.add("GEOMEAN", geomeanFn);
  r.add("HARMEAN", harmeanFn);
  r.add("SKEW", shapeFn<Shape::Skew>);
  r.add("SKEW.P", shapeFn<Shape::SkewP>);
  r.add("KURT", shapeFn<Shape::Kurt>);
  r.add("STANDARDIZE", standardizeFn);
  r.add("PERCENTILE.INC", percentileFn<Pct::PercentileInc>);
  r.add("PERCENTILE.EXC", percentileFn<Pct::PercentileExc>);
  r.add("QUARTILE.INC", percentileFn<Pct::QuartileInc>);
  r.add("QUARTILE.EXC", percentileFn<Pct::QuartileExc>);
  r.add("PERCENTRANK.INC", percentRankFn<false>);
  r.add("PERCENTRANK.EXC", percentRankFn<true>);
  r.add("TRIMMEAN", trimmeanFn);
  r.add("FREQUENCY", frequencyFn);
  stats::registerSubtotalAndAggregate(r);
}

}  // namespace tavro
