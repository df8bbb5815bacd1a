// Conditional aggregation: COUNTIF, SUMIF, AVERAGEIF, COUNTIFS, SUMIFS, AVERAGEIFS, MAXIFS and
// MINIFS. Ranges are read densely and paired by row-major position. Large ranges read in a
// context with a cache go through prepared columns shared with the other formulas over them.
#include <cmath>
#include <type_traits>
#include <vector>

#include "functions/criteria.hpp"
#include "functions/criteria_index.hpp"
#include "functions/dense_arg.hpp"
#include "functions/families.hpp"
#include "functions/numeric.hpp"

namespace tavro {

namespace {

// A dense argument whose read failure or first error element is the result.
std::optional<Value> readChecked(CallContext& call, size_t i, std::vector<DenseArg>& out) {
  // The argument is stored even when it holds an error, and the error is copied out, so the result
  // does not depend on the life of out.
  out.emplace_back(call.arg(i), call.context());
  if (const Value* e = out.back().firstError()) return *e;
  return std::nullopt;
}

// The criterion of argument i, or its error.
std::optional<Value> criterionOf(CallContext& call, size_t i, std::vector<Criterion>& out) {
  // An error as criterion becomes the function's result; it is not used to look for cells with
  // that error.
  Value scalar = call.scalar(i);
  if (isError(scalar)) return scalar;
  out.emplace_back(scalar);
  return std::nullopt;
}

// What the matching positions contribute.
enum class Reduce { Count, Sum, Average, Max, Min };

// Gathers the matching positions for one kind of result. add() takes raw values and addAt()
// prepared ones; the two must treat a value alike, or a formula's result would change with the
// path chosen for its ranges.
struct Accumulator {
  explicit Accumulator(Reduce r) : kind(r) {}
  Reduce kind;
  double count = 0;
  NeumaierSum sum;
  std::vector<double> averaged;
  // Has meaning only once any is true.
  double best = 0;
  bool any = false;

  void add(const Value& v) {
    // Counting looks at the match alone, so the value at the position may be of any type.
    if (kind == Reduce::Count) {
      ++count;
      return;
    }
    // Blanks and logicals do not enter averages; a logical adds 1 or 0 to sums.
    if (kind == Reduce::Average) {
      if (isBlank(v) || isBool(v)) return;
      if (auto* s = std::get_if<std::string>(&v); s && s->empty()) return;
    }
    std::optional<double> n;
    if (auto* d = std::get_if<double>(&v))
      n = *d;
    else
      n = plainNumber(v);
    // Values without a finite number, such as ordinary text, are skipped and do not make the
    // result an error.
    if (!n || !std::isfinite(*n)) return;
    addNumber(*n);
  }

  // Position `pos` of a prepared value range, as add() takes the value there.
  void addAt(const ValueColumn& values, size_t pos) {
    if (kind == Reduce::Count) {
      ++count;
      return;
    }
    if (kind == Reduce::Average && !values.averaged(pos)) return;
    double n = values.number(pos);
    // NaN in a prepared column marks a position that contributes no number.
    if (!std::isnan(n)) addNumber(n);
  }

  void addNumber(double n) {
    ++count;
    switch (kind) {
      case Reduce::Sum:
        sum.add(n);
        break;
      case Reduce::Average:
        averaged.push_back(n);
        break;
      case Reduce::Max:
        // The first number is taken whatever its size, so the maximum of -5 and -2 is -2 and not
        // the initial 0.
        if (!any || n > best) best = n;
        break;
      case Reduce::Min:
        if (!any || n < best) best = n;
        break;
      case Reduce::Count:
        break;
    }
    any = true;
  }

  Value result() const {
    double r = 0;
    switch (kind) {
      case Reduce::Count:
        return count;
      case Reduce::Sum:
        r = sum.result();
        break;
      case Reduce::Average:
        return stableMean(averaged);
      case Reduce::Max:
      case Reduce::Min:
        // Without any number the result is 0, so MAXIFS with no match gives 0.
        r = any ? best : 0;
        break;
    }
    // A sum that overflows gives #NUM!.
    if (!std::isfinite(r)) return makeError(ErrorCode::Num);
    return r;
  }
};

// The prepared column of argument i, or its read failure or first error.
template <class Column>
std::optional<Value> columnChecked(CallContext& call, size_t i,
                                   std::shared_ptr<const Column>& out) {
  // std::get throws for anything but a range, so callers come here only after usesColumnCache has
  // accepted the argument.
  const RangeRef& range = std::get<RangeRef>(call.arg(i));
  std::optional<Value> error;
  if constexpr (std::is_same_v<Column, CriteriaColumn>)
    out = criteriaColumnOf(range, call.context(), error);
  else
    out = valueColumnOf(range, call.context(), error);
  // The read failure must be tested first, before out is used for the check of its elements.
  if (error) return error;
  return out->firstError();
}

// COUNTIF, SUMIF, AVERAGEIF over prepared columns, with the checks of singleCriterion in its
// order.
Value singleCriterionPrepared(CallContext& call, Reduce kind, size_t valueArg) {
  // The order is tested range, criterion, value range. It decides which error is returned when
  // several arguments hold one, so it must stay the same as in singleCriterion.
  std::shared_ptr<const CriteriaColumn> tested;
  if (auto e = columnChecked(call, 0, tested)) return *e;
  std::vector<Criterion> criteria;
  if (auto e = criterionOf(call, 1, criteria)) return *e;
  std::shared_ptr<const ValueColumn> added;
  if (kind != Reduce::Count)
    if (auto e = columnChecked(call, valueArg, added)) return *e;
  const CriteriaColumn* columns[] = {tested.get()};
  MatchPlan plan(columns, criteria);
  if (kind == Reduce::Count) return double(plan.count());
  Accumulator acc(kind);
  // The value range may be shorter than the tested one. With ten tested cells and three values,
  // matches from position 3 on add nothing.
  const size_t length = added->size();
  plan.forEach([&](uint32_t pos) {
    if (pos < length) acc.addAt(*added, pos);
  });
  return acc.result();
}

// COUNTIF, SUMIF, AVERAGEIF: (range, criterion, valueRange = range).
Value singleCriterion(CallContext& call, Reduce kind) {
  // Index 0 means that the tested range also supplies the values, as in SUMIF(A1:A9,">5").
  const size_t valueArg = kind != Reduce::Count && call.present(2) ? 2 : 0;
  EvalContext& ctx = call.context();
  // Both ranges must qualify; one that does not sends the whole call down the dense path.
  if (usesColumnCache(call.arg(0), ctx) && usesColumnCache(call.arg(valueArg), ctx))
    return singleCriterionPrepared(call, kind, valueArg);
  std::vector<DenseArg> ranges;
  std::vector<Criterion> criteria;
  if (auto e = readChecked(call, 0, ranges)) return *e;
  if (auto e = criterionOf(call, 1, criteria)) return *e;
  const DenseArg* values = &ranges[0];
  if (kind != Reduce::Count && call.present(2)) {
    if (auto e = readChecked(call, 2, ranges)) return *e;
    values = &ranges[1];
  }
  // The spans are taken after the last readChecked, because growth of ranges may move its
  // elements.
  std::span<const Value> tested = ranges[0].values();
  std::span<const Value> added = values->values();
  Accumulator acc(kind);
  const Criterion& criterion = criteria[0];
  for (size_t i = 0; i < tested.size(); ++i) {
    if (!criterion.matches(tested[i])) continue;
    if (kind == Reduce::Count)
      acc.add(tested[i]);
    else if (i < added.size())
      acc.add(added[i]);
  }
  return acc.result();
}

// COUNTIFS and the functions with a value range first over prepared columns, with the checks
// of multiCriteria in its order.
Value multiCriteriaPrepared(CallContext& call, Reduce kind, size_t first) {
  const size_t n = call.count();
  std::shared_ptr<const ValueColumn> added;
  if (first == 1)
    if (auto e = columnChecked(call, 0, added)) return *e;
  // owned keeps the columns alive while MatchPlan works with the raw pointers in columns.
  std::vector<std::shared_ptr<const CriteriaColumn>> owned;
  std::vector<const CriteriaColumn*> columns;
  std::vector<Criterion> criteria;
  criteria.reserve((n - first) / 2);
  for (size_t i = first; i < n; i += 2) {
    if (auto e = columnChecked(call, i, owned.emplace_back())) return *e;
    columns.push_back(owned.back().get());
    if (auto e = criterionOf(call, i + 1, criteria)) return *e;
  }
  // COUNTIFS has no value column, so its first criteria range sets the length. That range exists
  // because multiCriteria has already required at least one pair.
  const size_t length = added ? added->size() : columns[0]->size();
  // Unequal sizes give #VALUE!, but only after errors in the arguments have been returned. Equal
  // sizes are also why addAt below needs no bounds test.
  for (const CriteriaColumn* c : columns)
    if (c->size() != length) return makeError(ErrorCode::Value);
  MatchPlan plan(columns, criteria);
  if (kind == Reduce::Count) return double(plan.count());
  Accumulator acc(kind);
  plan.forEach([&](uint32_t pos) { acc.addAt(*added, pos); });
  return acc.result();
}

// COUNTIFS (range1, criterion1, ...) and the functions with a value range first.
Value multiCriteria(CallContext& call, Reduce kind) {
  // Index of the first criteria range: 0 for COUNTIFS, 1 where a value range comes before the
  // pairs.
  size_t first = kind == Reduce::Count ? 0 : 1;
  size_t n = call.count();
  // SUMIFS with 3 arguments leaves 2 after the value range, one full pair; with 4 it leaves 3 and
  // gives #VALUE!.
  if (n < first + 2 || (n - first) % 2 != 0) return makeError(ErrorCode::Value);
  bool prepared = true;
  // Visits the ranges and steps over the criteria: 0, 1, 3, 5 with a value range first, and 0, 2,
  // 4 for COUNTIFS.
  for (size_t i = 0; i < n && prepared; i += i < first ? 1 : 2)
    prepared = usesColumnCache(call.arg(i), call.context());
  if (prepared) return multiCriteriaPrepared(call, kind, first);
  std::vector<DenseArg> ranges;
  std::vector<Criterion> criteria;
  ranges.reserve((n - first) / 2 + first);
  criteria.reserve((n - first) / 2);
  if (first == 1)
    if (auto e = readChecked(call, 0, ranges)) return *e;
  for (size_t i = first; i < n; i += 2) {
    if (auto e = readChecked(call, i, ranges)) return *e;
    if (auto e = criterionOf(call, i + 1, criteria)) return *e;
  }
  // For COUNTIFS ranges[0] is the first criteria range. It then also serves as added, which does
  // no harm because a count ignores the values.
  size_t length = ranges[0].size();
  for (const DenseArg& r : ranges)
    if (r.size() != length) return makeError(ErrorCode::Value);
  std::span<const Value> added = ranges[0].values();
  Accumulator acc(kind);
  for (size_t pos = 0; pos < length; ++pos) {
    bool all = true;
    // Criterion c belongs to ranges[c + first], so in SUMIFS criterion 0 tests ranges[1]. The
    // first failed criterion ends the test for this position.
    for (size_t c = 0; c < criteria.size() && all; ++c)
      all = criteria[c].matches(ranges[c + first].values()[pos]);
    if (all) acc.add(added[pos]);
  }
  return acc.result();
}

Value countifFn(CallContext& c) {
  return singleCriterion(c, Reduce::Count);
}
Value sumifFn(CallContext& c) {
  return singleCriterion(c, Reduce::Sum);
}
Value averageifFn(CallContext& c) {
  return singleCriterion(c, Reduce::Average);
}
Value countifsFn(CallContext& c) {
  return multiCriteria(c, Reduce::Count);
}
Value sumifsFn(CallContext& c) {
  return multiCriteria(c, Reduce::Sum);
}
Value averageifsFn(CallContext& c) {
  return multiCriteria(c, Reduce::Average);
}
Value maxifsFn(CallContext& c) {
  return multiCriteria(c, Reduce::Max);
}
Value minifsFn(CallContext& c) {
  return multiCriteria(c, Reduce::Min);
}

}  // namespace

// Only a name and a function are passed here, so multiCriteria has to check the number of
// arguments itself.
void registerAggregationFunctions(FunctionRegistry& r) {
  r.add("COUNTIF", countifFn);
  r.add("SUMIF", sumifFn);
  r.add("AVERAGEIF", averageifFn);
  r.add("COUNTIFS", countifsFn);
  r.add("SUMIFS", sumifsFn);
  r.add("AVERAGEIFS", averageifsFn);
  r.add("MAXIFS", maxifsFn);
  r.add("MINIFS", minifsFn);
}

}  // namespace tavro
