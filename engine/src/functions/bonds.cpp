// Coupon bonds: the coupon calendar (COUPPCD, COUPNCD, COUPNUM, COUPDAYS, COUPDAYBS,
// COUPDAYSNC), price and yield of regular bonds (PRICE, YIELD), their durations (DURATION,
// MDURATION), and bonds with an odd first or last period (ODDFPRICE, ODDFYIELD, ODDLPRICE,
// ODDLYIELD). Prices are per 100 of face value.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "functions/day_count.hpp"
#include "functions/families.hpp"
#include "functions/yield_solver.hpp"

namespace tavro {

namespace {

using namespace daycount;

// Settlement, maturity, frequency and basis at the given positions.
struct CouponArgs {
  int64_t settlement = 0, maturity = 0;
  int frequency = 1, basis = 0;
};

std::optional<Value> readCouponArgs(CallContext& call, CouponArgs& a, size_t freqAt,
                                    size_t basisAt) {
  DayArg s = readDay(call, 0);
  if (s.error) return s.error;
  DayArg m = readDay(call, 1);
  if (m.error) return m.error;
  IntArg f = readFrequency(call, freqAt);
  if (f.error) return f.error;
  IntArg b = readBasis(call, basisAt);
  if (b.error) return b.error;
  if (s.day >= m.day) return num();
  a = {s.day, m.day, f.value, b.value};
  return std::nullopt;
}

template <typename F>
Value couponFn(CallContext& call, F f) {
  CouponArgs a;
  if (auto e = readCouponArgs(call, a, 2, 3)) return *e;
  return finite(f(a, couponPeriod(a.settlement, a.maturity, a.frequency)));
}

Value couppcdFn(CallContext& call) {
  return couponFn(call,
                  [](const CouponArgs&, const CouponPeriod& p) { return double(p.previous); });
}
Value coupncdFn(CallContext& call) {
  return couponFn(call, [](const CouponArgs&, const CouponPeriod& p) { return double(p.next); });
}
Value coupnumFn(CallContext& call) {
  return couponFn(call, [](const CouponArgs&, const CouponPeriod& p) { return double(p.count); });
}
Value coupdaysFn(CallContext& call) {
  return couponFn(call, [](const CouponArgs& a, const CouponPeriod& p) {
    return couponDays(p, a.frequency, a.basis);
  });
}
Value coupdaybsFn(CallContext& call) {
  return couponFn(call, [](const CouponArgs& a, const CouponPeriod& p) {
    return couponDaysBefore(p, a.settlement, a.basis);
  });
}
Value coupdaysncFn(CallContext& call) {
  return couponFn(call, [](const CouponArgs& a, const CouponPeriod& p) {
    return couponDaysAfter(p, a.settlement, a.frequency, a.basis);
  });
}

// A regular bond between settlement and maturity.
struct Bond {
  double rate = 0, redemption = 100;
  int frequency = 1;
  double periods = 0;  // coupons still to be paid
  double accrued = 0;  // share of the current period already run (A / E)
  double toNext = 0;   // share of the current period still to run (DSC / E)

  Bond(const CouponArgs& a, double couponRate, double redeem)
      : rate(couponRate), redemption(redeem), frequency(a.frequency) {
    CouponPeriod p = couponPeriod(a.settlement, a.maturity, a.frequency);
    double e = couponDays(p, a.frequency, a.basis);
    periods = double(p.count);
    accrued = couponDaysBefore(p, a.settlement, a.basis) / e;
    // Only actual/actual counts the days to the next coupon; the other bases take the rest
    // of a normal period.
    toNext =
        a.basis == 1 ? couponDaysAfter(p, a.settlement, a.frequency, a.basis) / e : 1 - accrued;
  }

  double coupon() const { return 100 * rate / frequency; }

  // Clean price at an annual yield.
  double price(double yield) const {
    double base = 1 + yield / frequency;
    double total = redemption / std::pow(base, periods - 1 + toNext);
    for (double k = 0; k < periods; ++k) total += coupon() / std::pow(base, k + toNext);
    return total - coupon() * accrued;
  }

  // Macaulay duration in years.
  double duration(double yield) const {
    double base = 1 + yield / frequency, weighted = 0, value = 0;
    for (double k = 0; k < periods; ++k) {
      double t = k + toNext;
      double cash = coupon() + (k == periods - 1 ? redemption : 0);
      double pv = cash / std::pow(base, t);
      weighted += t * pv;
      value += pv;
    }
    return weighted / value / frequency;
  }
};

// PRICE (settlement, maturity, rate, yld, redemption, frequency, basis)
Value priceFn(CallContext& call) {
  CouponArgs a;
  if (auto e = readCouponArgs(call, a, 5, 6)) return *e;
  NumberOrError rate = securityNumber(call, 2), yld = securityNumber(call, 3),
                redemption = securityNumber(call, 4);
  for (auto* n : {&rate, &yld, &redemption})
    if (!n->ok()) return *n->error;
  if (rate.number < 0 || yld.number < 0 || redemption.number <= 0) return num();
  return finite(Bond(a, rate.number, redemption.number).price(yld.number));
}

// YIELD (settlement, maturity, rate, pr, redemption, frequency, basis)
Value yieldFn(CallContext& call) {
  CouponArgs a;
  if (auto e = readCouponArgs(call, a, 5, 6)) return *e;
  NumberOrError rate = securityNumber(call, 2), pr = securityNumber(call, 3),
                redemption = securityNumber(call, 4);
  for (auto* n : {&rate, &pr, &redemption})
    if (!n->ok()) return *n->error;
  if (rate.number < 0 || pr.number <= 0 || redemption.number <= 0) return num();
  Bond bond(a, rate.number, redemption.number);
  if (bond.periods <= 1) {
    // One period left: simple interest over the rest of the period.
    double paid = pr.number / 100 + bond.accrued * rate.number / a.frequency;
    double got = redemption.number / 100 + rate.number / a.frequency;
    return finite((got - paid) / paid * a.frequency / bond.toNext);
  }
  auto y = solveYield([&](double v) { return bond.price(v); }, pr.number, rate.number,
                      -a.frequency * 0.999999);
  return y ? finite(*y) : num();
}

Value durationOf(CallContext& call, bool modified) {
  CouponArgs a;
  if (auto e = readCouponArgs(call, a, 4, 5)) return *e;
  NumberOrError coupon = securityNumber(call, 2), yld = securityNumber(call, 3);
  for (auto* n : {&coupon, &yld})
    if (!n->ok()) return *n->error;
  if (coupon.number < 0 || yld.number < 0) return num();
  double d = Bond(a, coupon.number, 100).duration(yld.number);
  if (modified) d /= 1 + yld.number / a.frequency;
  return finite(d);
}
Value durationFn(CallContext& call) {
  return durationOf(call, false);
}
Value mdurationFn(CallContext& call) {
  return durationOf(call, true);
}

// ---- Odd first period ----

// The odd first period runs from issue to the first coupon; it is cut into quasi-coupon periods
// that step back from the first coupon. Regular coupons follow up to maturity.
struct OddFirst {
  double rate = 0, redemption = 100;
  int frequency = 1;
  double regular = 0;       // coupons after the first one, up to maturity
  double firstShare = 0;    // first coupon as a share of a regular one (sum of DC / NL)
  double accruedShare = 0;  // accrued interest at settlement, in regular coupons (sum of A / NL)
  double toFirst =
      0;  // periods from settlement to the first coupon (whole quasi periods + DSC / E)

  OddFirst(int64_t settlement, int64_t maturity, int64_t issue, int64_t first, int freq, int basis,
           double r, double redeem)
      : rate(r), redemption(redeem), frequency(freq) {
    int64_t step = 12 / freq;
    regular = double(couponPeriod(first, maturity, freq).count);
    // Quasi-coupon periods back from the first coupon until one starts on or before issue.
    for (int64_t k = 1;; ++k) {
      int64_t end = shiftMonths(first, -(k - 1) * step), start = shiftMonths(first, -k * step);
      CouponPeriod p{start, end, 0};
      double length = couponDays(p, freq, basis);
      int64_t from = std::max(start, issue);
      // A whole quasi-coupon period counts one coupon whatever its length in days.
      const auto share = [&](int64_t a, int64_t b) {
        return a == start && b == end ? 1.0 : days(a, b, basis) / length;
      };
      firstShare += share(from, end);
      if (settlement > from) accruedShare += share(from, std::min(settlement, end));
      if (settlement >= start && settlement < end) {
        toFirst = double(k - 1) + couponDaysAfter(p, settlement, freq, basis) / length;
      }
      if (start <= issue) break;
    }
  }

  double coupon() const { return 100 * rate / frequency; }

  double price(double yield) const {
    double base = 1 + yield / frequency;
    double total = redemption / std::pow(base, regular + toFirst);
    total += coupon() * firstShare / std::pow(base, toFirst);
    for (double k = 1; k <= regular; ++k) total += coupon() / std::pow(base, k + toFirst);
    return total - coupon() * accruedShare;
  }
};

struct OddFirstArgs {
  int64_t settlement, maturity, issue, first;
  double rate, value, redemption;
  int frequency, basis;
};

std::optional<Value> readOddFirst(CallContext& call, OddFirstArgs& a) {
  DayArg d[4];
  for (size_t i = 0; i < 4; ++i) {
    d[i] = readDay(call, i);
    if (d[i].error) return d[i].error;
  }
  NumberOrError rate = securityNumber(call, 4), value = securityNumber(call, 5),
                redemption = securityNumber(call, 6);
  for (auto* n : {&rate, &value, &redemption})
    if (!n->ok()) return *n->error;
  IntArg f = readFrequency(call, 7);
  if (f.error) return f.error;
  IntArg b = readBasis(call, 8);
  if (b.error) return b.error;
  a = {d[0].day,     d[1].day,          d[2].day, d[3].day, rate.number,
       value.number, redemption.number, f.value,  b.value};
  if (!(a.maturity > a.first && a.first > a.settlement && a.settlement > a.issue)) return num();
  if (a.rate < 0 || a.redemption <= 0) return num();
  return std::nullopt;
}

// ODDFPRICE (settlement, maturity, issue, first_coupon, rate, yld, redemption, frequency, basis)
Value oddfpriceFn(CallContext& call) {
  OddFirstArgs a;
  if (auto e = readOddFirst(call, a)) return *e;
  if (a.value < 0) return num();
  OddFirst bond(a.settlement, a.maturity, a.issue, a.first, a.frequency, a.basis, a.rate,
                a.redemption);
  return finite(bond.price(a.value));
}

// ODDFYIELD (settlement, maturity, issue, first_coupon, rate, pr, redemption, frequency, basis)
Value oddfyieldFn(CallContext& call) {
  OddFirstArgs a;
  if (auto e = readOddFirst(call, a)) return *e;
  if (a.value <= 0) return num();
  OddFirst bond(a.settlement, a.maturity, a.issue, a.first, a.frequency, a.basis, a.rate,
                a.redemption);
  auto y =
      solveYield([&](double v) { return bond.price(v); }, a.value, a.rate, -a.frequency * 0.999999);
  return y ? finite(*y) : num();
}

// ---- Odd last period ----

// The odd last period runs from the last coupon to maturity, cut into quasi-coupon periods
// that step forward from the last coupon.
struct OddLast {
  double periodShare = 0;     // sum of DC / NL: the last coupon in regular coupons
  double accruedShare = 0;    // sum of A / NL
  double remainingShare = 0;  // sum of DSC / NL: periods from settlement to maturity

  OddLast(int64_t settlement, int64_t maturity, int64_t last, int freq, int basis) {
    int64_t step = 12 / freq;
    for (int64_t k = 1;; ++k) {
      int64_t start = shiftMonths(last, (k - 1) * step), end = shiftMonths(last, k * step);
      CouponPeriod p{start, end, 0};
      // Actual/360 and actual/365 measure each quasi-coupon period by its days.
      double length = basis == 2 || basis == 3 ? double(end - start) : couponDays(p, freq, basis);
      int64_t to = std::min(end, maturity);
      // A whole quasi-coupon period counts one coupon whatever its length in days.
      const auto share = [&](int64_t a, int64_t b) {
        return a == start && b == end ? 1.0 : days(a, b, basis) / length;
      };
      periodShare += share(start, to);
      if (settlement > start) accruedShare += share(start, std::min(settlement, to));
      if (settlement < to) remainingShare += share(std::max(settlement, start), to);
      if (end >= maturity) break;
    }
  }
};

struct OddLastArgs {
  int64_t settlement, maturity, last;
  double rate, value, redemption;
  int frequency, basis;
};

std::optional<Value> readOddLast(CallContext& call, OddLastArgs& a) {
  DayArg d[3];
  for (size_t i = 0; i < 3; ++i) {
    d[i] = readDay(call, i);
    if (d[i].error) return d[i].error;
  }
  NumberOrError rate = securityNumber(call, 3), value = securityNumber(call, 4),
                redemption = securityNumber(call, 5);
  for (auto* n : {&rate, &value, &redemption})
    if (!n->ok()) return *n->error;
  IntArg f = readFrequency(call, 6);
  if (f.error) return f.error;
  IntArg b = readBasis(call, 7);
  if (b.error) return b.error;
  a = {d[0].day,     d[1].day,          d[2].day, rate.number,
       value.number, redemption.number, f.value,  b.value};
  if (!(a.maturity > a.settlement && a.settlement > a.last)) return num();
  if (a.rate < 0 || a.redemption <= 0) return num();
  return std::nullopt;
}

// ODDLPRICE (settlement, maturity, last_interest, rate, yld, redemption, frequency, basis)
Value oddlpriceFn(CallContext& call) {
  OddLastArgs a;
  if (auto e = readOddLast(call, a)) return *e;
  if (a.value < 0) return num();
  OddLast odd(a.settlement, a.maturity, a.last, a.frequency, a.basis);
  double coupon = 100 * a.rate / a.frequency;
  double value =
      (a.redemption + odd.periodShare * coupon) / (1 + odd.remainingShare * a.value / a.frequency);
  return finite(value - odd.accruedShare * coupon);
}

// ODDLYIELD (settlement, maturity, last_interest, rate, pr, redemption, frequency, basis)
Value oddlyieldFn(CallContext& call) {
  OddLastArgs a;
  if (auto e = readOddLast(call, a)) return *e;
  if (a.value <= 0) return num();
  OddLast odd(a.settlement, a.maturity, a.last, a.frequency, a.basis);
  double coupon = 100 * a.rate / a.frequency;
  double paid = a.value + odd.accruedShare * coupon;
  double got = a.redemption + odd.periodShare * coupon;
  return finite((got - paid) / paid * a.frequency / odd.remainingShare);
}

}  // namespace

void registerBondFunctions(FunctionRegistry& r) {
  r.add("COUPPCD", couppcdFn);
  r.add("COUPNCD", coupncdFn);
  r.add("COUPNUM", coupnumFn);
  r.add("COUPDAYS", coupdaysFn);
  r.add("COUPDAYBS", coupdaybsFn);
  r.add("COUPDAYSNC", coupdaysncFn);
  r.add("PRICE", priceFn);
  r.add("YIELD", yieldFn);
  r.add("DURATION", durationFn);
  r.add("MDURATION", mdurationFn);
  r.add("ODDFPRICE", oddfpriceFn);
  r.add("ODDFYIELD", oddfyieldFn);
  r.add("ODDLPRICE", oddlpriceFn);
  r.add("ODDLYIELD", oddlyieldFn);
}

}  // namespace tavro
