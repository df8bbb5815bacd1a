// Mathematics: rounding, powers and logarithms, integer functions, combinatorics and random
// numbers. Trigonometry is in trigonometry.cpp.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "functions/families.hpp"
#include "functions/math_support.hpp"
#include "functions/numeric.hpp"

namespace tavro {

// Declared outside the unnamed namespace on purpose: inside it, the name would mean a separate
// internal function and the call at the end of registerMathFunctions would not link.
void registerTrigonometryFunctions(FunctionRegistry& r);

namespace {

constexpr double kPi = 3.14159265358979323846;

// The common exit for computed results. An overflow or a NaN becomes "#NUM!" here, so the formulas
// need to test only the inputs that deserve a different error.
Value num(double x) {
  if (!std::isfinite(x)) return makeError(ErrorCode::Num);
  return x;
}

// Functions of one numeric scalar.
template <typename F>
Value unary(CallContext& call, F f) {
  // f sees only a valid number. Its result is passed on unchecked, which is why the lambdas call
  // num themselves.
  NumberOrError n = call.number(0);
  if (!n.ok()) return *n.error;
  return f(n.number);
}

// Functions of two numeric scalars, the second with a default.
template <typename F>
Value binary(CallContext& call, double secondDefault, F f) {
  // The arguments are read in order, so when both are errors the first one is returned.
  NumberOrError a = call.number(0);
  if (!a.ok()) return *a.error;
  NumberOrError b = call.number(1, secondDefault);
  if (!b.ok()) return *b.error;
  return f(a.number, b.number);
}

Value absFn(CallContext& c) { return unary(c, [](double x) { return num(std::fabs(x)); }); }
Value signFn(CallContext& c) {
  return unary(c, [](double x) -> Value { return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); });
}
Value sqrtFn(CallContext& c) {
  return unary(c, [](double x) { return x < 0 ? makeError(ErrorCode::Num) : num(std::sqrt(x)); });
}
Value sqrtpiFn(CallContext& c) {
  if (c.count() != 1) return makeError(ErrorCode::Value);
  // The argument is handed to mapNumbers as it stands and not read as one scalar, unlike in the
  // functions built on unary.
  return mapNumbers(c.arg(0), c.context(), [](double x) {
    return x < 0 ? makeError(ErrorCode::Num) : num(std::sqrt(kPi * x));
  });
}
Value powerFn(CallContext& c) {
  return binary(c, 0, [](double x, double p) {
    // 0^0 is undefined and 0 to a negative power divides by zero.
    if (x == 0 && p == 0) return makeError(ErrorCode::Num);
    // Without this test pow would return infinity and num would report "#NUM!" in place of
    // "#DIV/0!".
    if (x == 0 && p < 0) return makeError(ErrorCode::Div0);
    // A negative base with a fractional exponent makes pow return NaN, which num turns into
    // "#NUM!".
    return num(std::pow(x, p));
  });
}
Value expFn(CallContext& c) { return unary(c, [](double x) { return num(std::exp(x)); }); }
Value lnFn(CallContext& c) {
  return unary(c, [](double x) { return x <= 0 ? makeError(ErrorCode::Num) : num(std::log(x)); });
}
Value log10Fn(CallContext& c) {
  return unary(c, [](double x) { return x <= 0 ? makeError(ErrorCode::Num) : num(std::log10(x)); });
}
Value logFn(CallContext& c) {
  return binary(c, 10, [](double x, double base) {
    // Base 1 has a logarithm of 0 and would make the quotient below divide by zero.
    if (x <= 0 || base <= 0 || base == 1) return makeError(ErrorCode::Num);
    // Base 10 directly, so that LOG(1000) is exactly 3.
    if (base == 10) return num(std::log10(x));
    return num(std::log(x) / std::log(base));
  });
}
Value modFn(CallContext& c) {
  return binary(c, 0, [](double n, double d) {
    if (d == 0) return makeError(ErrorCode::Div0);
    // Using floor gives the remainder the sign of the divisor: for -7 and 3 the quotient rounds to
    // -3 and the result is 2, while 7 and -3 give -2.
    double r = n - d * std::floor(n / d);
    // Rounding can leave the remainder equal to the divisor; it belongs to the next multiple.
    if (std::fabs(r) >= std::fabs(d)) r = 0;
    // Adding 0.0 turns a negative zero into a plain zero. The same addition ends several functions
    // below.
    return num(r + 0.0);
  });
}
Value quotientFn(CallContext& c) {
  return binary(c, 0, [](double n, double d) {
    if (d == 0) return makeError(ErrorCode::Div0);
    // Truncation goes towards zero, so -7 by 2 gives -3 where floor would give -4.
    return num(std::trunc(n / d) + 0.0);
  });
}
// INT goes down for negative numbers as well: -2.5 becomes -3, whereas TRUNC gives -2.
Value intFn(CallContext& c) { return unary(c, [](double x) { return num(std::floor(x)); }); }

// Rounding on a decimal grid: n scaled by 10^digits (divided for negative digits, which is exact
// for the scale), rounded by `op`, scaled back.
template <typename Op>
Value roundOnGrid(double n, double digitsArg, Op op) {
  double digits = std::trunc(digitsArg);
  if (n == 0) return 0.0;
  // Beyond these limits the scale 10^|digits| would overflow. So many decimals leave the number
  // unchanged, and so many places left of the point leave nothing of it.
  if (digits > 308) return n;
  if (digits < -308) return 0.0;
  double scale = std::pow(10.0, std::fabs(digits));
  double shifted = digits >= 0 ? n * scale : n / scale;
  // Beyond 2^52 every double is an integer: nothing to round.
  if (!std::isfinite(shifted) || std::fabs(shifted) >= 4503599627370496.0) return n;
  // Scaling adds binary noise: 2.3 * 100 comes out just below 230, and truncating that would give
  // 229. Cutting the noise before op runs keeps the result at 230.
  double r = op(cutTo15Digits(shifted));
  return num((digits >= 0 ? r / scale : r * scale) + 0.0);
}

Value truncFn(CallContext& c) {
  // TRUNC and ROUNDDOWN do the same calculation: both drop digits towards zero.
  return binary(c, 0, [](double n, double d) { return roundOnGrid(n, d, [](double x) { return std::trunc(x); }); });
}
Value roundFn(CallContext& c) {
  // ROUND has its own routine and does not use roundOnGrid. Only the truncation of the digits
  // argument is shared behaviour.
  return binary(c, 0, [](double n, double d) { return roundDecimal(n, std::trunc(d)); });
}
Value roundupFn(CallContext& c) {
  return binary(c, 0, [](double n, double d) {
    // Rounds away from zero: -1.21 at one digit is scaled to -12.1, floored to -13 and returned as
    // -1.3.
    return roundOnGrid(n, d, [](double x) { return x >= 0 ? std::ceil(x) : std::floor(x); });
  });
}
Value rounddownFn(CallContext& c) {
  return binary(c, 0, [](double n, double d) { return roundOnGrid(n, d, [](double x) { return std::trunc(x); }); });
}

Value mroundFn(CallContext& c) {
  // An empty argument position is "#N/A", as in Excel.
  for (size_t i = 0; i < c.count(); ++i)
    if (isOmitted(c.arg(i))) return makeError(ErrorCode::NA);
  return binary(c, 0, [](double n, double m) -> Value {
    // A zero multiple gives 0 before the division below can see it.
    if (m == 0) return 0.0;
    // The number and the multiple must not have opposite signs. A zero number passes with either
    // sign.
    if ((n > 0 && m < 0) || (n < 0 && m > 0)) return makeError(ErrorCode::Num);
    double step = std::fabs(m);
    // Finds the nearest count of steps: for 10 and 3, q is 3.33..., adding 0.5 and flooring gives
    // 3, and the result is 9. The quotient is cut first so that a value meant to lie on a half is
    // not pushed below it.
    double q = cutTo15Digits(n / step);
    return num(cutTo15Digits(std::floor(q + 0.5) * step) + 0.0);
  });
}

// CEILING, CEILING.MATH, FLOOR, FLOOR.MATH (n, significance = 1, mode = 0).
Value ceilingFloor(CallContext& call, bool up) {
  // All three arguments are read and checked before any shortcut, so an error in mode is returned
  // even when the significance is 0.
  NumberOrError n = call.number(0);
  if (!n.ok()) return *n.error;
  NumberOrError sig = call.number(1, 1);
  if (!sig.ok()) return *sig.error;
  NumberOrError mode = call.number(2, 0);
  if (!mode.ok()) return *mode.error;
  // The sign of the significance is dropped; the direction depends only on up, on the sign of the
  // number and on mode.
  double s = std::fabs(sig.number);
  if (s == 0) return 0.0;
  double x = n.number;
  double q = cutTo15Digits(x / s);
  double r;
  // A nonzero mode reverses the direction for negative numbers. Rounding -5.5 up to a multiple of
  // 2 gives q = -2.75, hence -4 without a mode and -6 with one.
  if (x < 0 && mode.number != 0) r = up ? std::floor(q) : std::ceil(q);
  else r = up ? std::ceil(q) : std::floor(q);
  return num(cutTo15Digits(r * s) + 0.0);
}
Value ceilingFn(CallContext& c) { return ceilingFloor(c, true); }
Value floorFn(CallContext& c) { return ceilingFloor(c, false); }

Value evenOdd(CallContext& call, bool odd) {
  return unary(call, [odd](double x) -> Value {
    // Zero has no sign to round away along, so it is settled here: EVEN gives 0 and ODD gives 1.
    if (x == 0) return odd ? 1.0 : 0.0;
    // The magnitude is rounded up and then moved on by one if its parity is wrong, and the sign is
    // put back last. For -3.2 this gives 4, so EVEN returns -4 and ODD goes on to -5.
    double m = std::ceil(std::fabs(x));
    bool isOdd = std::fmod(m, 2.0) == 1.0;
    if (isOdd != odd) m += 1;
    return num(std::copysign(m, x));
  });
}
Value evenFn(CallContext& c) { return evenOdd(c, false); }
Value oddFn(CallContext& c) { return evenOdd(c, true); }

// Euclid's algorithm: 12 and 18 pass through (18, 12) and (12, 6) to (6, 0), giving 6. If one
// operand is 0 the result is the other, and two zeros give 0.
double gcdOf(double a, double b) {
  while (b != 0) {
    double t = std::fmod(a, b);
    a = b;
    b = t;
  }
  return a;
}

// One GCD/LCM operand: a number, or a text that reads as one; logicals, other texts and the
// empty text are "#VALUE!", and operands beyond 2^53 (no longer exact integers) "#NUM!".
std::optional<Value> gcdOperand(const Value& v, std::vector<double>& out) {
  // Returns an error, or nothing after appending the operand to out.
  if (isError(v)) return v;
  std::optional<double> n;
  if (auto* d = std::get_if<double>(&v)) n = *d;
  else if (auto* t = std::get_if<std::string>(&v)) n = readNumeral(trimText(*t));
  if (!n) return makeError(ErrorCode::Value);
  // The sign is tested before truncation, so -0.5 is refused although it would truncate to zero.
  if (*n < 0 || *n >= 9007199254740992.0) return makeError(ErrorCode::Num);
  out.push_back(std::trunc(*n));
  return std::nullopt;
}

// A reference to one blank cell is passed over, while blank cells inside a larger range count
// as 0; an empty argument position is "#N/A" and arguments that give no operand "#VALUE!".
Value gcdLcm(CallContext& call, bool lcm) {
  std::vector<double> numbers;
  for (size_t i = 0; i < call.count(); ++i) {
    const Value& arg = call.arg(i);
    if (isOmitted(arg)) return makeError(ErrorCode::NA);
    const auto* ref = std::get_if<RangeRef>(&arg);
    const bool oneCell = ref && ref->cellCount() == 1;
    // Blanks are kept apart in this reading because the loop below has to tell a skipped single
    // blank cell from blanks that count as 0.
    RangeRead read = call.dense(i, true);
    if (!read.ok()) return *read.error;
    for (const Value& v : read.values) {
      if (oneCell && isBlank(v)) continue;
      if (auto e = gcdOperand(isBlank(v) ? Value(0.0) : v, numbers)) return *e;
    }
  }
  // Only a call without any arguments gives 0 here. Arguments that were all passed over are
  // "#VALUE!".
  if (numbers.empty()) return call.count() == 0 ? Value(0.0) : makeError(ErrorCode::Value);
  double acc = numbers[0];
  for (size_t i = 1; i < numbers.size(); ++i) {
    const double v = numbers[i];
    const double g = gcdOf(acc, v);
    if (!lcm) {
      acc = g;
      continue;
    }
    // Dividing before multiplying is exact, since g divides acc, and it keeps the intermediate
    // value small: 4 and 6 give 4 / 2 * 6 = 12. A zero g means both operands are 0 and must not be
    // divided by.
    acc = g == 0 ? 0 : acc / g * v;
    // Above 2^53 - 1 integers are no longer all exact in a double, so the running multiple is
    // refused before it can enter another step.
    if (acc > 9007199254740991.0) return makeError(ErrorCode::Num);
  }
  return num(acc);
}
Value gcdFn(CallContext& c) { return gcdLcm(c, false); }
Value lcmFn(CallContext& c) { return gcdLcm(c, true); }

Value factFn(CallContext& c) {
  return unary(c, [](double x) -> Value {
    double n = std::trunc(x);
    // 170! is the largest factorial that fits a double.
    if (n < 0 || n > 170) return makeError(ErrorCode::Num);
    double r = 1;
    for (double i = 2; i <= n; ++i) r *= i;
    return num(r);
  });
}
Value factdoubleFn(CallContext& c) {
  return unary(c, [](double x) -> Value {
    // The product goes down in steps of two: 7 gives 7 * 5 * 3 = 105, while 0 and 1 leave the
    // empty product 1. 300 is the last argument whose result fits a double.
    double n = std::trunc(x);
    if (n < 0 || n > 300) return makeError(ErrorCode::Num);
    double r = 1;
    for (double i = n; i > 1; i -= 2) r *= i;
    return num(r);
  });
}

double combin(double n, double k) {
  // C(n, k) equals C(n, n - k), so the smaller of the two sets the number of steps. C(10, 8) takes
  // two: 9 / 1 = 9, then 9 * 10 / 2 = 45.
  double m = k < n - k ? k : n - k;
  double r = 1;
  // Each step's product C(n - m + i, i) is at least C(2i, i), so the loop overflows within about
  // 520 steps however large the arguments: COMBIN(1E15, 5E14) stops there with "#NUM!".
  for (double i = 1; i <= m && std::isfinite(r); ++i) r = r * (n - m + i) / i;
  // Rounding removes what inexact division left behind. An infinite product stays infinite and
  // becomes "#NUM!" in the caller's check.
  return std::round(r);
}

enum class Counting { Combin, Combina, Permut, PermutationA };

// Truncates and checks both arguments once for the four counting functions; each case then adds
// its own limits.
Value counting(CallContext& call, Counting kind) {
  return binary(call, 0, [kind](double nArg, double kArg) -> Value {
    double n = std::trunc(nArg), k = std::trunc(kArg);
    if (n < 0 || k < 0) return makeError(ErrorCode::Num);
    switch (kind) {
      case Counting::Combina:
        // n + k - 1 would be -1 here, so the one empty selection is answered directly.
        if (n == 0 && k == 0) return 1.0;
        if (n < 1) return makeError(ErrorCode::Num);
        // Choosing with repetition is an ordinary combination from a larger set: 3 out of 4 kinds
        // is C(6, 3) = 20.
        return num(combin(n + k - 1, k));
      case Counting::Combin:
        if (k > n) return makeError(ErrorCode::Num);
        return num(combin(n, k));
      case Counting::Permut: {
        if (k > n) return makeError(ErrorCode::Num);
        double r = 1;
        // Multiplies k falling factors, so 5 and 2 give 5 * 4 = 20. The finiteness test ends the
        // loop early when k is huge.
        for (double i = 0; i < k && std::isfinite(r); ++i) r *= n - i;
        return num(r);
      }
      case Counting::PermutationA:
        if (k > n) return makeError(ErrorCode::Num);
        return num(std::pow(n, k));
    }
    return makeError(ErrorCode::Value);
  });
}
Value combinFn(CallContext& c) { return counting(c, Counting::Combin); }
Value combinaFn(CallContext& c) { return counting(c, Counting::Combina); }
Value permutFn(CallContext& c) { return counting(c, Counting::Permut); }
Value permutationaFn(CallContext& c) { return counting(c, Counting::PermutationA); }

Value piFn(CallContext&) { return kPi; }

std::mt19937_64& randomEngine() {
  // Each thread has its own engine, seeded once on first use, so the random functions need no lock
  // and successive calls on a thread continue one sequence.
  thread_local std::mt19937_64 engine{std::random_device{}()};
  return engine;
}

// A uniform integer from lo to hi (both integral, lo <= hi).
double randomInteger(double lo, double hi) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  // The interval is widened by one so that hi is as likely as the rest: from 1 to 6, the floor
  // gives 0 to 5 before lo is added. The clamp below covers a sum that rounds past hi.
  double r = lo + std::floor(u(randomEngine()) * (hi - lo + 1));
  return r > hi ? hi : r;
}

Value randbetweenFn(CallContext& call) {
  if (call.count() != 2) return makeError(ErrorCode::Value);
  // Marked before the arguments are read, so a call that ends in an error is marked too. RANDARRAY
  // does the same.
  call.markVolatile();
  NumberOrError a = call.number(0);
  if (!a.ok()) return *a.error;
  NumberOrError b = call.number(1);
  if (!b.ok()) return *b.error;
  // The bounds are drawn inwards to whole numbers. Between 1.2 and 1.8 there is none: lo becomes
  // 2, hi becomes 1, and the result is "#NUM!".
  double lo = std::ceil(a.number), hi = std::floor(b.number);
  if (lo > hi) return makeError(ErrorCode::Num);
  return randomInteger(lo, hi);
}

Value randarrayFn(CallContext& call) {
  if (call.count() > 5) return makeError(ErrorCode::Value);
  call.markVolatile();
  NumberOrError rows = call.number(0, 1);
  if (!rows.ok()) return *rows.error;
  NumberOrError cols = call.number(1, 1);
  if (!cols.ok()) return *cols.error;
  NumberOrError lo = call.number(2, 0);
  if (!lo.ok()) return *lo.error;
  NumberOrError hi = call.number(3, 1);
  if (!hi.ok()) return *hi.error;
  bool whole = false;
  if (call.present(4)) {
    Value t = truthy(call.scalar(4));
    if (isError(t)) return t;
    whole = std::get<bool>(t);
  }
  double r = rows.number, c = cols.number;
  // The sizes must be whole numbers of at least 1, and their product is capped before memory is
  // reserved. A NaN fails the comparison with its own floor.
  if (r < 1 || c < 1 || r != std::floor(r) || c != std::floor(c) || r * c > double(kMaxRangeCells))
    return makeError(ErrorCode::Value);
  // Equal bounds are refused as well, even for whole numbers.
  if (lo.number >= hi.number) return makeError(ErrorCode::Value);
  double first = std::ceil(lo.number), last = std::floor(hi.number);
  // Whole numbers need at least one integer between the bounds, which 1.2 and 1.8 do not offer.
  if (whole && first > last) return makeError(ErrorCode::Value);
  std::vector<Value> out;
  out.reserve(size_t(r * c));
  std::uniform_real_distribution<double> u(lo.number, hi.number);
  for (double i = 0; i < r * c; ++i) {
    if (whole) {
      out.emplace_back(randomInteger(first, last));
    } else {
      double x = u(randomEngine());
      // Rounding can make the distribution return its upper bound. Replacing it with the lower one
      // keeps the upper bound out of the results.
      out.emplace_back(x >= hi.number ? lo.number : x);
    }
  }
  return makeArray(int32_t(r), int32_t(c), std::move(out));
}

// CEILING.PRECISE and ISO.CEILING (n, significance = 1) round up, FLOOR.PRECISE down, to a
// multiple of |significance| whatever the signs; a zero significance gives 0.
Value preciseRounding(CallContext& call, bool up) {
  if (call.count() < 1 || call.count() > 2) return makeError(ErrorCode::Value);
  return binary(call, 1, [up](double x, double significance) -> Value {
    double s = std::fabs(significance);
    if (s == 0 || x == 0) return 0.0;
    double q = cutTo15Digits(x / s);
    // Ceil and floor act on the signed quotient, so up means towards positive infinity: -4.1 with
    // significance 2 has q = -2.05 and gives -4 upwards, -6 downwards.
    return num(cutTo15Digits((up ? std::ceil(q) : std::floor(q)) * s) + 0.0);
  });
}
Value ceilingPreciseFn(CallContext& c) { return preciseRounding(c, true); }
Value floorPreciseFn(CallContext& c) { return preciseRounding(c, false); }

// MULTINOMIAL (numbers...): (a + b + ...)! / (a! b! ...) with each number truncated, built as a
// product of binomial coefficients. Logicals, even in ranges, and other texts are "#VALUE!".
Value multinomialFn(CallContext& call) {
  if (call.count() < 1) return makeError(ErrorCode::Value);
  // Each number k multiplies the result by C(total, k), with k already in the total. For 2, 3, 4
  // the factors are C(2, 2) = 1, C(5, 3) = 10 and C(9, 4) = 126, which makes 1260. A zero
  // contributes the factor 1.
  double total = 0, result = 1;
  for (size_t i = 0; i < call.count(); ++i) {
    RangeRead read = call.sparse(i);
    if (!read.ok()) return *read.error;
    for (const Value& v : read.values) {
      if (isError(v)) return v;
      if (isBool(v)) return makeError(ErrorCode::Value);
      NumberOrError n = toNumberOrError(v);
      if (!n.ok()) return *n.error;
      double k = std::trunc(n.number);
      // The sign is tested after truncation, so -0.5 counts as 0 here, unlike in GCD.
      if (k < 0) return makeError(ErrorCode::Num);
      total += k;
      result *= combin(total, k);
      if (!std::isfinite(result)) return makeError(ErrorCode::Num);
    }
  }
  return num(result);
}

// SERIESSUM (x, n, m, coefficients): the sum of a_i x^(n + i m).
Value seriessumFn(CallContext& call) {
  if (call.count() != 4) return makeError(ErrorCode::Value);
  // Holds x, the first exponent and the exponent step, in argument order.
  double a[3];
  for (size_t i = 0; i < 3; ++i) {
    Value v = call.scalar(i);
    if (isError(v)) return v;
    // Logicals have to be refused before the conversion to a number.
    if (isBool(v)) return makeError(ErrorCode::Value);
    NumberOrError n = toNumberOrError(v);
    if (!n.ok()) return *n.error;
    a[i] = n.number;
  }
  RangeRead coefficients = call.dense(3);
  if (!coefficients.ok()) return *coefficients.error;
  NeumaierSum sum;
  // The exponent starts at n and grows by m for every coefficient: x = 2, n = 0, m = 2 with
  // coefficients 1 and 3 gives 1 + 3 * 4 = 13.
  double power = a[1];
  for (const Value& c : coefficients.values) {
    if (isError(c)) return c;
    auto* d = std::get_if<double>(&c);
    if (!d) return makeError(ErrorCode::Value);
    // Tested for each term because the exponent changes: 0 to the power 0 or to a negative power
    // is "#NUM!", even when the coefficient is 0.
    if (a[0] == 0 && power <= 0) return makeError(ErrorCode::Num);
    sum.add(*d * std::pow(a[0], power));
    power += a[2];
  }
  return num(sum.result());
}

Value randFn(CallContext& call) {
  if (call.count() != 0) return makeError(ErrorCode::Value);
  call.markVolatile();
  std::uniform_real_distribution<double> u(0.0, 1.0);
  double x = u(randomEngine());
  // Keeps the result below 1 should the distribution round up to its upper bound.
  return x >= 1 ? 0.0 : x;
}

// DELTA (x, y = 0) and GESTEP (x, step = 0), element by element.
Value deltaGestep(CallContext& call, bool gestep) {
  if (call.count() < 1 || call.count() > 2 || !call.present(0)) return makeError(ErrorCode::Value);
  // Both operands are passed on unreduced, so arrays and ranges reach elementwise whole. A missing
  // second operand is compared as 0.
  Value second = call.present(1) ? call.arg(1) : Value(0.0);
  // A logical is not a number here.
  return elementwise(call.arg(0), second, call.context(), [gestep](const Value& a, const Value& b) -> Value {
    // For each pair an error in the first operand takes precedence over one in the second.
    if (isError(a)) return a;
    if (isError(b)) return b;
    if (isBool(a) || isBool(b)) return makeError(ErrorCode::Value);
    NumberOrError x = toNumberOrError(a);
    if (!x.ok()) return *x.error;
    NumberOrError y = toNumberOrError(b);
    if (!y.ok()) return *y.error;
    return (gestep ? x.number >= y.number : x.number == y.number) ? 1.0 : 0.0;
  });
}
Value deltaFn(CallContext& c) { return deltaGestep(c, false); }
Value gestepFn(CallContext& c) { return deltaGestep(c, true); }

}  // namespace

// kReceivesOmitted goes with MROUND, GCD and LCM, whose handlers test isOmitted to answer "#N/A"
// for an empty argument position. Dropping the flag or the test changes that answer.
void registerMathFunctions(FunctionRegistry& r) {
  r.add("ABS", absFn);
  r.add("SIGN", signFn);
  r.add("SQRT", sqrtFn);
  r.add("SQRTPI", sqrtpiFn);
  r.add("POWER", powerFn);
  r.add("EXP", expFn);
  r.add("LN", lnFn);
  r.add("LOG", logFn);
  r.add("LOG10", log10Fn);
  r.add("MOD", modFn);
  r.add("QUOTIENT", quotientFn);
  r.add("INT", intFn);
  r.add("TRUNC", truncFn);
  r.add("ROUND", roundFn);
  r.add("ROUNDUP", roundupFn);
  r.add("ROUNDDOWN", rounddownFn);
  r.add("MROUND", mroundFn, kReceivesOmitted);
  r.add("CEILING", ceilingFn);
  // CEILING and CEILING.MATH share one handler, as do FLOOR and FLOOR.MATH, so a change for one
  // name changes the other.
  r.add("CEILING.MATH", ceilingFn);
  r.add("FLOOR", floorFn);
  r.add("FLOOR.MATH", floorFn);
  r.add("EVEN", evenFn);
  r.add("ODD", oddFn);
  r.add("GCD", gcdFn, kReceivesOmitted);
  r.add("LCM", lcmFn, kReceivesOmitted);
  r.add("FACT", factFn);
  r.add("FACTDOUBLE", factdoubleFn);
  r.add("COMBIN", combinFn);
  r.add("COMBINA", combinaFn);
  r.add("PERMUT", permutFn);
  r.add("PERMUTATIONA", permutationaFn);
  r.add("PI", piFn);
  r.add("RANDBETWEEN", randbetweenFn);
  r.add("RANDARRAY", randarrayFn);
  r.add("DELTA", deltaFn);
  r.add("GESTEP", gestepFn);
  r.add("CEILING.PRECISE", ceilingPreciseFn);
  r.add("ISO.CEILING", ceilingPreciseFn);
  r.add("FLOOR.PRECISE", floorPreciseFn);
  r.add("MULTINOMIAL", multinomialFn);
  r.add("SERIESSUM", seriessumFn);
  r.add("RAND", randFn);
  registerTrigonometryFunctions(r);
}

}  // namespace tavro
