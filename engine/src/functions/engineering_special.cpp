// Family: the special functions of engineering: the error function and the Bessel functions of
// integer order. The Bessel kernels are the classic polynomial and rational approximations
// (Abramowitz and Stegun 9.4 and 9.8, Hart), with recurrences for higher orders; workbooks
// saved elsewhere carry values computed this way, so the approximations are kept as they are.
#include <cmath>

#include "functions/families.hpp"

namespace tavro {

namespace {

// c[0] + y * (c[1] + y * (c[2] + ...)).
template <size_t N>
double horner(double y, const double (&c)[N]) {
  // Starts at the highest coefficient and works down; i-- > 0 lets the unsigned index reach 0
  // without wrapping. For c = {1, 2, 3} and y = 2, r goes 3, 8, 17.
  double r = c[N - 1];
  for (size_t i = N - 1; i-- > 0;) r = c[i] + y * r;
  return r;
}

// ---- Bessel J and Y ----

constexpr double kJ0Num[] = {57568490574.0, -13362590354.0, 651619640.7,
                             -11214424.18,  77392.33017,    -184.9052456};
// Denominator of the J0 ratio in x * x, used below 8. Coefficients run from the constant term
// upward, as horner expects.
constexpr double kJ0Den[] = {57568490411.0, 1029532985.0, 9494680.718,
                             59272.64853,   267.8532712,  1.0};
constexpr double kJ1Num[] = {72362614232.0, -7895059235.0, 242396853.1,
                             -2972611.439,  15704.48260,   -30.16036606};
constexpr double kJ1Den[] = {144725228442.0, 2300535178.0, 18583304.74,
                             99447.43394,    376.9991397,  1.0};
// The P and Q tables serve arguments from 8 upward and are evaluated at (8/x) squared, which is
// then at most 1. P0 is shared by J0 and Y0, P1 and Q1 by J1 and Y1.
constexpr double kP0[] = {1.0, -0.1098628627e-2, 0.2734510407e-4, -0.2073370639e-5,
                          0.2093887211e-6};
constexpr double kQ0J[] = {-0.1562499995e-1, 0.1430488765e-3, -0.6911147651e-5, 0.7621095161e-6,
                           -0.934935152e-7};
// Differs from kQ0J only in the last coefficient, so merging the two tables would change the
// results of J0 or Y0.
constexpr double kQ0Y[] = {-0.1562499995e-1, 0.1430488765e-3, -0.6911147651e-5, 0.7621095161e-6,
                           -0.934945152e-7};
constexpr double kP1[] = {1.0, 0.183105e-2, -0.3516396496e-4, 0.2457520174e-5, -0.240337019e-6};
constexpr double kQ1[] = {0.04687499995, -0.2002690873e-3, 0.8449199096e-5, -0.88228987e-6,
                          0.105787412e-6};
constexpr double kY0Num[] = {-2957821389.0, 7062834065.0, -512359803.6,
                             10879881.29,   -86327.92757, 228.4622733};
constexpr double kY0Den[] = {40076544269.0, 745249964.8, 7189466.438,
                             47447.26470,   226.1030244, 1.0};
constexpr double kY1Num[] = {-0.4900604943e13, 0.1275274390e13, -0.5153438139e11,
                             0.7349264551e9,   -0.4237922726e7, 0.8511937935e4};
// Has one coefficient more than its numerator; horner takes each length from the array type, so
// the two need not match.
constexpr double kY1Den[] = {0.2499580570e14,
                             0.4244419664e12,
                             0.3733650367e10,
                             0.2245904002e8,
                             0.1020426050e6,
                             0.3549632885e3,
                             1.0};
// Given to nine digits. More digits would shift the last places of every result that uses it.
constexpr double kTwoOverPi = 0.636619772;

double besselJ0(double x) {
  double ax = std::fabs(x);
  // J0 is even, so the sign of x drops out in both branches.
  if (ax < 8) return horner(x * x, kJ0Num) / horner(x * x, kJ0Den);
  double z = 8 / ax, y = z * z, xx = ax - 0.785398164;
  return std::sqrt(kTwoOverPi / ax) *
         (std::cos(xx) * horner(y, kP0) - z * std::sin(xx) * horner(y, kQ0J));
}

double besselJ1(double x) {
  double ax = std::fabs(x);
  // The factor x carries the sign of this odd function here; the branch for large arguments works
  // on ax and has to restore the sign at the end.
  if (ax < 8) return x * horner(x * x, kJ1Num) / horner(x * x, kJ1Den);
  double z = 8 / ax, y = z * z, xx = ax - 2.356194491;
  double r = std::sqrt(kTwoOverPi / ax) *
             (std::cos(xx) * horner(y, kP1) - z * std::sin(xx) * horner(y, kQ1));
  return x < 0 ? -r : r;
}

// Expects n >= 0, which besselFn checks. All work for n above 1 is done on the absolute value,
// with the sign applied last.
double besselJ(int n, double x) {
  if (n == 0) return besselJ0(x);
  if (n == 1) return besselJ1(x);
  double ax = std::fabs(x);
  // Orders above 0 vanish at zero, and returning here avoids the division by ax below.
  if (ax == 0) return 0;
  double tox = 2 / ax, result;
  if (ax > n) {
    // Upward recurrence is stable above the order.
    double before = besselJ0(ax), current = besselJ1(ax);
    // Each pass moves up one order by J(j+1) = (2j/x) J(j) - J(j-1), so n = 3 takes two passes
    // from J0 and J1.
    for (int j = 1; j < n; ++j) {
      double next = j * tox * current - before;
      before = current;
      current = next;
    }
    result = current;
  } else {
    // Downward recurrence from an even start well above n, normalised by J0 + 2 (J2 + J4 + ...).
    int start = 2 * ((n + int(std::sqrt(40.0 * n))) / 2);
    // The start order is even, as halving and doubling rounds it down: n = 2 gives 2 * ((2 + 8) /
    // 2) = 10. The first pass therefore yields odd order 9, and the flag starts as false.
    bool even = false;
    // The starting values 0 and 1 are arbitrary; only the ratios between orders matter until the
    // division by sum.
    double above = 0, current = 1, sum = 0;
    result = 0;
    for (int j = start; j > 0; --j) {
      double below = j * tox * current - above;
      above = current;
      current = below;
      // Values grow quickly on the way down. All four are scaled together, so their ratios
      // survive; leaving one out would spoil the result.
      if (std::fabs(current) > 1e10) {
        current *= 1e-10;
        above *= 1e-10;
        result *= 1e-10;
        sum *= 1e-10;
      }
      if (even) sum += current;
      even = !even;
      // After the step for j, above holds the value of order j and current that of order j - 1.
      if (j == n) result = above;
    }
    // The sum already contains order 0 once, so doubling it and taking current away counts J0 once
    // and the other even orders twice.
    sum = 2 * sum - current;
    result /= sum;
  }
  // Odd orders change sign with x, even orders do not.
  return x < 0 && n % 2 == 1 ? -result : result;
}

double besselY0(double x) {
  // Needs x > 0 because of the logarithm; besselFn rejects anything else before calling.
  if (x < 8)
    return horner(x * x, kY0Num) / horner(x * x, kY0Den) + kTwoOverPi * besselJ0(x) * std::log(x);
  double z = 8 / x, y = z * z, xx = x - 0.785398164;
  return std::sqrt(kTwoOverPi / x) *
         (std::sin(xx) * horner(y, kP0) + z * std::cos(xx) * horner(y, kQ0Y));
}

double besselY1(double x) {
  if (x < 8)
    return x * horner(x * x, kY1Num) / horner(x * x, kY1Den) +
           kTwoOverPi * (besselJ1(x) * std::log(x) - 1 / x);
  double z = 8 / x, y = z * z, xx = x - 2.356194491;
  return std::sqrt(kTwoOverPi / x) *
         (std::sin(xx) * horner(y, kP1) + z * std::cos(xx) * horner(y, kQ1));
}

// Climbs from Y0 and Y1 with the same recurrence as J. Upward steps are stable for every x here,
// because Y is the solution that grows with the order. For n = 1 the loop does not run.
double besselY(int n, double x) {
  if (n == 0) return besselY0(x);
  double before = besselY0(x), current = besselY1(x), tox = 2 / x;
  for (int j = 1; j < n; ++j) {
    double next = j * tox * current - before;
    before = current;
    current = next;
  }
  return current;
}

// ---- Modified Bessel I and K ----

constexpr double kI0Small[] = {1.0,       3.5156229,   3.0899424, 1.2067492,
                               0.2659732, 0.360768e-1, 0.45813e-2};
// For arguments from 3.75 upward: a polynomial in 3.75/x, multiplied by exp(x)/sqrt(x) in the
// function. The Small tables use (x/3.75) squared, so both arguments stay within 0 to 1.
constexpr double kI0Large[] = {0.39894228,   0.1328592e-1,  0.225319e-2,
                               -0.157565e-2, 0.916281e-2,   -0.2057706e-1,
                               0.2635537e-1, -0.1647633e-1, 0.392377e-2};
constexpr double kI1Small[] = {0.5,          0.87890594,  0.51498869, 0.15084934,
                               0.2658733e-1, 0.301532e-2, 0.32411e-3};
constexpr double kI1Large[] = {0.39894228,    -0.3988024e-1, -0.362018e-2,
                               0.163801e-2,   -0.1031555e-1, 0.2282967e-1,
                               -0.2895312e-1, 0.1787654e-1,  -0.420059e-2};
constexpr double kK0Small[] = {-0.57721566, 0.42278420, 0.23069756, 0.3488590e-1,
                               0.262698e-2, 0.10750e-3, 0.74e-5};
// Used above 2 as a polynomial in 2/x, scaled by exp(-x)/sqrt(x). The Small tables take x * x / 4
// up to 2.
constexpr double kK0Large[] = {1.25331414,  -0.7832358e-1, 0.2189568e-1, -0.1062446e-1,
                               0.587872e-2, -0.251540e-2,  0.53208e-3};
constexpr double kK1Small[] = {1.0,           0.15443144,   -0.67278579, -0.18156897,
                               -0.1919402e-1, -0.110404e-2, -0.4686e-4};
constexpr double kK1Large[] = {1.25331414,   0.23498619,  -0.3655620e-1, 0.1504268e-1,
                               -0.780353e-2, 0.325614e-2, -0.68245e-3};

double besselI0(double x) {
  double ax = std::fabs(x);
  if (ax < 3.75) {
    double y = (x / 3.75) * (x / 3.75);
    return horner(y, kI0Small);
  }
  // The exponential overflows to infinity for x a little above 709, which besselFn reports as
  // #NUM!.
  return std::exp(ax) / std::sqrt(ax) * horner(3.75 / ax, kI0Large);
}

double besselI1(double x) {
  double ax = std::fabs(x), r;
  if (ax < 3.75) {
    double y = (x / 3.75) * (x / 3.75);
    r = ax * horner(y, kI1Small);
  } else {
    r = std::exp(ax) / std::sqrt(ax) * horner(3.75 / ax, kI1Large);
  }
  // I1 is odd but was computed from ax, so the sign is put back here.
  return x < 0 ? -r : r;
}

double besselI(int n, double x) {
  if (n == 0) return besselI0(x);
  if (n == 1) return besselI1(x);
  if (x == 0) return 0;
  // Downward recurrence normalised by I0.
  double tox = 2 / std::fabs(x), above = 0, current = 1, result = 0;
  // Starts far above n, where the arbitrary initial values no longer affect the result: n = 2
  // gives 2 * (2 + 8) = 20. The start need not be even in n's sense as for J, since no alternating
  // sum is kept.
  for (int j = 2 * (n + int(std::sqrt(40.0 * n))); j > 0; --j) {
    double below = above + j * tox * current;
    above = current;
    current = below;
    // Rescales all three running values together to prevent overflow while keeping their ratios.
    if (std::fabs(current) > 1e10) {
      result *= 1e-10;
      current *= 1e-10;
      above *= 1e-10;
    }
    if (j == n) result = above;
  }
  // After the loop current is the unscaled order 0, so the true I0 divided by it gives the factor
  // for order n.
  result *= besselI0(x) / current;
  return x < 0 && n % 2 == 1 ? -result : result;
}

double besselK0(double x) {
  // The logarithm needs x > 0. At x up to 2, besselI0 stays in its small-argument branch.
  if (x <= 2) return -std::log(x / 2) * besselI0(x) + horner(x * x / 4, kK0Small);
  return std::exp(-x) / std::sqrt(x) * horner(2 / x, kK0Large);
}

double besselK1(double x) {
  if (x <= 2) return std::log(x / 2) * besselI1(x) + (1 / x) * horner(x * x / 4, kK1Small);
  return std::exp(-x) / std::sqrt(x) * horner(2 / x, kK1Large);
}

double besselK(int n, double x) {
  if (n == 0) return besselK0(x);
  double before = besselK0(x), current = besselK1(x), tox = 2 / x;
  for (int j = 1; j < n; ++j) {
    // The recurrence adds where that of Y subtracts. K grows with the order, so going upward is
    // stable; overflow ends as infinity and is caught in besselFn.
    double next = before + j * tox * current;
    before = current;
    current = next;
  }
  return current;
}

// BESSELx (x, n): x a number (a logical is "#VALUE!"), n truncated and not negative; K and Y
// need x > 0.
enum class Kind { I, J, K, Y };

// One body serves all four functions, with the kernel chosen by the template argument. The checks
// on x come before those on n, so an error in x is the one returned when both are bad.
template <Kind kind>
Value besselFn(CallContext& call) {
  if (call.count() != 2) return makeError(ErrorCode::Value);
  Value xv = call.scalar(0);
  if (isError(xv)) return xv;
  if (isBool(xv)) return makeError(ErrorCode::Value);
  NumberOrError x = toNumberOrError(xv);
  if (!x.ok()) return *x.error;
  Value nv = call.scalar(1);
  if (isError(nv)) return nv;
  if (isBool(nv)) return makeError(ErrorCode::Value);
  NumberOrError nn = toNumberOrError(nv);
  if (!nn.ok()) return *nn.error;
  double order = std::trunc(nn.number);
  // The negated test also rejects NaN. The upper limit keeps the cast to int in range and bounds
  // the recurrence loops. An order of -0.5 truncates to zero and is accepted.
  if (!(order >= 0) || order > 1000) return makeError(ErrorCode::Num);
  int n = int(order);
  double r = 0;
  switch (kind) {
    case Kind::I:
      r = besselI(n, x.number);
      break;
    case Kind::J:
      r = besselJ(n, x.number);
      break;
    case Kind::K:
      if (!(x.number > 0)) return makeError(ErrorCode::Num);
      r = besselK(n, x.number);
      break;
    case Kind::Y:
      if (!(x.number > 0)) return makeError(ErrorCode::Num);
      r = besselY(n, x.number);
      break;
  }
  // Catches overflow in any kernel, including NaN from subtracting infinities in a recurrence.
  if (!std::isfinite(r)) return makeError(ErrorCode::Num);
  return r;
}

// ---- Error function ----

// An error-function argument: a number or numeric text; a logical is "#VALUE!".
std::optional<Value> readErfArgument(CallContext& call, size_t i, double& out) {
  // Set first, so an argument that is not given reads as 0 and counts as success. A returned value
  // is always an error to pass on.
  out = 0;
  if (!call.given(i)) return std::nullopt;
  Value v = call.scalar(i);
  if (isError(v)) return v;
  if (isBool(v)) return makeError(ErrorCode::Value);
  NumberOrError n = toNumberOrError(v);
  if (!n.ok()) return *n.error;
  out = n.number;
  return std::nullopt;
}

// ERF (lower, upper): erf(lower), or erf(upper) - erf(lower) when upper is given (a blank cell
// counts as 0 there).
Value erfFn(CallContext& call) {
  if (call.count() < 1 || call.count() > 2) return makeError(ErrorCode::Value);
  double lower = 0, upper = 0;
  if (auto e = readErfArgument(call, 0, lower)) return *e;
  // Tests whether upper was given, not its value, since an upper limit of 0 must still yield the
  // difference.
  if (!call.given(1)) return std::erf(lower);
  if (auto e = readErfArgument(call, 1, upper)) return *e;
  return std::erf(upper) - std::erf(lower);
}

template <bool complement>
Value erfOne(CallContext& call) {
  if (call.count() != 1) return makeError(ErrorCode::Value);
  double x = 0;
  if (auto e = readErfArgument(call, 0, x)) return *e;
  // erfc is called directly because 1 - erf(x) loses its digits for large x: at x = 6 erf rounds
  // to 1 and the difference would be 0, while erfc gives about 2.15e-17.
  return complement ? std::erfc(x) : std::erf(x);
}

}  // namespace

void registerEngineeringSpecialFunctions(FunctionRegistry& r) {
  // The error functions are registered with kReceivesOmitted and test for omitted arguments
  // themselves through call.given; the Bessel functions are registered without it.
  r.add("ERF", erfFn, kReceivesOmitted);
  r.add("ERF.PRECISE", erfOne<false>, kReceivesOmitted);
  r.add("ERFC", erfOne<true>, kReceivesOmitted);
  r.add("ERFC.PRECISE", erfOne<true>, kReceivesOmitted);
  r.add("BESSELI", besselFn<Kind::I>);
  r.add("BESSELJ", besselFn<Kind::J>);
  r.add("BESSELK", besselFn<Kind::K>);
  r.add("BESSELY", besselFn<Kind::Y>);
}

}  // namespace tavro
