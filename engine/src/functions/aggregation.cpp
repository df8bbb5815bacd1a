// Conditional aggregation: COUNTIF, SUMIF, AVERAGEIF, COUNTIFS, SUMIFS, AVERAGEIFS, MAXIFS and
// MINIFS. Ranges are read densely and paired by row-major position.
#include <cmath>
#include <vector>

#include "functions/criteria.hpp"
#include "functions/dense_arg.hpp"
#include "functions/families.hpp"
#include "functions/numeric.hpp"

namespace tavro {

namespace {

// A dense argument whose read failure or first error element is the result.
std::optional<Value> readChecked(CallContext& call, size_t i, std::vector<DenseArg>& out) {
  out.emplace_back(call.arg(i), call.context());
  if (const Value* e = out.back().firstError()) return *e;
  return std::nullopt;
}

// The criterion of argument i, or its error.
std::optional<Value> criterionOf(CallContext& call, size_t i, std::vector<Criterion>& out) {
  Value scalar = call.scalar(i);
  if (isError(scalar)) return scalar;
  out.emplace_back(scalar);
  return std::nullopt;
}

// What the matching positions contribute.
enum class Reduce { Count, Sum, Average, Max, Min };

struct Accumulator {
  explicit Accumulator(Reduce r) : kind(r) {}
  Reduce kind;
  double count = 0;
  NeumaierSum sum;
  std::vector<double> averaged;
  double best = 0;
  bool any = false;

  void add(const Value& v) {
    if (kind == Reduce::Count) {
      ++count;
      return;
    }
    // Blanks and logicals do not enter averages; a logical adds 1 or 0 to sums.
    if (kind == Reduce::Average) {
      if (isBlank(v) || isBool(v)) return;
      if (auto* s = std::get_if<std::string>(&v); s && s->empty()) return;
    }
    std::optional<double> n;
    if (auto* d = std::get_if<double>(&v)) n = *d;
    else n = plainNumber(v);
    if (!n || !std::isfinite(*n)) return;
    ++count;
    switch (kind) {
      case Reduce::Sum: sum.add(*n); break;
      case Reduce::Average: averaged.push_back(*n); break;
      case Reduce::Max:
        if (!any || *n > best) best = *n;
        break;
      case Reduce::Min:
        if (!any || *n < best) best = *n;
        break;
      case Reduce::Count: break;
    }
    any = true;
  }

  Value result() const {
    double r = 0;
    switch (kind) {
      case Reduce::Count: return count;
      case Reduce::Sum: r = sum.result(); break;
      case Reduce::Average: return stableMean(averaged);
      case Reduce::Max:
      case Reduce::Min: r = any ? best : 0; break;
    }
    if (!std::isfinite(r)) return makeError(ErrorCode::Num);
    return r;
  }
};

// COUNTIF, SUMIF, AVERAGEIF: (range, criterion, valueRange = range).
Value singleCriterion(CallContext& call, Reduce kind) {
  std::vector<DenseArg> ranges;
  std::vector<Criterion> criteria;
  if (auto e = readChecked(call, 0, ranges)) return *e;
  if (auto e = criterionOf(call, 1, criteria)) return *e;
  const DenseArg* values = &ranges[0];
  if (kind != Reduce::Count && call.present(2)) {
    if (auto e = readChecked(call, 2, ranges)) return *e;
    values = &ranges[1];
  }
  std::span<const Value> tested = ranges[0].values();
  std::span<const Value> added = values->values();
  Accumulator acc(kind);
  const Criterion& criterion = criteria[0];
  for (size_t i = 0; i < tested.size(); ++i) {
    if (!criterion.matches(tested[i])) continue;
    if (kind == Reduce::Count) acc.add(tested[i]);
    else if (i < added.size()) acc.add(added[i]);
  }
  return acc.result();
}

// COUNTIFS (range1, criterion1, ...) and the functions with a value range first.
Value multiCriteria(CallContext& call, Reduce kind) {
  size_t first = kind == Reduce::Count ? 0 : 1;
  size_t n = call.count();
  if (n < first + 2 || (n - first) % 2 != 0) return makeError(ErrorCode::Value);
  std::vector<DenseArg> ranges;
  std::vector<Criterion> criteria;
  ranges.reserve((n - first) / 2 + first);
  criteria.reserve((n - first) / 2);
  if (first == 1)
    if (auto e = readChecked(call, 0, ranges)) return *e;
  for (size_t i = first; i < n; i += 2) {
    if (auto e = readChecked(call, i, ranges)) return *e;
    if (auto e = criterionOf(call, i + 1, criteria)) return *e;
  }
  size_t length = ranges[0].size();
  for (const DenseArg& r : ranges)
    if (r.size() != length) return makeError(ErrorCode::Value);
  std::span<const Value> added = ranges[0].values();
  Accumulator acc(kind);
  for (size_t pos = 0; pos < length; ++pos) {
    bool all = true;
    for (size_t c = 0; c < criteria.size() && all; ++c)
      all = criteria[c].matches(ranges[c + first].values()[pos]);
    if (all) acc.add(added[pos]);
  }
  return acc.result();
}

Value countifFn(CallContext& c) { return singleCriterion(c, Reduce::Count); }
Value sumifFn(CallContext& c) { return singleCriterion(c, Reduce::Sum); }
Value averageifFn(CallContext& c) { return singleCriterion(c, Reduce::Average); }
Value countifsFn(CallContext& c) { return multiCriteria(c, Reduce::Count); }
Value sumifsFn(CallContext& c) { return multiCriteria(c, Reduce::Sum); }
Value averageifsFn(CallContext& c) { return multiCriteria(c, Reduce::Average); }
Value maxifsFn(CallContext& c) { return multiCriteria(c, Reduce::Max); }
Value minifsFn(CallContext& c) { return multiCriteria(c, Reduce::Min); }

}  // namespace

void registerAggregationFunctions(FunctionRegistry& r) {
  r.add("COUNTIF", countifFn);
  r.add("SUMIF", sumifFn);
  r.add("AVERAGEIF", averageifFn);
  r.add("COUNTIFS", countifsFn);
  r.add("SUMIFS", sumifsFn);
  r.add("AVERAGEIFS", averageifsFn);
  r.add("MAXIFS", maxifsFn);
  r.add("MINIFS", minifsFn);
}

}  // namespace tavro
