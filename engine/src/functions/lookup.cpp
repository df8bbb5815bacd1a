// Family: lookup and reference. Exact matches go through a hash index of the keys; over a range
// the index is kept in the context's lookup cache, so repeated lookups into an unchanged table
// cost one hash probe each.
#include <cmath>

#include "functions/families.hpp"
#include "functions/lookup_equality.hpp"
#include "functions/regex_lookup.hpp"
#include "functions/text_util.hpp"
#include "tavro/address.hpp"
#include "tavro/text_case.hpp"

namespace tavro {

namespace {

using lookup::EqualityIndex;
using lookup::KeyLine;
using lookup::lookupEqual;
using lookup::OrderIndex;

Value valueError() {
  return makeError(ErrorCode::Value);
}
Value naError() {
  return makeError(ErrorCode::NA);
}

// The defaults make a single value a 1×1 shape, so callers need no special case for scalars.
struct Shape {
  int32_t rows = 1;
  int32_t cols = 1;
};

// A range or an array reports its own extent. Any other value, an error included, falls through to
// 1×1, so callers that care about errors test for them separately.
Shape shapeOf(const Value& v) {
  if (auto* r = std::get_if<RangeRef>(&v)) return {int32_t(r->rows()), int32_t(r->cols())};
  if (auto* a = std::get_if<ArrayPtr>(&v)) return {(*a)->rows, (*a)->cols};
  return {};
}

// Returns the earliest error in the order of the vector, which decides which error a function
// shows when its table holds several.
std::optional<Value> firstErrorOf(const std::vector<Value>& values) {
  for (const Value& v : values)
    if (isError(v)) return v;
  return std::nullopt;
}

// Element (r, c) of a dense reading of the argument, blank as the empty text.
Value elementAt(const Value& arg, int32_t r, int32_t c, EvalContext& ctx,
                bool distinguishBlank = false) {
  Value v;
  if (auto* range = std::get_if<RangeRef>(&arg)) {
    // One position read densely, so that a blank reads as the dense readers show it.
    RangeRef one = *range;
    // r and c are zero-based offsets from the upper-left corner. minRow and minCol find that
    // corner whichever way round the range's ends are stored.
    one.start = {range->minRow() + r, range->minCol() + c};
    one.end = one.start;
    RangeRead read = ctx.getDenseRangeValues(one, distinguishBlank);
    if (!read.ok()) return *read.error;
    // A position for which the reading gives no value counts as blank, and so follows the same
    // blank rule as the other branches.
    v = read.values.empty() ? Value(Blank{}) : read.values[0];
  } else if (auto* a = std::get_if<ArrayPtr>(&arg)) {
    v = (*a)->at(r, c);
  } else {
    v = arg;
  }
  // XLOOKUP passes distinguishBlank because it turns a blank result into 0 while an empty text
  // stays a text. The other callers get the empty text for both.
  if (isBlank(v) && !distinguishBlank) return std::string();
  return v;
}

// Either error is set or index is. Callers must test error before they dereference index.
struct IndexRead {
  std::shared_ptr<const EqualityIndex> index;
  std::optional<Value> error;  // the reading failed
  Shape shape;
};

// Picks the keys to be indexed out of the matrix. A matrix without columns (or rows) still gives
// one empty text per row (or column), so key positions keep matching line numbers.
std::vector<Value> keysOf(const Matrix& m, KeyLine line) {
  std::vector<Value> keys;
  if (line == KeyLine::Flat) return m.values;
  if (line == KeyLine::FirstColumn) {
    keys.reserve(size_t(m.rows));
    for (int32_t r = 0; r < m.rows; ++r) keys.push_back(m.cols ? m.at(r, 0) : Value(std::string()));
  } else {
    keys.reserve(size_t(m.cols));
    for (int32_t c = 0; c < m.cols; ++c) keys.push_back(m.rows ? m.at(0, c) : Value(std::string()));
  }
  return keys;
}

// The equality index of an argument's dense reading: from the cache for an unchanged range,
// else built now (and stored when the context has a cache).
IndexRead equalityIndex(CallContext& call, size_t i, KeyLine line) {
  IndexRead out;
  const Value& arg = call.arg(i);
  out.shape = shapeOf(arg);
  EvalContext& ctx = call.context();
  LookupIndexCache* cache = ctx.lookupIndexCache();
  std::optional<LookupIndexCache::Key> key;
  // Only a range has a cache key. Arrays and single values leave key empty, so their index is
  // built for this call and dropped afterwards.
  if (cache && isRange(arg)) {
    key = lookup::cacheKey(std::get<RangeRef>(arg), ctx, line);
    if (key)
      if (auto hit = cache->find(*key); hit && ctx.reuseLookupIndex(std::get<RangeRef>(arg))) {
        // The cast relies on this function being called only with the Flat, FirstColumn and
        // FirstRow lines. Entries under KeyLine::XKeys hold an OrderIndex instead, so the line
        // must stay part of the key. The shape returned with a hit is the one taken from the
        // argument above.
        out.index = std::static_pointer_cast<const EqualityIndex>(hit);
        return out;
      }
  }
  Matrix m = call.matrix(i);
  // A failed reading returns before the store below, so it never enters the cache.
  if (m.error) {
    out.error = *m.error;
    return out;
  }
  out.shape = {m.rows, m.cols};
  // The scan covers the whole matrix, not just the key line. An error in the third column of a
  // VLOOKUP table therefore ends the lookup even when the key sits in another row.
  std::optional<Value> firstError = firstErrorOf(m.values);
  auto index = EqualityIndex::build(keysOf(m, line), std::move(firstError));
  // The cache has to receive its shared pointer before index is moved into the result; after the
  // move it would store a null pointer.
  if (key) cache->store(*key, index);
  out.index = std::move(index);
  return out;
}

// Comparison candidates for approximate matches: empty texts (blank cells of the reading)
// never stand for a value.
bool approximateCandidate(const Value& key) {
  return !isError(key) && !(isText(key) && std::get<std::string>(key).empty());
}

// MATCH (value, keys, type = 1). The checks run in a fixed order that decides which error wins:
// the value, the type argument, the reading, the first error among the keys, an empty key list,
// and only then whether the type is in range.
Value matchFn(CallContext& call) {
  if (call.count() < 2) return valueError();
  Value v = call.scalar(0);
  if (isError(v)) return v;
  NumberOrError type = call.number(2, 1);
  if (!type.ok()) return *type.error;
  IndexRead read = equalityIndex(call, 1, KeyLine::Flat);
  if (read.error) return *read.error;
  const EqualityIndex& idx = *read.index;
  if (idx.firstError) return *idx.firstError;
  if (idx.keys.empty()) return naError();
  // The type is truncated before it is compared, so 0.9 asks for an exact match and 1.9 acts as 1.
  double t = std::trunc(type.number);
  if (!std::isfinite(type.number) || (t != -1 && t != 0 && t != 1)) return valueError();
  if (t == 0) {
    // Index positions count from 0 and MATCH answers from 1, hence the + 1. A negative position
    // means no key was equal.
    long at = idx.findFirst(v);
    return at < 0 ? naError() : Value(double(at + 1));
  }
  // Approximate matching scans every key and keeps the last one on the right side of the value; it
  // neither stops early nor relies on sorted keys. With type 1 and value 4, keys 1, 3, 5 give
  // position 2, while keys 1, 5, 3 give position 3.
  long found = -1;
  for (size_t k = 0; k < idx.keys.size(); ++k) {
    if (!approximateCandidate(idx.keys[k])) continue;
    int c = compareValues(idx.keys[k], v);
    if ((t == 1 && c <= 0) || (t == -1 && c >= 0)) found = long(k);
  }
  return found < 0 ? naError() : Value(double(found + 1));
}

// INDEX (array, row = 1, column = 1, area = 1). An index pair that names one element gives its
// value. A zero index gives a part of the reference when the argument is a range, and a new array
// otherwise.
Value indexFn(CallContext& call) {
  if (call.count() < 1) return valueError();
  const Value& arg = call.arg(0);
  Shape shape = shapeOf(arg);
  // The error scan of a range is cached with its flat index.
  if (isRange(arg) || isArray(arg)) {
    // Any error inside the array is returned, even if the indexes point at another element. Going
    // through the flat index lets repeated INDEX calls on an unchanged range reuse that scan.
    IndexRead read = equalityIndex(call, 0, KeyLine::Flat);
    if (read.error) return *read.error;
    if (read.index->firstError) return *read.index->firstError;
  } else if (isError(arg)) {
    return arg;
  }
  NumberOrError row = call.number(1, 1);
  if (!row.ok()) return *row.error;
  NumberOrError col = call.number(2, 1);
  if (!col.ok()) return *col.error;
  // The area number: one area only.
  NumberOrError area = call.number(3, 1);
  if (!area.ok()) return *area.error;
  if (std::trunc(area.number) != 1) return makeError(ErrorCode::Ref);
  double r = std::trunc(row.number), c = std::trunc(col.number);
  // A single row takes its one index as the column: INDEX(A1:D1, 3) is C1.
  if (shape.rows == 1 && shape.cols > 1 && !call.present(2)) std::swap(r, c);
  // A negative or non-finite index is "#VALUE!", while one beyond the shape is "#REF!" just below.
  // Both checks must come before the casts to int32_t.
  if (!std::isfinite(r) || !std::isfinite(c) || r < 0 || c < 0) return valueError();
  if (r > shape.rows || c > shape.cols) return makeError(ErrorCode::Ref);
  if (r >= 1 && c >= 1) return elementAt(arg, int32_t(r) - 1, int32_t(c) - 1, call.context());
  // 0 stands for the whole column (row 0) or the whole row (column 0): a reference stays a
  // reference, so that SUM(INDEX(A1:C9, 0, 2)) adds column B.
  if (shape.rows == 0 || shape.cols == 0) return makeError(ErrorCode::Ref);
  // The inclusive zero-based bounds of the part. For INDEX(A1:C9, 0, 2), r is 0 and c is 2, so
  // rows run from 0 to 8 and both column bounds are 1, which is B1:B9.
  const int32_t r0 = r == 0 ? 0 : int32_t(r) - 1, r1 = r == 0 ? shape.rows - 1 : r0;
  const int32_t c0 = c == 0 ? 0 : int32_t(c) - 1, c1 = c == 0 ? shape.cols - 1 : c0;
  if (const auto* range = std::get_if<RangeRef>(&arg)) {
    // Copying the range first keeps its other fields; only the two corners are replaced.
    RangeRef part = *range;
    part.start = {range->minRow() + r0, range->minCol() + c0};
    part.end = {range->minRow() + r1, range->minCol() + c1};
    return part;
  }
  // Elements are collected row by row. Blanks in them come out as empty texts through elementAt.
  std::vector<Value> out;
  for (int32_t i = r0; i <= r1; ++i)
    for (int32_t j = c0; j <= c1; ++j) out.push_back(elementAt(arg, i, j, call.context()));
  return makeArray(r1 - r0 + 1, c1 - c0 + 1, std::move(out));
}

// VLOOKUP and HLOOKUP in one body. The key is sought along the first column (or first row), and
// the third argument then counts across the table from that line. Swapping the two coordinates at
// the end is what separates the two functions.
Value tableLookup(CallContext& call, bool vertical) {
  if (call.count() < 3) return valueError();
  Value v = call.scalar(0);
  if (isError(v)) return v;
  // A table that is a single value: a text is no table at all, a number a table without v.
  if (const Value& table = call.arg(1); !isRange(table) && !isArray(table) && !isError(table))
    return isText(table) ? valueError() : naError();
  IndexRead read = equalityIndex(call, 1, vertical ? KeyLine::FirstColumn : KeyLine::FirstRow);
  if (read.error) return *read.error;
  const EqualityIndex& idx = *read.index;
  if (idx.firstError) return *idx.firstError;
  NumberOrError col = call.number(2, 1);
  if (!col.ok()) return *col.error;
  // A missing fourth argument means approximate matching. truthy gives either an error or a bool,
  // so the std::get<bool> further down may only follow the error test.
  Value approxV = call.present(3) ? truthy(call.scalar(3)) : Value(true);
  if (isError(approxV)) return approxV;
  double k = std::trunc(col.number);
  // The limit for the third argument is the table's extent across the key line: columns for
  // VLOOKUP, rows for HLOOKUP.
  int32_t width = vertical ? read.shape.cols : read.shape.rows;
  if (!std::isfinite(col.number) || k < 1 || k > width) return makeError(ErrorCode::Ref);
  // An equal key is tried first in both modes, so among duplicates the first one wins. Only
  // without one does approximate mode scan for the last key not above the value: keys 1, 3, 5 and
  // value 4 settle on the line of 3.
  long found = idx.findFirst(v);
  if (found < 0 && std::get<bool>(approxV)) {
    for (size_t i = 0; i < idx.keys.size(); ++i)
      if (approximateCandidate(idx.keys[i]) && compareValues(idx.keys[i], v) <= 0) found = long(i);
  }
  if (found < 0) return naError();
  // found is already zero-based, whereas k counts from 1 and has to be lowered by one.
  int32_t line = int32_t(found), other = int32_t(k) - 1;
  return vertical ? elementAt(call.arg(1), line, other, call.context())
                  : elementAt(call.arg(1), other, line, call.context());
}
Value vlookupFn(CallContext& call) {
  return tableLookup(call, true);
}
Value hlookupFn(CallContext& call) {
  return tableLookup(call, false);
}

// LOOKUP (value, keys, results = keys) or LOOKUP (value, array). Both forms take the last
// candidate not greater than the value, scanning all keys without assuming that they are sorted.
Value lookupFn(CallContext& call) {
  if (call.count() < 2 || call.count() > 3) return valueError();
  Value v = call.scalar(0);
  if (isError(v)) return v;
  // The array form: a table wider than tall is searched along its first row and answers from
  // its last row, any other along its first column answering from its last column.
  if (call.count() == 2) {
    Matrix m = call.matrix(1);
    if (m.error) return *m.error;
    // Only a true two-dimensional array is handled here. A single row or column falls through to
    // the vector form, where it serves as both keys and results.
    if (m.rows > 1 && m.cols > 1) {
      // A square array is not wide, so it is searched down its first column.
      const bool wide = m.cols > m.rows;
      const int32_t n = wide ? m.cols : m.rows;
      long found = -1;
      for (int32_t i = 0; i < n; ++i) {
        const Value& k = wide ? m.at(0, i) : m.at(i, 0);
        if (approximateCandidate(k) && compareValues(k, v) <= 0) found = i;
      }
      if (found < 0) return naError();
      return wide ? m.at(m.rows - 1, int32_t(found)) : m.at(int32_t(found), m.cols - 1);
    }
  }
  RangeRead keys = call.dense(1);
  if (!keys.ok()) return *keys.error;
  RangeRead results = call.count() == 3 ? call.dense(2) : keys;
  if (!results.ok()) return *results.error;
  // Keys and results are paired by position, so only their counts must agree: five keys in a
  // column may go with five results in a row. Unequal counts give "#N/A".
  if (keys.values.empty() || keys.values.size() != results.values.size()) return naError();
  long found = -1;
  for (size_t i = 0; i < keys.values.size(); ++i)
    if (approximateCandidate(keys.values[i]) && compareValues(keys.values[i], v) <= 0)
      found = long(i);
  if (found < 0) return naError();
  return results.values[size_t(found)];
}

// CHOOSE (index, value1, ...). Argument 0 is the index itself, so the truncated index is also the
// position of the chosen argument.
Value chooseFn(CallContext& call) {
  NumberOrError n = call.number(0, 0);
  if (!n.ok()) return *n.error;
  double k = std::trunc(n.number);
  // The negated comparison also turns away NaN. With two choices count() is 3, so index 2.9
  // becomes 2 and passes, while 3 is refused.
  if (!(k >= 1) || k >= double(call.count())) return valueError();
  // The chosen argument as it is: a range stays a range, so SUM(CHOOSE(2, A1:A3, B1:B3)) adds B.
  const Value& chosen = call.arg(size_t(k));
  if (isRange(chosen) || isArray(chosen)) return chosen;
  return call.scalar(size_t(k));
}

Value addressFn(CallContext& call) {
  if (call.count() < 2 || call.count() > 5) return valueError();
  NumberOrError row = call.number(0), col = call.number(1), abs = call.number(2, 1);
  if (!row.ok()) return *row.error;
  if (!col.ok()) return *col.error;
  if (!abs.ok()) return *abs.error;
  double r = std::trunc(row.number), c = std::trunc(col.number), a = std::trunc(abs.number);
  Value a1V = call.present(3) ? truthy(call.scalar(3)) : Value(true);
  if (isError(a1V)) return a1V;
  // Writing the ranges as negated conditions refuses NaN too, which r < 1 || r > kMaxRows would
  // let through.
  if (!(r >= 1 && r <= kMaxRows) || !(c >= 1 && c <= kMaxCols) || !(a >= 1 && a <= 4))
    return valueError();
  // Form 1 fixes both parts, 2 only the row, 3 only the column and 4 neither.
  bool absRow = a == 1 || a == 2, absCol = a == 1 || a == 3;
  std::string out;
  if (call.present(4)) {
    Value s = call.scalar(4);
    if (isError(s)) return s;
    std::string sheet = toText(s);
    // A sheet argument that reads as the empty text adds no prefix, not even the "!".
    if (!sheet.empty()) out = formulaSheetToken(sheet) + "!";
  }
  std::string rs = numberToText(r), cs = numberToText(c);
  if (std::get<bool>(a1V)) {
    // The letters are made from a zero-based index, hence c - 1. ADDRESS(5, 28, 2) has an absolute
    // row and a relative column and gives AB$5; in the other notation below it gives R5C[28].
    out += (absCol ? "$" : "") + indexToColLetters(int64_t(c) - 1) + (absRow ? "$" : "") + rs;
  } else {
    out += absRow ? "R" + rs : "R[" + rs + "]";
    out += absCol ? "C" + cs : "C[" + cs + "]";
  }
  return out;
}

// Whole columns (rows) count every row (column) of the sheet, though only those in use are read.
Value rowsFn(CallContext& call) {
  if (isError(call.arg(0))) return call.arg(0);
  if (auto* r = std::get_if<RangeRef>(&call.arg(0)); r && (r->whole & kWholeColumns))
    return double(kMaxRows);
  // An array answers with its own row count, and a single value with 1 from the Shape defaults.
  return double(shapeOf(call.arg(0)).rows);
}
Value columnsFn(CallContext& call) {
  if (isError(call.arg(0))) return call.arg(0);
  if (auto* r = std::get_if<RangeRef>(&call.arg(0)); r && (r->whole & kWholeRows))
    return double(kMaxCols);
  return double(shapeOf(call.arg(0)).cols);
}

// ---- XMATCH ----

Value xmatchFn(CallContext& call) {
  // XMATCH (value, keys, match mode = 0, search mode = 1). Pattern mode and binary search each
  // return from their own block, so the code after them deals only with linear searches, forward
  // or from the end.
  if (call.count() < 2) return valueError();
  Value v = call.scalar(0);
  if (isError(v)) return v;
  // The lookup array is one row or one column.
  if (const Shape shape = shapeOf(call.arg(1)); shape.rows > 1 && shape.cols > 1)
    return valueError();
  IndexRead read = equalityIndex(call, 1, KeyLine::Flat);
  if (read.error) return *read.error;
  const EqualityIndex& idx = *read.index;
  if (idx.firstError) return *idx.firstError;
  if (idx.keys.empty()) return naError();
  NumberOrError mm = call.number(2, 0), sm = call.number(3, 1);
  if (!mm.ok()) return *mm.error;
  if (!sm.ok()) return *sm.error;
  double match = std::trunc(mm.number), search = std::trunc(sm.number);
  // Both modes are truncated before this test, so 0.5 counts as 0 here, whereas XLOOKUP refuses
  // it.
  if (match != -1 && match != 0 && match != 1 && match != 2 && match != 3) return valueError();
  if (search != 1 && search != -1 && search != 2 && search != -2) return valueError();
  const std::vector<Value>& keys = idx.keys;
  size_t n = keys.size();
  // Turns a zero-based key position into the one-based result.
  auto hit = [](size_t i) { return Value(double(i + 1)); };

  // Match mode 3: the first text key (in the search's direction) in which the pattern is
  // found; a pattern that is not a text finds nothing.
  if (match == 3) {
    if (search == 2 || search == -2) return valueError();
    if (!isText(v)) return naError();
    LookupPattern pattern(std::get<std::string>(v));
    if (!pattern.ok()) return valueError();
    for (size_t s = 0; s < n; ++s) {
      // A reverse search mirrors the step: with three keys, step 0 looks at position 2. The first
      // hit in search order is thus the last one in the array.
      const size_t i = search > 0 ? s : n - 1 - s;
      if (!isText(keys[i]) || isError(keys[i])) continue;
      const std::optional<bool> found = pattern.foundIn(std::get<std::string>(keys[i]));
      // An empty optional means the pattern gave no answer for this key. That ends the whole
      // search with "#VALUE!" and is not treated as a miss.
      if (!found) return valueError();
      if (*found) return hit(i);
    }
    return naError();
  }

  if (search == 2 || search == -2) {
    std::optional<double> x = plainNumber(v);
    if (!x || !std::isfinite(*x)) return naError();
    // Every key is converted before the search begins, so one key that is not a finite number
    // gives "#N/A" even if the search would never have probed it.
    std::vector<double> nums(n);
    for (size_t i = 0; i < n; ++i) {
      std::optional<double> k = plainNumber(keys[i]);
      if (!k || !std::isfinite(*k)) return naError();
      nums[i] = *k;
    }
    // lower and higher remember the last probe on each side of the value. For ascending keys 10,
    // 20, 30, 40 and value 25 the probes are 20 and 30, so mode -1 answers position 2 and mode 1
    // position 3. Equal keys give whichever is probed first: three equal keys answer position 2.
    long lo = 0, hi = long(n) - 1, lower = -1, higher = -1;
    while (lo <= hi) {
      long mid = (lo + hi) / 2;
      double k = nums[size_t(mid)];
      if (k == *x) return hit(size_t(mid));
      if (k < *x)
        lower = mid;
      else
        higher = mid;
      // With descending keys (search -2) the larger ones come first, so a probe above the value
      // moves the search to higher positions.
      bool goUp = search == 2 ? k < *x : k > *x;
      if (goUp)
        lo = mid + 1;
      else
        hi = mid - 1;
    }
    // Modes other than -1 and 1 accept only the equal key returned inside the loop.
    long pick = match == -1 ? lower : match == 1 ? higher : -1;
    return pick < 0 ? naError() : hit(size_t(pick));
  }

  // A value that is not a text has no wildcards, so mode 2 then falls back to plain equality.
  bool wildcard = match == 2 && isText(v);
  std::u16string pattern =
      wildcard ? text::toU16(toLowerText(std::get<std::string>(v))) : std::u16string();
  auto equal = [&](const Value& k) {
    // Both sides are lower-cased, which makes the match ignore case. The key is written as text
    // first, so a number key such as 12 can match the pattern 1*.
    if (wildcard) return text::wildcardMatch(pattern, text::toU16(toLowerText(toText(k))), true);
    return lookupEqual(k, v);
  };
  // The index knows only the first position of a key. A search from the end, or one with
  // wildcards, has to visit the keys.
  if (search == 1 && !wildcard) {
    long at = idx.findFirst(v);
    if (at >= 0) return hit(size_t(at));
  } else {
    for (size_t s = 0; s < n; ++s) {
      size_t i = search == 1 ? s : n - 1 - s;
      if (equal(keys[i])) return hit(i);
    }
  }
  // From here on the mode is -1 or 1 and no equal key exists. The nearest key is sought among
  // finite numbers only.
  if (match == 0 || match == 2) return naError();
  std::optional<double> x = plainNumber(v);
  if (!x || !std::isfinite(*x)) return naError();
  long best = -1;
  double bestValue = 0;
  for (size_t i = 0; i < n; ++i) {
    // Blank cells read as empty texts; they are passed over before conversion so that they cannot
    // become the nearest key.
    if (isText(keys[i]) && std::get<std::string>(keys[i]).empty()) continue;
    std::optional<double> k = plainNumber(keys[i]);
    if (!k || !std::isfinite(*k)) continue;
    bool side = match == -1 ? *k <= *x : *k >= *x;
    if (!side) continue;
    // The strict comparison keeps the earliest of equally near keys in either search direction.
    // For keys 10, 30, 20, value 25 and mode -1, best moves from 10 to 20 and the result is 3.
    if (best < 0 || (match == -1 ? *k > bestValue : *k < bestValue)) {
      best = long(i);
      bestValue = *k;
    }
  }
  return best < 0 ? naError() : hit(size_t(best));
}

// ---- XLOOKUP ----

int kindRank(const Value& v) {
  // Whatever is not blank, number or logical gets the rank of texts, errors included. Callers
  // therefore have to rule errors out before they compare.
  if (isBlank(v)) return 0;
  if (isNumber(v)) return 1;
  if (isBool(v)) return 3;
  return 2;
}

// Blanks, then numbers, then texts (case-insensitive), then logicals.
int orderCompare(const Value& a, const Value& b) {
  int ra = kindRank(a), rb = kindRank(b);
  // Values of different kinds never compare by content: any number orders before any text, and any
  // text before any logical.
  if (ra != rb) return ra < rb ? -1 : 1;
  switch (ra) {
    case 1: {
      double x = std::get<double>(a), y = std::get<double>(b);
      return x < y ? -1 : x > y ? 1 : 0;
    }
    case 2: {
      std::string x = toLowerText(toText(a)), y = toLowerText(toText(b));
      return x < y ? -1 : x > y ? 1 : 0;
    }
    case 3:
      return int(std::get<bool>(a)) - int(std::get<bool>(b));
    default:
      return 0;
  }
}

// Like IndexRead, this carries either an error or an index, but the index is of the kind that
// tells blanks from empty texts.
struct XKeys {
  std::shared_ptr<const OrderIndex> index;
  std::optional<Value> error;
};

// Follows the same cache steps as equalityIndex under its own key line, so both kinds of index can
// exist for one range.
XKeys xlookupKeys(CallContext& call, size_t i) {
  XKeys out;
  const Value& arg = call.arg(i);
  EvalContext& ctx = call.context();
  LookupIndexCache* cache = ctx.lookupIndexCache();
  std::optional<LookupIndexCache::Key> key;
  if (cache && isRange(arg)) {
    key = lookup::cacheKey(std::get<RangeRef>(arg), ctx, KeyLine::XKeys);
    if (key)
      if (auto hit = cache->find(*key); hit && ctx.reuseLookupIndex(std::get<RangeRef>(arg))) {
        out.index = std::static_pointer_cast<const OrderIndex>(hit);
        return out;
      }
  }
  // Passing true keeps blanks apart from empty texts, which XLOOKUP needs in order to find a blank
  // when the lookup value is left out.
  RangeRead read = call.dense(i, true);
  if (!read.ok()) {
    out.error = *read.error;
    return out;
  }
  auto index = OrderIndex::build(std::move(read.values));
  if (key) cache->store(*key, index);
  out.index = std::move(index);
  return out;
}

// XLOOKUP (value, keys, results, if not found, match mode = 0, search mode = 1). The search yields
// an exact position in found or a nearest one in best, and a single tail turns either into a cell,
// a row or a column of the results.
Value xlookupFn(CallContext& call) {
  if (call.count() < 3 || call.count() > 6 || !call.present(1) || !call.present(2))
    return valueError();
  bool absent = !call.present(0);
  Value v = absent ? Value(Blank{}) : call.scalar(0);
  if (isError(v)) return v;
  NumberOrError mm = call.number(4, 0), sm = call.number(5, 1);
  if (!mm.ok()) return *mm.error;
  if (!sm.ok()) return *sm.error;
  double match = mm.number, search = sm.number;
  if (match != -1 && match != 0 && match != 1 && match != 2) return valueError();
  if (search != -2 && search != -1 && search != 1 && search != 2) return valueError();
  // Wildcards do not combine with a binary search.
  if (match == 2 && (search == 2 || search == -2)) return valueError();
  Shape ks = shapeOf(call.arg(1)), rs = shapeOf(call.arg(2));
  // A single key counts as vertical, so the results may then be one row of any width.
  bool vertical = ks.cols == 1;
  if (!vertical && ks.rows != 1) return valueError();
  // Results must have as many lines as there are keys, since the position of the key is used
  // directly as a line of the results.
  if (vertical ? rs.rows != ks.rows : rs.cols != ks.cols) return valueError();
  XKeys xk = xlookupKeys(call, 1);
  if (xk.error) return *xk.error;
  const OrderIndex& idx = *xk.index;
  // A cycle among the keys fails the whole lookup. Other errors are kept as keys, which matches
  // and consider pass over.
  if (idx.hasCycle) return makeError(ErrorCode::Cycle);
  const std::vector<Value>& keys = idx.keys;
  size_t n = keys.size();
  // Positions in keys are used as line numbers below, so the reading must hold exactly one key per
  // cell of the shape.
  if (int64_t(n) != int64_t(ks.rows) * ks.cols) return valueError();

  bool wildcard = match == 2 && isText(v);
  bool emptyText = isText(v) && std::get<std::string>(v).empty();
  if (absent) v = Blank{};
  std::u16string pattern =
      wildcard ? text::toU16(toLowerText(std::get<std::string>(v))) : std::u16string();
  // The rules for equality, tested in order: an omitted value finds a blank only, an empty text
  // finds a blank or an empty text, a wildcard pattern finds texts only, and everything else must
  // order equal.
  auto matches = [&](const Value& k) {
    if (isError(k)) return false;
    if (absent) return isBlank(k);
    if (emptyText) return isBlank(k) || (isText(k) && std::get<std::string>(k).empty());
    if (wildcard)
      return isText(k) && text::wildcardMatch(pattern, text::toU16(toLowerText(toText(k))), true);
    return orderCompare(k, v) == 0;
  };
  long found = -1, best = -1;
  // Offers a key as the nearest one for modes -1 and 1. Only keys of the value's own kind qualify,
  // and only strictly on the wanted side. Since a later key must be strictly nearer to replace
  // best, the first one in scan order stays: keys 10, 20, 20 with value 25 and mode -1 give the
  // second key forwards and the third from the end.
  auto consider = [&](size_t i) {
    const Value& k = keys[i];
    if (match != -1 && match != 1) return;
    if (isError(k) || kindRank(k) != kindRank(v)) return;
    int c = orderCompare(k, v);
    if (match == -1 ? c >= 0 : c <= 0) return;
    if (best < 0 || (match == -1 ? orderCompare(k, keys[size_t(best)]) > 0
                                 : orderCompare(k, keys[size_t(best)]) < 0))
      best = long(i);
  };
  // If one of these conditions fails, a binary search mode is still honoured as a linear one, and
  // the sign of search gives the direction.
  bool binary = (search == 2 || search == -2) && !absent && !wildcard && !idx.hasError;
  if (binary) {
    // The search ends at the last present key: whole columns and ranges drawn past their data
    // end in blank cells, which would otherwise order first and turn the search back.
    long last = long(n) - 1;
    while (last >= 0 && isBlank(keys[size_t(last)])) --last;
    // Excel's search: the first key not ordering before the value, with descending keys read
    // from the end (so that they ascend). Among equal keys an ascending search finds the first
    // and a descending one the last; the next larger key is the one found and the next
    // smaller the one before it.
    const long count = last + 1;
    const auto at = [&](long j) -> const Value& {
      return keys[size_t(search == 2 ? j : last - j)];
    };
    const auto indexOf = [&](long j) { return search == 2 ? j : last - j; };
    // Throughout the loop, keys before lo order before the value and keys from hi onwards do not.
    // For 10, 20, 30 and value 25 it ends with lo at 2, so mode 1 takes 30 and mode -1 takes 20 at
    // lo - 1.
    long lo = 0, hi = count;
    while (lo < hi) {
      const long mid = lo + (hi - lo) / 2;
      const int c = orderCompare(at(mid), v);
      if (c < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    if (lo < count && matches(at(lo))) {
      found = indexOf(lo);
    } else {
      const long near = match == 1 ? lo : lo - 1;
      // near is -1 when no key orders before the value and equals count when all of them do.
      // Neither is a position, so best stays unset.
      if ((match == 1 || match == -1) && near >= 0 && near < count) {
        const Value& k = at(near);
        if (!isError(k) && kindRank(k) == kindRank(v)) best = indexOf(near);
      }
    }
  } else if (!wildcard && !emptyText && (match == 0 || match == -1 || match == 1)) {
    // Exact positions from the index; the scan for a candidate only when there is none.
    auto it = idx.positions.find(lookup::orderKey(v));
    // Each entry holds the first and last position of its key, so duplicates resolve in the search
    // direction without a scan.
    if (it != idx.positions.end())
      found = long(search > 0 ? it->second.first : it->second.second);
    else
      for (size_t i = 0; i < n; ++i) consider(search > 0 ? i : n - 1 - i);
  } else {
    for (size_t s = 0; s < n; ++s) {
      size_t i = search > 0 ? s : n - 1 - s;
      if (matches(keys[i])) {
        found = long(i);
        break;
      }
      consider(i);
    }
  }
  // The nearest key is used only if no exact one was found.
  if (found < 0) found = best;
  if (found < 0) return call.present(3) ? call.scalar(3) : naError();

  const Value& ret = call.arg(2);
  EvalContext& ctx = call.context();
  // Reads one result cell with blanks told apart, so a blank result becomes 0 while an empty text
  // stays as it is.
  auto cell = [&](int32_t r, int32_t c) {
    Value e = elementAt(ret, r, c, ctx, true);
    return isBlank(e) ? Value(0.0) : e;
  };
  int32_t line = int32_t(found);
  int32_t width = vertical ? rs.cols : rs.rows;
  // One result cell is returned as a plain value. Several become a row for vertical keys and a
  // column for horizontal ones.
  if (width == 1) return vertical ? cell(line, 0) : cell(0, line);
  std::vector<Value> out;
  out.reserve(size_t(width));
  for (int32_t j = 0; j < width; ++j) out.push_back(vertical ? cell(line, j) : cell(j, line));
  return vertical ? makeArray(1, width, std::move(out)) : makeArray(width, 1, std::move(out));
}

}  // namespace

// The handlers have internal linkage, so this table is how other translation units reach them.
void registerLookupFunctions(FunctionRegistry& r) {
  r.add("MATCH", matchFn);
  r.add("XMATCH", xmatchFn);
  r.add("INDEX", indexFn);
  r.add("VLOOKUP", vlookupFn);
  r.add("HLOOKUP", hlookupFn);
  r.add("LOOKUP", lookupFn);
  r.add("CHOOSE", chooseFn);
  r.add("XLOOKUP", xlookupFn);
  r.add("ADDRESS", addressFn);
  r.add("ROWS", rowsFn);
  r.add("COLUMNS", columnsFn);
}

}  // namespace tavro
