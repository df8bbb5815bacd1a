// Sums and counts. SUM, COUNT, COUNTA, AVERAGE and AVG are called with references kept, so that
// a cell's text is skipped while the same text given directly is converted; the others read
// number lists or dense pairings.
#include <cmath>

#include "functions/dense_arg.hpp"
#include "functions/families.hpp"
#include "functions/numeric.hpp"

namespace tavro {

namespace {

enum class Kind { Sum, Count, CountA, Average };

// Feeds each cell or direct argument to consider, which updates the count and list and returns
// false once result holds a final error. The kind then decides how the totals become a value.
Value aggregate(CallContext& call, Kind kind) {
  std::vector<double> numbers;
  double count = 0;
  auto consider = [&](const Value& v, bool direct, Value& result) -> bool {
    // Tested before anything depends on the kind, so a cycle stops even COUNT and COUNTA, which
    // tolerate other errors.
    if (isErrorOf(v, ErrorCode::Cycle)) {
      result = v;
      return false;
    }
    // Errors, logicals and empty text all count here; only blank and omitted values do not.
    if (kind == Kind::CountA) {
      if (!isBlank(v) && !isOmitted(v)) ++count;
      return true;
    }
    if (auto* d = std::get_if<double>(&v); d && std::isfinite(*d)) {
      ++count;
      if (kind != Kind::Count) numbers.push_back(*d);
      return true;
    }
    if (isError(v)) {
      if (kind == Kind::Count) return true;
      result = v;
      return false;
    }
    // Cells holding text or logicals stop here without effect; only direct arguments go on to
    // conversion.
    if (!direct) return true;
    // AVERAGE passes over a direct logical, while SUM and COUNT send it to conversion.
    if (isBool(v) && kind == Kind::Average) return true;
    if (isBool(v) || isText(v)) {
      // Text that is empty after trimming is settled before conversion: COUNT ignores it, SUM and
      // AVERAGE fail.
      if (isText(v) && trimText(std::get<std::string>(v)).empty()) {
        if (kind == Kind::Count) return true;
        result = makeError(ErrorCode::Value);
        return false;
      }
      NumberOrError n = toNumberOrError(v);
      if (!n.ok()) {
        if (kind == Kind::Count) return true;
        result = *n.error;
        return false;
      }
      ++count;
      if (kind != Kind::Count) numbers.push_back(n.number);
    }
    return true;
  };
  Value result;
  for (const Value& arg : call.args()) {
    // Blank and omitted arguments never reach consider, so they cannot affect any of the kinds.
    if (isBlank(arg) || isOmitted(arg)) continue;
    if (isRange(arg) || isArray(arg)) {
      RangeRead read = isRange(arg) ? call.context().getRangeValues(std::get<RangeRef>(arg), true)
                                    : readSparse(arg, call.context());
      if (!read.ok()) return *read.error;
      for (const Value& v : read.values)
        if (!consider(v, false, result)) return result;
    } else if (!consider(arg, true, result)) {
      return result;
    }
  }
  switch (kind) {
    case Kind::Count:
    case Kind::CountA: return count;
    case Kind::Average: return stableMean(numbers);
    case Kind::Sum: {
      double s = compensatedSum(numbers);
      if (!std::isfinite(s)) return makeError(ErrorCode::Num);
      return s;
    }
  }
  return makeError(ErrorCode::Value);
}

// These wrappers bind the kind, giving the registry functions that take only the call.
Value sumFn(CallContext& c) { return aggregate(c, Kind::Sum); }
Value countFn(CallContext& c) { return aggregate(c, Kind::Count); }
Value countaFn(CallContext& c) { return aggregate(c, Kind::CountA); }
Value averageFn(CallContext& c) { return aggregate(c, Kind::Average); }

// ---- Number lists: MIN, MAX, PRODUCT, SUMSQ ----

enum class ListKind { Min, Max, Product, SumSq };

// Reads the numbers once, then folds them by kind. An empty list gives 0 for every kind, including
// PRODUCT, and a result that overflows becomes "#NUM!".
Value numberListFn(CallContext& call, ListKind kind) {
  std::vector<double> numbers;
  if (auto error = readNumberList(call, numbers)) return *error;
  if (numbers.empty()) return 0.0;
  double result = numbers[0];
  switch (kind) {
    case ListKind::Min:
      for (double v : numbers) result = v < result ? v : result;
      break;
    case ListKind::Max:
      for (double v : numbers) result = v > result ? v : result;
      break;
    case ListKind::Product:
      // Starts at index 1 because result already holds the first number: 2, 3, 4 runs 2, 6, 24.
      for (size_t i = 1; i < numbers.size(); ++i) result *= numbers[i];
      break;
    case ListKind::SumSq: {
      // SumSq discards the starting value and sums from nothing, so the first number is squared
      // like the rest: 3 and 4 give 25.
      NeumaierSum s;
      for (double v : numbers) s.add(v * v);
      result = s.result();
      break;
    }
  }
  if (!std::isfinite(result)) return makeError(ErrorCode::Num);
  return result;
}

Value minFn(CallContext& c) { return numberListFn(c, ListKind::Min); }
Value maxFn(CallContext& c) { return numberListFn(c, ListKind::Max); }
Value productFn(CallContext& c) { return numberListFn(c, ListKind::Product); }
Value sumsqFn(CallContext& c) { return numberListFn(c, ListKind::SumSq); }

// ---- COUNTBLANK ----

Value countblankFn(CallContext& call) {
  const Value& arg = call.arg(0);
  // An error given directly is returned, whereas errors among the values of a range or array are
  // merely not counted as blank.
  if (!isRange(arg) && !isArray(arg) && isError(arg)) return arg;
  DenseArg values(arg, call.context());
  if (values.readError()) return *values.readError();
  double count = 0;
  for (const Value& v : values.values()) {
    // Text counts as blank only when its length is zero; a single space does not.
    if (isBlank(v)) ++count;
    else if (auto* s = std::get_if<std::string>(&v); s && s->empty()) ++count;
  }
  return count;
}

// ---- Pairing sums ----

// The plain-number reading, 0 for anything that is not a finite number.
double plainOrZero(const Value& v) {
  auto n = plainNumber(v);
  return n && std::isfinite(*n) ? *n : 0.0;
}

// Multiplies the lists position by position and adds the products: 1, 2 against 3, 4 gives 3 + 8 =
// 11. A value that is not a finite number reads as 0, which makes its whole product 0.
Value sumproductFn(CallContext& call) {
  if (call.count() == 0) return makeError(ErrorCode::Value);
  std::vector<DenseArg> lists;
  lists.reserve(call.count());
  for (const Value& arg : call.args()) {
    lists.emplace_back(arg, call.context());
    // Errors are looked for as each list is read, so the first in argument order wins over a
    // difference in size.
    if (const Value* e = lists.back().firstError()) return *e;
  }
  // All lists must match the first in size; a single value is not stretched to fit, so sizes 3 and
  // 1 fail.
  size_t n = lists[0].size();
  for (const DenseArg& l : lists)
    if (l.size() != n) return makeError(ErrorCode::Value);
  NeumaierSum sum;
  for (size_t i = 0; i < n; ++i) {
    double p = 1;
    for (const DenseArg& l : lists) p *= plainOrZero(l.values()[i]);
    sum.add(p);
  }
  double r = sum.result();
  if (!std::isfinite(r)) return makeError(ErrorCode::Num);
  return r;
}

enum class PairKind { XMinusYSquared, XSquaredPlusYSquared, XSquaredMinusYSquared };

// Walks two lists of equal size in step and adds one term per pair, chosen by kind. Errors stop
// the walk, and pairs that are not both numbers are left out.
Value pairSumFn(CallContext& call, PairKind kind) {
  if (call.count() != 2 || !call.given(0) || !call.given(1)) return makeError(ErrorCode::Value);
  DenseArg xs(call.arg(0), call.context());
  if (xs.readError()) return *xs.readError();
  DenseArg ys(call.arg(1), call.context());
  if (ys.readError()) return *ys.readError();
  // A lone error value is returned before sizes are compared, otherwise it would be hidden by
  // "#N/A" against a longer list.
  if (xs.size() == 1 && isError(xs.values()[0])) return xs.values()[0];
  if (ys.size() == 1 && isError(ys.values()[0])) return ys.values()[0];
  if (xs.size() != ys.size()) return makeError(ErrorCode::NA);
  NeumaierSum sum;
  for (size_t i = 0; i < xs.size(); ++i) {
    const Value& a = xs.values()[i];
    const Value& b = ys.values()[i];
    // Within a pair the first list's error wins, but an error in an earlier pair comes before
    // both.
    if (isError(a)) return a;
    if (isError(b)) return b;
    auto* x = std::get_if<double>(&a);
    auto* y = std::get_if<double>(&b);
    // One blank, text or logical drops the whole pair, so its partner adds nothing either: 5
    // against text contributes 0, not 25.
    if (!x || !y) continue;
    switch (kind) {
      case PairKind::XMinusYSquared: sum.add((*x - *y) * (*x - *y)); break;
      case PairKind::XSquaredPlusYSquared:
        // The squares are added separately so that the compensated sum sees each one, instead of a
        // pair already rounded together.
        sum.add(*x * *x);
        sum.add(*y * *y);
        break;
      // Pairs of equal magnitude are skipped because their term is 0 and computing it can fail:
      // with both at 1e308, x - y is 0 but x + y overflows, and the product would be NaN.
      case PairKind::XSquaredMinusYSquared:
        // The factored form keeps x² − y² exact in sign and avoids cancellation.
        if (std::fabs(*x) != std::fabs(*y)) sum.add((*x - *y) * (*x + *y));
        break;
    }
  }
  double r = sum.result();
  if (!std::isfinite(r)) return makeError(ErrorCode::Num);
  return r;
}

Value sumxmy2Fn(CallContext& c) { return pairSumFn(c, PairKind::XMinusYSquared); }
Value sumx2py2Fn(CallContext& c) { return pairSumFn(c, PairKind::XSquaredPlusYSquared); }
Value sumx2my2Fn(CallContext& c) { return pairSumFn(c, PairKind::XSquaredMinusYSquared); }

}  // namespace

void registerSumsAndCounts(FunctionRegistry& r) {
  r.add("SUM", sumFn);
  r.add("COUNT", countFn);
  r.add("COUNTA", countaFn);
  r.add("AVERAGE", averageFn);
  // A second name for AVERAGE, sharing the same function.
  r.add("AVG", averageFn);
  r.add("MIN", minFn);
  r.add("MAX", maxFn);
  r.add("PRODUCT", productFn);
  r.add("SUMSQ", sumsqFn);
  r.add("COUNTBLANK", countblankFn);
  r.add("SUMPRODUCT", sumproductFn);
  // The three pair sums are registered with this flag, and pairSumFn tests both arguments with
  // given() before reading them.
  r.add("SUMXMY2", sumxmy2Fn, kReceivesOmitted);
  r.add("SUMX2PY2", sumx2py2Fn, kReceivesOmitted);
  r.add("SUMX2MY2", sumx2my2Fn, kReceivesOmitted);
}

}  // namespace tavro
