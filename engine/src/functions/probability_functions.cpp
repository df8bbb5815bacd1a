// Family: further probability functions: FISHER and FISHERINV, GAMMA and GAMMALN, PROB and
// BINOM.DIST.RANGE.
#include <algorithm>
#include <cmath>

#include "functions/families.hpp"
#include "functions/numeric.hpp"
#include "functions/special_functions.hpp"

namespace tavro {

namespace {

// Evaluates probability functions on converted arguments and reports bad domains and overflow as
// error values. The one-argument functions share a wrapper that checks the count and converts the
// number before a small lambda tests the domain, and non-finite results become "#NUM!" on the way
// out. The two range functions read their own arguments and add up their terms with compensated
// summation.
Value num(double x) {
  if (!std::isfinite(x)) return makeError(ErrorCode::Num);
  return x;
}

// f runs only when exactly one argument was given and it converted, so the lambdas need to check
// nothing but their domain.
template <typename F>
Value oneNumber(CallContext& call, F f) {
  if (call.count() != 1) return makeError(ErrorCode::Value);
  NumberOrError n = call.number(0);
  if (!n.ok()) return *n.error;
  return f(n.number);
}

Value fisherFn(CallContext& call) {
  return oneNumber(call, [](double x) {
    // Both ends are excluded because the quotient below would be zero or a division by zero there.
    // Inside, x = 0.5 gives 0.5 * ln 3, about 0.549.
    if (!(x > -1 && x < 1)) return makeError(ErrorCode::Num);
    return num(0.5 * std::log((1 + x) / (1 - x)));
  });
}

Value fisherInvFn(CallContext& call) {
  return oneNumber(call, [](double y) { return num(std::tanh(y)); });
}

// GAMMA: undefined at 0 and the negative integers.
Value gammaFn(CallContext& call) {
  return oneNumber(call, [](double x) {
    if (x <= 0 && x == std::floor(x)) return makeError(ErrorCode::Num);
    return num(std::tgamma(x));
  });
}

Value gammaLnFn(CallContext& call) {
  return oneNumber(call, [](double x) {
    // Working with the logarithm keeps results finite for large x where GAMMA itself overflows to
    // "#NUM!".
    if (!(x > 0)) return makeError(ErrorCode::Num);
    return num(std::lgamma(x));
  });
}

// PROB (values, probabilities, lower, upper = lower): the probabilities must each lie in 0 to 1
// and add up to 1; the pairs must have the same count.
Value probFn(CallContext& call) {
  if (call.count() < 3 || call.count() > 4) return makeError(ErrorCode::Value);
  RangeRead xs = call.dense(0), ps = call.dense(1);
  if (!xs.ok()) return *xs.error;
  if (!ps.ok()) return *ps.error;
  if (xs.values.size() != ps.values.size()) return makeError(ErrorCode::NA);
  NumberOrError lo = call.number(2);
  if (!lo.ok()) return *lo.error;
  double lower = lo.number, upper = lo.number;
  if (call.present(3)) {
    NumberOrError hi = call.number(3);
    if (!hi.ok()) return *hi.error;
    upper = hi.number;
  }
  NeumaierSum total, inside;
  size_t counted = 0;
  for (size_t i = 0; i < xs.values.size(); ++i) {
    const Value& x = xs.values[i];
    const Value& p = ps.values[i];
    if (isError(x)) return x;
    if (isError(p)) return p;
    if (!isNumber(p)) continue;
    double pv = std::get<double>(p);
    if (pv < 0 || pv > 1) return makeError(ErrorCode::Num);
    ++counted;
    total.add(pv);
    if (isNumber(x)) {
      double xv = std::get<double>(x);
      if (xv >= lower && xv <= upper) inside.add(pv);
    }
  }
  // No probability at all (only texts, say) leaves nothing to weigh, as in Excel.
  if (counted == 0) return makeError(ErrorCode::Div0);
  if (std::fabs(total.result() - 1) > 1e-7) return makeError(ErrorCode::Num);
  return inside.result();
}

// BINOM.DIST.RANGE (trials, p, s, s2 = s): probability of s to s2 successes.
Value binomRangeFn(CallContext& call) {
  if (call.count() < 3 || call.count() > 4) return makeError(ErrorCode::Value);
  double a[4];
  for (size_t i = 0; i < 3; ++i) {
    NumberOrError n = call.number(i);
    if (!n.ok()) return *n.error;
    a[i] = n.number;
  }
  double n = std::trunc(a[0]), p = a[1], s = std::trunc(a[2]), s2 = s;
  if (call.present(3)) {
    NumberOrError v = call.number(3);
    if (!v.ok()) return *v.error;
    s2 = std::trunc(v.number);
  }
  if (!(n >= 0) || !(p >= 0 && p <= 1) || s < 0 || s > n || s2 < s || s2 > n)
    return makeError(ErrorCode::Num);
  if (p == 0) return s == 0 ? 1.0 : 0.0;
  if (p == 1) return s2 == n ? 1.0 : 0.0;
  // Long ranges in closed form (a sum's time grows with the range): the regularized incomplete
  // beta, from the tail that keeps the difference of two probabilities accurate.
  if (s2 - s > 100000) {
    const auto atMost = [&](double k) {
      return k < 0 ? 0.0 : k >= n ? 1.0 : special::incompleteBeta(1 - p, n - k, k + 1);
    };
    const auto atLeast = [&](double k) {
      return k <= 0 ? 1.0 : k > n ? 0.0 : special::incompleteBeta(p, k, n - k + 1);
    };
    const double below = atMost(s - 1);
    const double r = below < 0.5 ? atMost(s2) - below : atLeast(s) - atLeast(s2 + 1);
    return num(std::clamp(r, 0.0, 1.0));
  }
  NeumaierSum sum;
  for (double k = s; k <= s2; ++k) {
    double term;
    if (p == 0)
      term = k == 0 ? 1 : 0;
    else if (p == 1)
      term = k == n ? 1 : 0;
    else
      term = std::exp(special::logChoose(n, k) + k * std::log(p) + (n - k) * std::log1p(-p));
    sum.add(term);
  }
  return num(std::min(sum.result(), 1.0));
}

}  // namespace

void registerProbabilityFunctions(FunctionRegistry& r) {
  r.add("FISHER", fisherFn);
  r.add("FISHERINV", fisherInvFn);
  r.add("GAMMA", gammaFn);
  r.add("GAMMALN", gammaLnFn);
  r.add("GAMMALN.PRECISE", gammaLnFn);
  r.add("PROB", probFn);
  r.add("BINOM.DIST.RANGE", binomRangeFn);
}

}  // namespace tavro
