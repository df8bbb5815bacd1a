// Logic: IFS, IFERROR, IFNA, SWITCH, AND, OR, XOR, NOT and the LAMBDA-based array functions MAP,
// BYROW, BYCOL, REDUCE, SCAN and MAKEARRAY. IF, LET and LAMBDA are special forms of the
// evaluator; ISOMITTED is in core.cpp.
#include <cmath>

#include "functions/families.hpp"
#include "tavro/text_case.hpp"

namespace tavro {

namespace {

// Takes condition and result pairs, so an odd count is refused. Conditions are tested from left to
// right, and the first true one ends the search; an error in a later condition has no effect.
Value ifsFn(CallContext& call) {
  size_t n = call.count();
  if (n < 2 || n % 2 != 0) return makeError(ErrorCode::Value);
  for (size_t i = 0; i < n; i += 2) {
    Value t = truthy(call.scalar(i));
    // The error must be ruled out before std::get<bool>, which throws when the value holds another
    // type.
    if (isError(t)) return t;
    if (std::get<bool>(t)) return call.arg(i + 1);
  }
  // No condition was true.
  return makeError(ErrorCode::NA);
}

// IFERROR and IFNA over an array (or a range holding a caught error) replace element by
// element, so that SUM(IFERROR(A1:A4/B1:B4, 0)) adds the quotients that exist.
template <typename Caught>
Value replaceErrors(CallContext& call, Caught caught) {
  const Value& value = call.arg(0);
  if (isArray(value) || isRange(value)) {
    Matrix m = call.matrix(0);
    if (m.error) return *m.error;
    bool any = false;
    for (const Value& v : m.values) any = any || caught(v);
    // With nothing to replace, the original argument is handed back, so a range stays a range and
    // is not turned into an array.
    if (!any) return value;
    // A single caught element gives the alternative as a plain value, not as a 1 by 1 array.
    if (m.values.size() == 1) return call.scalar(1);
    // Read once and used for each caught element: {1, #DIV/0!, 3} with the alternative 0 becomes
    // {1, 0, 3}.
    const Value alternative = call.scalar(1);
    for (Value& v : m.values)
      if (caught(v)) v = alternative;
    return makeArray(m.rows, m.cols, std::move(m.values));
  }
  if (caught(call.scalar(0))) return call.scalar(1);
  return value;
}

Value iferrorFn(CallContext& call) {
  return replaceErrors(call, [](const Value& v) { return isError(v); });
}

// Errors other than #N/A stay in place, also inside an array.
Value ifnaFn(CallContext& call) {
  return replaceErrors(call, [](const Value& v) { return isErrorOf(v, ErrorCode::NA); });
}

// Lookup equality: texts compare lower-cased (a blank as the empty text), anything else by "=".
bool lookupEqual(const Value& a, const Value& b) {
  // One text is enough for both sides to be compared as text, so the number 1 matches the text
  // "1".
  if (isText(a) || isText(b)) return toLowerText(toText(a)) == toLowerText(toText(b));
  return compareValues(a, b) == 0;
}

// Compares the subject with each candidate in turn and returns the argument after the first match.
// An error in the subject, or in a candidate reached before a match, is returned instead.
Value switchFn(CallContext& call) {
  size_t n = call.count();
  if (n < 3) return makeError(ErrorCode::Value);
  Value subject = call.scalar(0);
  if (isError(subject)) return subject;
  // End of the candidate and result pairs; an argument left over is the default. With n = 6 this
  // is 1 + 5 / 2 * 2 = 5, so the pairs start at 1 and 3 and argument 5 is the default. With n = 5
  // it is also 5, and there is no default.
  size_t pairsEnd = 1 + (n - 1) / 2 * 2;
  for (size_t i = 1; i < pairsEnd; i += 2) {
    Value candidate = call.scalar(i);
    if (isError(candidate)) return candidate;
    if (lookupEqual(subject, candidate)) return call.arg(i + 1);
  }
  if (pairsEnd < n) return call.arg(n - 1);
  return makeError(ErrorCode::NA);
}

enum class Connective { And, Or, Xor };

// Counts the true values over the arguments and decides only at the end. There is no early exit on
// a deciding value, so AND(FALSE, #N/A) gives #N/A and not FALSE.
Value connective(CallContext& call, Connective kind) {
  size_t trues = 0, total = 0;
  for (size_t i = 0; i < call.count(); ++i) {
    RangeRead read = call.sparse(i);
    if (!read.ok()) return *read.error;
    for (const Value& v : read.values) {
      Value t = truthy(v);
      if (isError(t)) return t;
      ++total;
      if (std::get<bool>(t)) ++trues;
    }
  }
  switch (kind) {
    case Connective::And: return trues == total;
    case Connective::Or: return trues > 0;
    // True for an odd number of true values: three give TRUE, two give FALSE.
    case Connective::Xor: return trues % 2 == 1;
  }
  return makeError(ErrorCode::Value);
}
Value andFn(CallContext& c) { return connective(c, Connective::And); }
Value orFn(CallContext& c) { return connective(c, Connective::Or); }
Value xorFn(CallContext& c) { return connective(c, Connective::Xor); }

Value notFn(CallContext& call) {
  Value t = truthy(call.scalar(0));
  if (isError(t)) return t;
  return !std::get<bool>(t);
}

// ---- LAMBDA-based array functions ----

// One element of a result array: a one-element array or range is unwrapped, a larger one gives
// `tooLarge`.
Value unwrapResult(const Value& v, EvalContext& ctx, ErrorCode tooLarge) {
  if (isArray(v) || isRange(v)) {
    // The size of a range is checked before its cells are read, so an oversized result costs no
    // reading.
    if (auto* r = std::get_if<RangeRef>(&v); r && r->cellCount() != 1) return makeError(tooLarge);
    Matrix m = matrixView(v, ctx);
    if (m.error) return *m.error;
    if (m.values.size() != 1) return makeError(tooLarge);
    return m.values[0];
  }
  // A function value cannot be an element of a result array.
  if (isLambda(v)) return makeError(ErrorCode::Calc);
  return v;
}

// The last argument is the LAMBDA, and it must take as many parameters as there are arrays before
// it. The arrays must agree in rows and columns, because one position is read from each of them
// per call.
Value mapFn(CallContext& call) {
  size_t n = call.count();
  if (n < 2) return makeError(ErrorCode::Value);
  const Value& lambda = call.arg(n - 1);
  if (CallContext::lambdaParamCount(lambda) != int(n - 1)) return makeError(ErrorCode::Value);
  std::vector<Matrix> inputs;
  inputs.reserve(n - 1);
  for (size_t i = 0; i + 1 < n; ++i) {
    inputs.push_back(call.matrix(i));
    if (inputs.back().error) return *inputs.back().error;
    if (inputs.back().rows != inputs[0].rows || inputs.back().cols != inputs[0].cols)
      return makeError(ErrorCode::Value);
  }
  std::vector<Value> out;
  // Reused for each call; the loop overwrites every entry before the LAMBDA sees it.
  std::vector<Value> args(n - 1);
  size_t cells = inputs[0].values.size();
  out.reserve(cells);
  for (size_t pos = 0; pos < cells; ++pos) {
    for (size_t i = 0; i < inputs.size(); ++i) args[i] = inputs[i].values[pos];
    out.push_back(unwrapResult(call.callLambda(lambda, args), call.context(), ErrorCode::Calc));
  }
  return makeArray(inputs[0].rows, inputs[0].cols, std::move(out));
}

// Hands each row, or each column, to the LAMBDA as one array and collects one value per line. For
// a 2 by 3 input, BYROW makes two calls with 1 by 3 arrays and returns 2 by 1; BYCOL makes three
// calls with 2 by 1 arrays and returns 1 by 3.
Value byRowOrCol(CallContext& call, bool byRow) {
  if (call.count() != 2 || CallContext::lambdaParamCount(call.arg(1)) != 1) return makeError(ErrorCode::Value);
  Matrix m = call.matrix(0);
  if (m.error) return *m.error;
  int32_t lines = byRow ? m.rows : m.cols;
  int32_t length = byRow ? m.cols : m.rows;
  std::vector<Value> out;
  out.reserve(size_t(lines));
  for (int32_t line = 0; line < lines; ++line) {
    std::vector<Value> items;
    items.reserve(size_t(length));
    for (int32_t k = 0; k < length; ++k) items.push_back(byRow ? m.at(line, k) : m.at(k, line));
    Value arg = byRow ? makeArray(1, length, std::move(items)) : makeArray(length, 1, std::move(items));
    out.push_back(unwrapResult(call.callLambda(call.arg(1), {&arg, 1}), call.context(), ErrorCode::Calc));
  }
  return byRow ? makeArray(lines, 1, std::move(out)) : makeArray(1, lines, std::move(out));
}
Value byrowFn(CallContext& c) { return byRowOrCol(c, true); }
Value bycolFn(CallContext& c) { return byRowOrCol(c, false); }

// Passes the accumulator and the next element to the LAMBDA, whose result becomes the new
// accumulator. Starting at 0 and adding over {1, 2, 3}, REDUCE gives 6 and SCAN gives {1, 3, 6}.
// With no elements REDUCE returns the starting value.
Value reduceOrScan(CallContext& call, bool scan) {
  if (call.count() != 3 || CallContext::lambdaParamCount(call.arg(2)) != 2) return makeError(ErrorCode::Value);
  Matrix m = call.matrix(1);
  if (m.error) return *m.error;
  Value acc = call.arg(0);
  std::vector<Value> steps;
  if (scan) steps.reserve(m.values.size());
  Value args[2];
  for (const Value& v : m.values) {
    args[0] = std::move(acc);
    args[1] = v;
    acc = call.callLambda(call.arg(2), args);
    // Only the recorded step is unwrapped; the accumulator goes on to the next call as the LAMBDA
    // returned it. A step with more than one element is recorded as #VALUE!, where MAP, BYROW,
    // BYCOL and MAKEARRAY give #CALC!.
    if (scan) steps.push_back(unwrapResult(acc, call.context(), ErrorCode::Value));
  }
  if (!scan) return acc;
  return makeArray(m.rows, m.cols, std::move(steps));
}
Value reduceFn(CallContext& c) { return reduceOrScan(c, false); }
Value scanFn(CallContext& c) { return reduceOrScan(c, true); }

Value makearrayFn(CallContext& call) {
  if (call.count() != 3) return makeError(ErrorCode::Value);
  NumberOrError rows = call.number(0);
  if (!rows.ok()) return *rows.error;
  NumberOrError cols = call.number(1);
  if (!cols.ok()) return *cols.error;
  double r = std::trunc(rows.number), c = std::trunc(cols.number);
  // The product is taken in double, where it cannot wrap around as an integer would, and is
  // limited before the reserve and the int32_t conversions below rely on it.
  if (r < 1 || c < 1 || r * c > double(kMaxRangeCells)) return makeError(ErrorCode::Value);
  if (CallContext::lambdaParamCount(call.arg(2)) != 2) return makeError(ErrorCode::Value);
  std::vector<Value> out;
  out.reserve(size_t(r * c));
  Value args[2];
  // The LAMBDA receives positions counted from 1, row first. Columns run in the inner loop, so the
  // results are stored row by row.
  for (double i = 1; i <= r; ++i)
    for (double j = 1; j <= c; ++j) {
      args[0] = i;
      args[1] = j;
      out.push_back(unwrapResult(call.callLambda(call.arg(2), args), call.context(), ErrorCode::Calc));
    }
  return makeArray(int32_t(r), int32_t(c), std::move(out));
}

}  // namespace

// Functions that share a worker, such as REDUCE and SCAN, need separate entries, because the mode
// is chosen by the registered wrapper and not by the name.
void registerLogicFunctions(FunctionRegistry& r) {
  r.add("IFS", ifsFn);
  r.add("IFERROR", iferrorFn);
  r.add("IFNA", ifnaFn);
  r.add("SWITCH", switchFn);
  r.add("AND", andFn);
  r.add("OR", orFn);
  r.add("XOR", xorFn);
  r.add("NOT", notFn);
  r.add("MAP", mapFn);
  r.add("BYROW", byrowFn);
  r.add("BYCOL", bycolFn);
  r.add("REDUCE", reduceFn);
  r.add("SCAN", scanFn);
  r.add("MAKEARRAY", makearrayFn);
}

}  // namespace tavro
