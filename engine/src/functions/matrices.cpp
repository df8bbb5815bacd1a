// Family: matrix functions MMULT, MINVERSE, MDETERM and MUNIT.
#include <cmath>

#include "functions/families.hpp"
#include "functions/numeric.hpp"

namespace tavro {

namespace {

// Turns matrix arguments into row-major arrays of doubles, computes on them and returns an array
// or a single value. Products are built cell by cell with compensated sums, while the determinant
// and the inverse share one elimination that overwrites its input. The determinant needs only the
// sign and logarithm gathered there; the inverse also reads the pivots left on the diagonal. A
// failed read carries its error inside the matrix, so callers test that before they touch the
// numbers.
constexpr size_t kMaxElements = 40000;
constexpr int32_t kMaxSquare = 200;

// When error is set the numbers must not be used, since reading may have stopped halfway.
struct NumMatrix {
  std::optional<Value> error;
  int32_t rows = 0, cols = 0;
  std::vector<double> v;  // row-major
  double& at(int32_t r, int32_t c) { return v[size_t(r) * size_t(cols) + size_t(c)]; }
};

// Only numbers are accepted: an error element is the result, any other non-number "#VALUE!".
NumMatrix readNumbers(CallContext& call, size_t i) {
  NumMatrix m;
  Matrix mv = call.matrix(i, true);
  if (mv.error) {
    m.error = *mv.error;
    return m;
  }
  // at() does no bounds check, so the element count must equal rows times columns before anything
  // is indexed.
  if (mv.rows < 1 || mv.cols < 1 || mv.values.size() > kMaxElements ||
      mv.values.size() != size_t(mv.rows) * size_t(mv.cols)) {
    m.error = makeError(ErrorCode::Value);
    return m;
  }
  m.rows = mv.rows;
  m.cols = mv.cols;
  m.v.reserve(mv.values.size());
  for (const Value& e : mv.values) {
    if (isError(e)) {
      m.error = e;
      return m;
    }
    auto* d = std::get_if<double>(&e);
    if (!d || !std::isfinite(*d)) {
      m.error = makeError(ErrorCode::Value);
      return m;
    }
    m.v.push_back(*d);
  }
  return m;
}

Value mmult(CallContext& call) {
  if (call.count() != 2) return makeError(ErrorCode::Value);
  NumMatrix a = readNumbers(call, 0);
  if (a.error) return *a.error;
  NumMatrix b = readNumbers(call, 1);
  if (b.error) return *b.error;
  // The result has its own cap: 300x1 times 1x300 has small inputs but would need 90000 cells, so
  // it gives "#VALUE!".
  if (a.cols != b.rows || size_t(a.rows) * size_t(b.cols) > kMaxElements) return makeError(ErrorCode::Value);
  std::vector<Value> out;
  out.reserve(size_t(a.rows) * size_t(b.cols));
  for (int32_t r = 0; r < a.rows; ++r)
    for (int32_t c = 0; c < b.cols; ++c) {
      NeumaierSum s;
      for (int32_t k = 0; k < a.cols; ++k) s.add(a.at(r, k) * b.at(k, c));
      double x = s.result();
      // An overflow marks only its own cell with "#NUM!"; the other cells keep their numbers.
      out.push_back(std::isfinite(x) ? Value(x) : makeError(ErrorCode::Num));
    }
  return makeArray(a.rows, b.cols, std::move(out));
}

// Reads a square matrix for MDETERM and MINVERSE.
NumMatrix readSquare(CallContext& call) {
  NumMatrix m;
  if (call.count() != 1) {
    m.error = makeError(ErrorCode::Value);
    return m;
  }
  m = readNumbers(call, 0);
  if (m.error) return m;
  if (m.rows != m.cols) m.error = makeError(ErrorCode::Value);
  else if (m.rows > kMaxSquare) m.error = makeError(ErrorCode::Num);
  return m;
}

// Gaussian elimination with scaled partial pivoting on `m`, applying the same row operations
// to `extra` (the identity for the inverse). False when the matrix is singular.
struct Elimination {
  bool singular = false;
  double sign = 1;
  double logSum = 0;
};

// Without `extra`, m ends up upper triangular; with it, m ends up diagonal but not scaled to ones.
// On a singular matrix it returns early, leaving m half reduced and sign and logSum incomplete.
Elimination eliminate(NumMatrix& m, NumMatrix* extra) {
  Elimination out;
  int32_t n = m.rows;
  std::vector<double> scale(size_t(n), 0.0);
  for (int32_t r = 0; r < n; ++r) {
    for (int32_t c = 0; c < n; ++c) scale[size_t(r)] = std::max(scale[size_t(r)], std::fabs(m.at(r, c)));
    // A row of zeros is singular already, and stopping here keeps the pivot search from dividing
    // by zero.
    if (scale[size_t(r)] == 0) {
      out.singular = true;
      return out;
    }
  }
  auto swapRows = [](NumMatrix& a, int32_t r1, int32_t r2) {
    for (int32_t c = 0; c < a.cols; ++c) std::swap(a.at(r1, c), a.at(r2, c));
  };
  for (int32_t col = 0; col < n; ++col) {
    int32_t pivot = col;
    double best = -1;
    for (int32_t r = col; r < n; ++r) {
      // Candidates are compared relative to the largest entry of their row. With rows {1, 10000}
      // and {1, 1} the ratios are 0.0001 and 1, so the second row becomes the pivot.
      double rel = std::fabs(m.at(r, col)) / scale[size_t(r)];
      if (rel > best) {
        best = rel;
        pivot = r;
      }
    }
    // Written as a negation so that NaN ratios, which leave best at -1, also count as singular.
    if (!(best > 1e-14)) {
      out.singular = true;
      return out;
    }
    if (pivot != col) {
      swapRows(m, pivot, col);
      if (extra) swapRows(*extra, pivot, col);
      // The scale belongs to the row, so it has to move along with it.
      std::swap(scale[size_t(pivot)], scale[size_t(col)]);
      out.sign = -out.sign;
    }
    double p = m.at(col, col);
    if (p < 0) out.sign = -out.sign;
    // Summing logarithms keeps a long product of pivots from overflowing or underflowing midway;
    // the sign is tracked apart because the logarithm takes the absolute value.
    out.logSum += std::log(std::fabs(p));
    // Gauss-Jordan for the inverse clears the column above the pivot as well.
    int32_t startRow = extra ? 0 : col + 1;
    for (int32_t r = startRow; r < n; ++r) {
      if (r == col) continue;
      double f = m.at(r, col) / p;
      if (f == 0) continue;
      // The pivot row is already zero left of col, so m can start there; `extra` has no such zeros
      // and needs its full width.
      for (int32_t c = col; c < n; ++c) m.at(r, c) -= f * m.at(col, c);
      if (extra)
        for (int32_t c = 0; c < n; ++c) extra->at(r, c) -= f * extra->at(col, c);
    }
  }
  return out;
}

Value mdeterm(CallContext& call) {
  NumMatrix m = readSquare(call);
  if (m.error) return *m.error;
  // A single element is returned exactly, without the rounding of a logarithm and exponential.
  if (m.rows == 1) return m.v[0];
  Elimination e = eliminate(m, nullptr);
  if (e.singular) return 0.0;
  // For {{0, 2}, {3, 4}} the rows are swapped, giving sign -1 and pivots 3 and 2, so the result is
  // -exp(ln 3 + ln 2), about -6.
  double d = e.sign * std::exp(e.logSum);
  if (!std::isfinite(d)) return makeError(ErrorCode::Num);
  return d;
}

Value minverse(CallContext& call) {
  NumMatrix m = readSquare(call);
  if (m.error) return *m.error;
  int32_t n = m.rows;
  NumMatrix inv;
  inv.rows = inv.cols = n;
  inv.v.assign(size_t(n) * size_t(n), 0.0);
  for (int32_t i = 0; i < n; ++i) inv.at(i, i) = 1;
  Elimination e = eliminate(m, &inv);
  if (e.singular) return makeError(ErrorCode::Num);
  std::vector<Value> out;
  out.reserve(inv.v.size());
  for (int32_t r = 0; r < n; ++r) {
    // Elimination leaves the pivots undivided, so each row of the inverse is divided by its own
    // pivot here.
    double p = m.at(r, r);
    for (int32_t c = 0; c < n; ++c) {
      double x = inv.at(r, c) / p;
      if (!std::isfinite(x)) return makeError(ErrorCode::Num);
      // The comparison also holds for negative zero, which is stored as plain zero.
      out.emplace_back(std::in_place_type<double>, x == 0 ? 0.0 : x);
    }
  }
  return makeArray(n, n, std::move(out));
}

Value munit(CallContext& call) {
  if (call.count() != 1) return makeError(ErrorCode::Value);
  NumberOrError nArg = call.number(0);
  if (!nArg.ok()) return *nArg.error;
  double n = nArg.number;
  if (!(n >= 1) || n != std::floor(n)) return makeError(ErrorCode::Value);
  // Tested in double before the cast, so the size fits an int32_t: 200 passes, 201 gives 40401
  // elements and "#NUM!".
  if (n * n > double(kMaxElements)) return makeError(ErrorCode::Num);
  int32_t size = int32_t(n);
  std::vector<Value> out(size_t(size) * size_t(size), Value(0.0));
  for (int32_t i = 0; i < size; ++i) out[size_t(i) * size_t(size) + size_t(i)] = 1.0;
  return makeArray(size, size, std::move(out));
}

}  // namespace

void registerMatrixFunctions(FunctionRegistry& r) {
  r.add("MMULT", mmult);
  r.add("MINVERSE", minverse);
  r.add("MDETERM", mdeterm);
  r.add("MUNIT", munit);
}

}  // namespace tavro
