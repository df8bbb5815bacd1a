// Information: ISERR, ISERROR, ISNA, ISNUMBER, ISTEXT, ISNONTEXT, ISLOGICAL, ISEVEN, ISODD, N,
// NA and TYPE. ISBLANK, ISREF, ISFORMULA, FORMULATEXT and ERROR.TYPE are special forms of the
// evaluator, which needs the reference itself.
#include <cmath>

#include "functions/families.hpp"

namespace tavro {

namespace {

Value iserrorFn(CallContext& c) { return isError(c.scalar(0)); }
Value isnaFn(CallContext& c) { return isErrorOf(c.scalar(0), ErrorCode::NA); }

// Registered to receive omitted arguments, so it checks the count and the presence of its argument
// itself. It tests a range or array element by element, and #N/A gives FALSE like a value that is
// no error.
Value iserrFn(CallContext& call) {
  if (call.count() != 1 || !call.given(0)) return makeError(ErrorCode::Value);
  return mapElements(call.arg(0), call.context(),
                     [](const Value& v) -> Value { return isError(v) && !isErrorOf(v, ErrorCode::NA); });
}

// A NaN or an infinity is held as a double too, but gives FALSE.
Value isnumberFn(CallContext& c) {
  Value v = c.scalar(0);
  auto* d = std::get_if<double>(&v);
  return d && std::isfinite(*d);
}

// An error does not count as text, so ISTEXT gives FALSE and ISNONTEXT gives TRUE for it.
bool isPlainText(const Value& v) { return isText(v) && !isError(v); }
Value istextFn(CallContext& c) { return isPlainText(c.scalar(0)); }
Value isnontextFn(CallContext& c) { return !isPlainText(c.scalar(0)); }
Value islogicalFn(CallContext& c) { return isBool(c.scalar(0)); }

Value parity(CallContext& call, bool wantOdd) {
  NumberOrError n = call.number(0);
  if (!n.ok()) return *n.error;
  // Truncation comes first and the sign is dropped next: -3.7 becomes -3, then 3, with remainder
  // 1, so it is odd. Without fabs the remainder would be -1 and negative odd numbers would count
  // as even.
  bool odd = std::fmod(std::fabs(std::trunc(n.number)), 2.0) == 1.0;
  return odd == wantOdd;
}
Value isevenFn(CallContext& c) { return parity(c, false); }
Value isoddFn(CallContext& c) { return parity(c, true); }

Value nFn(CallContext& call) {
  Value v = call.scalar(0);
  if (isError(v)) return v;
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
  // Text and blanks end here as 0.
  return 0.0;
}

Value naFn(CallContext& call) {
  if (call.count() != 0) return makeError(ErrorCode::Value);
  return makeError(ErrorCode::NA);
}

Value typeFn(CallContext& call) {
  const Value& arg = call.arg(0);
  // Tested on the raw argument, before scalar reduces it to one value; a range or array therefore
  // gives 64 whatever it holds, errors included.
  if (isRange(arg) || isArray(arg)) return 64.0;
  Value v = call.scalar(0);
  if (isError(v)) return 16.0;
  if (isNumber(v) || isBlank(v)) return 1.0;
  if (isText(v)) return 2.0;
  if (isBool(v)) return 4.0;
  return 128.0;  // a LAMBDA value
}

}  // namespace

void registerInformationFunctions(FunctionRegistry& r) {
  r.add("ISERROR", iserrorFn);
  r.add("ISNA", isnaFn);
  r.add("ISERR", iserrFn, kReceivesOmitted);
  r.add("ISNUMBER", isnumberFn, kBlankFirstArgument);
  r.add("ISTEXT", istextFn, kBlankFirstArgument);
  r.add("ISNONTEXT", isnontextFn, kBlankFirstArgument);
  r.add("ISLOGICAL", islogicalFn, kBlankFirstArgument);
  r.add("ISEVEN", isevenFn);
  r.add("ISODD", isoddFn);
  r.add("N", nFn);
  r.add("NA", naFn);
  r.add("TYPE", typeFn);
}

}  // namespace tavro
