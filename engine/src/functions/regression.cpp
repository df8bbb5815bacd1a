// Family: two-variable regression (correlation, covariance, slope, forecasts) and the
// least-squares functions LINEST and TREND.
#include <cmath>

#include "functions/families.hpp"
#include "functions/least_squares.hpp"
#include "functions/numeric.hpp"

namespace tavro {

namespace {

// Computes the worksheet regression functions in two separate paths. The two-variable path reads
// paired cells, rescales and centres each variable, and sums the products in scaled units; each
// result is then converted back with the stored bases and scales, which keeps precision for large,
// close values. The least-squares path lines up y with one or more predictor columns, takes
// logarithms of y for the exponential forms, hands the numeric rows to the shared solver, and then
// formats coefficients or predictions. Readers report failure through an `error` member that
// callers check before touching other fields, and non-finite results generally become a Num error.
Value num(double x) {
  if (!std::isfinite(x)) return makeError(ErrorCode::Num);
  return x;
}

// One variable normalised to [-1, 1] around its first value, then centred.
struct Normalised {
  double base = 0;
  double scale = 0;
  double mean = 0;
  std::vector<double> centred;
};

Normalised normalise(const std::vector<double>& v) {
  Normalised out;
  out.base = v[0];
  std::vector<double> z(v.size());
  bool overflow = false;
  for (size_t i = 0; i < v.size(); ++i) {
    z[i] = v[i] - out.base;
    if (!std::isfinite(z[i])) overflow = true;
    out.scale = std::max(out.scale, std::fabs(z[i]));
  }
  // Two finite values can differ by more than a double holds, such as 1e308 and -1e308. The scale
  // is then infinite, so it is rebuilt from the magnitudes and the division is done before the
  // subtraction; scaled values can reach 2 in size here.
  if (overflow) {
    out.scale = 0;
    for (double x : v) out.scale = std::max(out.scale, std::fabs(x));
    for (size_t i = 0; i < v.size(); ++i) z[i] = v[i] / out.scale - out.base / out.scale;
  } else if (out.scale > 0) {
    for (double& x : z) x /= out.scale;
  }
  out.mean = compensatedSum(z) / double(z.size());
  out.centred.resize(z.size());
  for (size_t i = 0; i < z.size(); ++i) out.centred[i] = z[i] - out.mean;
  return out;
}

// The three sums are in scaled units: sxy must be multiplied by both scales, and sxx by the square
// of nx.scale, to return to the units of the cells. With no usable pairs the sums stay 0 and ny
// and nx are unset, so test n() first.
struct Pairs {
  std::optional<Value> error;
  std::vector<double> y, x;
  Normalised ny, nx;
  double sxx = 0, syy = 0, sxy = 0;
  size_t n() const { return y.size(); }
};

// Reads (knownY, knownX) from arguments yArg and yArg + 1 and computes the centred sums.
Pairs readPairs(CallContext& call, size_t yArg) {
  Pairs p;
  RangeRead ys = call.dense(yArg, true);
  if (!ys.ok()) {
    p.error = *ys.error;
    return p;
  }
  RangeRead xs = call.dense(yArg + 1, true);
  if (!xs.ok()) {
    p.error = *xs.error;
    return p;
  }
  // Only the cell counts are compared here, not the shapes.
  if (ys.values.size() != xs.values.size()) {
    p.error = makeError(ErrorCode::NA);
    return p;
  }
  for (size_t i = 0; i < ys.values.size(); ++i) {
    const Value& a = ys.values[i];
    const Value& b = xs.values[i];
    // An error cell ends the read even when its partner is text or blank; at the same position the
    // y error wins over the x error.
    if (isError(a)) {
      p.error = a;
      return p;
    }
    if (isError(b)) {
      p.error = b;
      return p;
    }
    auto* da = std::get_if<double>(&a);
    auto* db = std::get_if<double>(&b);
    // Both halves are kept or dropped together, so y[i] and x[i] remain a pair.
    if (da && db && std::isfinite(*da) && std::isfinite(*db)) {
      p.y.push_back(*da);
      p.x.push_back(*db);
    }
  }
  // normalise reads the first element, so an empty set must leave before it.
  if (p.y.empty()) return p;
  p.ny = normalise(p.y);
  p.nx = normalise(p.x);
  NeumaierSum sxx, syy, sxy;
  for (size_t i = 0; i < p.y.size(); ++i) {
    double cx = p.nx.centred[i], cy = p.ny.centred[i];
    sxx.add(cx * cx);
    syy.add(cy * cy);
    sxy.add(cx * cy);
  }
  p.sxx = sxx.result();
  p.syy = syy.result();
  p.sxy = sxy.result();
  return p;
}

enum class Two { Correl, CovarP, CovarS, Slope, Intercept, Rsq, Steyx };

// Requires sxx > 0, which also means nx.scale is not 0. For x {1, 2, 3} and y {5, 7, 9} the scaled
// slope is 1 and the scales are 2 and 4, giving 1 * 4 / 2 = 2.
double slopeOf(const Pairs& p) { return (p.sxy / p.sxx) * p.ny.scale / p.nx.scale; }

// The part of the intercept that comes from the means, kept apart from the bases.
double meanOffset(const Pairs& p, double slope) { return p.ny.mean * p.ny.scale - slope * p.nx.mean * p.nx.scale; }

template <Two kind>
Value twoVariable(CallContext& call) {
  if (call.count() != 2) return makeError(ErrorCode::Value);
  Pairs p = readPairs(call, 0);
  if (p.error) return *p.error;
  double n = double(p.n());
  if (p.n() == 0) {
    // With no pairs, slope, intercept and Rsq give NA and the others Div0. A single pair gives
    // Div0 for every kind except CovarP, which gives 0.
    bool div0 = kind == Two::Correl || kind == Two::CovarP || kind == Two::CovarS || kind == Two::Steyx;
    return makeError(div0 ? ErrorCode::Div0 : ErrorCode::NA);
  }
  switch (kind) {
    case Two::CovarP:
    case Two::CovarS: {
      double d = kind == Two::CovarS ? n - 1 : n;
      if (d <= 0) return makeError(ErrorCode::Div0);
      if (p.nx.scale == 0 || p.ny.scale == 0 || p.sxy == 0) return 0.0;
      double c = (p.sxy / d) * p.nx.scale * p.ny.scale;
      // The first product can overflow although the final result fits; multiplying by the other
      // scale first may keep it in range.
      if (!std::isfinite(c)) c = (p.sxy / d) * p.ny.scale * p.nx.scale;
      return num(c);
    }
    case Two::Correl:
    case Two::Rsq: {
      if (p.n() < 2 || p.sxx <= 0 || p.syy <= 0) return makeError(ErrorCode::Div0);
      // The scales cancel in a correlation, so none are applied. Rounding can push the quotient
      // slightly past 1 or -1, hence the clamp on the next line.
      double r = (p.sxy / std::sqrt(p.sxx)) / std::sqrt(p.syy);
      r = std::min(1.0, std::max(-1.0, r));
      return kind == Two::Rsq ? r * r : r;
    }
    case Two::Slope:
    case Two::Intercept: {
      if (p.n() < 2 || p.sxx <= 0) return makeError(ErrorCode::Div0);
      double slope = slopeOf(p);
      if (kind == Two::Slope) return num(slope);
      // For x {1, 2, 3} and y {5, 7, 9} the base part is 5 - 2 * 1 = 3 and the mean offset is 0.5
      // * 4 - 2 * 0.5 * 2 = 0, so the intercept is 3.
      return num((p.ny.base - slope * p.nx.base) + meanOffset(p, slope));
    }
    case Two::Steyx: {
      if (p.n() < 3 || p.sxx <= 0) return makeError(ErrorCode::Div0);
      // This slope is in scaled units, so the residuals are too; ny.scale is applied once at the
      // end.
      double b = p.sxy / p.sxx;
      std::vector<double> e(p.n());
      double big = 0;
      for (size_t i = 0; i < p.n(); ++i) {
        e[i] = p.ny.centred[i] - b * p.nx.centred[i];
        big = std::max(big, std::fabs(e[i]));
      }
      if (big == 0) return 0.0;
      NeumaierSum s;
      // Dividing by the largest residual keeps tiny residuals from underflowing to 0 when squared;
      // `big` is multiplied back after the root. An exact fit has already returned, so `big` is
      // not 0.
      for (double v : e) s.add((v / big) * (v / big));
      return num(p.ny.scale * big * std::sqrt(s.result() / (n - 2)));
    }
  }
  return makeError(ErrorCode::Value);
}

Value forecast(CallContext& call) {
  if (call.count() != 3) return makeError(ErrorCode::Value);
  NumberOrError q = call.number(0);
  if (!q.ok()) return *q.error;
  Pairs p = readPairs(call, 1);
  if (p.error) return *p.error;
  // One pair gives NA here, whereas the slope function gives Div0 for the same data.
  if (p.n() < 2) return makeError(ErrorCode::NA);
  if (p.sxx <= 0) return makeError(ErrorCode::Div0);
  double slope = slopeOf(p);
  double offset = meanOffset(p, slope);
  // Works from the distance to the first x. With x {1, 2, 3}, y {5, 7, 9} and a query of 4 this is
  // 5 + 2 * (4 - 1) + 0 = 11. If a step overflows, the terms are regrouped around the intercept
  // below.
  double y = p.ny.base + slope * (q.number - p.nx.base) + offset;
  if (!std::isfinite(y)) {
    double intercept = (p.ny.base - slope * p.nx.base) + offset;
    y = intercept + slope * q.number;
  }
  return num(y);
}

// ---- LINEST and TREND ----

struct Observations {
  std::optional<Value> error;
  bool horizontal = false;     // knownY is one row
  size_t cells = 0;            // cells of knownY
  size_t predictors = 0;
  // Per position of knownY: y and the predictors' values (as read, possibly not numbers).
  std::vector<Value> y;
  // After a successful read each inner vector has `cells` entries, so x[j][i] belongs to y[i].
  std::vector<std::vector<Value>> x;  // [predictor][position]
};

Observations readObservations(CallContext& call) {
  Observations o;
  Matrix my = call.matrix(0, true);
  if (my.error) {
    o.error = *my.error;
    return o;
  }
  if ((my.rows != 1 && my.cols != 1) || my.values.size() < 2) {
    o.error = makeError(ErrorCode::NA);
    return o;
  }
  for (const Value& v : my.values)
    if (isError(v)) {
      o.error = v;
      return o;
    }
  o.horizontal = my.rows == 1;
  o.cells = my.values.size();
  o.y = my.values;
  size_t n = o.cells;
  // Omitted x values become 1, 2, ..., n.
  if (!call.present(1)) {
    o.predictors = 1;
    o.x.assign(1, {});
    for (size_t i = 0; i < n; ++i) o.x[0].emplace_back(std::in_place_type<double>, double(i + 1));
    return o;
  }
  Matrix mx = call.matrix(1, true);
  if (mx.error) {
    o.error = *mx.error;
    return o;
  }
  for (const Value& v : mx.values)
    if (isError(v)) {
      o.error = v;
      return o;
    }
  // Tested before the orientation cases, so x with as many cells as y is one predictor whatever
  // its shape, such as a 1x5 row against a 5x1 column.
  if (mx.values.size() == n) {
    o.predictors = 1;
    o.x.assign(1, mx.values);
  } else if (o.horizontal && size_t(mx.cols) == n) {
    // With y in a row, each row of x is a predictor: y of 1x5 and x of 3x5 give three. With y in a
    // column, the columns of x take that role.
    o.predictors = size_t(mx.rows);
    o.x.assign(o.predictors, {});
    for (int32_t r = 0; r < mx.rows; ++r)
      for (int32_t c = 0; c < mx.cols; ++c) o.x[size_t(r)].push_back(mx.at(r, c));
  } else if (!o.horizontal && size_t(mx.rows) == n) {
    o.predictors = size_t(mx.cols);
    o.x.assign(o.predictors, {});
    for (int32_t c = 0; c < mx.cols; ++c)
      for (int32_t r = 0; r < mx.rows; ++r) o.x[size_t(c)].push_back(mx.at(r, c));
  } else {
    o.error = makeError(ErrorCode::NA);
  }
  return o;
}

struct Fitted {
  std::optional<Value> error;
  regression::LeastSquaresFit fit;
};

// A position is left out of the fit if its y or any of its predictors is not a number. The
// Observations stay unchanged, so trendOf can still predict at positions skipped here.
Fitted fitObservations(const Observations& o, bool constant) {
  Fitted out;
  if (o.predictors > 50) {
    out.error = makeError(ErrorCode::Num);
    return out;
  }
  regression::LeastSquaresInput in;
  in.constant = constant;
  in.x.assign(o.predictors, {});
  for (size_t i = 0; i < o.cells; ++i) {
    auto* y = std::get_if<double>(&o.y[i]);
    if (!y) continue;
    bool usable = true;
    for (size_t j = 0; j < o.predictors && usable; ++j) usable = isNumber(o.x[j][i]);
    if (!usable) continue;
    in.y.push_back(*y);
    for (size_t j = 0; j < o.predictors; ++j) in.x[j].push_back(std::get<double>(o.x[j][i]));
  }
  if (in.y.size() < (constant ? 2u : 1u)) {
    out.error = makeError(ErrorCode::NA);
    return out;
  }
  regression::LeastSquaresResult r = regression::fitLeastSquares(in);
  out.error = r.error;
  out.fit = std::move(r.fit);
  return out;
}

// Returns an error value on failure and nullopt on success; `out` receives the default when the
// argument is omitted.
std::optional<Value> readFlag(CallContext& call, size_t i, bool dflt, bool& out) {
  out = dflt;
  if (!call.present(i)) return std::nullopt;
  Value t = truthy(call.scalar(i));
  if (isError(t)) return t;
  out = std::get<bool>(t);
  return std::nullopt;
}

// LOGEST and GROWTH fit the logarithm of y; every numeric y must be positive.
std::optional<Value> logOfY(Observations& o) {
  // Changes y in place and must run before fitObservations. Text and blanks pass through, to be
  // skipped by the fit.
  for (Value& v : o.y) {
    if (auto* d = std::get_if<double>(&v)) {
      if (*d <= 0) return makeError(ErrorCode::Num);
      *d = std::log(*d);
    }
  }
  return std::nullopt;
}

Value linestOf(CallContext& call, bool exponential) {
  if (call.count() < 1 || call.count() > 4) return makeError(ErrorCode::Value);
  Observations o = readObservations(call);
  if (o.error) return *o.error;
  if (exponential) {
    if (auto e = logOfY(o)) return *e;
  }
  bool constant = true, stats = false;
  if (auto e = readFlag(call, 2, true, constant)) return *e;
  if (auto e = readFlag(call, 3, false, stats)) return *e;
  Fitted f = fitObservations(o, constant);
  if (f.error) return *f.error;
  const auto& fit = f.fit;
  size_t p = o.predictors;
  int32_t cols = int32_t(p + 1);
  Value na = makeError(ErrorCode::NA);
  std::vector<Value> out;
  // The exponential fit is linear in ln y, so coefficients and intercept are raised back with exp.
  // The statistics below are left on the log scale.
  auto coefficient = [exponential](double c) { return num(exponential ? std::exp(c) : c); };
  // Coefficients come out last predictor first, then the intercept: for two predictors coef[1],
  // coef[0], intercept. The standard errors must follow the same order to line up.
  for (size_t j = p; j-- > 0;) out.push_back(coefficient(fit.coef[j]));
  out.push_back(coefficient(fit.intercept));
  if (!stats) return makeArray(1, cols, std::move(out));
  bool dfOk = fit.df > 0;
  for (size_t j = p; j-- > 0;) out.push_back(dfOk ? num(fit.coefSe[j]) : na);
  out.push_back(constant && dfOk ? num(fit.interceptSe) : na);
  // Writes one full row of `cols` cells, padding with NA after the second; makeArray below is
  // given five rows of that width.
  auto row = [&](Value a, Value b) {
    out.push_back(std::move(a));
    out.push_back(cols > 1 ? std::move(b) : na);
    for (int32_t c = 2; c < cols; ++c) out.push_back(na);
  };
  row(num(fit.rSquared), dfOk ? num(std::sqrt(fit.sse / fit.df)) : na);
  Value fStat = na;
  if (dfOk && fit.acceptedPredictors > 0) {
    // A residual sum of exactly 0 would make the F ratio divide by zero, so that cell holds Num
    // while the rest of the table is kept.
    fStat = fit.sse == 0 ? makeError(ErrorCode::Num)
                         : num((fit.ssreg / double(fit.acceptedPredictors)) / (fit.sse / fit.df));
  }
  row(fStat, fit.df);
  row(num(fit.ssreg), num(fit.sse));
  // One predictor still has two columns, so the second entries above are always kept.
  return makeArray(5, cols, std::move(out));
}

Value linest(CallContext& c) { return linestOf(c, false); }
Value logest(CallContext& c) { return linestOf(c, true); }

Value trendOf(CallContext& call, bool exponential) {
  if (call.count() < 1 || call.count() > 4) return makeError(ErrorCode::Value);
  Observations o = readObservations(call);
  if (o.error) return *o.error;
  if (exponential) {
    if (auto e = logOfY(o)) return *e;
  }
  bool constant = true;
  if (auto e = readFlag(call, 3, true, constant)) return *e;
  Fitted f = fitObservations(o, constant);
  if (f.error) return *f.error;
  const auto& fit = f.fit;
  size_t p = o.predictors;
  // A bad query value yields an error in its own cell only; the other predictions still stand.
  auto predict = [&](const std::vector<Value>& query) -> Value {
    double y = fit.intercept;
    for (size_t j = 0; j < p; ++j) {
      const Value& q = query[j];
      if (isError(q)) return q;
      auto* d = std::get_if<double>(&q);
      if (!d) return makeError(ErrorCode::Value);
      y += fit.coef[j] * *d;
    }
    return num(exponential ? std::exp(y) : y);
  };
  std::vector<Value> out;
  std::vector<Value> query(p);
  // Without new x values, predictions are made at the known ones, in the orientation of knownY.
  if (!call.present(2)) {
    for (size_t i = 0; i < o.cells; ++i) {
      for (size_t j = 0; j < p; ++j) query[j] = o.x[j][i];
      out.push_back(predict(query));
    }
    int32_t n = int32_t(o.cells);
    return o.horizontal ? makeArray(1, n, std::move(out)) : makeArray(n, 1, std::move(out));
  }
  Matrix mx = call.matrix(2, true);
  if (mx.error) return *mx.error;
  if (mx.values.size() > 200000) return makeError(ErrorCode::Num);
  // With one predictor each cell is its own query, so the result takes the shape of the new x
  // range.
  if (p == 1) {
    for (const Value& v : mx.values) {
      query[0] = v;
      out.push_back(predict(query));
    }
    return makeArray(mx.rows, mx.cols, std::move(out));
  }
  // Orientation follows knownY, not the new range: with y in a row and three predictors, a 3x4
  // block gives a 1x4 result.
  if (o.horizontal && size_t(mx.rows) == p) {
    for (int32_t c = 0; c < mx.cols; ++c) {
      for (size_t j = 0; j < p; ++j) query[j] = mx.at(int32_t(j), c);
      out.push_back(predict(query));
    }
    return makeArray(1, mx.cols, std::move(out));
  }
  if (!o.horizontal && size_t(mx.cols) == p) {
    for (int32_t r = 0; r < mx.rows; ++r) {
      for (size_t j = 0; j < p; ++j) query[j] = mx.at(r, int32_t(j));
      out.push_back(predict(query));
    }
    return makeArray(mx.rows, 1, std::move(out));
  }
  return makeError(ErrorCode::NA);
}

Value trend(CallContext& c) { return trendOf(c, false); }
Value growth(CallContext& c) { return trendOf(c, true); }

}  // namespace

// Some names share one implementation, so a change to it affects both: CORREL with PEARSON, COVAR
// with COVARIANCE.P, and FORECAST with FORECAST.LINEAR.
void registerRegressionFunctions(FunctionRegistry& r) {
  r.add("CORREL", twoVariable<Two::Correl>);
  r.add("PEARSON", twoVariable<Two::Correl>);
  r.add("COVAR", twoVariable<Two::CovarP>);
  r.add("COVARIANCE.P", twoVariable<Two::CovarP>);
  r.add("COVARIANCE.S", twoVariable<Two::CovarS>);
  r.add("SLOPE", twoVariable<Two::Slope>);
  r.add("INTERCEPT", twoVariable<Two::Intercept>);
  r.add("RSQ", twoVariable<Two::Rsq>);
  r.add("STEYX", twoVariable<Two::Steyx>);
  r.add("FORECAST", forecast);
  r.add("FORECAST.LINEAR", forecast);
  r.add("TREND", trend);
  r.add("LINEST", linest);
  r.add("LOGEST", logest);
  r.add("GROWTH", growth);
}

}  // namespace tavro
