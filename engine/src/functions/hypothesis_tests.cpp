// Family: confidence intervals and hypothesis tests (CONFIDENCE.NORM, CONFIDENCE.T, Z.TEST,
// T.TEST, F.TEST, CHISQ.TEST). Data arguments are read densely; only numbers take part.
#include <cmath>

#include "functions/families.hpp"
#include "functions/forwarding.hpp"
#include "functions/numeric.hpp"
#include "functions/special_functions.hpp"
#include "functions/statistics_kernels.hpp"

namespace tavro {

namespace {

using namespace special;

// Also the place where a NaN from meanOf or from a distribution turns into ErrorCode::Num.
Value num(double x) {
  if (!std::isfinite(x)) return makeError(ErrorCode::Num);
  return x;
}

// The dense values of an argument, each a finite number or nothing; an error element is the
// result.
std::optional<Value> readCells(CallContext& call, size_t i,
                               std::vector<std::optional<double>>& out) {
  RangeRead read = call.dense(i);
  if (!read.ok()) return *read.error;
  for (const Value& v : read.values) {
    if (isError(v)) return v;
    auto* d = std::get_if<double>(&v);
    // Cells without a usable number stay as empty entries instead of being dropped, so positions
    // survive and the paired T.TEST can match the two arguments cell by cell. Texts, logical
    // values and blanks all end up this way.
    out.push_back(d && std::isfinite(*d) ? std::optional<double>(*d) : std::nullopt);
  }
  return std::nullopt;
}

// The variant for tests where positions do not matter: the gaps left by readCells are removed, so
// the size of out is the sample size.
std::optional<Value> readNumbers(CallContext& call, size_t i, std::vector<double>& out) {
  std::vector<std::optional<double>> cells;
  if (auto e = readCells(call, i, cells)) return e;
  for (auto& c : cells)
    if (c) out.push_back(*c);
  return std::nullopt;
}

double meanOf(const std::vector<double>& xs) {
  Value m = stableMean(xs);
  // An error from stableMean becomes NaN, which the callers catch later through num() or through
  // tests of the form !(x > 0).
  return isNumber(m) ? std::get<double>(m) : NAN;
}

double sampleVariance(const std::vector<double>& xs) {
  Value v = stats::dispersion(xs, stats::Dispersion::VarS);
  return isNumber(v) ? std::get<double>(v) : NAN;
}

// Student's t right tail for a real number of degrees of freedom.
double tRightTail(double t, double df) {
  // Uses incompleteBeta as the regularised function, which gives the probability of both tails
  // together; half of it is one tail. At t = 0 the first argument is 1 and the result 0.5; for t =
  // 1 and df = 1 it is 0.25.
  double i = incompleteBeta(df / (df + t * t), df / 2, 0.5);
  return t >= 0 ? i / 2 : 1 - i / 2;
}

// out must have room for as many numbers as idx has entries; they are stored in the order of idx,
// not at the argument's index.
std::optional<Value> readScalars(CallContext& call, std::initializer_list<size_t> idx,
                                 double* out) {
  for (size_t i : idx) {
    NumberOrError n = call.number(i);
    if (!n.ok()) return *n.error;
    *out++ = n.number;
  }
  return std::nullopt;
}

// CONFIDENCE.NORM (alpha, sd, size) and CONFIDENCE.T: size truncated.
template <bool student>
Value confidenceFn(CallContext& call) {
  if (call.count() != 3) return makeError(ErrorCode::Value);
  double a[3];
  if (auto e = readScalars(call, {0, 1, 2}, a)) return *e;
  double alpha = a[0], sd = a[1], n = std::trunc(a[2]);
  if (!(alpha > 0 && alpha < 1) || !(sd > 0) || !(n >= 1)) return makeError(ErrorCode::Num);
  // The normal quantile is one-sided, so alpha is halved here, while T.INV.2T below splits alpha
  // itself and receives it whole. For alpha 0.05, sd 2.5 and size 50 the result is 1.96 * 2.5 /
  // 7.07 = 0.693.
  if (!student) return num(normalInverse(1 - alpha / 2) * sd / std::sqrt(n));
  // One observation leaves no degrees of freedom for Student's t, whereas the normal version
  // accepts it.
  if (n == 1) return makeError(ErrorCode::Div0);
  Value t = callBuiltin(call, "T.INV.2T", {Value(alpha), Value(n - 1)});
  // Passes on the callee's own error, including ErrorCode::Name if T.INV.2T has no implementation.
  if (!isNumber(t)) return t;
  return num(std::get<double>(t) * sd / std::sqrt(n));
}

// Z.TEST (array, x, sigma): one-tailed probability of a mean at least as large; sigma defaults
// to the sample standard deviation.
Value ztestFn(CallContext& call) {
  if (call.count() < 2 || call.count() > 3) return makeError(ErrorCode::Value);
  std::vector<double> xs;
  if (auto e = readNumbers(call, 0, xs)) return *e;
  NumberOrError x = call.number(1);
  if (!x.ok()) return *x.error;
  if (xs.empty()) return makeError(ErrorCode::NA);
  double n = double(xs.size());
  double sigma;
  if (call.present(2)) {
    NumberOrError s = call.number(2);
    if (!s.ok()) return *s.error;
    sigma = s.number;
    if (!(sigma > 0)) return makeError(ErrorCode::Num);
  } else {
    // A given sigma makes a single value sufficient; estimating it takes two, and they must
    // differ. For 1, 2, 3 tested against 2 the mean equals x, so z is 0 and the result 0.5.
    if (xs.size() < 2) return makeError(ErrorCode::Div0);
    sigma = std::sqrt(sampleVariance(xs));
    if (!(sigma > 0)) return makeError(ErrorCode::Div0);
  }
  double z = (meanOf(xs) - x.number) / (sigma / std::sqrt(n));
  return num(1 - normalCdf(z));
}

// T.TEST (array1, array2, tails, type): type 1 paired, 2 equal variances, 3 unequal variances.
Value ttestFn(CallContext& call) {
  if (call.count() != 4) return makeError(ErrorCode::Value);
  std::vector<std::optional<double>> c1, c2;
  if (auto e = readCells(call, 0, c1)) return *e;
  if (auto e = readCells(call, 1, c2)) return *e;
  double a[2];
  if (auto e = readScalars(call, {2, 3}, a)) return *e;
  double tails = std::trunc(a[0]), type = std::trunc(a[1]);
  if ((tails != 1 && tails != 2) || type < 1 || type > 3) return makeError(ErrorCode::Num);
  double t, df;
  if (type == 1) {
    // Lengths are compared as cells, before gaps are dropped. A pair then counts if both sides
    // hold a number: 1, blank, 3 against 2, 5, blank leaves just the first pair, which is too few.
    if (c1.size() != c2.size()) return makeError(ErrorCode::NA);
    std::vector<double> d;
    for (size_t i = 0; i < c1.size(); ++i)
      if (c1[i] && c2[i]) d.push_back(*c1[i] - *c2[i]);
    if (d.size() < 2) return makeError(ErrorCode::Div0);
    double v = sampleVariance(d);
    if (!(v > 0)) return makeError(ErrorCode::Div0);
    double n = double(d.size());
    t = meanOf(d) / std::sqrt(v / n);
    df = n - 1;
  } else {
    std::vector<double> x1, x2;
    for (auto& c : c1)
      if (c) x1.push_back(*c);
    for (auto& c : c2)
      if (c) x2.push_back(*c);
    if (x1.size() < 2 || x2.size() < 2) return makeError(ErrorCode::Div0);
    double n1 = double(x1.size()), n2 = double(x2.size());
    double v1 = sampleVariance(x1), v2 = sampleVariance(x2);
    double diff = meanOf(x1) - meanOf(x2);
    if (type == 2) {
      df = n1 + n2 - 2;
      // Weights each variance by its degrees of freedom. Two samples of 3 with variances 1 and 3
      // give (2 + 6) / 4 = 2.
      double pooled = ((n1 - 1) * v1 + (n2 - 1) * v2) / df;
      double se = std::sqrt(pooled * (1 / n1 + 1 / n2));
      if (!(se > 0)) return makeError(ErrorCode::Div0);
      t = diff / se;
    } else {
      double s1 = v1 / n1, s2 = v2 / n2;
      if (!(s1 + s2 > 0)) return makeError(ErrorCode::Div0);
      t = diff / std::sqrt(s1 + s2);
      // The Welch-Satterthwaite approximation, generally not a whole number, which is why
      // tRightTail takes a real df. The same samples of 3 with variances 1 and 3 give 3.2 here
      // instead of 4.
      df = (s1 + s2) * (s1 + s2) / (s1 * s1 / (n1 - 1) + s2 * s2 / (n2 - 1));
    }
  }
  // tails is 1 or 2 at this point and so serves directly as the factor; the absolute value makes
  // the order of the samples irrelevant.
  return num(tails * tRightTail(std::fabs(t), df));
}

// F.TEST (array1, array2): two-tailed probability that the variances do not differ.
Value ftestFn(CallContext& call) {
  if (call.count() != 2) return makeError(ErrorCode::Value);
  std::vector<double> x1, x2;
  if (auto e = readNumbers(call, 0, x1)) return *e;
  if (auto e = readNumbers(call, 1, x2)) return *e;
  if (x1.size() < 2 || x2.size() < 2) return makeError(ErrorCode::Div0);
  double v1 = sampleVariance(x1), v2 = sampleVariance(x2);
  if (!(v1 > 0) || !(v2 > 0)) return makeError(ErrorCode::Div0);
  double d1 = double(x1.size()) - 1, d2 = double(x2.size()) - 1;
  double f = v1 / v2;
  // Both tails are computed directly instead of one as 1 minus the other, which would lose the
  // digits of a very small tail. The smaller is doubled and capped at 1 against rounding; equal
  // variances in samples of equal size give 2 * 0.5 = 1.
  double lower = incompleteBeta(d1 * f / (d1 * f + d2), d1 / 2, d2 / 2);
  double upper = incompleteBeta(d2 / (d2 + d1 * f), d2 / 2, d1 / 2);
  return num(std::min(1.0, 2 * std::min(lower, upper)));
}

// CHISQ.TEST (actual, expected): same shape; degrees of freedom (rows - 1)(cols - 1), or n - 1
// for a single row or column.
Value chisqTestFn(CallContext& call) {
  if (call.count() != 2) return makeError(ErrorCode::Value);
  Matrix actual = call.matrix(0), expected = call.matrix(1);
  if (actual.error) return *actual.error;
  if (expected.error) return *expected.error;
  if (actual.rows != expected.rows || actual.cols != expected.cols) return makeError(ErrorCode::NA);
  NeumaierSum chi;
  size_t used = 0;
  for (size_t i = 0; i < actual.values.size(); ++i) {
    const Value& a = actual.values[i];
    const Value& e = expected.values[i];
    if (isError(a)) return a;
    if (isError(e)) return e;
    // A pair without two numbers adds nothing to chi, yet the degrees of freedom below still
    // follow from the full shape.
    if (!isNumber(a) || !isNumber(e)) continue;
    double av = std::get<double>(a), ev = std::get<double>(e);
    if (ev < 0) return makeError(ErrorCode::Num);
    if (ev == 0) return makeError(ErrorCode::Div0);
    chi.add((av - ev) * (av - ev) / ev);
    ++used;
  }
  double rows = actual.rows, cols = actual.cols;
  // A 2 by 3 table gives 2, a row of 5 gives 4, and a single cell gives 0 and so ErrorCode::NA.
  double df = rows > 1 && cols > 1 ? (rows - 1) * (cols - 1) : rows * cols - 1;
  if (used == 0 || df < 1) return makeError(ErrorCode::NA);
  // The right tail of the chi-square distribution. Actual 12, 8, 10 against expected 10, 10, 10
  // gives chi 0.8 with 2 degrees of freedom, hence exp(-0.4) = 0.67.
  return num(upperGamma(df / 2, chi.result() / 2));
}

}  // namespace

void registerHypothesisTestFunctions(FunctionRegistry& r) {
  r.add("CONFIDENCE.NORM", confidenceFn<false>);
  r.add("CONFIDENCE.T", confidenceFn<true>);
  r.add("Z.TEST", ztestFn);
  r.add("T.TEST", ttestFn);
  r.add("F.TEST", ftestFn);
  r.add("CHISQ.TEST", chisqTestFn);
}

}  // namespace tavro
