// SUBTOTAL and AGGREGATE: a function code applied to the numbers of references, AGGREGATE
// optionally skipping errors, hidden rows and nested SUBTOTAL/AGGREGATE cells.
#include <cctype>
#include <cmath>

#include "functions/numeric.hpp"
#include "functions/statistics_kernels.hpp"

namespace tavro::stats {

namespace {

// Reads all data before looking at which code was asked for, so an error in the data wins over an
// unsupported code.
Value subtotalFn(CallContext& call) {
  NumberOrError codeArg = call.number(0);
  if (!codeArg.ok()) return *codeArg.error;
  double code = std::trunc(codeArg.number);
  // 109 becomes 9 and takes the same branch; 100 becomes 0 and 209 becomes 109, which match no
  // branch and end in the final error.
  if (code >= 100) code -= 100;
  std::vector<double> numbers;
  double nonBlank = 0;
  for (size_t i = 1; i < call.count(); ++i) {
    RangeRead read = call.sparse(i);
    if (!read.ok()) return *read.error;
    for (const Value& v : read.values) {
      if (isError(v)) return v;
      if (isBlank(v)) continue;
      // Text and logicals count here for code 3, but only finite numbers enter the list used by
      // the other codes.
      ++nonBlank;
      if (auto* d = std::get_if<double>(&v); d && std::isfinite(*d)) numbers.push_back(*d);
    }
  }
  if (code == 1) {
    // Only the mean fails on an empty list; the extremes and the sum yield 0.
    if (numbers.empty()) return makeError(ErrorCode::Div0);
    double mean = compensatedSum(numbers) / double(numbers.size());
    if (!std::isfinite(mean)) return makeError(ErrorCode::Num);
    return mean;
  }
  if (code == 2) return double(numbers.size());
  if (code == 3) return nonBlank;
  if (code == 4 || code == 5) {
    if (numbers.empty()) return 0.0;
    double best = numbers[0];
    for (double x : numbers) best = code == 4 ? std::max(best, x) : std::min(best, x);
    return best;
  }
  if (code == 9) {
    double s = compensatedSum(numbers);
    if (!std::isfinite(s)) return makeError(ErrorCode::Num);
    return s;
  }
  return makeError(ErrorCode::Value);
}

// True when the formula calls SUBTOTAL( or AGGREGATE( as a whole word.
bool callsNestedTotal(std::string_view formula) {
  auto wordChar = [](char ch) {
    return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '.';
  };
  std::string upper(formula);
  // The cast to unsigned char is required, because toupper is undefined for negative char values
  // other than EOF.
  for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  for (std::string_view word : {std::string_view("SUBTOTAL("), std::string_view("AGGREGATE(")}) {
    size_t pos = 0;
    while ((pos = upper.find(word, pos)) != std::string::npos) {
      // The character before the match decides: "1+SUBTOTAL(" counts, "MYSUBTOTAL(" does not.
      // Testing pos == 0 first keeps the index from going below the start.
      if (pos == 0 || !wordChar(upper[pos - 1])) return true;
      // A rejected match does not end the search, since a genuine call may follow later in the
      // formula.
      pos += word.size();
    }
  }
  return false;
}

// Prefers the formula held in the raw cell and asks the context for it only when the raw cell is
// unavailable. A record with an empty formula, or any other kind, yields nothing.
std::optional<std::string> cellFormula(EvalContext& ctx, int32_t row, int32_t col, std::string_view sheet) {
  RawCell raw = ctx.getCellRaw(row, col, sheet);
  if (raw.kind == RawCell::Kind::Record && !raw.formula.empty()) return raw.formula;
  if (raw.kind == RawCell::Kind::Unavailable) return ctx.getCellFormula(row, col, sheet);
  return std::nullopt;
}

// Filled in by aggregateFn from the options number. The hidden and nested flags need cell
// positions, so collect applies them only to ranges.
struct AggregateOptions {
  bool ignoreErrors = false;
  bool ignoreHidden = false;
  bool ignoreNested = false;
};

// Appends the kept values of one data argument; an error value when the argument cannot be read.
std::optional<Value> collect(CallContext& call, size_t i, const AggregateOptions& opt, std::vector<Value>& out) {
  const Value& arg = call.arg(i);
  EvalContext& ctx = call.context();
  if (auto* range = std::get_if<RangeRef>(&arg)) {
    if (range->isSpan() || range->cellCount() > kMaxRangeCells) return makeError(ErrorCode::Value);
    // The read must be dense: a value's row and column are recovered from its index alone, so
    // omitted blanks would shift every later cell.
    RangeRead read = ctx.getDenseRangeValues(*range, true);
    if (!read.ok()) return *read.error;
    int64_t cols = range->cols();
    // Guards the index arithmetic below, which holds only with exactly one value per cell.
    if (int64_t(read.values.size()) != range->cellCount()) return makeError(ErrorCode::Value);
    int32_t lastRow = -1;
    bool rowHidden = false;
    for (size_t k = 0; k < read.values.size(); ++k) {
      const Value& v = read.values[k];
      // Values run row by row. In a range three columns wide starting at row 4, column 1, index 5
      // is row 4 + 1 = 5 and column 1 + 2 = 3.
      int32_t row = range->minRow() + int32_t(int64_t(k) / cols);
      int32_t col = range->minCol() + int32_t(int64_t(k) % cols);
      if (opt.ignoreHidden) {
        // Visibility is looked up once per row and reused for its remaining cells; -1 means no row
        // has been seen yet.
        if (row != lastRow) {
          RowVisibility vis = ctx.getRowVisibility(row, range->sheetName());
          rowHidden = vis.hidden || vis.filtered;
          lastRow = row;
        }
        if (rowHidden) continue;
      }
      if (opt.ignoreErrors && isError(v)) continue;
      // Blank values skip the formula lookup, which would otherwise run for each cell.
      if (opt.ignoreNested && !isBlank(v)) {
        auto f = cellFormula(ctx, row, col, range->sheetName());
        if (f && callsNestedTotal(*f)) continue;
      }
      out.push_back(v);
    }
    return std::nullopt;
  }
  // Arguments that are not references have no rows or formulas to test, so only the error option
  // applies.
  RangeRead read = call.dense(i, true);
  if (!read.ok()) return *read.error;
  for (const Value& v : read.values) {
    if (opt.ignoreErrors && isError(v)) continue;
    out.push_back(v);
  }
  return std::nullopt;
}

// Gathers the kept values, splits them into numbers and a non-blank count, then applies the
// function. Codes 1 to 13 finish in the first switch; 14 to 19 leave it and also need k from the
// fourth argument.
Value aggregateFn(CallContext& call) {
  if (call.count() < 3) return makeError(ErrorCode::Value);
  NumberOrError fnArg = call.number(0);
  if (!fnArg.ok()) return *fnArg.error;
  NumberOrError optArg = call.number(1);
  if (!optArg.ok()) return *optArg.error;
  double fn = std::trunc(fnArg.number);
  double options = std::trunc(optArg.number);
  // Written as negated ranges so that NaN is rejected before the casts to int.
  if (!(fn >= 1 && fn <= 19) || !(options >= 0 && options <= 7)) return makeError(ErrorCode::Value);
  int code = int(fn);
  int o = int(options);
  bool arrayForm = code >= 14;
  // Codes from 14 up take exactly code, options, one data argument and k; the others accept
  // several data arguments.
  if (arrayForm ? call.count() != 4 : call.count() > 255) return makeError(ErrorCode::Value);
  AggregateOptions opt;
  // Options 0 to 3 skip nested totals and 4 to 7 keep them. For example, 3 sets all three flags, 4
  // sets none, and 6 ignores errors only.
  opt.ignoreErrors = o == 2 || o == 3 || o == 6 || o == 7;
  opt.ignoreHidden = o == 1 || o == 3 || o == 5 || o == 7;
  opt.ignoreNested = o <= 3;
  std::vector<Value> values;
  size_t lastData = arrayForm ? 3 : call.count();
  for (size_t i = 2; i < lastData; ++i) {
    if (auto e = collect(call, i, opt, values)) return *e;
  }
  std::vector<double> numbers;
  double nonBlank = 0;
  for (const Value& v : values) {
    // Errors that were to be ignored are already gone, so one found here becomes the result, even
    // for the counting codes.
    if (isError(v)) return v;
    if (!isBlank(v)) ++nonBlank;
    if (auto* d = std::get_if<double>(&v); d && std::isfinite(*d)) numbers.push_back(*d);
  }
  auto finite = [](double x) -> Value {
    if (!std::isfinite(x)) return makeError(ErrorCode::Num);
    return x;
  };
  switch (code) {
    case 1: return stableMean(numbers);
    case 2: return double(numbers.size());
    case 3: return nonBlank;
    case 4:
    case 5: {
      if (numbers.empty()) return 0.0;
      double best = numbers[0];
      for (double x : numbers) best = code == 4 ? std::max(best, x) : std::min(best, x);
      return best;
    }
    case 6: {
      if (numbers.empty()) return 0.0;
      double p = 1;
      for (double x : numbers) p *= x;
      return finite(p);
    }
    case 7: return dispersion(numbers, Dispersion::StdevS);
    case 8: return dispersion(numbers, Dispersion::StdevP);
    case 9: return finite(compensatedSum(numbers));
    case 10: return dispersion(numbers, Dispersion::VarS);
    case 11: return dispersion(numbers, Dispersion::VarP);
    case 12: return median(std::move(numbers));
    case 13: return modeSingle(numbers);
    default: break;
  }
  // Checked before k is read, so with no numbers the result is this error even when k is itself an
  // error.
  if (numbers.empty()) return makeError(ErrorCode::Num);
  NumberOrError k = call.number(3);
  if (!k.ok()) return *k.error;
  if (!std::isfinite(k.number)) return makeError(ErrorCode::Num);
  switch (code) {
    // kth expects a whole k, so it is truncated here. The percentile forms need the fraction, and
    // the quartile forms truncate for themselves.
    case 14: return kth(std::move(numbers), std::trunc(k.number), true);
    case 15: return kth(std::move(numbers), std::trunc(k.number), false);
    case 16: return percentileInc(std::move(numbers), k.number);
    case 17: return quartileInc(std::move(numbers), k.number);
    case 18: return percentileExc(std::move(numbers), k.number);
    case 19: return quartileExc(std::move(numbers), k.number);
    default: break;
  }
  return makeError(ErrorCode::Value);
}

}  // namespace

void registerSubtotalAndAggregate(FunctionRegistry& r) {
  r.add("SUBTOTAL", subtotalFn);
  r.add("AGGREGATE", aggregateFn);
}

}  // namespace tavro::stats
