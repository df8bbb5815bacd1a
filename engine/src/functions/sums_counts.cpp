// SUM, COUNT, COUNTA, AVERAGE and AVG: called with references kept, so that a cell's text is
// skipped while the same text given directly is converted.
#include <cmath>

#include "functions/families.hpp"
#include "functions/numeric.hpp"

namespace tavro {

namespace {

enum class Kind { Sum, Count, CountA, Average };

Value aggregate(CallContext& call, Kind kind) {
  std::vector<double> numbers;
  double count = 0;
  auto consider = [&](const Value& v, bool direct, Value& result) -> bool {
    if (isErrorOf(v, ErrorCode::Cycle)) {
      result = v;
      return false;
    }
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
    if (!direct) return true;
    if (isBool(v) && kind == Kind::Average) return true;
    if (isBool(v) || isText(v)) {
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

Value sumFn(CallContext& c) { return aggregate(c, Kind::Sum); }
Value countFn(CallContext& c) { return aggregate(c, Kind::Count); }
Value countaFn(CallContext& c) { return aggregate(c, Kind::CountA); }
Value averageFn(CallContext& c) { return aggregate(c, Kind::Average); }

}  // namespace

void registerSumsAndCounts(FunctionRegistry& r) {
  r.add("SUM", sumFn);
  r.add("COUNT", countFn);
  r.add("COUNTA", countaFn);
  r.add("AVERAGE", averageFn);
  r.add("AVG", averageFn);
}

}  // namespace tavro
