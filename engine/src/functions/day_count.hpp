#pragma once
// Day counting for securities: the five bases (0 US 30/360, 1 actual/actual, 2 actual/360,
// 3 actual/365, 4 European 30/360), year fractions and the coupon calendar that steps back
// from a bond's maturity.
#include <cmath>
#include <cstdint>
#include <optional>

#include "tavro/functions.hpp"

namespace tavro::daycount {

// Days from a to b (whole day serials) under the basis.
double days(int64_t a, int64_t b, int basis);
// Year fraction from a to b (a <= b) under the basis, with actual/actual averaging the
// lengths of the calendar years the span touches when it covers more than a year.
double yearFraction(int64_t a, int64_t b, int basis);
// Days in a year under the basis for dates in the span (360, 365 or 366).
double yearLength(int64_t a, int64_t b, int basis);

// The date `months` months from the anchor date; a day past the target month's end is clamped,
// and an anchor on its month's last day lands on the last day (the end-of-month rule).
int64_t shiftMonths(int64_t anchor, int64_t months);

// Coupon dates around a settlement date: stepping back from maturity by 12 / frequency months.
struct CouponPeriod {
  int64_t previous = 0;  // last coupon date on or before settlement
  int64_t next = 0;      // first coupon date after settlement
  int64_t count = 0;     // coupons payable from settlement to maturity
};
CouponPeriod couponPeriod(int64_t settlement, int64_t maturity, int frequency);

// Length of the coupon period (previous, next) in days under the basis.
double couponDays(const CouponPeriod& p, int frequency, int basis);
// Days from the previous coupon to settlement, and from settlement to the next coupon.
double couponDaysBefore(const CouponPeriod& p, int64_t settlement, int basis);
double couponDaysAfter(const CouponPeriod& p, int64_t settlement, int frequency, int basis);

// A numeric argument as toNumber reads it, except that logicals are refused ("#VALUE!"), as
// the securities functions do.
NumberOrError securityNumber(CallContext& call, size_t i, double dflt = 0);
// Reads an argument as a whole day serial (truncated); an error, or "#NUM!" when it is negative
// or beyond the calendar, is returned instead.
struct DayArg {
  int64_t day = 0;
  std::optional<Value> error;
};
DayArg readDay(CallContext& call, size_t i);
// Reads an integer option (truncated) that must be one of the accepted values, else "#NUM!".
struct IntArg {
  int value = 0;
  std::optional<Value> error;
};
IntArg readBasis(CallContext& call, size_t i);
IntArg readFrequency(CallContext& call, size_t i);

// The bond functions' domain error, and a result that must stay finite.
inline Value num() {
  return makeError(ErrorCode::Num);
}
inline Value finite(double x) {
  return std::isfinite(x) ? Value(x) : num();
}

}  // namespace tavro::daycount
