#pragma once
// Special-function kernels of the probability distributions. Results may be NaN or infinite;
// callers turn those into "#NUM!".

#include <functional>
#include <optional>

namespace tavro::special {

// Natural logarithm of the gamma function (Lanczos, g = 7); NaN for x <= 0.
double logGamma(double x);
// Regularised lower and upper incomplete gamma P(a, x) and Q(a, x).
double lowerGamma(double a, double x);
double upperGamma(double a, double x);
// Regularised incomplete beta I(x; a, b).
double incompleteBeta(double x, double a, double b);
// Logarithm of the beta function.
double logBeta(double a, double b);
// Natural logarithm of the binomial coefficient C(n, k).
double logChoose(double n, double k);

// Standard normal density, distribution and inverse.
double normalDensity(double z);
double normalCdf(double z);
double normalInverse(double p);

// Bisection on a non-decreasing distribution: the upper bound starts at `start` (0 becomes 1)
// and doubles up to 200 times while cdf(upper) < target; then 160 halvings on [0, upper].
// Nothing when the bound passes 1e12 or a value is not finite.
std::optional<double> bisectInverse(const std::function<double(double)>& cdf, double target, double start);

}  // namespace tavro::special
