// Depreciation beyond straight line and double declining balance: DB (fixed declining
// balance), VDB (declining balance over any span, switching to straight line) and the
// French accounting schedules AMORLINC and AMORDEGRC.
#include <cmath>
#include <initializer_list>
#include <optional>
#include <vector>

#include "functions/day_count.hpp"
#include "functions/families.hpp"

namespace tavro {

namespace {

Value num() {
  return makeError(ErrorCode::Num);
}
Value finite(double x) {
  return std::isfinite(x) ? Value(x) : num();
}

// Schedules are walked period by period; a longer life is refused rather than walked.
constexpr double kMaxPeriods = 100000;

std::optional<Value> readNumbers(CallContext& call,
                                 std::initializer_list<std::pair<double*, double>> args) {
  size_t i = 0;
  for (auto [out, dflt] : args) {
    NumberOrError n = call.number(i++, dflt);
    if (!n.ok()) return *n.error;
    *out = n.number;
  }
  return std::nullopt;
}

// DB (cost, salvage, life, period, month = 12): the rate is rounded to three decimals; the
// first year counts `month` months and a period past the life takes the rest of the last year.
Value dbFn(CallContext& call) {
  double cost, salvage, life, period, month;
  if (auto e =
          readNumbers(call, {{&cost, 0}, {&salvage, 0}, {&life, 0}, {&period, 0}, {&month, 12}}))
    return *e;
  period = std::trunc(period);
  month = std::trunc(month);
  if (cost < 0 || salvage < 0 || life <= 0 || period <= 0 || month < 1 || month > 12 ||
      life > kMaxPeriods)
    return num();
  if (period > life + (month < 12 ? 1 : 0)) return num();
  if (cost == 0) return 0.0;
  double rate = std::round((1 - std::pow(salvage / cost, 1 / life)) * 1000) / 1000;
  double total = cost * rate * month / 12;
  double dep = total;
  for (double p = 2; p <= period; ++p) {
    dep = (cost - total) * rate;
    if (p > life) dep *= (12 - month) / 12;
    total += dep;
  }
  return finite(dep);
}

// Depreciation of each whole period for VDB: declining balance, switching to straight line once
// that gives more (unless told not to), never below the salvage value.
std::vector<double> vdbSchedule(double cost, double salvage, double life, double factor,
                                bool noSwitch, double upTo) {
  std::vector<double> out;
  double book = cost;
  bool straight = false;
  double straightAmount = 0;
  for (double i = 1; i <= upTo; ++i) {
    double declining = std::fmin(book * factor / life, std::fmax(0.0, book - salvage));
    double dep = declining;
    if (!noSwitch) {
      if (!straight) {
        double remaining = life - (i - 1);
        double line = remaining > 0 ? (book - salvage) / remaining : 0;
        if (line > declining) {
          straight = true;
          straightAmount = line;
        }
      }
      if (straight) dep = straightAmount;
    }
    dep = std::fmax(0.0, std::fmin(dep, book - salvage));
    out.push_back(dep);
    book -= dep;
  }
  return out;
}

// VDB (cost, salvage, life, start_period, end_period, factor = 2, no_switch = FALSE)
Value vdbFn(CallContext& call) {
  double cost, salvage, life, start, end, factor;
  if (auto e = readNumbers(
          call, {{&cost, 0}, {&salvage, 0}, {&life, 0}, {&start, 0}, {&end, 0}, {&factor, 2}}))
    return *e;
  bool noSwitch = false;
  if (call.present(6)) {
    Value v = truthy(call.scalar(6));
    if (isError(v)) return v;
    noSwitch = std::get<bool>(v);
  }
  if (cost < 0 || salvage < 0 || life <= 0 || start < 0 || end < start || end > life ||
      factor <= 0 || life > kMaxPeriods)
    return num();
  std::vector<double> deps = vdbSchedule(cost, salvage, life, factor, noSwitch, std::ceil(end));
  // Depreciation accumulated up to a (possibly fractional) point in time.
  auto upTo = [&](double t) {
    double whole = std::floor(t), total = 0;
    for (size_t i = 0; i < size_t(whole) && i < deps.size(); ++i) total += deps[i];
    if (t > whole && size_t(whole) < deps.size()) total += (t - whole) * deps[size_t(whole)];
    return total;
  };
  return finite(upTo(end) - upTo(start));
}

// Shared arguments of AMORLINC and AMORDEGRC.
struct Amortization {
  double cost, salvage, rate;
  int64_t purchased, firstPeriod;
  double period;
  int basis;
};

std::optional<Value> readAmortization(CallContext& call, Amortization& a) {
  NumberOrError cost = call.number(0);
  if (!cost.ok()) return *cost.error;
  daycount::DayArg purchased = daycount::readDay(call, 1);
  if (purchased.error) return purchased.error;
  daycount::DayArg first = daycount::readDay(call, 2);
  if (first.error) return first.error;
  NumberOrError salvage = call.number(3), period = call.number(4), rate = call.number(5);
  for (auto* n : {&salvage, &period, &rate})
    if (!n->ok()) return *n->error;
  daycount::IntArg basis = daycount::readBasis(call, 6);
  if (basis.error) return basis.error;
  if (basis.value == 2) return num();
  a = {cost.number,   salvage.number, rate.number,
       purchased.day, first.day,      std::trunc(period.number),
       basis.value};
  if (a.cost < 0 || a.salvage < 0 || a.salvage > a.cost || a.rate <= 0 || a.period < 0 ||
      a.purchased > a.firstPeriod || a.period > kMaxPeriods)
    return num();
  return std::nullopt;
}

// AMORLINC (cost, date_purchased, first_period, salvage, period, rate, basis)
Value amorlincFn(CallContext& call) {
  Amortization a;
  if (auto e = readAmortization(call, a)) return *e;
  double full = a.cost * a.rate;
  double first = daycount::yearFraction(a.purchased, a.firstPeriod, a.basis) * full;
  double fullPeriods = std::floor((a.cost - a.salvage - first) / full);
  double dep = 0;
  if (a.period == 0)
    dep = first;
  else if (a.period <= fullPeriods)
    dep = full;
  else if (a.period == fullPeriods + 1)
    dep = a.cost - a.salvage - full * fullPeriods - first;
  return finite(dep > 0 ? dep : 0.0);
}

double roundHalfAway(double x) {
  return x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5);
}

// AMORDEGRC (cost, date_purchased, first_period, salvage, period, rate, basis): declining
// balance with a coefficient set by the life 1 / rate; amounts are rounded to whole units, and
// the period where the rest falls below the salvage value takes half of what is left.
Value amordegrcFn(CallContext& call) {
  Amortization a;
  if (auto e = readAmortization(call, a)) return *e;
  double life = 1 / a.rate;
  if ((life > 0 && life < 1) || (life > 1 && life < 2) || (life > 2 && life < 3) ||
      (life > 4 && life < 5))
    return num();
  double coefficient = life < 3 ? 1 : life < 5 ? 1.5 : life <= 6 ? 2 : 2.5;
  double rate = a.rate * coefficient;
  double dep =
      roundHalfAway(daycount::yearFraction(a.purchased, a.firstPeriod, a.basis) * rate * a.cost);
  double cost = a.cost - dep;
  double rest = cost - a.salvage;
  for (double n = 0; n < a.period; ++n) {
    dep = roundHalfAway(rate * cost);
    rest -= dep;
    if (rest < 0) return a.period - n <= 1 ? roundHalfAway(cost * 0.5) : 0.0;
    cost -= dep;
  }
  return finite(dep);
}

}  // namespace

void registerDepreciationFunctions(FunctionRegistry& r) {
  r.add("DB", dbFn);
  r.add("VDB", vdbFn);
  r.add("AMORLINC", amorlincFn);
  r.add("AMORDEGRC", amordegrcFn);
}

}  // namespace tavro
