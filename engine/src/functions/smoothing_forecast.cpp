// Forecasts by triple exponential smoothing with additive error, trend and seasonality:
// FORECAST.ETS, FORECAST.ETS.CONFINT, FORECAST.ETS.SEASONALITY and FORECAST.ETS.STAT.
//
// The timeline is sorted, points on the same date are aggregated, and the step is the
// smallest gap between dates; every gap must be a whole number of steps and at most 30% of
// the points may be missing (filled by interpolation or with zeros). A seasonality of 1 asks
// for the season to be detected from the autocorrelation of the detrended series. Smoothing
// parameters minimise the squared one-step errors (Nelder-Mead over [0, 1]).
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

#include "functions/families.hpp"
#include "functions/special_functions.hpp"
#include "functions/statistics_kernels.hpp"

namespace tavro {

namespace {

// Bounds both a season passed by the caller, where a larger one gives #NUM!, and the longest lag
// detectSeason tries.
constexpr int kMaxSeason = 8760;
// Applied twice: to the raw input, and to the slots left after gaps are counted. A few points can
// still span a very long timeline when two of their dates lie close together.
constexpr size_t kMaxPoints = 100000;

Value valueError() {
  return makeError(ErrorCode::Value);
}
Value numError() {
  return makeError(ErrorCode::Num);
}

// y[i] belongs to the first date plus i * step, and y.back() belongs to `last`. The forecast
// functions rely on this when they turn a target date into a horizon of (target - last) / step.
struct Series {
  std::vector<double> y;  // one value per step, missing points filled
  double step = 0;
  double last = 0;  // the last date of the timeline
};

// An integer option read from an argument: `dflt` when absent.
struct Option {
  double value = 0;
  std::optional<Value> error;
};
// The fraction is cut toward zero, so 1.9 reads as 1 and -0.5 passes as 0. The value stays a
// double so that callers can check its range before casting to int.
Option readOption(CallContext& call, size_t i, double dflt) {
  if (!call.present(i)) return {dflt, std::nullopt};
  NumberOrError n = call.number(i);
  if (!n.ok()) return {0, n.error};
  return {std::trunc(n.number), std::nullopt};
}

// `v` must not be empty: the extremes dereference an iterator and the mean divides by the size.
// Codes 2 and 3 agree because readSeries passes on numbers only, with blanks already dropped.
double aggregate(std::vector<double> v, int how) {
  switch (how) {
    case 2:
    case 3:
      return double(v.size());
    case 4:
      return *std::max_element(v.begin(), v.end());
    case 5: {
      Value m = stats::median(v);
      return isNumber(m) ? std::get<double>(m) : 0;
    }
    case 6:
      return *std::min_element(v.begin(), v.end());
    case 7:
      return std::accumulate(v.begin(), v.end(), 0.0);
    default:
      return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
  }
}

// Reads values and timeline into a series with a constant step.
std::optional<Value> readSeries(CallContext& call, size_t valuesAt, size_t timelineAt,
                                bool interpolate, int aggregation, Series& out) {
  RangeRead values = call.dense(valuesAt, true);
  if (!values.ok()) return *values.error;
  RangeRead timeline = call.dense(timelineAt, true);
  if (!timeline.ok()) return *timeline.error;
  // The loop below indexes both lists with the same i, so the lengths must match first.
  if (values.values.size() != timeline.values.size()) return makeError(ErrorCode::NA);
  if (values.values.size() > kMaxPoints) return valueError();
  std::vector<std::pair<double, double>> points;  // (date, value); a missing value is NaN
  for (size_t i = 0; i < values.values.size(); ++i) {
    const Value& t = timeline.values[i];
    const Value& v = values.values[i];
    if (isError(t)) return t;
    if (isError(v)) return v;
    if (!isNumber(t)) return valueError();
    // A blank value keeps its date: it still counts toward the step and takes a slot, which is
    // filled later like an absent date.
    double y = std::nan("");
    if (isNumber(v))
      y = std::get<double>(v);
    else if (!isBlank(v))
      return valueError();
    points.push_back({std::get<double>(t), y});
  }
  // The merge below looks only at neighbours, so equal dates must be adjacent. Stability keeps
  // their input order, and with it the order in which their values are added up.
  std::stable_sort(points.begin(), points.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Points on the same date become one.
  std::vector<std::pair<double, double>> merged;
  for (size_t i = 0; i < points.size();) {
    size_t j = i;
    std::vector<double> same;
    for (; j < points.size() && points[j].first == points[i].first; ++j)
      if (!std::isnan(points[j].second)) same.push_back(points[j].second);
    // Blanks don't dilute a date that also has numbers: a blank and a 4 average to 4. A date with
    // nothing but blanks stays NaN and counts as missing.
    merged.push_back({points[i].first, same.empty() ? std::nan("") : aggregate(same, aggregation)});
    i = j;
  }
  if (merged.size() < 3) return numError();
  double step = HUGE_VAL;
  for (size_t i = 1; i < merged.size(); ++i)
    step = std::min(step, merged[i].first - merged[i - 1].first);
  if (!(step > 0)) return numError();
  size_t slots = 1;
  for (size_t i = 1; i < merged.size(); ++i) {
    // Dates 1, 2, 4 have step 1 and gaps of 1 and 2, giving 4 slots. Dates 1, 3, 6 have step 2,
    // and the second gap of 1.5 steps is rejected. The tolerance grows with the gap, since the
    // rounding error of the division does too.
    const double gaps = (merged[i].first - merged[i - 1].first) / step;
    if (std::fabs(gaps - std::round(gaps)) > 1e-9 * std::max(1.0, gaps)) return numError();
    slots += size_t(std::llround(gaps));
    // Checked before the slot vector is allocated, so a tiny step on a long timeline can't demand
    // a huge one.
    if (slots > kMaxPoints) return numError();
  }
  std::vector<double> y(slots, std::nan(""));
  // The slot is the distance from the first date in steps: with first date 10 and step 2, date 16
  // goes to slot 3. Slots no date maps to keep their NaN.
  for (const auto& [date, value] : merged)
    y[size_t(std::llround((date - merged.front().first) / step))] = value;
  const size_t missing =
      size_t(std::count_if(y.begin(), y.end(), [](double v) { return std::isnan(v); }));
  // Ten slots may have three missing but not four. Passing this test also guarantees that some
  // slot holds a known value for the filling below.
  if (double(missing) > 0.3 * double(slots)) return numError();
  for (size_t i = 0; i < y.size(); ++i) {
    if (!std::isnan(y[i])) continue;
    if (!interpolate) {
      y[i] = 0;
      continue;
    }
    // Finds the end of the run of missing slots. The whole run is filled at once, so y[i - 1] is
    // known whenever i > 0.
    size_t next = i;
    while (next < y.size() && std::isnan(y[next])) ++next;
    // A run at the start or end has one known neighbour, which is used for both sides, so the fill
    // is constant. Between 4 and 10, two missing slots have span 3 and become 6 and 8.
    const double before = i > 0 ? y[i - 1] : (next < y.size() ? y[next] : 0);
    const double after = next < y.size() ? y[next] : before;
    const double span = double(next - i + 1);
    for (size_t k = i; k < next; ++k) y[k] = before + (after - before) * double(k - i + 1) / span;
  }
  out.y = std::move(y);
  out.step = step;
  // The final date counts even when its value was blank and had to be filled, so horizons start
  // from there.
  out.last = merged.back().first;
  return std::nullopt;
}

// The season length with the strongest autocorrelation peak of the detrended series; 1 when
// none stands out.
int detectSeason(const std::vector<double>& y) {
  const size_t n = y.size();
  if (n < 6) return 1;
  // Residuals from a least-squares line.
  double mt = double(n - 1) / 2, my = std::accumulate(y.begin(), y.end(), 0.0) / double(n);
  double sxy = 0, sxx = 0;
  for (size_t i = 0; i < n; ++i) {
    sxy += (double(i) - mt) * (y[i] - my);
    sxx += (double(i) - mt) * (double(i) - mt);
  }
  // The trend is removed first because a steady rise would correlate at every short lag and hide
  // the season.
  const double slope = sxy / sxx;
  std::vector<double> r(n);
  for (size_t i = 0; i < n; ++i) r[i] = y[i] - my - slope * (double(i) - mt);
  double c0 = 0;
  for (double v : r) c0 += v * v;
  // Residuals of exactly zero leave nothing to correlate, and c0 is the divisor below.
  if (!(c0 > 0)) return 1;
  // Stopping at half the length means a detected season passes the two-full-seasons check in
  // buildModel.
  const size_t maxLag = std::min<size_t>(n / 2, kMaxSeason);
  // The extra entries let the peak test read acf[lag + 1] at the longest lag.
  std::vector<double> acf(maxLag + 2, 0);
  for (size_t lag = 1; lag <= maxLag + 1 && lag < n; ++lag) {
    double s = 0;
    for (size_t i = lag; i < n; ++i) s += r[i] * r[i - lag];
    acf[lag] = s / c0;
  }
  // The usual 95% bound for the autocorrelation of pure noise: 100 points need a peak above 0.196.
  const double threshold = 1.96 / std::sqrt(double(n));
  int best = 1;
  double bestValue = threshold;
  // Lag 1 would mean no season, so the search starts at 2. On a plateau the first lag counts as
  // the peak, and of equally high peaks the shortest wins.
  for (size_t lag = 2; lag <= maxLag; ++lag) {
    const bool peak = acf[lag] > acf[lag - 1] && acf[lag] >= acf[lag + 1];
    if (peak && acf[lag] > bestValue) {
      best = int(lag);
      bestValue = acf[lag];
    }
  }
  return best;
}

struct Fit {
  double alpha = 0, beta = 0, gamma = 0;
  double level = 0, trend = 0;
  std::vector<double> season;  // the last m seasonal terms, oldest first
  std::vector<double> fitted;  // one-step forecasts
  double sse = 0;
};

// Runs the smoothing over the series with the given parameters.
Fit runSmoothing(const std::vector<double>& y, int m, double alpha, double beta, double gamma) {
  Fit f;
  f.alpha = alpha;
  f.beta = beta;
  f.gamma = gamma;
  const size_t n = y.size();
  // Starting values come from the means of the first two seasons, so y needs at least 2 * m
  // points; buildModel checks this. For y = 1, 3, 5, 7 and m = 2 the means are 2 and 6, the trend
  // is 2, both seasonal terms are 0 and the level is -1, which makes the first forecast -1 + 2 + 0
  // = 1.
  if (m > 1) {
    double first = 0, second = 0;
    for (int i = 0; i < m; ++i) {
      first += y[size_t(i)];
      second += y[size_t(i + m)];
    }
    first /= m;
    second /= m;
    f.level = first;
    f.trend = (second - first) / m;
    f.season.resize(size_t(m));
    for (int i = 0; i < m; ++i)
      f.season[size_t(i)] = y[size_t(i)] - (first + f.trend * (i - (m - 1) / 2.0));
    // The level starts one step before the first point.
    f.level = first - f.trend * ((m - 1) / 2.0 + 1);
  } else {
    // Stepping the level back by one trend makes the first forecast hit y[0]: for 5, 8 the trend
    // is 3, the level 2 and the forecast 5. The second point is then met too, so the errors that
    // tell parameters apart begin at the third point.
    f.level = y[0];
    f.trend = y[1] - y[0];
    f.level -= f.trend;
    f.season.assign(1, 0.0);
  }
  f.fitted.reserve(n);
  for (size_t t = 0; t < n; ++t) {
    const double s = m > 1 ? f.season[t % size_t(m)] : 0;
    // The forecast uses only the state left by earlier points, so `e` is a true one-step error.
    const double forecast = f.level + f.trend + s;
    const double e = y[t] - forecast;
    f.fitted.push_back(forecast);
    f.sse += e * e;
    // The level must move before the trend, because it advances by the old trend.
    f.level = f.level + f.trend + alpha * e;
    f.trend = f.trend + beta * e;
    if (m > 1) f.season[t % size_t(m)] = s + gamma * e;
  }
  // The loop leaves the terms indexed by t % m. Rotating by n % m puts the term for the first step
  // after the data at index 0, where forecastAt expects it: with m = 4 and n = 10, slot 2 moves to
  // the front.
  if (m > 1) std::rotate(f.season.begin(), f.season.begin() + long(n % size_t(m)), f.season.end());
  return f;
}

// The logistic curve maps any real number into 0 to 1, so the search in bestFit can move freely
// without bounds.
double squash(double x) {
  return 1 / (1 + std::exp(-x));
}

// Smoothing parameters minimising the squared one-step errors.
Fit bestFit(const std::vector<double>& y, int m) {
  // Without a season gamma has no effect, so the search runs in two dimensions with three corners
  // and leaves the last coordinate and corner unused.
  const int dims = m > 1 ? 3 : 2;
  const auto cost = [&](const std::array<double, 3>& p) {
    return runSmoothing(y, m, squash(p[0]), squash(p[1]), dims == 3 ? squash(p[2]) : 0).sse;
  };
  std::array<std::array<double, 3>, 4> simplex{};
  // Through squash this starts near alpha 0.27, beta 0.05 and gamma 0.12. Each further corner
  // raises one coordinate by 2, which for alpha means about 0.73.
  simplex[0] = {-1, -3, -2};
  for (int i = 1; i <= dims; ++i) {
    simplex[size_t(i)] = simplex[0];
    simplex[size_t(i)][size_t(i - 1)] += 2;
  }
  std::array<double, 4> costs{};
  for (int i = 0; i <= dims; ++i) costs[size_t(i)] = cost(simplex[size_t(i)]);
  for (int iteration = 0; iteration < 400; ++iteration) {
    std::array<int, 4> order{0, 1, 2, 3};
    // Only the corners in use are sorted. In two dimensions the fourth has a cost of 0 that was
    // never computed, and it would otherwise rank as the best.
    std::sort(order.begin(), order.begin() + dims + 1,
              [&](int a, int b) { return costs[size_t(a)] < costs[size_t(b)]; });
    const size_t best = size_t(order[0]), worst = size_t(order[size_t(dims)]),
                 second = size_t(order[size_t(dims - 1)]);
    // Stops once the corners agree to about 1e-12 of the best cost; the loop bound ends searches
    // that never settle.
    if (std::fabs(costs[worst] - costs[best]) <= 1e-12 * (std::fabs(costs[best]) + 1e-300)) break;
    std::array<double, 3> centre{};
    for (int i = 0; i <= dims; ++i)
      if (size_t(i) != worst)
        for (int d = 0; d < dims; ++d) centre[size_t(d)] += simplex[size_t(i)][size_t(d)] / dims;
    // Points on the line through the centre and the worst corner: k = 1 is the worst corner and 0
    // the centre. With centre 0 and worst 4, reflection (-1) gives -4, expansion (-2) gives -8 and
    // contraction (0.5) gives 2.
    const auto along = [&](double k) {
      std::array<double, 3> p{};
      for (int d = 0; d < dims; ++d)
        p[size_t(d)] = centre[size_t(d)] + k * (simplex[worst][size_t(d)] - centre[size_t(d)]);
      return p;
    };
    const auto reflected = along(-1);
    const double rc = cost(reflected);
    if (rc < costs[best]) {
      const auto expanded = along(-2);
      const double ec = cost(expanded);
      if (ec < rc)
        simplex[worst] = expanded, costs[worst] = ec;
      else
        simplex[worst] = reflected, costs[worst] = rc;
    } else if (rc < costs[second]) {
      simplex[worst] = reflected;
      costs[worst] = rc;
    } else {
      const auto contracted = along(0.5);
      const double cc = cost(contracted);
      if (cc < costs[worst]) {
        simplex[worst] = contracted;
        costs[worst] = cc;
      } else {
        // Nothing on the line helped, so every other corner moves halfway to the best one. The
        // best corner stays put, so the lowest cost found is never lost.
        for (int i = 0; i <= dims; ++i) {
          if (size_t(i) == best) continue;
          for (int d = 0; d < dims; ++d)
            simplex[size_t(i)][size_t(d)] =
                simplex[best][size_t(d)] +
                0.5 * (simplex[size_t(i)][size_t(d)] - simplex[best][size_t(d)]);
          costs[size_t(i)] = cost(simplex[size_t(i)]);
        }
      }
    }
  }
  // The loop may have replaced a corner since its last sort, so the minimum is looked up again.
  size_t best = 0;
  for (int i = 1; i <= dims; ++i)
    if (costs[size_t(i)] < costs[best]) best = size_t(i);
  const auto& p = simplex[best];
  // The search kept only costs, so one more run produces the final state and fitted values.
  return runSmoothing(y, m, squash(p[0]), squash(p[1]), dims == 3 ? squash(p[2]) : 0);
}

// `h` counts steps after the last date, and step k uses seasonal term (k - 1) % m, so the terms
// repeat beyond one season.
double forecastAt(const Fit& f, int m, double h) {
  const auto at = [&](long k) {
    const double s = m > 1 ? f.season[size_t((k - 1) % m)] : 0;
    return f.level + double(k) * f.trend + s;
  };
  const long lo = long(std::floor(h));
  // Between the last date and the first step the line is extended back from step 1 along the
  // trend. At h = 0 this gives the smoothed level plus the first seasonal term, not the last
  // observation.
  if (lo < 1) return at(1) + (h - 1) * f.trend;
  const double frac = h - double(lo);
  // A horizon of 2.5 lies halfway between the forecasts for steps 2 and 3.
  return frac == 0 ? at(lo) : at(lo) + frac * (at(lo + 1) - at(lo));
}

// The common arguments after values and timeline: seasonality, completion and aggregation.
struct Model {
  Series series;
  int season = 1;
  Fit fit;
};
// A `seasonAt` of size_t(-1) means the function has no seasonality argument, which leaves the
// default of 1 and so detection. Aggregation is always read from the argument after completion.
// Options are checked before the data, so a bad option is reported ahead of an error in the
// ranges.
std::optional<Value> buildModel(CallContext& call, size_t valuesAt, size_t seasonAt,
                                size_t completionAt, Model& out) {
  Option season{1, std::nullopt};
  if (seasonAt != size_t(-1)) season = readOption(call, seasonAt, 1);
  if (season.error) return season.error;
  Option completion = readOption(call, completionAt, 1);
  if (completion.error) return completion.error;
  Option aggregation = readOption(call, completionAt + 1, 1);
  if (aggregation.error) return aggregation.error;
  if (season.value < 0 || season.value > kMaxSeason) return numError();
  if (completion.value != 0 && completion.value != 1) return numError();
  if (aggregation.value < 1 || aggregation.value > 7) return numError();
  if (auto e = readSeries(call, valuesAt, valuesAt + 1, completion.value == 1,
                          int(aggregation.value), out.series))
    return e;
  const auto& y = out.series.y;
  // 0 turns into a period of 1, which switches the seasonal terms off; 1 asks for detection; 12 is
  // used as it is.
  out.season = season.value == 1 ? detectSeason(y) : std::max(1, int(season.value));
  // Counted in filled slots: a season of 12 needs 24 of them, or runSmoothing would read past the
  // end.
  if (out.season > 1 && size_t(out.season) * 2 > y.size()) return numError();
  out.fit = bestFit(y, out.season);
  return std::nullopt;
}

// FORECAST.ETS (target_date, values, timeline, seasonality = 1, data_completion = 1,
// aggregation = 1)
Value forecastEtsFn(CallContext& call) {
  if (call.count() < 3 || call.count() > 6) return valueError();
  NumberOrError target = call.number(0);
  if (!target.ok()) return *target.error;
  Model model;
  if (auto e = buildModel(call, 1, 3, 4, model)) return *e;
  // The target may be the last date itself, but an earlier one is refused. The test has to wait
  // for the model, which supplies the last date and the step.
  const double h = (target.number - model.series.last) / model.series.step;
  if (h < 0) return numError();
  const double v = forecastAt(model.fit, model.season, h);
  return std::isfinite(v) ? Value(v) : numError();
}

// FORECAST.ETS.CONFINT (target_date, values, timeline, confidence_level = 0.95, seasonality = 1,
// data_completion = 1, aggregation = 1): half the width of the prediction interval.
Value forecastEtsConfintFn(CallContext& call) {
  if (call.count() < 3 || call.count() > 7) return valueError();
  NumberOrError target = call.number(0);
  if (!target.ok()) return *target.error;
  NumberOrError level = call.present(3) ? call.number(3) : NumberOrError{0.95, std::nullopt};
  if (!level.ok()) return *level.error;
  if (!(level.number > 0 && level.number < 1)) return numError();
  Model model;
  if (auto e = buildModel(call, 1, 4, 5, model)) return *e;
  const double h = (target.number - model.series.last) / model.series.step;
  if (h < 0) return numError();
  const Fit& f = model.fit;
  // The mean squared one-step error over all points, with no correction for the fitted parameters.
  const double sigma2 = f.sse / double(model.series.y.size());
  double factor = 1;
  // A partial step widens the interval like a whole one: h = 2.3 counts as 3 steps. Up to one step
  // the factor stays 1.
  const long steps = std::max(1L, long(std::ceil(h)));
  for (long j = 1; j < steps; ++j) {
    // The share of a one-step error that still affects the forecast j steps later; gamma joins at
    // whole seasons. With alpha 0.5, beta 0.1, no season and 3 steps, the shares are 0.6 and 0.7
    // and the factor is 1 + 0.36 + 0.49 = 1.85.
    const double c =
        f.alpha + f.beta * double(j) + (model.season > 1 && j % model.season == 0 ? f.gamma : 0);
    factor += c * c;
  }
  // The interval is two-sided, so a level of 0.95 leaves 0.025 in each tail and asks for the 0.975
  // quantile, about 1.96.
  const double z = special::normalInverse((1 + level.number) / 2);
  const double v = z * std::sqrt(sigma2 * factor);
  return std::isfinite(v) ? Value(v) : numError();
}

// FORECAST.ETS.SEASONALITY (values, timeline, data_completion = 1, aggregation = 1)
Value forecastEtsSeasonalityFn(CallContext& call) {
  if (call.count() < 2 || call.count() > 4) return valueError();
  Model model;
  if (auto e = buildModel(call, 0, size_t(-1), 2, model)) return *e;
  // The result is 1 when detection finds no season.
  return double(model.season);
}

// FORECAST.ETS.STAT (values, timeline, statistic_type, seasonality = 1, data_completion = 1,
// aggregation = 1): 1 alpha, 2 beta, 3 gamma, 4 MASE, 5 SMAPE, 6 MAE, 7 RMSE, 8 step.
Value forecastEtsStatFn(CallContext& call) {
  if (call.count() < 3 || call.count() > 6) return valueError();
  // The default of 0 is out of range on purpose of the check below, so an absent statistic type
  // gives #NUM!.
  Option kind = readOption(call, 2, 0);
  if (kind.error) return *kind.error;
  if (kind.value < 1 || kind.value > 8) return numError();
  Model model;
  if (auto e = buildModel(call, 0, 3, 4, model)) return *e;
  const Fit& f = model.fit;
  const auto& y = model.series.y;
  const double n = double(y.size());
  double mae = 0, smape = 0, naive = 0;
  for (size_t t = 0; t < y.size(); ++t) {
    const double e = std::fabs(y[t] - f.fitted[t]);
    mae += e;
    const double scale = std::fabs(y[t]) + std::fabs(f.fitted[t]);
    // Kept as a fraction from 0 to 2, not a percentage: 10 against 6 adds 2 * 4 / 16 = 0.5. A
    // point where both are zero adds nothing but still counts in n.
    if (scale > 0) smape += 2 * e / scale;
    if (t > 0) naive += std::fabs(y[t] - y[t - 1]);
  }
  mae /= n;
  switch (int(kind.value)) {
    case 1:
      return f.alpha;
    case 2:
      return f.beta;
    case 3:
      // Stays 0 when the model has no season.
      return f.gamma;
    case 4:
      // Compares the error with that of repeating the previous value, averaged over n - 1 changes.
      // A constant series has no changes to divide by.
      return naive > 0 ? Value(mae / (naive / (n - 1))) : makeError(ErrorCode::Div0);
    case 5:
      return smape / n;
    case 6:
      return mae;
    case 7:
      return std::sqrt(f.sse / n);
    default:
      return model.series.step;
  }
}

}  // namespace

void registerSmoothingForecastFunctions(FunctionRegistry& r) {
  r.add("FORECAST.ETS", forecastEtsFn);
  r.add("FORECAST.ETS.CONFINT", forecastEtsConfintFn);
  r.add("FORECAST.ETS.SEASONALITY", forecastEtsSeasonalityFn);
  r.add("FORECAST.ETS.STAT", forecastEtsStatFn);
}

}  // namespace tavro
