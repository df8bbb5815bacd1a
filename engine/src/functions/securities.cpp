// Securities without regular coupons and accrued interest: ACCRINT, ACCRINTM, DISC, INTRATE,
// RECEIVED, PRICEDISC, YIELDDISC, PRICEMAT, YIELDMAT and the Treasury bill functions
// TBILLPRICE, TBILLYIELD and TBILLEQ.
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "functions/day_count.hpp"
#include "functions/families.hpp"
#include "tavro/dates.hpp"

namespace tavro {

namespace {

using namespace daycount;

// Reads numbers at the given positions; the first error is returned.
std::optional<Value> readNumbers(CallContext& call,
                                 std::initializer_list<std::pair<size_t, double*>> args) {
  for (auto [i, out] : args) {
    NumberOrError n = securityNumber(call, i);
    if (!n.ok()) return *n.error;
    *out = n.number;
  }
  return std::nullopt;
}

// Index j of the quasi-coupon period [anchor + j steps, anchor + (j + 1) steps) holding the date.
int64_t quasiIndex(int64_t anchor, int64_t date, int64_t step) {
  CivilDate a = civilFromSerial(anchor), d = civilFromSerial(date);
  int64_t months = (d.year - a.year) * 12 + (d.month - a.month);
  int64_t j = months >= 0 ? months / step : -((-months + step - 1) / step);
  while (shiftMonths(anchor, j * step) > date) --j;
  while (shiftMonths(anchor, (j + 1) * step) <= date) ++j;
  return j;
}

// ACCRINT (issue, first_interest, settlement, rate, par = 1000, frequency, basis = 0, calc_method =
// TRUE)
Value accrintFn(CallContext& call) {
  DayArg issue = readDay(call, 0);
  if (issue.error) return *issue.error;
  DayArg first = readDay(call, 1);
  if (first.error) return *first.error;
  DayArg settlement = readDay(call, 2);
  if (settlement.error) return *settlement.error;
  NumberOrError rate = securityNumber(call, 3);
  if (!rate.ok()) return *rate.error;
  NumberOrError par = securityNumber(call, 4, 1000);
  if (!par.ok()) return *par.error;
  IntArg freq = readFrequency(call, 5);
  if (freq.error) return *freq.error;
  IntArg basis = readBasis(call, 6);
  if (basis.error) return *basis.error;
  bool fromIssue = true;
  if (call.present(7)) {
    Value m = truthy(call.scalar(7));
    if (isError(m)) return m;
    fromIssue = std::get<bool>(m);
  }
  if (rate.number <= 0 || par.number <= 0 || issue.day >= settlement.day) return num();
  const int64_t step = 12 / freq.value;
  const auto couponDate = [&](int64_t j) { return shiftMonths(first.day, j * step); };
  // The accrual runs to settlement through the quasi-coupon period that holds it (counted
  // from the first interest date; before that date, the period that ends on it). Earlier
  // periods back to issue add one coupon each when counted from issue (none otherwise), and
  // the period holding issue adds its accrued part.
  int64_t last = -1;
  if (settlement.day > first.day && fromIssue) {
    last = quasiIndex(first.day, settlement.day, step);
    if (couponDate(last) == settlement.day) --last;  // a coupon date ends its period
  }
  const int64_t pcd = couponDate(last);
  // The running period is measured by the one that ends on the first interest date.
  const double length =
      couponDays(CouponPeriod{couponDate(-1), first.day, 0}, freq.value, basis.value);
  double periods = days(std::max(issue.day, pcd), settlement.day, basis.value) / length;
  for (int64_t j = last - 1; couponDate(j + 1) > issue.day; --j) {
    const int64_t from = couponDate(j), to = couponDate(j + 1);
    if (issue.day <= from) {
      periods += fromIssue ? 1 : 0;
      continue;
    }
    double span = basis.value == 1 ? days(from, to, basis.value) : length;
    periods += days(issue.day, to, basis.value) / span;
  }
  return finite(par.number * rate.number / freq.value * periods);
}

// ACCRINTM (issue, settlement, rate, par = 1000, basis = 0)
Value accrintmFn(CallContext& call) {
  DayArg issue = readDay(call, 0);
  if (issue.error) return *issue.error;
  DayArg settlement = readDay(call, 1);
  if (settlement.error) return *settlement.error;
  NumberOrError rate = securityNumber(call, 2);
  if (!rate.ok()) return *rate.error;
  NumberOrError par = securityNumber(call, 3, 1000);
  if (!par.ok()) return *par.error;
  IntArg basis = readBasis(call, 4);
  if (basis.error) return *basis.error;
  if (rate.number <= 0 || par.number <= 0 || issue.day >= settlement.day) return num();
  return finite(par.number * rate.number * yearFraction(issue.day, settlement.day, basis.value));
}

// Settlement and maturity in the first two positions, the basis at `basisAt` (absent when
// the function has none); settlement must come before maturity.
struct Span {
  int64_t settlement = 0, maturity = 0;
  int basis = 0;
  double years() const { return yearFraction(settlement, maturity, basis); }
};

std::optional<Value> readSpan(CallContext& call, Span& s, size_t basisAt) {
  DayArg a = readDay(call, 0);
  if (a.error) return a.error;
  DayArg b = readDay(call, 1);
  if (b.error) return b.error;
  IntArg basis = readBasis(call, basisAt);
  if (basis.error) return basis.error;
  if (a.day >= b.day) return num();
  s = {a.day, b.day, basis.value};
  return std::nullopt;
}

// DISC (settlement, maturity, pr, redemption, basis)
Value discFn(CallContext& call) {
  Span s;
  double pr, redemption;
  if (auto e = readNumbers(call, {{2, &pr}, {3, &redemption}})) return *e;
  if (auto e = readSpan(call, s, 4)) return *e;
  if (pr <= 0 || redemption <= 0) return num();
  return finite((redemption - pr) / redemption / s.years());
}

// INTRATE (settlement, maturity, investment, redemption, basis)
Value intrateFn(CallContext& call) {
  Span s;
  double investment, redemption;
  if (auto e = readNumbers(call, {{2, &investment}, {3, &redemption}})) return *e;
  if (auto e = readSpan(call, s, 4)) return *e;
  if (investment <= 0 || redemption <= 0) return num();
  return finite((redemption - investment) / investment / s.years());
}

// RECEIVED (settlement, maturity, investment, discount, basis)
Value receivedFn(CallContext& call) {
  Span s;
  double investment, discount;
  if (auto e = readNumbers(call, {{2, &investment}, {3, &discount}})) return *e;
  if (auto e = readSpan(call, s, 4)) return *e;
  if (investment <= 0 || discount <= 0) return num();
  double share = 1 - discount * s.years();
  if (share <= 0) return num();
  return finite(investment / share);
}

// PRICEDISC (settlement, maturity, discount, redemption, basis)
Value pricediscFn(CallContext& call) {
  Span s;
  double discount, redemption;
  if (auto e = readNumbers(call, {{2, &discount}, {3, &redemption}})) return *e;
  if (auto e = readSpan(call, s, 4)) return *e;
  if (discount <= 0 || redemption <= 0) return num();
  return finite(redemption * (1 - discount * s.years()));
}

// YIELDDISC (settlement, maturity, pr, redemption, basis)
Value yielddiscFn(CallContext& call) {
  Span s;
  double pr, redemption;
  if (auto e = readNumbers(call, {{2, &pr}, {3, &redemption}})) return *e;
  if (auto e = readSpan(call, s, 4)) return *e;
  if (pr <= 0 || redemption <= 0) return num();
  return finite((redemption - pr) / pr / s.years());
}

// Year fractions of a security that pays its interest at maturity.
struct AtMaturity {
  double issueToMaturity, issueToSettlement, settlementToMaturity;
};

std::optional<Value> readAtMaturity(CallContext& call, Span& s, AtMaturity& t) {
  DayArg issue = readDay(call, 2);
  if (issue.error) return issue.error;
  if (auto e = readSpan(call, s, 5)) return e;
  if (issue.day > s.settlement) return num();
  t = {yearFraction(issue.day, s.maturity, s.basis), yearFraction(issue.day, s.settlement, s.basis),
       s.years()};
  return std::nullopt;
}

// PRICEMAT (settlement, maturity, issue, rate, yld, basis)
Value pricematFn(CallContext& call) {
  Span s;
  AtMaturity t;
  double rate, yld;
  if (auto e = readNumbers(call, {{3, &rate}, {4, &yld}})) return *e;
  if (auto e = readAtMaturity(call, s, t)) return *e;
  if (rate < 0 || yld < 0) return num();
  double value = (100 + t.issueToMaturity * rate * 100) / (1 + t.settlementToMaturity * yld);
  return finite(value - t.issueToSettlement * rate * 100);
}

// YIELDMAT (settlement, maturity, issue, rate, pr, basis)
Value yieldmatFn(CallContext& call) {
  Span s;
  AtMaturity t;
  double rate, pr;
  if (auto e = readNumbers(call, {{3, &rate}, {4, &pr}})) return *e;
  if (auto e = readAtMaturity(call, s, t)) return *e;
  if (rate < 0 || pr <= 0) return num();
  double paid = pr / 100 + t.issueToSettlement * rate;
  double got = 1 + t.issueToMaturity * rate;
  return finite((got - paid) / paid / t.settlementToMaturity);
}

// ---- Treasury bills: actual days over a 360-day year, at most one year to maturity ----

struct Bill {
  double days = 0;
  double value = 0;
  int64_t settlement = 0, maturity = 0;
};

std::optional<Value> readBill(CallContext& call, Bill& b) {
  DayArg s = readDay(call, 0);
  if (s.error) return s.error;
  DayArg m = readDay(call, 1);
  if (m.error) return m.error;
  NumberOrError v = securityNumber(call, 2);
  if (!v.ok()) return *v.error;
  if (s.day >= m.day || m.day > shiftMonths(s.day, 12) || v.number <= 0) return num();
  b = {double(m.day - s.day), v.number, s.day, m.day};
  return std::nullopt;
}

// TBILLPRICE (settlement, maturity, discount)
Value tbillpriceFn(CallContext& call) {
  Bill b;
  if (auto e = readBill(call, b)) return *e;
  double price = 100 * (1 - b.value * b.days / 360);
  if (price <= 0) return num();
  return finite(price);
}

// TBILLYIELD (settlement, maturity, pr)
Value tbillyieldFn(CallContext& call) {
  Bill b;
  if (auto e = readBill(call, b)) return *e;
  return finite((100 - b.value) / b.value * 360 / b.days);
}

// TBILLEQ (settlement, maturity, discount): the bond-equivalent yield; beyond half a year the
// equivalent bond would pay one coupon before maturity.
Value tbilleqFn(CallContext& call) {
  Bill b;
  if (auto e = readBill(call, b)) return *e;
  double price = 100 * (1 - b.value * b.days / 360);
  if (price <= 0) return num();
  if (b.days <= 182) return finite(365 * b.value / (360 - b.value * b.days));
  // The equivalent bond's year is 365 days, or the whole term of a 366-day bill.
  double a = b.days / std::fmax(365.0, b.days);
  double root = a * a - (2 * a - 1) * (1 - 100 / price);
  if (root < 0) return num();
  return finite((-a + std::sqrt(root)) / (a - 0.5));
}

}  // namespace

void registerSecurityFunctions(FunctionRegistry& r) {
  r.add("ACCRINT", accrintFn);
  r.add("ACCRINTM", accrintmFn);
  r.add("DISC", discFn);
  r.add("INTRATE", intrateFn);
  r.add("RECEIVED", receivedFn);
  r.add("PRICEDISC", pricediscFn);
  r.add("YIELDDISC", yielddiscFn);
  r.add("PRICEMAT", pricematFn);
  r.add("YIELDMAT", yieldmatFn);
  r.add("TBILLPRICE", tbillpriceFn);
  r.add("TBILLYIELD", tbillyieldFn);
  r.add("TBILLEQ", tbilleqFn);
}

}  // namespace tavro
