/*
 * Fits y to the predictor columns in two stages. A Gram-Schmidt pass first decides which columns
 * are independent enough to keep, then Householder QR on the kept columns gives the coefficients
 * by back substitution. The triangular factor is used again for the standard errors, and the
 * results are written back to the predictors' original positions, with zeros for rejected ones.
 * Sums go through NeumaierSum to limit rounding loss. Bad sizes, non-finite data and a failed
 * solve all leave through the same #NUM! result.
 */
#include "functions/least_squares.hpp"

#include <cmath>

#include "functions/numeric.hpp"

namespace tavro::regression {

namespace {

double dot(const std::vector<double>& a, const std::vector<double>& b) {
  NeumaierSum s;
  for (size_t i = 0; i < a.size(); ++i) s.add(a[i] * b[i]);
  return s.result();
}

double norm(const std::vector<double>& a) {
  // Scaled to avoid overflow of the squares.
  double big = 0;
  for (double v : a) big = std::max(big, std::fabs(v));
  // An all-zero vector ends here, as the scaling below would divide by zero. For (3, 4) big is 4,
  // the scaled squares add up to 1.5625 and the result is 4 * 1.25 = 5.
  if (big == 0) return 0;
  NeumaierSum s;
  for (double v : a) s.add((v / big) * (v / big));
  return big * std::sqrt(s.result());
}

LeastSquaresResult fail() {
  LeastSquaresResult r;
  r.error = makeError(ErrorCode::Num);
  return r;
}

}  // namespace

LeastSquaresResult fitLeastSquares(const LeastSquaresInput& in) {
  size_t n = in.y.size();
  size_t p = in.x.size();
  // Bounds the work before any column is copied: at most 50 predictors and 200000 values, y
  // included.
  if (p > 50 || n * (p + 1) > 200000) return fail();
  for (double v : in.y)
    if (!std::isfinite(v)) return fail();
  for (const auto& col : in.x) {
    if (col.size() != n) return fail();
    for (double v : col)
      if (!std::isfinite(v)) return fail();
  }

  // Rank detection: constant first, then predictors in order; Gram-Schmidt applied twice.
  std::vector<std::vector<double>> basis;
  std::vector<bool> accepted(p, false);
  // Keeps a column if something is left of it once its projections on the accepted ones are
  // removed. The second pass clears what rounding left behind in the first. The limit is relative
  // to the column's own length, so the units of a predictor don't matter.
  auto tryAccept = [&](const std::vector<double>& column) {
    double original = norm(column);
    if (original == 0) return false;
    std::vector<double> v = column;
    for (int pass = 0; pass < 2; ++pass)
      for (const auto& q : basis) {
        double proj = dot(q, v);
        for (size_t i = 0; i < n; ++i) v[i] -= proj * q[i];
      }
    double rest = norm(v);
    if (!(rest > 1e-11 * original)) return false;
    for (double& e : v) e /= rest;
    basis.push_back(std::move(v));
    return true;
  };
  // With the constant first in the basis, a predictor that has one value throughout is the one
  // rejected, not the intercept.
  if (in.constant && !tryAccept(std::vector<double>(n, 1.0))) return fail();
  for (size_t j = 0; j < p; ++j) accepted[j] = tryAccept(in.x[j]);
  if (basis.empty()) return fail();

  // Design matrix: accepted predictors in order, the constant column last.
  std::vector<size_t> predictorOf;
  std::vector<std::vector<double>> a;
  for (size_t j = 0; j < p; ++j)
    if (accepted[j]) {
      predictorOf.push_back(j);
      a.push_back(in.x[j]);
    }
  if (in.constant) a.emplace_back(n, 1.0);
  size_t k = a.size();
  if (n < k) return fail();
  std::vector<double> fullNorm(k);
  for (size_t j = 0; j < k; ++j) fullNorm[j] = norm(a[j]);

  // Householder QR, applied to y as well.
  std::vector<double> qty = in.y;
  std::vector<std::vector<double>> r(k, std::vector<double>(k, 0.0));
  for (size_t j = 0; j < k; ++j) {
    // Only rows j and below take part, as the rows above already hold finished parts of R.
    std::vector<double> tail(a[j].begin() + long(j), a[j].end());
    double alpha = norm(tail);
    if (!(alpha > 1e-12 * fullNorm[j])) return fail();
    // Alpha takes the sign opposite to the diagonal element, so that the subtraction in v[0] adds
    // magnitudes and loses no digits.
    if (a[j][j] > 0) alpha = -alpha;
    std::vector<double> v = tail;
    v[0] -= alpha;
    double vnorm2 = dot(v, v);
    auto reflect = [&](std::vector<double>& col) {
      if (vnorm2 == 0) return;
      NeumaierSum s;
      for (size_t i = 0; i < v.size(); ++i) s.add(v[i] * col[j + i]);
      double f = 2 * s.result() / vnorm2;
      for (size_t i = 0; i < v.size(); ++i) col[j + i] -= f * v[i];
    };
    for (size_t c = j; c < k; ++c) reflect(a[c]);
    reflect(qty);
    if (!(std::fabs(a[j][j]) > 1e-12 * fullNorm[j])) return fail();
    // Row j is final now, because later reflections start at row j + 1.
    for (size_t c = j; c < k; ++c) r[j][c] = a[c][j];
  }
  std::vector<double> b(k, 0.0);
  // Back substitution from the last row up, each step using the coefficients already found below
  // it.
  for (size_t i = k; i-- > 0;) {
    double s = qty[i];
    for (size_t c = i + 1; c < k; ++c) s -= r[i][c] * b[c];
    b[i] = s / r[i][i];
  }
  for (double v : b)
    if (!std::isfinite(v)) return fail();

  // Sums of squares.
  NeumaierSum ySum, y2Sum;
  for (double v : in.y) {
    ySum.add(v);
    y2Sum.add(v * v);
  }
  // Without a constant the sums of squares are taken about zero instead of the mean.
  double yMean = in.constant ? ySum.result() / double(n) : 0;
  NeumaierSum sse, ssreg, sst;
  for (size_t i = 0; i < n; ++i) {
    double fitted = 0;
    for (size_t j = 0; j < k; ++j) {
      double xv = (in.constant && j == k - 1) ? 1.0 : in.x[predictorOf[j]][i];
      fitted += b[j] * xv;
    }
    double e = in.y[i] - fitted;
    sse.add(e * e);
    ssreg.add((fitted - yMean) * (fitted - yMean));
    sst.add((in.y[i] - yMean) * (in.y[i] - yMean));
  }
  LeastSquaresResult out;
  LeastSquaresFit& fit = out.fit;
  fit.sse = sse.result();
  // A residue this small against the squares of y is rounding noise and is set to exactly 0, which
  // the rSquared case below tests for.
  if (fit.sse <= 1e-24 * std::max(1.0, y2Sum.result())) fit.sse = 0;
  fit.ssreg = ssreg.result();
  double total = sst.result();
  if (total == 0) fit.rSquared = fit.sse == 0 ? 1 : 0;
  else fit.rSquared = std::min(1.0, std::max(0.0, 1 - fit.sse / total));
  fit.df = double(n) - double(k);
  fit.acceptedPredictors = predictorOf.size();

  // Standard errors: sqrt(SSE / df) times the column norms of R^-T (the row norms of R^-1).
  std::vector<double> seFactor(k, 0.0);
  {
    std::vector<std::vector<double>> inv(k, std::vector<double>(k, 0.0));
    for (size_t c = 0; c < k; ++c) {
      for (size_t i = k; i-- > 0;) {
        double s = i == c ? 1.0 : 0.0;
        for (size_t m = i + 1; m < k; ++m) s -= r[i][m] * inv[m][c];
        inv[i][c] = s / r[i][i];
      }
    }
    for (size_t i = 0; i < k; ++i) seFactor[i] = norm(inv[i]);
  }
  // With no degrees of freedom left the standard errors become 0 instead of a division by zero.
  double sigma = fit.df > 0 ? std::sqrt(fit.sse / fit.df) : 0;
  fit.coef.assign(p, 0.0);
  fit.coefSe.assign(p, 0.0);
  for (size_t j = 0; j < predictorOf.size(); ++j) {
    fit.coef[predictorOf[j]] = b[j];
    fit.coefSe[predictorOf[j]] = sigma * seFactor[j];
  }
  if (in.constant) {
    fit.intercept = b[k - 1];
    fit.interceptSe = sigma * seFactor[k - 1];
  }
  return out;
}

}  // namespace tavro::regression
