/*
 * Measures spans between day serials under a chosen basis, finds the coupon dates around a
 * settlement, and reads the arguments that supply them. A year fraction divides a day count by a
 * year length, both picked by the same basis number. Coupon dates come from shifting maturity by
 * whole months, and the coupon day counts then work on the resulting period. The readers hand back
 * a checked value or an error, so the error has to be tested before the value is used.
 */
#include "functions/day_count.hpp"

#include <algorithm>
#include <cmath>

#include "tavro/dates.hpp"

namespace tavro::daycount {

namespace {

constexpr double kMaxSerial = 2958465;  // 31 December 9999

bool lastOfMonth(const CivilDate& c) {
  return c.day == daysInMonth(c.year, c.month);
}
bool lastOfFebruary(const CivilDate& c) {
  return c.month == 2 && lastOfMonth(c);
}

double days360(int64_t a, int64_t b, bool european) {
  CivilDate x = civilFromSerial(a), y = civilFromSerial(b);
  int d1 = x.day, d2 = y.day;
  if (european) {
    d1 = std::min(d1, 30);
    d2 = std::min(d2, 30);
  } else {
    if (lastOfFebruary(x) && lastOfFebruary(y)) d2 = 30;
    if (d1 == 31 || lastOfFebruary(x)) d1 = 30;
    // Needs d1 already adjusted: 31 January to 31 March gives 60, but 15 January to 31 March keeps
    // d2 at 31 and gives 76, where the European branch gives 75.
    if (d2 == 31 && d1 == 30) d2 = 30;
  }
  return double(y.year - x.year) * 360 + double(y.month - x.month) * 30 + double(d2 - d1);
}

}  // namespace

double days(int64_t a, int64_t b, int basis) {
  if (basis == 0) return days360(a, b, false);
  if (basis == 4) return days360(a, b, true);
  return double(b - a);
}

double yearLength(int64_t a, int64_t b, int basis) {
  if (basis == 3) return 365;
  if (basis != 1) return 360;
  CivilDate x = civilFromSerial(a), y = civilFromSerial(b);
  bool withinAYear =
      x.year == y.year ||
      (y.year == x.year + 1 && (x.month > y.month || (x.month == y.month && x.day >= y.day)));
  if (withinAYear) {
    // 366 when a 29 February lies in the span.
    bool leap = false;
    if (x.year == y.year) {
      leap = isLeapYear(x.year);
    } else {
      leap = (isLeapYear(x.year) && x.month <= 2) ||
             (isLeapYear(y.year) && (y.month > 2 || (y.month == 2 && y.day == 29)));
    }
    return leap ? 366 : 365;
  }
  // Averages whole calendar years, first and last included: a span from 2019 into 2021 gives (365
  // + 366 + 365) / 3, about 365.33.
  double total = double(serialFromCivil(y.year + 1, 1, 1) - serialFromCivil(x.year, 1, 1));
  return total / double(y.year - x.year + 1);
}

double yearFraction(int64_t a, int64_t b, int basis) {
  if (a == b) return 0;
  return days(a, b, basis) / yearLength(a, b, basis);
}

int64_t shiftMonths(int64_t anchor, int64_t months) {
  CivilDate c = civilFromSerial(anchor);
  int64_t m0 = int64_t(c.month) - 1 + months;
  // Integer division truncates toward zero, so negative values are floored by hand. March minus 5
  // months has m0 = -3, which gives -(14 / 12) = -1 year and month 10, October.
  int64_t year = c.year + (m0 >= 0 ? m0 / 12 : -((11 - m0) / 12));
  int32_t month = int32_t(m0 - (year - c.year) * 12) + 1;
  int32_t last = daysInMonth(year, month);
  int32_t day = lastOfMonth(c) ? last : std::min<int32_t>(c.day, last);
  return serialFromCivil(year, month, day);
}

// Every date is shifted from maturity itself, never from a neighbouring coupon, so clamping does
// not build up. A 30 August maturity gives 28 February and then 30 August again; stepping on from
// 28 February would give 31 August. The frequency must be a nonzero divisor of 12.
CouponPeriod couponPeriod(int64_t settlement, int64_t maturity, int frequency) {
  int64_t step = 12 / frequency;
  CivilDate s = civilFromSerial(settlement), m = civilFromSerial(maturity);
  // Start from an estimate of the number of periods and correct it.
  int64_t monthsApart = (m.year - s.year) * 12 + (m.month - s.month);
  // The loops below settle on the smallest k whose date is on or before settlement, so the
  // estimate may be off either way.
  int64_t k = std::max<int64_t>(0, monthsApart / step - 1);
  while (k > 0 && shiftMonths(maturity, -k * step) <= settlement) --k;
  while (shiftMonths(maturity, -k * step) > settlement) ++k;
  CouponPeriod p;
  p.previous = shiftMonths(maturity, -k * step);
  p.next = shiftMonths(maturity, -(k - 1) * step);
  p.count = k;
  return p;
}

double couponDays(const CouponPeriod& p, int frequency, int basis) {
  if (basis == 1) return double(p.next - p.previous);
  return (basis == 3 ? 365.0 : 360.0) / frequency;
}

double couponDaysBefore(const CouponPeriod& p, int64_t settlement, int basis) {
  return days(p.previous, settlement, basis);
}

double couponDaysAfter(const CouponPeriod& p, int64_t settlement, int frequency, int basis) {
  // On a 30/360 basis the days after are the remainder, so before and after add up to couponDays.
  if (basis == 0 || basis == 4)
    return couponDays(p, frequency, basis) - couponDaysBefore(p, settlement, basis);
  return double(p.next - settlement);
}

NumberOrError securityNumber(CallContext& call, size_t i, double dflt) {
  if (call.present(i) && isBool(call.scalar(i))) return {0, makeError(ErrorCode::Value)};
  return call.number(i, dflt);
}

DayArg readDay(CallContext& call, size_t i) {
  NumberOrError n = securityNumber(call, i);
  if (!n.ok()) return {0, *n.error};
  double d = std::trunc(n.number);
  // Written as a negated range so that NaN is refused too.
  if (!(d >= 0 && d <= kMaxSerial)) return {0, makeError(ErrorCode::Num)};
  return {int64_t(d), std::nullopt};
}

IntArg readBasis(CallContext& call, size_t i) {
  NumberOrError n = securityNumber(call, i, 0);
  if (!n.ok()) return {0, *n.error};
  double b = std::trunc(n.number);
  if (!(b >= 0 && b <= 4)) return {0, makeError(ErrorCode::Num)};
  return {int(b), std::nullopt};
}

IntArg readFrequency(CallContext& call, size_t i) {
  NumberOrError n = securityNumber(call, i, 0);
  if (!n.ok()) return {0, *n.error};
  double f = std::trunc(n.number);
  if (f != 1 && f != 2 && f != 4) return {0, makeError(ErrorCode::Num)};
  return {int(f), std::nullopt};
}

}  // namespace tavro::daycount
