// Trigonometry. SIN to RADIANS take one numeric scalar; ATAN2 and the hyperbolic and reciprocal
// functions work element by element.
#include <cmath>

#include "functions/families.hpp"
#include "functions/math_support.hpp"

namespace tavro {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Reciprocal functions lose all precision beyond this magnitude.
constexpr double kReciprocalLimit = 134217728.0;  // 2^27

// Turns infinities and NaN into a Num error, so the wrappers below pass raw library results
// through without checking overflow themselves: sinh(1000) is infinite as a double and comes out
// as Num.
Value num(double x) {
  if (!std::isfinite(x)) return makeError(ErrorCode::Num);
  return x;
}

// Reads argument 0 as a single number and hands it to f. If the argument gives no number, its own
// error is returned unchanged and f is not run. The argument count is not checked here, unlike in
// elementwiseOne.
template <typename F>
Value scalar(CallContext& call, F f) {
  NumberOrError n = call.number(0);
  if (!n.ok()) return *n.error;
  return f(n.number);
}

// Requires exactly one argument, then leaves it to mapNumbers to apply f to the numbers in it. f
// therefore sees one double at a time and reports a bad element by returning an error for it.
template <typename F>
Value elementwiseOne(CallContext& call, F f) {
  if (call.count() != 1) return makeError(ErrorCode::Value);
  return mapNumbers(call.arg(0), call.context(), f);
}

Value sinFn(CallContext& c) { return scalar(c, [](double x) { return num(std::sin(x)); }); }
Value cosFn(CallContext& c) { return scalar(c, [](double x) { return num(std::cos(x)); }); }
Value tanFn(CallContext& c) { return scalar(c, [](double x) { return num(std::tan(x)); }); }
Value atanFn(CallContext& c) { return scalar(c, [](double x) { return num(std::atan(x)); }); }
Value asinFn(CallContext& c) {
  // Both ends of the range are valid inputs. NaN fails both comparisons and reaches asin, where
  // num turns the result into Num.
  return scalar(c, [](double x) { return x < -1 || x > 1 ? makeError(ErrorCode::Num) : num(std::asin(x)); });
}
Value acosFn(CallContext& c) {
  return scalar(c, [](double x) { return x < -1 || x > 1 ? makeError(ErrorCode::Num) : num(std::acos(x)); });
}
Value degreesFn(CallContext& c) { return scalar(c, [](double x) { return num(x * (180.0 / kPi)); }); }
Value radiansFn(CallContext& c) { return scalar(c, [](double x) { return num(x * (kPi / 180.0)); }); }

Value atan2Fn(CallContext& call) {
  if (call.count() != 2) return makeError(ErrorCode::Value);
  // The arguments arrive as x, then y, while std::atan2 takes y first, so the swap below is
  // needed: (0, 1) gives atan2(1, 0), which is π/2.
  return mapNumberPairs(call.arg(0), call.arg(1), call.context(), [](double x, double y) -> Value {
    // The origin has no angle, but std::atan2 would return a number for it, so it has to be caught
    // first. The comparison also matches negative zeros.
    if (x == 0 && y == 0) return makeError(ErrorCode::Div0);
    // A negative zero y lies on the axis: the angle of (-1, -0) is π, not −π.
    return num(std::atan2(y + 0.0, x));
  });
}

Value sinhFn(CallContext& c) { return elementwiseOne(c, [](double x) { return num(std::sinh(x)); }); }
Value coshFn(CallContext& c) { return elementwiseOne(c, [](double x) { return num(std::cosh(x)); }); }
Value tanhFn(CallContext& c) { return elementwiseOne(c, [](double x) { return num(std::tanh(x)); }); }
Value asinhFn(CallContext& c) { return elementwiseOne(c, [](double x) { return num(std::asinh(x)); }); }
Value acoshFn(CallContext& c) {
  // The lower bound itself is valid: acosh(1) is 0.
  return elementwiseOne(c, [](double x) { return x < 1 ? makeError(ErrorCode::Num) : num(std::acosh(x)); });
}
Value atanhFn(CallContext& c) {
  return elementwiseOne(c, [](double x) {
    // Unlike in asinFn, the ends are excluded, because atanh is infinite at -1 and 1.
    return x <= -1 || x >= 1 ? makeError(ErrorCode::Num) : num(std::atanh(x));
  });
}

// 1 / f(x) for the reciprocal functions; `poleAtZero` for those that divide by zero at 0.
template <typename F>
Value reciprocal(CallContext& call, bool poleAtZero, F f) {
  return elementwiseOne(call, [poleAtZero, &f](double x) -> Value {
    // The magnitude test comes before f is called, so it applies to the hyperbolic functions too.
    // Below the limit, a denominator that overflows is no error: for CSCH of 1000 sinh is infinite
    // and 1 / d gives 0.
    if (std::fabs(x) >= kReciprocalLimit) return makeError(ErrorCode::Num);
    if (poleAtZero && x == 0) return makeError(ErrorCode::Div0);
    double d = f(x);
    // Covers a denominator that evaluates to exactly zero at an input other than a declared pole.
    if (d == 0) return makeError(ErrorCode::Div0);
    return num(1.0 / d);
  });
}
Value cotFn(CallContext& c) { return reciprocal(c, true, [](double x) { return std::tan(x); }); }
Value cothFn(CallContext& c) { return reciprocal(c, true, [](double x) { return std::tanh(x); }); }
Value cscFn(CallContext& c) { return reciprocal(c, true, [](double x) { return std::sin(x); }); }
Value cschFn(CallContext& c) { return reciprocal(c, true, [](double x) { return std::sinh(x); }); }
// No pole at zero here or in sechFn: cos(0) and cosh(0) are both 1, so the result at 0 is 1.
Value secFn(CallContext& c) { return reciprocal(c, false, [](double x) { return std::cos(x); }); }
Value sechFn(CallContext& c) { return reciprocal(c, false, [](double x) { return std::cosh(x); }); }

Value acotFn(CallContext& c) {
  // Using atan2 instead of atan(1 / x) keeps results between 0 and π and needs no division at 0: x
  // = -1 gives 3π/4 rather than -π/4, and x = 0 gives π/2.
  return elementwiseOne(c, [](double x) { return num(std::atan2(1.0, x)); });
}
Value acothFn(CallContext& c) {
  return elementwiseOne(c, [](double x) {
    // Relies on acoth(x) = atanh(1 / x). Rejecting magnitudes up to 1 keeps 1 / x strictly inside
    // atanh's domain and also rules out division by zero; x = 2 becomes atanh(0.5), about 0.549.
    return std::fabs(x) <= 1 ? makeError(ErrorCode::Num) : num(std::atanh(1.0 / x));
  });
}

}  // namespace

// The functions above are local to this translation unit, so a new one can be reached from outside
// only once it is added here.
void registerTrigonometryFunctions(FunctionRegistry& r) {
  r.add("SIN", sinFn);
  r.add("COS", cosFn);
  r.add("TAN", tanFn);
  r.add("ASIN", asinFn);
  r.add("ACOS", acosFn);
  r.add("ATAN", atanFn);
  r.add("ATAN2", atan2Fn);
  r.add("DEGREES", degreesFn);
  r.add("RADIANS", radiansFn);
  r.add("SINH", sinhFn);
  r.add("COSH", coshFn);
  r.add("TANH", tanhFn);
  r.add("ASINH", asinhFn);
  r.add("ACOSH", acoshFn);
  r.add("ATANH", atanhFn);
  r.add("COT", cotFn);
  r.add("COTH", cothFn);
  r.add("CSC", cscFn);
  r.add("CSCH", cschFn);
  r.add("SEC", secFn);
  r.add("SECH", sechFn);
  r.add("ACOT", acotFn);
  r.add("ACOTH", acothFn);
}

}  // namespace tavro
