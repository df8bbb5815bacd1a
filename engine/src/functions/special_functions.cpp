/*
 * Computes the gamma, beta and normal distribution functions on plain doubles, giving NaN for
 * arguments outside their domain. logGamma scales the incomplete gamma and beta functions,
 * normalCdf is built on the upper incomplete gamma, and normalInverse corrects a rational
 * approximation with normalCdf. The incomplete functions choose the expansion that converges fast
 * for the given argument and take the complement where that yields the other tail. Nothing is kept
 * between calls, so they may come in any order.
 */
#include "functions/special_functions.hpp"

#include <cmath>
#include <limits>

namespace tavro::special {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Continued fraction of Q(a, x) for x >= a + 1 (modified Lentz).
double gammaContinuedFraction(double a, double x) {
  // Replaces a denominator that vanishes, so the recurrences can go on without dividing by zero.
  constexpr double tiny = 1e-300;
  // With x >= a + 1 this is at least 2, so the first division is harmless.
  double b = x + 1 - a;
  double c = 1 / tiny;
  double d = 1 / b;
  double h = d;
  for (int i = 1; i <= 2000; ++i) {
    double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (std::fabs(d) < tiny) d = tiny;
    c = b + an / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1 / d;
    double delta = d * c;
    h *= delta;
    if (std::fabs(delta - 1) < 1e-14) break;
  }
  // The factor x^a e^-x / Γ(a) is formed in logarithms because its parts overflow long before the
  // product does.
  return std::exp(-x + a * std::log(x) - logGamma(a)) * h;
}

// Power series of P(a, x). Each term is the previous one times x / (a + i), which is below 1 from
// the start when x < a + 1. For a = 1 and x = 1 the sum is e - 1, and scaling by 1 / e gives about
// 0.632.
double gammaSeries(double a, double x) {
  double term = 1 / a;
  double sum = term;
  double ap = a;
  for (int i = 0; i < 10000; ++i) {
    ap += 1;
    term *= x / ap;
    sum += term;
    if (std::fabs(term) < std::fabs(sum) * 1e-14) break;
  }
  return sum * std::exp(-x + a * std::log(x) - logGamma(a));
}

// Trims rounding overshoot. NaN fails both comparisons and passes through.
double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Continued fraction of the incomplete beta (modified Lentz).
double betaContinuedFraction(double x, double a, double b) {
  constexpr double tiny = 1e-300;
  double qab = a + b, qap = a + 1, qam = a - 1;
  double c = 1;
  double d = 1 - qab * x / qap;
  if (std::fabs(d) < tiny) d = tiny;
  d = 1 / d;
  double h = d;
  for (int m = 1; m <= 200; ++m) {
    int m2 = 2 * m;
    // Each pass applies two coefficients of the fraction, and convergence is judged only after the
    // second.
    double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1 + aa * d;
    if (std::fabs(d) < tiny) d = tiny;
    c = 1 + aa / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1 / d;
    h *= d * c;
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1 + aa * d;
    if (std::fabs(d) < tiny) d = tiny;
    c = 1 + aa / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1 / d;
    double delta = d * c;
    h *= delta;
    if (std::fabs(delta - 1) < 1e-14) break;
  }
  return h;
}

// Needs x strictly between 0 and 1 for the logarithms; incompleteBeta handles the ends first.
// log1p keeps the digits of 1 - x when x is small.
double betaDirect(double x, double a, double b) {
  double front = std::exp(a * std::log(x) + b * std::log1p(-x) - logBeta(a, b)) / a;
  return front * betaContinuedFraction(x, a, b);
}

}  // namespace

double logGamma(double x) {
  static constexpr double g = 7;
  static constexpr double coef[9] = {0.99999999999980993,  676.5203681218851,     -1259.1392167224028,
                                     771.32342877765313,   -176.61502916214059,   12.507343278686905,
                                     -0.13857109526572012, 9.9843695780195716e-6, 1.5056327351493116e-7};
  if (!(x > 0)) return kNaN;
  // 1 - x is then above 0.5, so the recursion goes one level deep.
  if (x < 0.5) {
    // Reflection: Γ(x)Γ(1 − x) = π / sin(πx).
    return std::log(kPi / std::fabs(std::sin(kPi * x))) - logGamma(1 - x);
  }
  double xm = x - 1;
  double sum = coef[0];
  for (int i = 1; i < 9; ++i) sum += coef[i] / (xm + i);
  double t = xm + g + 0.5;
  return 0.5 * std::log(2 * kPi) + (xm + 0.5) * std::log(t) - t + std::log(sum);
}

double lowerGamma(double a, double x) {
  if (!(a > 0) || !(x >= 0) || std::isnan(x)) return kNaN;
  if (x == 0) return 0;
  if (std::isinf(x)) return 1;
  if (x < a + 1) return clamp01(gammaSeries(a, x));
  return clamp01(1 - gammaContinuedFraction(a, x));
}

// From a + 1 upward the tail is computed directly, because 1 - P would lose its digits once P is
// close to 1.
double upperGamma(double a, double x) {
  if (!(a > 0) || !(x >= 0) || std::isnan(x)) return kNaN;
  if (x == 0) return 1;
  if (std::isinf(x)) return 0;
  if (x < a + 1) return clamp01(1 - gammaSeries(a, x));
  return clamp01(gammaContinuedFraction(a, x));
}

double logBeta(double a, double b) { return logGamma(a) + logGamma(b) - logGamma(a + b); }

double incompleteBeta(double x, double a, double b) {
  if (!(a > 0) || !(b > 0) || std::isnan(x)) return kNaN;
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  // The fraction converges fast below this point; above it, I(x; a, b) = 1 - I(1 - x; b, a) is
  // used. For a = 2 and b = 3 the switch is at 3/7, so x = 0.6 goes through the complement.
  if (x < (a + 1) / (a + b + 2)) return clamp01(betaDirect(x, a, b));
  return clamp01(1 - betaDirect(1 - x, b, a));
}

// For n = 5 and k = 2 this is ln(120 / (2 * 6)) = ln 10.
double logChoose(double n, double k) { return logGamma(n + 1) - logGamma(k + 1) - logGamma(n - k + 1); }

double normalDensity(double z) { return std::exp(-z * z / 2) / std::sqrt(2 * kPi); }

double normalCdf(double z) {
  if (std::isnan(z)) return kNaN;
  if (z == 0) return 0.5;
  // Q(1/2, z²/2) is the chance of lying further out than |z| on either side, so half of it is one
  // tail. For z = 1.96 that is about 0.025. Negative z returns the tail itself and keeps its
  // precision.
  double q = upperGamma(0.5, z * z / 2) / 2;
  return z < 0 ? q : 1 - q;
}

double normalInverse(double p) {
  static constexpr double a[6] = {-3.969683028665376e+01, 2.209460984245205e+02, -2.759285104469687e+02,
                                  1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
  static constexpr double b[5] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                                  6.680131188771972e+01, -1.328068155288572e+01};
  static constexpr double c[6] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                                  -2.549732539343734e+00, 4.374664141464968e+00,  2.938163982698783e+00};
  static constexpr double d[4] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                                  3.754408661907416e+00};
  if (!(p > 0 && p < 1)) return kNaN;
  // The middle range uses a rational function in p - 0.5, and the tails use one in sqrt(-2 ln p).
  // The upper tail mirrors the lower with the sign changed.
  constexpr double low = 0.02425, high = 0.97575;
  double x;
  if (p < low) {
    double q = std::sqrt(-2 * std::log(p));
    x = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
        ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
  } else if (p <= high) {
    double q = p - 0.5;
    double r = q * q;
    x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
        (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
  } else {
    double q = std::sqrt(-2 * std::log1p(-p));
    x = -(((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
        ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
  }
  // One Halley step against the exact distribution.
  double e = normalCdf(x) - p;
  // The error divided by the density, which is the Newton step; the denominator below adds the
  // curvature term.
  double u = e * std::sqrt(2 * kPi) * std::exp(x * x / 2);
  return x - u / (1 + x * u / 2);
}

std::optional<double> bisectInverse(const std::function<double(double)>& cdf, double target, double start) {
  double hi = start > 0 ? start : 1;
  for (int i = 0; i < 200; ++i) {
    double v = cdf(hi);
    if (!std::isfinite(v)) return std::nullopt;
    if (v >= target) break;
    hi *= 2;
    if (hi > 1e12) return std::nullopt;
  }
  // cdf is not evaluated at 0, so only non-negative solutions are found, and a target at or below
  // cdf(0) converges to 0.
  double lo = 0;
  for (int i = 0; i < 160; ++i) {
    double mid = (lo + hi) / 2;
    double v = cdf(mid);
    if (!std::isfinite(v)) return std::nullopt;
    if (v < target) lo = mid;
    else hi = mid;
  }
  return (lo + hi) / 2;
}

}  // namespace tavro::special
