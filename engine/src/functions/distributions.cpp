// Family: probability distributions and their inverses.
#include <cmath>
#include <limits>

#include "functions/families.hpp"
#include "functions/special_functions.hpp"

namespace tavro {

namespace {

using namespace special;

// Evaluates probability distributions for spreadsheet calls: densities, cumulative probabilities,
// tails and inverses. Each handler pulls its arguments through a Reader, leaves with the first
// argument error, checks the domain of its parameters, and passes a computed result through a
// finiteness check that turns infinity or NaN into a Num error. Small helpers hold the shared
// formulas, mostly written in terms of the incomplete beta and gamma functions. Normal quantiles
// come from a direct inverse, while the other continuous ones search the matching cumulative
// function. Handlers keep no state between calls and are reached through the registry.
Value num(double x) {
  if (!std::isfinite(x)) return makeError(ErrorCode::Num);
  return x;
}
Value numError() { return makeError(ErrorCode::Num); }

// Reads numeric scalar arguments in order; the first error stops the reading.
class Reader {
 public:
  explicit Reader(CallContext& call) : call_(call) {}
  // After an error this returns 0 without touching the call, so a value read here means nothing
  // until error() has been checked. Declarators in one statement are initialised left to right, so
  // the leftmost bad argument is the one reported.
  double number(size_t i, double dflt = 0) {
    if (error_) return 0;
    NumberOrError n = call_.number(i, dflt);
    if (!n.ok()) {
      error_ = *n.error;
      return 0;
    }
    return n.number;
  }
  // Truncates toward zero: 2.9 degrees of freedom count as 2, and 0.9 becomes 0, which the df >= 1
  // checks then refuse.
  double integer(size_t i, double dflt = 0) { return std::trunc(number(i, dflt)); }
  // An absent flag reads as false, which selects the density or point probability. A value that
  // truthy cannot convert is stored as the error, like a bad number.
  bool flag(size_t i) {
    if (error_ || !call_.present(i)) return false;
    Value t = truthy(call_.scalar(i));
    if (isError(t)) {
      error_ = t;
      return false;
    }
    return std::get<bool>(t);
  }
  const std::optional<Value>& error() const { return error_; }

 private:
  CallContext& call_;
  std::optional<Value> error_;
};

// Returns from the enclosing handler, so it belongs after the last read and before any value is
// used.
#define READ_OR_RETURN(reader) \
  if ((reader).error()) return *(reader).error()

constexpr double kPi = 3.14159265358979323846;

// ---- Normal family ----

Value normSDist(CallContext& call) {
  Reader r(call);
  double z = r.number(0);
  bool cumulative = r.flag(1);
  READ_OR_RETURN(r);
  return num(cumulative ? normalCdf(z) : normalDensity(z));
}

Value normDist(CallContext& call) {
  Reader r(call);
  double x = r.number(0), mean = r.number(1), sd = r.number(2);
  bool cumulative = r.flag(3);
  READ_OR_RETURN(r);
  // The negated form also refuses NaN, which sd <= 0 would let through. The other domain checks
  // use the same form where it matters.
  if (!(sd > 0)) return numError();
  double z = (x - mean) / sd;
  // Dividing by sd rescales the standard density to units of x: for x 12, mean 10 and sd 2, z is 1
  // and the density is 0.24197 / 2 = 0.12099.
  return num(cumulative ? normalCdf(z) : normalDensity(z) / sd);
}

Value normSInv(CallContext& call) {
  Reader r(call);
  double p = r.number(0);
  READ_OR_RETURN(r);
  // Both ends are refused because the quantile there is infinite.
  if (!(p > 0 && p < 1)) return numError();
  return num(normalInverse(p));
}

Value normInv(CallContext& call) {
  Reader r(call);
  double p = r.number(0), mean = r.number(1), sd = r.number(2);
  READ_OR_RETURN(r);
  if (!(p > 0 && p < 1) || !(sd > 0)) return numError();
  return num(mean + sd * normalInverse(p));
}

Value phi(CallContext& call) {
  Reader r(call);
  double z = r.number(0);
  READ_OR_RETURN(r);
  return num(normalDensity(z));
}

Value gauss(CallContext& call) {
  Reader r(call);
  double z = r.number(0);
  READ_OR_RETURN(r);
  // The area between the mean and z: 0 at z = 0 and negative for negative z.
  return num(normalCdf(z) - 0.5);
}

Value lognormDist(CallContext& call) {
  Reader r(call);
  double x = r.number(0), mean = r.number(1), sd = r.number(2);
  bool cumulative = r.flag(3);
  READ_OR_RETURN(r);
  if (!(sd > 0) || !(x > 0)) return numError();
  double z = (std::log(x) - mean) / sd;
  // The extra x in the divisor comes from the derivative of log(x); the x > 0 check above keeps
  // both the logarithm and this division defined.
  return num(cumulative ? normalCdf(z) : normalDensity(z) / (x * sd));
}

Value lognormInv(CallContext& call) {
  Reader r(call);
  double p = r.number(0), mean = r.number(1), sd = r.number(2);
  READ_OR_RETURN(r);
  if (!(p > 0 && p < 1) || !(sd > 0)) return numError();
  return num(std::exp(mean + sd * normalInverse(p)));
}

// ---- Student's t ----

double tBetaTail(double x, double df) { return incompleteBeta(df / (df + x * x), df / 2, 0.5); }

// tBetaTail gives the probability of both tails beyond |x|, because squaring drops the sign; half
// of it is one tail and the sign of x picks the side. For x = 1 and df = 1 it is 0.5, so the
// result is 1 - 0.25 = 0.75.
double tCdf(double x, double df) {
  if (x == 0) return 0.5;
  double i = tBetaTail(x, df);
  return x > 0 ? 1 - i / 2 : i / 2;
}

// Takes the tail directly instead of 1 - tCdf, so a tiny right tail keeps its digits. At x = 0 the
// beta term is 1 and the result is 0.5.
double tRightTail(double x, double df) {
  double i = tBetaTail(x, df);
  return x >= 0 ? i / 2 : 1 - i / 2;
}

Value tDist(CallContext& call) {
  Reader r(call);
  double x = r.number(0), df = r.integer(1);
  bool cumulative = r.flag(2);
  READ_OR_RETURN(r);
  if (!(df >= 1)) return numError();
  if (cumulative) return num(tCdf(x, df));
  // Worked out in logarithms because the gamma functions themselves overflow for large df,
  // although their ratio is moderate.
  double logDensity = logGamma((df + 1) / 2) - logGamma(df / 2) - 0.5 * std::log(df * kPi) -
                      (df + 1) / 2 * std::log1p(x * x / df);
  return num(std::exp(logDensity));
}

Value tDistRt(CallContext& call) {
  Reader r(call);
  double x = r.number(0), df = r.integer(1);
  READ_OR_RETURN(r);
  if (!(df >= 1)) return numError();
  return num(tRightTail(x, df));
}

Value tDist2t(CallContext& call) {
  Reader r(call);
  double x = r.number(0), df = r.integer(1);
  READ_OR_RETURN(r);
  if (!(df >= 1) || !(x >= 0)) return numError();
  return num(2 * tRightTail(x, df));
}

// Solves tCdf(x) = target by bracketing from [-1, 1] and 180 halvings.
double tSolve(double target, double df) {
  // Each end doubles until the target lies between them. For target 0.975 and df 10, hi goes 1, 2,
  // 4 and the search closes in on about 2.228. The 1e8 test bounds the doubling, so neither end
  // passes 2^27 in size.
  double lo = -1, hi = 1;
  while (tCdf(lo, df) > target && std::fabs(lo) < 1e8) lo *= 2;
  while (tCdf(hi, df) < target && std::fabs(hi) < 1e8) hi *= 2;
  for (int i = 0; i < 180; ++i) {
    double mid = (lo + hi) / 2;
    if (tCdf(mid, df) < target) lo = mid;
    else hi = mid;
  }
  return (lo + hi) / 2;
}

Value tInv(CallContext& call) {
  Reader r(call);
  double p = r.number(0), df = r.integer(1);
  READ_OR_RETURN(r);
  if (!(p > 0 && p < 1) || !(df >= 1)) return numError();
  return num(tSolve(p, df));
}

Value tInv2t(CallContext& call) {
  Reader r(call);
  double p = r.number(0), df = r.integer(1);
  READ_OR_RETURN(r);
  if (!(p > 0 && p <= 1) || !(df >= 1)) return numError();
  // p is shared by two tails, so p = 0.05 looks up 0.975. p = 1 is allowed because it looks up the
  // median, 0; fabs drops the tiny negative sign the bisection can leave there.
  return num(std::fabs(tSolve(1 - p / 2, df)));
}

// ---- Chi-squared ----

Value chisqDist(CallContext& call) {
  Reader r(call);
  double x = r.number(0), df = r.integer(1);
  bool cumulative = r.flag(2);
  READ_OR_RETURN(r);
  if (x < 0 || !(df >= 1)) return numError();
  if (cumulative) return num(lowerGamma(df / 2, x / 2));
  // The general formula needs log(0) here, so the limits are given directly: 0.5 for two degrees
  // of freedom, infinite (an error) for one, and 0 above two.
  if (x == 0) {
    if (df == 2) return 0.5;
    if (df < 2) return numError();
    return 0.0;
  }
  return num(std::exp((df / 2 - 1) * std::log(x) - x / 2 - (df / 2) * std::log(2.0) - logGamma(df / 2)));
}

Value chisqDistRt(CallContext& call) {
  Reader r(call);
  double x = r.number(0), df = r.integer(1);
  READ_OR_RETURN(r);
  if (x < 0 || !(df >= 1)) return numError();
  // Uses the upper function rather than 1 minus the lower one, which would lose small tails to
  // rounding.
  return num(upperGamma(df / 2, x / 2));
}

// An empty optional means the search produced no answer and becomes a Num error.
Value inverseResult(std::optional<double> x) {
  if (!x) return numError();
  return num(*x);
}

// Serves both the left-tail and right-tail names; the right-tail form looks up the complement, so
// p = 0.05 searches for a cumulative value of 0.95.
template <bool rightTail>
Value chisqInv(CallContext& call) {
  Reader r(call);
  double p = r.number(0), df = r.integer(1);
  READ_OR_RETURN(r);
  if (!(p > 0 && p < 1) || !(df >= 1)) return numError();
  double target = rightTail ? 1 - p : p;
  return inverseResult(bisectInverse([df](double x) { return lowerGamma(df / 2, x / 2); }, target, std::max(1.0, df)));
}

// ---- F ----

double fCdf(double x, double d1, double d2) { return incompleteBeta(d1 * x / (d1 * x + d2), d1 / 2, d2 / 2); }

Value fDist(CallContext& call) {
  Reader r(call);
  double x = r.number(0), d1 = r.integer(1), d2 = r.integer(2);
  bool cumulative = r.flag(3);
  READ_OR_RETURN(r);
  if (!(d1 >= 1) || !(d2 >= 1) || !(x >= 0)) return numError();
  if (cumulative) return num(fCdf(x, d1, d2));
  // Keeps log(xs) finite at x = 0. For d1 = 2 the two logarithms of xs cancel and the density
  // comes out as 1, its true limit.
  double xs = std::max(x, std::numeric_limits<double>::denorm_min());
  double logDensity = 0.5 * (d1 * std::log(d1 * xs) + d2 * std::log(d2) - (d1 + d2) * std::log(d1 * xs + d2)) -
                      std::log(xs) - logBeta(d1 / 2, d2 / 2);
  return num(std::exp(logDensity));
}

Value fDistRt(CallContext& call) {
  Reader r(call);
  double x = r.number(0), d1 = r.integer(1), d2 = r.integer(2);
  READ_OR_RETURN(r);
  if (!(d1 >= 1) || !(d2 >= 1) || !(x >= 0)) return numError();
  // Swapping the shape parameters and taking the complement of the first argument gives 1 - fCdf
  // without subtracting, so small tails stay accurate.
  return num(incompleteBeta(d2 / (d2 + d1 * x), d2 / 2, d1 / 2));
}

template <bool rightTail>
Value fInv(CallContext& call) {
  Reader r(call);
  double p = r.number(0), d1 = r.integer(1), d2 = r.integer(2);
  READ_OR_RETURN(r);
  if (!(p >= 0 && p <= 1) || !(d1 >= 1) || !(d2 >= 1)) return numError();
  double target = rightTail ? 1 - p : p;
  // Reached by p = 0 on the left tail or p = 1 on the right; the answer is the lower end of the
  // range and needs no search.
  if (target == 0) return 0.0;
  return inverseResult(bisectInverse([d1, d2](double x) { return fCdf(x, d1, d2); }, target, 1));
}

// ---- Beta and gamma ----

Value betaDist(CallContext& call) {
  Reader r(call);
  double x = r.number(0), alpha = r.number(1), beta = r.number(2);
  bool cumulative = r.flag(3);
  double a = r.number(4, 0), b = r.number(5, 1);
  READ_OR_RETURN(r);
  if (!(alpha > 0) || !(beta > 0) || !(b > a) || x < a || x > b) return numError();
  double z = (x - a) / (b - a);
  if (cumulative) return num(incompleteBeta(z, alpha, beta));
  if (z == 0 || z == 1) return 0.0;
  double logDensity = (alpha - 1) * std::log(z) + (beta - 1) * std::log1p(-z) - logBeta(alpha, beta);
  // The density was found on the unit interval, so it is spread over the real width: alpha = beta
  // = 1 on 0 to 4 gives 0.25.
  return num(std::exp(logDensity) / (b - a));
}

Value betaInv(CallContext& call) {
  Reader r(call);
  double p = r.number(0), alpha = r.number(1), beta = r.number(2), a = r.number(3, 0), b = r.number(4, 1);
  READ_OR_RETURN(r);
  if (!(p > 0 && p < 1) || !(alpha > 0) || !(beta > 0) || !(b > a)) return numError();
  // Bisects on the unit interval and maps to [a, b] only at the end. With alpha equal to beta, p =
  // 0.5 gives 0.5, which on 2 to 6 becomes 4.
  double lo = 0, hi = 1;
  for (int i = 0; i < 160; ++i) {
    double mid = (lo + hi) / 2;
    double v = incompleteBeta(mid, alpha, beta);
    // A NaN would compare false below and quietly pull hi down, so it ends the search as an error.
    if (!std::isfinite(v)) return numError();
    if (v < p) lo = mid;
    else hi = mid;
  }
  return num(a + (b - a) * ((lo + hi) / 2));
}

Value gammaDist(CallContext& call) {
  Reader r(call);
  double x = r.number(0), alpha = r.number(1), beta = r.number(2);
  bool cumulative = r.flag(3);
  READ_OR_RETURN(r);
  if (!(alpha > 0) || !(beta > 0) || !(x >= 0)) return numError();
  if (cumulative) return num(lowerGamma(alpha, x / beta));
  // With beta as the scale, the density at zero is 1 / beta for shape 1, infinite below shape 1
  // and 0 above it. The logarithmic formula cannot give these, since it needs log(0).
  if (x == 0) {
    if (alpha == 1) return num(1 / beta);
    if (alpha < 1) return numError();
    return 0.0;
  }
  return num(std::exp((alpha - 1) * std::log(x) - x / beta - logGamma(alpha) - alpha * std::log(beta)));
}

Value gammaInv(CallContext& call) {
  Reader r(call);
  double p = r.number(0), alpha = r.number(1), beta = r.number(2);
  READ_OR_RETURN(r);
  if (!(p >= 0 && p < 1) || !(alpha > 0) || !(beta > 0)) return numError();
  if (p == 0) return 0.0;
  return inverseResult(bisectInverse([alpha, beta](double x) { return lowerGamma(alpha, x / beta); }, p,
                                     std::max(beta, alpha * beta)));
}

// ---- Discrete distributions ----

// Term-by-term sums run up to this many terms; beyond it a closed form (or a walk that stops
// once the terms vanish) gives the same value without freezing the caller.
constexpr double kMaxTerms = 100000;

// p of 0 or 1 is settled first because 0 times log(0) would yield NaN. Otherwise logarithms keep
// large binomial coefficients from overflowing: k = 2, n = 4, p = 0.5 gives 6 / 16 = 0.375.
double binomProbability(double k, double n, double p) {
  if (p == 0) return k == 0 ? 1 : 0;
  if (p == 1) return k == n ? 1 : 0;
  return std::exp(logChoose(n, k) + k * std::log(p) + (n - k) * std::log1p(-p));
}

// The k >= n test must come first: it makes p = 1 with k = n return 1, and it keeps n - k positive
// for the beta function. For k = 0, n = 2, p = 0.5 the result is 0.25, the chance of two failures.
double binomCdf(double k, double n, double p) {
  if (k >= n || p == 0) return 1;
  if (p == 1) return 0;
  return incompleteBeta(1 - p, n - k, k + 1);
}

Value binomDist(CallContext& call) {
  Reader r(call);
  double k = r.integer(0), n = r.integer(1), p = r.number(2);
  bool cumulative = r.flag(3);
  READ_OR_RETURN(r);
  if (n < 0 || !(p >= 0 && p <= 1) || k < 0 || k > n) return numError();
  return num(cumulative ? binomCdf(k, n, p) : binomProbability(k, n, p));
}

Value binomInv(CallContext& call) {
  Reader r(call);
  double n = r.integer(0), p = r.number(1), alpha = r.number(2);
  READ_OR_RETURN(r);
  if (n < 0 || !(p >= 0 && p <= 1) || !(alpha >= 0 && alpha <= 1)) return numError();
  if (n <= kMaxTerms) {
    double sum = 0;
    for (double k = 0; k <= n; ++k) {
      sum += binomProbability(k, n, p);
      // Finds the smallest k whose cumulative probability reaches alpha; the slack stops rounding
      // from pushing the answer one too high. With n = 2, p = 0.5 and alpha = 0.75 the sums are
      // 0.25 and 0.75, so k is 1.
      if (sum + 1e-15 >= alpha) return k;
    }
    return n;
  }
  // The cumulative distribution is non-decreasing in k: search it.
  double lo = 0, hi = n;
  if (binomCdf(hi, n, p) + 1e-15 < alpha) return n;
  // hi satisfies the condition throughout and everything below lo fails it. Rounding mid down and
  // stepping lo past it shrinks the range on each turn, so the loop ends on the smallest valid k.
  while (lo < hi) {
    double mid = std::floor((lo + hi) / 2);
    if (binomCdf(mid, n, p) + 1e-15 >= alpha) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

Value poissonDist(CallContext& call) {
  Reader r(call);
  const double given = r.number(0);
  double x = std::trunc(given), mean = r.number(1);
  bool cumulative = r.flag(2);
  READ_OR_RETURN(r);
  // A mean of 0 is the distribution that is always 0; a negative count is refused before
  // truncation (-0.000001 is not 0).
  if (given < 0 || !(mean >= 0)) return numError();
  if (mean == 0) return cumulative || x == 0 ? 1.0 : 0.0;
  // The sum of the terms 0 to x equals the upper gamma function at x + 1; for x = 0 that is
  // exp(-mean).
  if (cumulative) return num(upperGamma(x + 1, mean));
  return num(std::exp(-mean + x * std::log(mean) - logGamma(x + 1)));
}

Value exponDist(CallContext& call) {
  Reader r(call);
  double x = r.number(0), lambda = r.number(1);
  bool cumulative = r.flag(2);
  READ_OR_RETURN(r);
  if (x < 0 || !(lambda > 0)) return numError();
  // expm1 keeps the digits when lambda * x is tiny: at 1e-20, 1 - exp(-lambda * x) would round to
  // 0.
  return num(cumulative ? -std::expm1(-lambda * x) : lambda * std::exp(-lambda * x));
}

// The last trial is the s-th success, so the f failures are arranged among the f + s - 1 trials
// before it. For f = 1, s = 2, p = 0.5 this gives 2 * 0.125 = 0.25.
double negbinomProbability(double f, double s, double p) {
  if (p == 0) return 0;
  if (p == 1) return f == 0 ? 1 : 0;
  return std::exp(logChoose(f + s - 1, f) + s * std::log(p) + f * std::log1p(-p));
}

Value negbinomDist(CallContext& call) {
  Reader r(call);
  double f = r.integer(0), s = r.integer(1), p = r.number(2);
  bool cumulative = r.flag(3);
  READ_OR_RETURN(r);
  if (f < 0 || s < 1 || !(p >= 0 && p <= 1)) return numError();
  if (!cumulative) return num(negbinomProbability(f, s, p));
  if (f <= kMaxTerms) {
    double sum = 0;
    for (double k = 0; k <= f; ++k) sum += negbinomProbability(k, s, p);
    return num(std::min(sum, 1.0));
  }
  // P(at most f failures before the s-th success) = I(p; s, f + 1).
  return num(std::min(incompleteBeta(p, s, f + 1), 1.0));
}

// Logarithm of the chance of k marked items in a draw of n from bigN, bigK of them marked. For k =
// 1, n = 2, bigK = 2, bigN = 4 the probability is 2 * 2 / 6.
double hypgeomLogProbability(double k, double n, double bigK, double bigN) {
  return logChoose(bigK, k) + logChoose(bigN - bigK, n - k) - logChoose(bigN, n);
}

Value hypgeomDist(CallContext& call) {
  Reader r(call);
  double k = r.integer(0), n = r.integer(1), bigK = r.integer(2), bigN = r.integer(3);
  bool cumulative = r.flag(4);
  READ_OR_RETURN(r);
  if (!(bigN >= 1) || n < 0 || n > bigN || bigK < 0 || bigK > bigN || k < 0 || k > n || k > bigK ||
      n - k > bigN - bigK)
    return numError();
  if (!cumulative) return num(std::exp(hypgeomLogProbability(k, n, bigK, bigN)));
  // A large draw forces some marked items: drawing 8 of 10 with 5 unmarked takes at least 3
  // marked, so the sum starts there.
  double lowest = std::max(0.0, n - (bigN - bigK));
  if (k - lowest < kMaxTerms) {
    double sum = 0;
    for (double j = lowest; j <= k; ++j) sum += std::exp(hypgeomLogProbability(j, n, bigK, bigN));
    return num(std::min(sum, 1.0));
  }
  // Long sums: walk away from the mode from k (terms only shrink on that side) and stop once
  // they no longer change the sum; below the mode sum the lower tail, above it the upper one.
  double highest = std::min(n, bigK);
  // The terms rise up to this count and do not rise after it: n = 10, bigK = 50, bigN = 100 gives
  // floor(5.5) = 5.
  double mode = std::floor((n + 1) * (bigK + 1) / (bigN + 2));
  bool lowerTail = k <= mode;
  // The upper sum starts at k + 1 because it is subtracted from 1 at the end to leave the
  // probability of at most k.
  double j = lowerTail ? k : k + 1;
  if (!lowerTail && j > highest) return 1.0;
  double term = std::exp(hypgeomLogProbability(j, n, bigK, bigN));
  double sum = 0;
  for (int step = 0; step < 10000000 && term > 0; ++step) {
    sum += term;
    // Later terms are no larger, and one this small is below the resolution of a double, so the
    // sum has settled.
    if (term < sum * 1e-17) break;
    if (lowerTail) {
      if (j <= lowest) break;
      // p(j - 1) / p(j)
      term *= j * (bigN - bigK - n + j) / ((bigK - j + 1) * (n - j + 1));
      // Moves only after the ratio has been applied, since the ratio is written for the old j.
      j -= 1;
    } else {
      if (j >= highest) break;
      // p(j + 1) / p(j)
      term *= (bigK - j) * (n - j) / ((j + 1) * (bigN - bigK - n + j + 1));
      j += 1;
    }
  }
  return num(std::min(lowerTail ? sum : 1 - sum, 1.0));
}

Value weibullDist(CallContext& call) {
  Reader r(call);
  double x = r.number(0), alpha = r.number(1), beta = r.number(2);
  bool cumulative = r.flag(3);
  READ_OR_RETURN(r);
  if (x < 0 || !(alpha > 0) || !(beta > 0)) return numError();
  double t = std::pow(x / beta, alpha);
  if (cumulative) return num(-std::expm1(-t));
  // Below shape 1 the density is infinite at zero. At shape 1, pow(0, 0) is 1 and the line below
  // gives 1 / beta.
  if (x == 0 && alpha < 1) return numError();
  return num(alpha / beta * std::pow(x / beta, alpha - 1) * std::exp(-t));
}

#undef READ_OR_RETURN

}  // namespace

// The handlers have internal linkage, so other source files reach them only through the names
// added here. The two templates are instantiated once per tail.
void registerDistributionFunctions(FunctionRegistry& r) {
  r.add("NORM.S.DIST", normSDist);
  r.add("NORM.DIST", normDist);
  r.add("NORM.S.INV", normSInv);
  r.add("NORM.INV", normInv);
  r.add("PHI", phi);
  r.add("GAUSS", gauss);
  r.add("LOGNORM.DIST", lognormDist);
  r.add("LOGNORM.INV", lognormInv);
  r.add("T.DIST", tDist);
  r.add("T.DIST.RT", tDistRt);
  r.add("T.DIST.2T", tDist2t);
  r.add("T.INV", tInv);
  r.add("T.INV.2T", tInv2t);
  r.add("CHISQ.DIST", chisqDist);
  r.add("CHISQ.DIST.RT", chisqDistRt);
  r.add("CHISQ.INV", chisqInv<false>);
  r.add("CHISQ.INV.RT", chisqInv<true>);
  r.add("F.DIST", fDist);
  r.add("F.DIST.RT", fDistRt);
  r.add("F.INV", fInv<false>);
  r.add("F.INV.RT", fInv<true>);
  r.add("BETA.DIST", betaDist);
  r.add("BETA.INV", betaInv);
  r.add("GAMMA.DIST", gammaDist);
  r.add("GAMMA.INV", gammaInv);
  r.add("BINOM.DIST", binomDist);
  r.add("BINOM.INV", binomInv);
  r.add("POISSON.DIST", poissonDist);
  r.add("EXPON.DIST", exponDist);
  r.add("NEGBINOM.DIST", negbinomDist);
  r.add("HYPGEOM.DIST", hypgeomDist);
  r.add("WEIBULL.DIST", weibullDist);
}

}  // namespace tavro
