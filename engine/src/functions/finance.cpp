// Financial functions: annuities, schedules, discounted cash flows, rates and depreciation.
// Schedules that walk one period at a time switch to the closed form past kMaxWalkedPeriods,
// so that a huge period count cannot stall the caller.
#include <cmath>
#include <initializer_list>
#include <optional>
#include <vector>

#include "functions/families.hpp"

namespace tavro {

namespace {

constexpr double kMaxWalkedPeriods = 10000;
// Bounds the work of newton() for a guess that cycles or creeps; when the steps run out the result
// is ErrorCode::Num.
constexpr int kMaxNewtonSteps = 100;

Value num() { return makeError(ErrorCode::Num); }
// Lets a formula run to its end and have overflow, division by zero and NaN caught in one place.
// In pvFn, for example, a rate of -1 with a positive nper makes q 0, and the division by it comes
// out here as ErrorCode::Num.
Value finite(double x) { return std::isfinite(x) ? Value(x) : num(); }

// Reads numeric scalars in argument order; the first error is returned.
std::optional<Value> readArgs(CallContext& call, std::initializer_list<std::pair<double*, double>> args) {
  // The position in the list is the argument index, so a caller must list its variables in the
  // argument order of the function. The second half of a pair is the default handed to
  // call.number, such as 0.1 for the guess of RATE. After an error the remaining outputs are
  // unset, which is why callers return at once.
  size_t i = 0;
  for (auto [out, dflt] : args) {
    NumberOrError n = call.number(i++, dflt);
    if (!n.ok()) return *n.error;
    *out = n.number;
  }
  return std::nullopt;
}

bool allFinite(std::initializer_list<double> xs) {
  for (double x : xs)
    if (!std::isfinite(x)) return false;
  return true;
}

// The payment of an annuity; nothing when it is undefined.
std::optional<double> payment(double rate, double nper, double pv, double fv, double type) {
  if (!allFinite({rate, nper, pv, fv, type}) || nper == 0) return std::nullopt;
  // Without interest the general formula would be 0 / 0, so the total is simply spread evenly over
  // the periods.
  if (rate == 0) return -(pv + fv) / nper;
  double q = std::pow(1 + rate, nper);
  if (!std::isfinite(q) || q == 0) return std::nullopt;
  // Solves pv * q + p * (1 + rate * type) * (q - 1) / rate + fv = 0 for p. With rate 0.1, nper 2,
  // pv 100 and the rest 0, q is 1.21 and p is -0.1 * 121 / 0.21 = -57.62; the sign is opposite to
  // pv because money received and money paid have opposite signs.
  double p = -rate * (fv + pv * q) / ((1 + rate * type) * (q - 1));
  // A rate so small that q rounds to 1 makes the divisor 0, and the payment then counts as
  // undefined.
  if (!std::isfinite(p)) return std::nullopt;
  return p;
}

Value pmtFn(CallContext& call) {
  double rate, nper, pv, fv, type;
  if (auto e = readArgs(call, {{&rate, 0}, {&nper, 0}, {&pv, 0}, {&fv, 0}, {&type, 0}})) return *e;
  type = type != 0 ? 1 : 0;  // any type but 0 means payments at the start of each period
  auto p = payment(rate, nper, pv, fv, type);
  return p ? Value(*p) : num();
}

Value fvFn(CallContext& call) {
  double rate, nper, pmt, pv, type;
  if (auto e = readArgs(call, {{&rate, 0}, {&nper, 0}, {&pmt, 0}, {&pv, 0}, {&type, 0}})) return *e;
  type = type != 0 ? 1 : 0;  // any type but 0 means payments at the start of each period
  if (nper == 0) return num();
  if (rate == 0) return finite(-(pv + pmt * nper));
  double q = std::pow(1 + rate, nper);
  return finite(-(pv * q + pmt * (1 + rate * type) * (q - 1) / rate));
}

Value pvFn(CallContext& call) {
  double rate, nper, pmt, fv, type;
  if (auto e = readArgs(call, {{&rate, 0}, {&nper, 0}, {&pmt, 0}, {&fv, 0}, {&type, 0}})) return *e;
  type = type != 0 ? 1 : 0;  // any type but 0 means payments at the start of each period
  if (nper == 0) return num();
  if (rate == 0) return finite(-(fv + pmt * nper));
  double q = std::pow(1 + rate, nper);
  return finite(-(fv + pmt * (1 + rate * type) * (q - 1) / rate) / q);
}

Value nperFn(CallContext& call) {
  double rate, pmt, pv, fv, type;
  if (auto e = readArgs(call, {{&rate, 0}, {&pmt, 0}, {&pv, 0}, {&fv, 0}, {&type, 0}})) return *e;
  type = type != 0 ? 1 : 0;  // any type but 0 means payments at the start of each period
  if (rate == 0) {
    if (pmt == 0) return num();
    return finite(-(pv + fv) / pmt);
  }
  if (rate <= -1) return num();
  double a = pmt * (1 + rate * type);
  double numerator = a - fv * rate;
  double denominator = pv * rate + a;
  if (numerator == 0 || denominator == 0 || !(numerator / denominator > 0)) return num();
  return finite(std::log(numerator / denominator) / std::log(1 + rate));
}

// Newton's method. f gives nothing where it is undefined; derivative likewise.
template <typename F, typename D>
Value newton(double guess, double stepTolerance, F f, D derivative) {
  double r = guess;
  for (int i = 0; i < kMaxNewtonSteps; ++i) {
    std::optional<double> fr = f(r);
    if (!fr || !std::isfinite(*fr)) return num();
    // The residual is tested before the derivative is asked for, so a guess that already is a root
    // is returned even where the slope is flat.
    if (std::fabs(*fr) < 1e-10) return r;
    std::optional<double> d = derivative(r);
    // A slope this close to 0 would throw the next step far away, so the search ends with an error
    // instead.
    if (!d || !std::isfinite(*d) || std::fabs(*d) < 1e-14) return num();
    double next = r - *fr / *d;
    if (!std::isfinite(next)) return num();
    // The second way to finish: the step has become negligible, and next is returned without
    // evaluating f there.
    if (std::fabs(next - r) < stepTolerance) return next;
    r = next;
  }
  return num();
}

// When Newton's method fails from the guess, a root is looked for between rates on a grid
// from -99.9 % to 1000 %: the sign change nearest the guess is narrowed by bisection.
template <typename F>
Value bracketedRoot(double guess, F f) {
  static constexpr double kGrid[] = {-0.999, -0.99, -0.95, -0.9, -0.8, -0.7, -0.6, -0.5, -0.4,
                                     -0.3,   -0.2,  -0.1,  -0.05, 0.0, 0.05, 0.1,  0.2,  0.3,
                                     0.5,    0.75,  1.0,   1.5,  2.0,  3.0,  5.0,  7.5,  10.0};
  std::optional<std::pair<double, double>> best;
  for (size_t i = 0; i + 1 < std::size(kGrid); ++i) {
    auto a = f(kGrid[i]), b = f(kGrid[i + 1]);
    if (!a || !b || !std::isfinite(*a) || !std::isfinite(*b) || (*a > 0) == (*b > 0)) continue;
    const double distance = std::fmin(std::fabs(kGrid[i] - guess), std::fabs(kGrid[i + 1] - guess));
    if (!best || distance < std::fmin(std::fabs(best->first - guess), std::fabs(best->second - guess)))
      best = std::pair{kGrid[i], kGrid[i + 1]};
  }
  if (!best) return num();
  double lo = best->first, hi = best->second;
  const bool rising = *f(hi) > 0;
  for (int i = 0; i < 200 && hi - lo > 1e-15 * std::fmax(1.0, std::fabs(lo)); ++i) {
    const double mid = 0.5 * (lo + hi);
    auto m = f(mid);
    if (!m) return num();
    if ((*m > 0) == rising) hi = mid;
    else lo = mid;
  }
  return 0.5 * (lo + hi);
}

template <typename F>
std::optional<double> centralDifference(F f, double r) {
  // The step grows with r but has a floor, so that it does not vanish near 0: r = 0.1 gives 1e-6,
  // and r = 0 gives 1e-7. If f is undefined on either side there is no slope, and newton() reports
  // ErrorCode::Num.
  double h = std::fmax(1e-7, std::fabs(r) * 1e-5);
  auto up = f(r + h);
  auto down = f(r - h);
  if (!up || !down) return std::nullopt;
  return (*up - *down) / (2 * h);
}

Value rateFn(CallContext& call) {
  double nper, pmt, pv, fv, type, guess;
  if (auto e = readArgs(call, {{&nper, 0}, {&pmt, 0}, {&pv, 0}, {&fv, 0}, {&type, 0}, {&guess, 0.1}})) return *e;
  type = type != 0 ? 1 : 0;  // any type but 0 means payments at the start of each period
  if (nper <= 0) return num();
  auto f = [&](double r) -> std::optional<double> {
    if (r <= -0.999999999) return std::nullopt;
    if (std::fabs(r) < 1e-12) return pv + pmt * nper + fv;
    // (1 + r)^nper - 1 without cancellation, so that rates near 0 converge too.
    double growth = std::expm1(nper * std::log1p(r));
    return pv * (growth + 1) + pmt * (1 + r * type) * growth / r + fv;
  };
  return newton(guess, 1e-12, f, [&](double r) { return centralDifference(f, r); });
}

// ---- Loan schedules ----

// Balance after each period: type 1 pays the first instalment at once without interest.
struct Schedule {
  double rate, pmt, pv;
  bool advance;  // type 1

  // Negative for a positive balance, matching the sign of the payment. A balance of 100 at 0.1
  // gives -10; with payments in advance, period 1 bears no interest because no time has passed.
  double interestOn(double balanceBefore, double period) const {
    return advance && period == 1 ? 0 : -balanceBefore * rate;
  }
  // Balance after `periods` periods: walked one by one up to the limit, then in closed form.
  double balanceAfter(double periods) const {
    double balance = pv;
    double walked = std::fmin(periods, kMaxWalkedPeriods);
    // Principal is the payment less its interest. With pv 100, rate 0.1 and pmt -57.62 the balance
    // moves by -57.62 + 10 to 52.38, and after the second period it is 0.
    for (double k = 1; k <= walked; ++k) balance += pmt - interestOn(balance, k);
    double rest = periods - walked;
    if (rest <= 0) return balance;
    if (rate == 0) return balance + rest * pmt;
    // The walk has already covered period 1, so the interest-free first period of advance cannot
    // fall into this part and the plain annuity growth holds for the rest.
    double q = std::pow(1 + rate, rest);
    return balance * q + pmt * (q - 1) / rate;
  }
};

struct ScheduleArgs {
  double rate, per, nper, pv, fv, type;
};

// The future value after n periods (n need not be whole), as FV gives it.
double futureValue(double rate, double n, double pmt, double pv, double type) {
  if (rate == 0) return -(pv + pmt * n);
  const double growth = rate > -1 ? std::expm1(n * std::log1p(rate)) : std::pow(1 + rate, n) - 1;
  return -(pv * (growth + 1) + pmt * (1 + rate * type) * growth / rate);
}

// Period and term are taken as they are, as Excel does: the interest of period 3.3 is that on
// the balance 2.3 periods in. A period below 1 or whose whole part passes the term is "#NUM!".
Value ipmtPpmt(CallContext& call, bool interest) {
  ScheduleArgs a;
  if (auto e = readArgs(call, {{&a.rate, 0}, {&a.per, 0}, {&a.nper, 0}, {&a.pv, 0}, {&a.fv, 0}, {&a.type, 0}}))
    return *e;
  a.type = std::trunc(a.type);
  if (!(a.nper > 0) || a.per < 1 || std::floor(a.per) > a.nper || (a.type != 0 && a.type != 1)) return num();
  auto p = payment(a.rate, a.nper, a.pv, a.fv, a.type);
  if (!p) return num();
  double i = 0;
  if (a.type == 1 && a.per == 1) i = 0;  // paid at once, before any interest
  else if (a.type == 1) i = (futureValue(a.rate, a.per - 2, *p, a.pv, 1) - *p) * a.rate;
  else i = futureValue(a.rate, a.per - 1, *p, a.pv, 0) * a.rate;
  return finite(interest ? i : *p - i);
}

Value ipmtFn(CallContext& call) { return ipmtPpmt(call, true); }
Value ppmtFn(CallContext& call) { return ipmtPpmt(call, false); }

Value cumulative(CallContext& call, bool interest) {
  double rate, nper, pv, start, end, type;
  if (auto e = readArgs(call, {{&rate, 0}, {&nper, 0}, {&pv, 0}, {&start, 0}, {&end, 0}, {&type, 0}})) return *e;
  // The term and the span are checked as given, then covers the whole periods inside it, as Excel does.
  if (rate <= 0 || nper < 1 || pv <= 0 || start < 1 || end < start || end > nper || (type != 0 && type != 1))
    return num();
  start = std::ceil(start);
  end = std::floor(end);
  if (end < start) return 0.0;
  auto p = payment(rate, nper, pv, 0, type);
  if (!p) return num();
  Schedule s{rate, *p, pv, type == 1};
  if (end <= kMaxWalkedPeriods) {
    double balance = pv, total = 0;
    for (double k = 1; k <= end; ++k) {
      double i = s.interestOn(balance, k);
      if (k >= start) total += interest ? i : *p - i;
      balance += *p - i;
    }
    return finite(total);
  }
  // Principal repaid over the span is the change of balance; interest is the rest of the payments.
  double principal = s.balanceAfter(end) - s.balanceAfter(start - 1);
  return finite(interest ? (end - start + 1) * *p - principal : principal);
}

Value cumipmtFn(CallContext& call) { return cumulative(call, true); }
Value cumprincFn(CallContext& call) { return cumulative(call, false); }

// ---- Cash flows ----

bool isBlankish(const Value& v) {
  auto* s = std::get_if<std::string>(&v);
  return isBlank(v) || (s && s->empty());
}

Value npvFn(CallContext& call) {
  NumberOrError rate = call.number(0);
  if (!rate.ok()) return *rate.error;
  if (rate.number <= -1) return num();
  double total = 0, k = 0;
  // k advances for accepted numbers alone, so a skipped cell takes up no period. At rate 0.1 the
  // flows 110, blank, 121 give 110 / 1.1 + 121 / 1.21 = 200. The first flow is already discounted
  // by one period, unlike in IRR.
  for (size_t i = 1; i < call.count(); ++i) {
    RangeRead read = call.sparse(i);
    if (!read.ok()) return *read.error;
    for (const Value& v : read.values) {
      if (isError(v)) return v;
      if (isBlankish(v) || isBool(v) || isOmitted(v)) continue;
      auto n = plainNumber(v);
      if (!n || !std::isfinite(*n)) continue;
      ++k;
      total += *n / std::pow(1 + rate.number, k);
    }
  }
  return finite(total);
}

// Values and dates of XNPV and XIRR: finite plain numbers of equal count.
std::optional<Value> readDatedFlows(CallContext& call, size_t first, std::vector<double>& values,
                                    std::vector<double>& dates) {
  RangeRead v = call.dense(first, true);
  if (!v.ok()) return *v.error;
  RangeRead d = call.dense(first + 1, true);
  if (!d.ok()) return *d.error;
  // Rejecting empty input here is what allows xnpvSum to read dates[0]. Equal counts keep
  // values[i] and dates[i] a pair.
  if (v.values.empty() || v.values.size() != d.values.size()) return num();
  for (size_t i = 0; i < v.values.size(); ++i) {
    if (isError(v.values[i])) return v.values[i];
    if (isError(d.values[i])) return d.values[i];
    // Blanks and empty texts are ruled out before plainNumber is asked. An unusable cell fails the
    // whole call, since skipping one side would shift the pairing.
    auto x = isBlankish(v.values[i]) ? std::nullopt : plainNumber(v.values[i]);
    auto t = isBlankish(d.values[i]) ? std::nullopt : plainNumber(d.values[i]);
    if (!x || !t || !std::isfinite(*x) || !std::isfinite(*t)) return makeError(ErrorCode::Value);
    values.push_back(*x);
    dates.push_back(*t);
  }
  return std::nullopt;
}

std::optional<double> xnpvSum(double rate, const std::vector<double>& values, const std::vector<double>& dates) {
  if (rate <= -1) return std::nullopt;
  double total = 0;
  // Time is measured in years of 365 days from the first date listed, not the earliest. A flow
  // dated before it gets a negative exponent and is compounded instead of discounted. At rate 0.1
  // a flow of 110 dated 365 days later counts as 100.
  for (size_t i = 0; i < values.size(); ++i) total += values[i] / std::pow(1 + rate, (dates[i] - dates[0]) / 365);
  if (!std::isfinite(total)) return std::nullopt;
  return total;
}

Value xnpvFn(CallContext& call) {
  NumberOrError rate = call.number(0);
  if (!rate.ok()) return *rate.error;
  if (rate.number <= -1) return num();
  std::vector<double> values, dates;
  if (auto e = readDatedFlows(call, 1, values, dates)) return *e;
  auto s = xnpvSum(rate.number, values, dates);
  return s ? Value(*s) : num();
}

// With flows of one sign the discounted sum has no zero for rates above -1, so IRR and XIRR refuse
// them before starting a search. Zeros count for neither sign.
bool hasBothSigns(const std::vector<double>& values) {
  bool pos = false, neg = false;
  for (double v : values) {
    pos = pos || v > 0;
    neg = neg || v < 0;
  }
  return values.size() >= 2 && pos && neg;
}

Value irrFn(CallContext& call) {
  RangeRead read = call.dense(0, true);
  if (!read.ok()) return *read.error;
  NumberOrError guess = call.number(1, 0.1);
  std::vector<double> values;
  for (const Value& v : read.values) {
    if (isError(v)) return v;
    if (isBlankish(v) || isBool(v)) continue;
    auto n = plainNumber(v);
    if (n && std::isfinite(*n)) values.push_back(*n);
  }
  if (!guess.ok()) return *guess.error;
  // A guess of -100 % or below is no rate at all.
  if (guess.number <= -1) return makeError(ErrorCode::Value);
  if (!hasBothSigns(values)) return num();
  auto f = [&](double r) -> std::optional<double> {
    if (r <= -1) return std::nullopt;
    double total = 0, q = 1;
    for (double v : values) {
      total += v / q;
      q *= 1 + r;
    }
    return total;
  };
  auto derivative = [&](double r) -> std::optional<double> {
    if (r <= -1) return std::nullopt;
    double total = 0, q = 1 + r;
    for (size_t i = 1; i < values.size(); ++i) {
      total -= double(i) * values[i] / q;
      q *= 1 + r;
    }
    return total;
  };
  Value root = newton(guess.number, 1e-10, f, derivative);
  return isError(root) ? bracketedRoot(guess.number, f) : root;
}

Value xirrFn(CallContext& call) {
  std::vector<double> values, dates;
  if (auto e = readDatedFlows(call, 0, values, dates)) return *e;
  NumberOrError guess = call.number(2, 0.1);
  if (!guess.ok()) return *guess.error;
  if (!hasBothSigns(values)) return num();
  auto f = [&](double r) { return xnpvSum(r, values, dates); };
  Value root = newton(guess.number, 1e-10, f, [&](double r) { return centralDifference(f, r); });
  return isError(root) ? bracketedRoot(guess.number, f) : root;
}

// ---- Interest conversion ----

Value effectFn(CallContext& call) {
  double rate, n;
  if (auto e = readArgs(call, {{&rate, 0}, {&n, 0}})) return *e;
  n = std::trunc(n);
  if (rate <= 0 || n < 1) return num();
  // A nominal 0.1 compounded twice a year gives 1.05^2 - 1 = 0.1025; nominalFn reverses this and
  // takes 0.1025 with n = 2 back to 0.1.
  return finite(std::pow(1 + rate / n, n) - 1);
}

Value nominalFn(CallContext& call) {
  double rate, n;
  if (auto e = readArgs(call, {{&rate, 0}, {&n, 0}})) return *e;
  n = std::trunc(n);
  if (rate <= 0 || n < 1) return num();
  return finite(n * (std::pow(1 + rate, 1 / n) - 1));
}

Value rriFn(CallContext& call) {
  double nper, pv, fv;
  if (auto e = readArgs(call, {{&nper, 0}, {&pv, 0}, {&fv, 0}})) return *e;
  if (nper <= 0 || pv <= 0 || fv < 0) return num();
  // The constant growth per period that turns pv into fv: 100 to 121 in 2 periods gives 0.1. An fv
  // of 0 is allowed and gives -1.
  return finite(std::pow(fv / pv, 1 / nper) - 1);
}

// ---- Depreciation ----

Value slnFn(CallContext& call) {
  double cost, salvage, life;
  if (auto e = readArgs(call, {{&cost, 0}, {&salvage, 0}, {&life, 0}})) return *e;
  if (life <= 0) return num();
  return finite((cost - salvage) / life);
}

Value sydFn(CallContext& call) {
  double cost, salvage, life, per;
  if (auto e = readArgs(call, {{&cost, 0}, {&salvage, 0}, {&life, 0}, {&per, 0}})) return *e;
  if (life <= 0 || per < 1 || per > life) return num();
  // The weight falls by one per period and the weights add up to life * (life + 1) / 2. Cost 600,
  // salvage 0 and life 3 give 300, 200 and 100.
  return finite((cost - salvage) * (life - per + 1) * 2 / (life * (life + 1)));
}

Value ddbFn(CallContext& call) {
  double cost, salvage, life, period, factor;
  if (auto e = readArgs(call, {{&cost, 0}, {&salvage, 0}, {&life, 0}, {&period, 0}, {&factor, 2}})) return *e;
  period = std::trunc(period);
  if (cost < 0 || salvage < 0 || life <= 0 || period < 1 || period > life || factor <= 0) return num();
  double share = factor / life;
  double book = cost, depreciation = 0;
  double walked = std::fmin(period, kMaxWalkedPeriods);
  for (double k = 1; k <= walked; ++k) {
    // The charge is capped so that book does not fall below salvage, and it is 0 if salvage
    // exceeds book from the start. With cost 1000, salvage 100, life 5 and factor 2 the charges
    // are 400, 240, 144, 86.4 and finally 29.6 instead of 51.84.
    depreciation = std::fmax(0, std::fmin(book * share, book - salvage));
    book -= depreciation;
  }
  if (period > walked) {
    // Until the book value reaches the salvage value it shrinks geometrically; after that
    // the depreciation is 0, which the max/min below also gives.
    if (depreciation == 0 || share >= 1) return 0.0;
    // The book value just before the wanted period, hence the -1: the charge for that period is
    // worked out on the next line.
    double before = book * std::pow(1 - share, period - walked - 1);
    depreciation = std::fmax(0, std::fmin(before * share, before - salvage));
  }
  return finite(depreciation);
}

}  // namespace

void registerFinanceFunctions(FunctionRegistry& r) {
  r.add("PMT", pmtFn);
  r.add("FV", fvFn);
  r.add("PV", pvFn);
  r.add("NPER", nperFn);
  r.add("RATE", rateFn);
  r.add("IPMT", ipmtFn);
  r.add("PPMT", ppmtFn);
  r.add("CUMIPMT", cumipmtFn);
  r.add("CUMPRINC", cumprincFn);
  r.add("NPV", npvFn, kBlankArguments);
  r.add("XNPV", xnpvFn);
  r.add("IRR", irrFn);
  r.add("XIRR", xirrFn);
  r.add("EFFECT", effectFn);
  r.add("NOMINAL", nominalFn);
  r.add("RRI", rriFn);
  r.add("SLN", slnFn);
  r.add("SYD", sydFn);
  r.add("DDB", ddbFn);
}

}  // namespace tavro
