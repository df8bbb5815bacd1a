// Returns and growth of investments: MIRR, FVSCHEDULE, ISPMT and PDURATION, and the quoting of
// prices in fractions of a unit (DOLLARDE, DOLLARFR).
#include <cmath>
#include <vector>

#include "functions/families.hpp"

namespace tavro {

namespace {

Value num() {
  return makeError(ErrorCode::Num);
}
Value finite(double x) {
  return std::isfinite(x) ? Value(x) : num();
}

// MIRR (values, finance_rate, reinvest_rate): outflows are financed at the first rate,
// inflows reinvested at the second; numbers only (texts, logicals and blanks of ranges skipped).
Value mirrFn(CallContext& call) {
  RangeRead read = call.dense(0, true);
  if (!read.ok()) return *read.error;
  NumberOrError finance = call.number(1), reinvest = call.number(2);
  if (!finance.ok()) return *finance.error;
  if (!reinvest.ok()) return *reinvest.error;
  std::vector<double> values;
  for (const Value& v : read.values) {
    if (isError(v)) return v;
    if (auto* d = std::get_if<double>(&v)) values.push_back(*d);
  }
  // Inflows carried forward to the last period, outflows discounted to the first.
  double n = double(values.size());
  double inflows = 0, outflows = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i] > 0)
      inflows += values[i] * std::pow(1 + reinvest.number, n - 1 - double(i));
    else
      outflows += values[i] / std::pow(1 + finance.number, double(i));
  }
  if (outflows == 0 || !std::isfinite(outflows) || n < 2) return makeError(ErrorCode::Div0);
  double ratio = -inflows / outflows;
  return finite(std::pow(ratio, 1 / (n - 1)) - 1);
}

// FVSCHEDULE (principal, schedule): compounds the principal by every rate; blank cells count as
// 0 and any other non-number gives "#VALUE!".
Value fvscheduleFn(CallContext& call) {
  NumberOrError principal = call.number(0);
  if (!principal.ok()) return *principal.error;
  RangeRead read = call.dense(1, true);
  if (!read.ok()) return *read.error;
  double value = principal.number;
  for (const Value& v : read.values) {
    if (isError(v)) return v;
    if (isBlank(v)) continue;
    auto* d = std::get_if<double>(&v);
    if (!d) return makeError(ErrorCode::Value);
    value *= 1 + *d;
  }
  return finite(value);
}

// ISPMT (rate, per, nper, pv): interest of a period of a loan with even principal repayments.
Value ispmtFn(CallContext& call) {
  double a[4];
  for (size_t i = 0; i < 4; ++i) {
    NumberOrError n = call.number(i);
    if (!n.ok()) return *n.error;
    a[i] = n.number;
  }
  if (a[2] == 0) return makeError(ErrorCode::Div0);
  return finite(a[3] * a[0] * (a[1] / a[2] - 1));
}

// PDURATION (rate, pv, fv): periods for pv to grow to fv.
Value pdurationFn(CallContext& call) {
  double a[3];
  for (size_t i = 0; i < 3; ++i) {
    NumberOrError n = call.number(i);
    if (!n.ok()) return *n.error;
    a[i] = n.number;
  }
  if (a[0] <= 0 || a[1] <= 0 || a[2] <= 0) return num();
  return finite((std::log(a[2]) - std::log(a[1])) / std::log1p(a[0]));
}

// DOLLARDE and DOLLARFR (value, fraction): the fractional digits are read as (or written as)
// a count of 1/fraction parts, using as many digits as the fraction has.
Value dollarFraction(CallContext& call, bool toDecimal) {
  NumberOrError value = call.number(0), fraction = call.number(1);
  if (!value.ok()) return *value.error;
  if (!fraction.ok()) return *fraction.error;
  double f = std::trunc(fraction.number);
  if (f < 0) return num();
  if (f == 0) return makeError(ErrorCode::Div0);
  double whole = std::trunc(value.number);
  double part = value.number - whole;
  double scale = std::pow(10.0, std::ceil(std::log10(f)));
  return finite(toDecimal ? whole + part * scale / f : whole + part * f / scale);
}
Value dollardeFn(CallContext& call) {
  return dollarFraction(call, true);
}
Value dollarfrFn(CallContext& call) {
  return dollarFraction(call, false);
}

}  // namespace

void registerInvestmentReturnFunctions(FunctionRegistry& r) {
  r.add("MIRR", mirrFn);
  r.add("FVSCHEDULE", fvscheduleFn);
  r.add("ISPMT", ispmtFn);
  r.add("PDURATION", pdurationFn);
  r.add("DOLLARDE", dollardeFn);
  r.add("DOLLARFR", dollarfrFn);
}

}  // namespace tavro
