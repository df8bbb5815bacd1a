// Family: the statistics that count every value (AVERAGEA, MAXA, MINA, STDEVA, STDEVPA, VARA,
// VARPA). In a range or array a logical counts as 1 or 0 and any text as 0, blanks are skipped;
// a value given directly counts when it converts with toNumber and is "#VALUE!" otherwise.
// These functions receive references kept, so that a cell's text is told from a typed one.
#include <algorithm>
#include <cmath>

#include "functions/families.hpp"
#include "functions/numeric.hpp"
#include "functions/statistics_kernels.hpp"

namespace tavro {

namespace {

std::optional<Value> readAllValues(CallContext& call, std::vector<double>& out) {
  for (const Value& arg : call.args()) {
    if (isBlank(arg) || isOmitted(arg)) continue;
    if (isRange(arg) || isArray(arg)) {
      RangeRead read = isRange(arg) ? call.context().getRangeValues(std::get<RangeRef>(arg), true)
                                    : readSparse(arg, call.context(), true);
      if (!read.ok()) return *read.error;
      for (const Value& v : read.values) {
        if (isError(v)) return v;
        if (auto* d = std::get_if<double>(&v)) {
          if (std::isfinite(*d)) out.push_back(*d);
        } else if (auto* b = std::get_if<bool>(&v)) {
          out.push_back(*b ? 1.0 : 0.0);
        } else if (isText(v)) {
          out.push_back(0.0);
        }
      }
      continue;
    }
    if (isError(arg)) return arg;
    NumberOrError n = toNumberOrError(arg);
    if (!n.ok()) return *n.error;
    out.push_back(n.number);
  }
  return std::nullopt;
}

Value averageA(CallContext& call) {
  std::vector<double> xs;
  if (auto e = readAllValues(call, xs)) return *e;
  return stableMean(xs);
}

template <bool largest>
Value extremeA(CallContext& call) {
  std::vector<double> xs;
  if (auto e = readAllValues(call, xs)) return *e;
  if (xs.empty()) return 0.0;
  return largest ? *std::max_element(xs.begin(), xs.end())
                 : *std::min_element(xs.begin(), xs.end());
}

template <stats::Dispersion kind>
Value dispersionA(CallContext& call) {
  std::vector<double> xs;
  if (auto e = readAllValues(call, xs)) return *e;
  return stats::dispersion(xs, kind);
}

}  // namespace

void registerAllValueStatistics(FunctionRegistry& r) {
  r.add("AVERAGEA", averageA);
  r.add("MAXA", extremeA<true>);
  r.add("MINA", extremeA<false>);
  r.add("STDEVA", dispersionA<stats::Dispersion::StdevS>);
  r.add("STDEVPA", dispersionA<stats::Dispersion::StdevP>);
  r.add("VARA", dispersionA<stats::Dispersion::VarS>);
  r.add("VARPA", dispersionA<stats::Dispersion::VarP>);
}

}  // namespace tavro
