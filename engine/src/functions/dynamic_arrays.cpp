// Family: dynamic arrays. Every function builds a new array value from the matrix views of its
// arguments; results are limited to the engine's 200000-cell range size.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "functions/families.hpp"
#include "tavro/text_case.hpp"

namespace tavro {

namespace {

// Builds the array-shaping worksheet functions: generating, reordering, selecting, joining and
// reflowing cells, each registered under its sheet name at the end. A function reads its
// arguments, returns an error as soon as one turns up, checks sizes, then fills a row-by-row list
// of values that in nearly every case goes through fromRows. Several functions have a single
// row-wise body for both directions: they transpose the input, work on rows and transpose the
// result back. Counts and positions given as arguments are range-checked as doubles before they
// are narrowed to integers. No state is kept between calls.
Value valueError() { return makeError(ErrorCode::Value); }
Value naError() { return makeError(ErrorCode::NA); }

// Multiplying as doubles keeps two large dimensions from overflowing an integer before the
// comparison. A result of exactly kMaxRangeCells cells is still allowed.
bool tooBig(double rows, double cols) { return rows * cols > double(kMaxRangeCells); }

// The matrix view of an argument; a lone error value is returned as the function's result.
bool readMatrix(CallContext& call, size_t i, Matrix& m, Value& error, bool distinguishBlank = false) {
  const Value& a = call.arg(i);
  // Only a lone error stops the read here. Errors inside a range or array stay in the matrix as
  // cells, so each function decides what to do with them.
  if (!isRange(a) && !isArray(a) && isError(a)) {
    error = a;
    return false;
  }
  m = call.matrix(i, distinguishBlank);
  if (m.error) {
    error = *m.error;
    return false;
  }
  return true;
}

// Declares var in the caller's scope and returns from the calling function on error. The temporary
// error sits in an inner block, so one function can use the macro several times without a name
// clash.
#define TRY_MATRIX(var, i)                                   \
  Matrix var;                                                \
  {                                                          \
    Value matrixError;                                       \
    if (!readMatrix(call, i, var, matrixError)) return matrixError; \
  }

// The whole number stays a double so that callers can compare it with limits before casting; v
// means nothing when error is set.
struct Int {
  double v = 0;
  std::optional<Value> error;
};
Int intArg(CallContext& call, size_t i, double dflt) {
  NumberOrError n = call.number(i, dflt);
  if (!n.ok()) return {0, *n.error};
  // Truncates toward zero: 2.9 becomes 2, -1.5 becomes -1 and 0.5 becomes 0, which the callers'
  // range checks then see.
  return {std::trunc(n.number), std::nullopt};
}
// Expands to two statements, so it has to stand inside a braced block and not as the bare body of
// an if. Both var and the early return belong to the calling function.
#define TRY_INT(var, i, dflt)          \
  Int var = intArg(call, i, dflt);     \
  if (var.error) return *var.error;

Value fromRows(int32_t rows, int32_t cols, std::vector<Value> values) {
  // Blank cells become empty texts, so a result array holds no blanks. Code that has to tell
  // blanks apart must do so before calling this.
  for (Value& v : values)
    if (isBlank(v)) v = std::string();
  return makeArray(rows, cols, std::move(values));
}

Matrix transposed(const Matrix& m) {
  Matrix t;
  t.rows = m.cols;
  t.cols = m.rows;
  t.values.reserve(m.values.size());
  // Walks the source column by column, which yields the target's values in row order. A 2x3 matrix
  // 1 2 3 / 4 5 6 becomes the list 1 4 2 5 3 6 with 3 rows and 2 columns.
  for (int32_t c = 0; c < m.cols; ++c)
    for (int32_t r = 0; r < m.rows; ++r) t.values.push_back(m.at(r, c));
  return t;
}

Value sequenceFn(CallContext& call) {
  TRY_INT(rows, 0, 1);
  TRY_INT(cols, 1, 1);
  NumberOrError start = call.number(2, 1), step = call.number(3, 1);
  if (!start.ok()) return *start.error;
  if (!step.ok()) return *step.error;
  // The negated comparisons also reject NaN. Once this passes, both dimensions are at least 1 and
  // their product is within the limit, so the casts below fit.
  if (!(rows.v >= 1) || !(cols.v >= 1) || tooBig(rows.v, cols.v)) return makeError(ErrorCode::Num);
  std::vector<Value> out;
  size_t n = size_t(rows.v * cols.v);
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    // Computed from the index and not by repeated addition, so rounding errors do not build up.
    // Values run along the rows: SEQUENCE(2,3) gives 1 2 3 and then 4 5 6.
    double v = start.number + double(i) * step.number;
    if (!std::isfinite(v)) return makeError(ErrorCode::Num);
    out.push_back(v);
  }
  return makeArray(int32_t(rows.v), int32_t(cols.v), std::move(out));
}

Value transposeFn(CallContext& call) {
  TRY_MATRIX(m, 0);
  Matrix t = transposed(m);
  return fromRows(t.rows, t.cols, std::move(t.values));
}

// UNIQUE's identity of a value: texts without case, other values by kind and value.
void appendIdentity(std::string& key, const Value& v) {
  // The kind letter keeps number 1 ("n1") apart from text "1" ("t1"), while a blank is tagged as
  // text. Negative zero is folded into 0 so that both give the same key.
  std::string part;
  if (isError(v)) part = "e" + std::string(errorText(v));
  else if (isText(v) || isBlank(v)) part = "t" + toLowerText(toText(v));
  else if (auto* d = std::get_if<double>(&v)) part = "n" + toText(*d == 0 ? 0.0 : *d);
  else if (auto* b = std::get_if<bool>(&v)) part = *b ? "l1" : "l0";
  // The length prefix keeps joined cells unambiguous: "a","b" gives 2:ta2:tb, while "ab","" gives
  // 3:tab1:t. Without it, a text containing the tag letters could make two different rows share a
  // key.
  key += std::to_string(part.size());
  key += ':';
  key += part;
}

Value uniqueFn(CallContext& call) {
  TRY_MATRIX(m0, 0);
  Value byColV = call.present(1) ? truthy(call.scalar(1)) : Value(false);
  if (isError(byColV)) return byColV;
  Value onceV = call.present(2) ? truthy(call.scalar(2)) : Value(false);
  if (isError(onceV)) return onceV;
  bool byCol = std::get<bool>(byColV), once = std::get<bool>(onceV);
  // When comparing columns, each one becomes a row here and the rest of the function sees only
  // rows. In the other case m0 has been moved from and must not be read again.
  Matrix m = byCol ? transposed(m0) : std::move(m0);
  std::vector<std::string> keys(size_t(m.rows));
  std::unordered_map<std::string, int32_t> counts;
  for (int32_t r = 0; r < m.rows; ++r) {
    for (int32_t c = 0; c < m.cols; ++c) appendIdentity(keys[size_t(r)], m.at(r, c));
    // Counting has to finish for all rows before any is kept, because the exactly-once mode needs
    // to know about later duplicates.
    ++counts[keys[size_t(r)]];
  }
  std::vector<Value> out;
  int32_t kept = 0;
  std::unordered_map<std::string, bool> seen;
  for (int32_t r = 0; r < m.rows; ++r) {
    const std::string& k = keys[size_t(r)];
    // In once mode, rows whose key occurs more than once are dropped entirely; otherwise the first
    // occurrence is kept. For a, b, A the default gives a, b and once mode gives b.
    if (once ? counts[k] != 1 : !seen.emplace(k, true).second) continue;
    for (int32_t c = 0; c < m.cols; ++c) out.push_back(m.at(r, c));
    ++kept;
  }
  if (!byCol) return fromRows(kept, m.cols, std::move(out));
  // The kept lines are still rows of the transposed matrix, so they are turned back into columns.
  Matrix k;
  k.rows = kept;
  k.cols = m.cols;
  k.values = std::move(out);
  Matrix t = transposed(k);
  return fromRows(t.rows, t.cols, std::move(t.values));
}

// SORT's order: numbers numerically when both read as finite numbers and neither is empty,
// otherwise lower-cased texts.
int sortCompare(const Value& a, const Value& b) {
  // Empty values are kept out of the numeric comparison and compared as text, where an empty
  // string comes before any non-empty one.
  bool emptyA = isBlank(a) || (isText(a) && std::get<std::string>(a).empty());
  bool emptyB = isBlank(b) || (isText(b) && std::get<std::string>(b).empty());
  if (!emptyA && !emptyB) {
    auto x = plainNumber(a), y = plainNumber(b);
    // Numeric order puts 2 before 10; the text comparison below would put "10" before "2".
    if (x && y && std::isfinite(*x) && std::isfinite(*y)) return *x < *y ? -1 : *x > *y ? 1 : 0;
  }
  std::string s = toLowerText(toText(a)), t = toLowerText(toText(b));
  return s < t ? -1 : s > t ? 1 : 0;
}

Value sortFn(CallContext& call) {
  TRY_MATRIX(m0, 0);
  TRY_INT(index, 1, 1);
  TRY_INT(order, 2, 1);
  Value byColV = call.present(3) ? truthy(call.scalar(3)) : Value(false);
  if (isError(byColV)) return byColV;
  bool byCol = std::get<bool>(byColV);
  Matrix m = byCol ? transposed(m0) : std::move(m0);
  // The index is checked after the transposition, so when sorting by column it selects a row of
  // the original input. It is 1-based; order must be 1 or -1.
  if ((order.v != 1 && order.v != -1) || index.v < 1 || index.v > m.cols) return valueError();
  int32_t k = int32_t(index.v) - 1;
  // Sorts row numbers instead of rows, so whole rows are copied once, after the order is known.
  std::vector<int32_t> rows(size_t(m.rows));
  std::iota(rows.begin(), rows.end(), 0);
  std::stable_sort(rows.begin(), rows.end(), [&](int32_t x, int32_t y) {
    const Value& a = m.at(x, k);
    const Value& b = m.at(y, k);
    bool ea = isError(a), eb = isError(b);
    if (ea || eb) return !ea && eb;  // errors after everything else, in both orders
    int c = sortCompare(a, b);
    // Descending order swaps the test instead of reversing the result, so rows with equal keys
    // keep their input order in both directions.
    return order.v == 1 ? c < 0 : c > 0;
  });
  Matrix out;
  out.rows = m.rows;
  out.cols = m.cols;
  for (int32_t r : rows)
    for (int32_t c = 0; c < m.cols; ++c) out.values.push_back(m.at(r, c));
  if (byCol) out = transposed(out);
  return fromRows(out.rows, out.cols, std::move(out.values));
}

Value sortbyFn(CallContext& call) {
  if (call.count() < 2) return valueError();
  TRY_MATRIX(m, 0);
  std::vector<std::vector<Value>> keys;
  std::vector<int> orders;
  // Arguments after the first come in pairs of key and order, with the first key having the
  // highest priority.
  for (size_t i = 1; i < call.count(); i += 2) {
    Matrix k;
    Value e;
    if (!readMatrix(call, i, k, e)) return e;
    // A key may be a column or a row, as long as it has one cell per row of the data. Either shape
    // is a single line, so its values can be indexed directly by row number.
    bool column = k.cols == 1 && k.rows == m.rows;
    bool row = k.rows == 1 && k.cols == m.rows;
    if (!column && !row) return valueError();
    TRY_INT(order, i + 1, 1);
    if (order.v != 1 && order.v != -1) return valueError();
    keys.push_back(std::move(k.values));
    orders.push_back(int(order.v));
  }
  std::vector<int32_t> rows(size_t(m.rows));
  std::iota(rows.begin(), rows.end(), 0);
  std::stable_sort(rows.begin(), rows.end(), [&](int32_t x, int32_t y) {
    for (size_t k = 0; k < keys.size(); ++k) {
      // The comparison gives -1, 0 or 1, so multiplying by the order flips it for descending keys.
      // A later key is consulted only when all earlier ones tie.
      int c = sortCompare(keys[k][size_t(x)], keys[k][size_t(y)]) * orders[k];
      if (c != 0) return c < 0;
    }
    return false;
  });
  std::vector<Value> out;
  out.reserve(m.values.size());
  for (int32_t r : rows)
    for (int32_t c = 0; c < m.cols; ++c) out.push_back(m.at(r, c));
  return fromRows(m.rows, m.cols, std::move(out));
}

Value filterFn(CallContext& call) {
  if (call.count() < 2) return valueError();
  TRY_MATRIX(m, 0);
  TRY_MATRIX(inc, 1);
  int64_t len = int64_t(inc.values.size());
  bool line = inc.rows == 1 || inc.cols == 1;
  bool byRows;
  // Rows are tested first, so a line of 3 conditions on a 3x3 matrix filters rows. A condition
  // that is neither a single row nor a single column is rejected.
  if (line && len == m.rows) byRows = true;
  else if (line && len == m.cols) byRows = false;
  else return valueError();
  std::vector<bool> keep(static_cast<size_t>(len));
  int32_t kept = 0;
  for (int64_t i = 0; i < len; ++i) {
    Value t = truthy(inc.values[size_t(i)]);
    // One condition that cannot be read as true or false fails the whole call, even if other lines
    // would be kept.
    if (isError(t)) return t;
    keep[size_t(i)] = std::get<bool>(t);
    kept += keep[size_t(i)];
  }
  // With nothing kept there is no array to build, so the third argument is returned as a single
  // value, or #N/A when it is absent.
  if (kept == 0) return call.present(2) ? call.scalar(2) : naError();
  std::vector<Value> out;
  for (int32_t r = 0; r < m.rows; ++r) {
    if (byRows && !keep[size_t(r)]) continue;
    for (int32_t c = 0; c < m.cols; ++c)
      if (byRows || keep[size_t(c)]) out.push_back(m.at(r, c));
  }
  return byRows ? fromRows(kept, m.cols, std::move(out)) : fromRows(m.rows, kept, std::move(out));
}

// Lines [from, to) kept by TAKE or DROP along one axis of size n.
bool takeRange(double k, int32_t n, bool take, int32_t& from, int32_t& to) {
  // With n = 5: TAKE 2 gives [0,2), TAKE -2 gives [3,5), DROP 2 gives [2,5) and DROP -2 gives
  // [0,3). Counts are capped at n while still doubles, so a huge count cannot overflow the cast.
  if (take) {
    if (k == 0) return false;
    double cnt = std::min(std::fabs(k), double(n));
    from = k > 0 ? 0 : n - int32_t(cnt);
    to = k > 0 ? int32_t(cnt) : n;
  } else {
    double cnt = std::min(std::fabs(k), double(n));
    from = k >= 0 ? int32_t(cnt) : 0;
    to = k >= 0 ? n : n - int32_t(cnt);
  }
  // False means that nothing is left on this axis, as with DROP 9 on 5 lines; the caller turns it
  // into an error.
  return to > from;
}

Value takeDrop(CallContext& call, bool take) {
  if (call.count() < 2) return valueError();
  TRY_MATRIX(m, 0);
  int32_t r0 = 0, r1 = m.rows, c0 = 0, c1 = m.cols;
  // An axis whose argument is absent keeps its full extent.
  if (call.present(1)) {
    TRY_INT(rows, 1, 0);
    if (!takeRange(rows.v, m.rows, take, r0, r1)) return valueError();
  }
  if (call.present(2)) {
    TRY_INT(cols, 2, 0);
    if (!takeRange(cols.v, m.cols, take, c0, c1)) return valueError();
  }
  if (r1 <= r0 || c1 <= c0) return valueError();
  std::vector<Value> out;
  for (int32_t r = r0; r < r1; ++r)
    for (int32_t c = c0; c < c1; ++c) out.push_back(m.at(r, c));
  return fromRows(r1 - r0, c1 - c0, std::move(out));
}
Value takeFn(CallContext& call) { return takeDrop(call, true); }
Value dropFn(CallContext& call) { return takeDrop(call, false); }

Value chooseLines(CallContext& call, bool columns) {
  if (call.count() < 2) return valueError();
  TRY_MATRIX(m0, 0);
  // Choosing columns is choosing rows of the transposed matrix, so m.rows below is the number of
  // selectable lines in both cases.
  Matrix m = columns ? transposed(m0) : std::move(m0);
  std::vector<int32_t> picks;
  for (size_t i = 1; i < call.count(); ++i) {
    RangeRead read = call.sparse(i);
    if (!read.ok()) return *read.error;
    for (const Value& v : read.values) {
      NumberOrError n = toNumberOrError(v);
      if (!n.ok()) return *n.error;
      double k = std::trunc(n.number);
      if (k == 0 || std::fabs(k) > m.rows) return valueError();
      // Positions are 1-based, and negative ones count from the end: with 4 lines, 1 gives index 0
      // and -1 gives index 3. Order and repeats are preserved.
      picks.push_back(k > 0 ? int32_t(k) - 1 : m.rows + int32_t(k));
    }
  }
  // Repeated picks can make the result larger than the input, so its size is checked again.
  if (tooBig(double(picks.size()), m.cols)) return valueError();
  Matrix out;
  out.rows = int32_t(picks.size());
  out.cols = m.cols;
  for (int32_t r : picks)
    for (int32_t c = 0; c < m.cols; ++c) out.values.push_back(m.at(r, c));
  if (columns) out = transposed(out);
  return fromRows(out.rows, out.cols, std::move(out.values));
}
Value choosecolsFn(CallContext& call) { return chooseLines(call, true); }
Value chooserowsFn(CallContext& call) { return chooseLines(call, false); }

Value stack(CallContext& call, bool horizontal) {
  if (call.count() < 1) return valueError();
  std::vector<Matrix> parts;
  int32_t across = 0;   // the stacked extent
  int32_t extent = 0;   // the tallest (HSTACK) or widest (VSTACK)
  for (size_t i = 0; i < call.count(); ++i) {
    Matrix m;
    Value e;
    if (!readMatrix(call, i, m, e)) return e;
    // Stacking vertically is done as horizontal stacking of transposed parts, so across adds up
    // heights and extent holds the greatest width.
    if (!horizontal) m = transposed(m);
    across += m.cols;
    extent = std::max(extent, m.rows);
    parts.push_back(std::move(m));
  }
  if (tooBig(across, extent)) return valueError();
  Matrix out;
  out.rows = extent;
  out.cols = across;
  out.values.reserve(size_t(across) * size_t(extent));
  // Parts shorter than extent are filled with #N/A. Joining a 2x1 and a 3x2 part side by side
  // gives 3x3, with #N/A in the first column of the last row.
  for (int32_t r = 0; r < extent; ++r)
    for (const Matrix& m : parts)
      for (int32_t c = 0; c < m.cols; ++c) out.values.push_back(r < m.rows ? m.at(r, c) : naError());
  if (!horizontal) out = transposed(out);
  return fromRows(out.rows, out.cols, std::move(out.values));
}
Value hstackFn(CallContext& call) { return stack(call, true); }
Value vstackFn(CallContext& call) { return stack(call, false); }

Value toLine(CallContext& call, bool column) {
  Matrix m;
  Value e;
  // Asks for blanks to be kept distinct, since the blank filter below depends on isBlank.
  if (!readMatrix(call, 0, m, e, true)) return e;
  TRY_INT(ignore, 1, 0);
  if (ignore.v < 0 || ignore.v > 3) return valueError();
  // Mode 0 keeps everything, 1 drops blanks, 2 drops errors and 3 drops both. An empty text is not
  // a blank here and stays.
  bool dropBlanks = ignore.v == 1 || ignore.v == 3, dropErrors = ignore.v >= 2;
  std::vector<Value> out;
  for (const Value& v : m.values) {
    if (dropBlanks && isBlank(v)) continue;
    if (dropErrors && isError(v)) continue;
    out.push_back(v);
  }
  if (out.empty()) return makeError(ErrorCode::Calc);
  int32_t n = int32_t(out.size());
  return column ? fromRows(n, 1, std::move(out)) : fromRows(1, n, std::move(out));
}
Value tocolFn(CallContext& call) { return toLine(call, true); }
Value torowFn(CallContext& call) { return toLine(call, false); }

Value expandFn(CallContext& call) {
  if (call.count() < 2) return valueError();
  TRY_MATRIX(m, 0);
  // The current size is the default, so an omitted dimension is left unchanged.
  TRY_INT(rows, 1, m.rows);
  TRY_INT(cols, 2, m.cols);
  Value pad = call.present(3) ? call.scalar(3) : naError();
  // The array can only grow: a target smaller than the source is an error, not a cut.
  if (rows.v < m.rows || cols.v < m.cols || rows.v < 1 || cols.v < 1 || tooBig(rows.v, cols.v)) return valueError();
  int32_t nr = int32_t(rows.v), nc = int32_t(cols.v);
  std::vector<Value> out;
  out.reserve(size_t(nr) * size_t(nc));
  for (int32_t r = 0; r < nr; ++r)
    for (int32_t c = 0; c < nc; ++c) out.push_back(r < m.rows && c < m.cols ? m.at(r, c) : pad);
  return fromRows(nr, nc, std::move(out));
}

Value wrap(CallContext& call, bool rowsFirst) {
  if (call.count() < 2) return valueError();
  RangeRead read = call.dense(0);
  if (!read.ok()) return *read.error;
  // An error in the source wins over a bad count, because it is returned before the count is read.
  for (const Value& v : read.values)
    if (isError(v)) return v;
  TRY_INT(count, 1, 0);
  if (count.v < 1) return makeError(ErrorCode::Num);
  if (read.values.empty()) return makeError(ErrorCode::Calc);
  Value pad = call.present(2) ? call.scalar(2) : naError();
  size_t n = read.values.size();
  // Bounds the count before it becomes a size_t, which also keeps the rounding-up sum below from
  // overflowing.
  if (count.v > double(kMaxRangeCells)) return valueError();
  size_t per = size_t(count.v);
  // Rounds up, so a partly filled last line still counts: 5 values at 2 per line need 3 lines, and
  // the sixth cell keeps the pad value.
  size_t lines = (n + per - 1) / per;
  if (tooBig(double(lines), double(per))) return valueError();
  std::vector<Value> out(lines * per, pad);
  for (size_t i = 0; i < n; ++i) {
    size_t line = i / per, pos = i % per;
    if (rowsFirst) out[line * per + pos] = read.values[i];
    else out[pos * lines + line] = read.values[i];
  }
  return rowsFirst ? fromRows(int32_t(lines), int32_t(per), std::move(out))
                   : fromRows(int32_t(per), int32_t(lines), std::move(out));
}
Value wraprowsFn(CallContext& call) { return wrap(call, true); }
Value wrapcolsFn(CallContext& call) { return wrap(call, false); }

#undef TRY_MATRIX
#undef TRY_INT

}  // namespace

// Links the sheet names to their functions; a function that is not added here cannot be reached
// through the registry.
void registerDynamicArrayFunctions(FunctionRegistry& r) {
  r.add("SEQUENCE", sequenceFn);
  r.add("TRANSPOSE", transposeFn);
  r.add("UNIQUE", uniqueFn);
  r.add("SORT", sortFn);
  r.add("SORTBY", sortbyFn);
  r.add("FILTER", filterFn);
  r.add("TAKE", takeFn);
  r.add("DROP", dropFn);
  r.add("CHOOSECOLS", choosecolsFn);
  r.add("CHOOSEROWS", chooserowsFn);
  r.add("HSTACK", hstackFn);
  r.add("VSTACK", vstackFn);
  r.add("TOCOL", tocolFn);
  r.add("TOROW", torowFn);
  r.add("EXPAND", expandFn);
  r.add("WRAPROWS", wraprowsFn);
  r.add("WRAPCOLS", wrapcolsFn);
}

}  // namespace tavro
