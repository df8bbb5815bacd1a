#pragma once
// Helpers of the mathematics and trigonometry functions.

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tavro/coerce.hpp"
#include "tavro/functions.hpp"

namespace tavro {

// x cut to 15 significant digits, so that binary noise such as 434.99999999999994 (4.35 * 100)
// does not move a value across an integer before rounding up or down.
inline double cutTo15Digits(double x) {
  if (x == 0 || !std::isfinite(x)) return x;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.14e", x);
  return std::strtod(buf, nullptr);
}

// A numeric function applied element by element; each element is converted with toNumber and
// an element that fails to convert gives its error.
template <typename F>
Value mapNumbers(const Value& arg, EvalContext& ctx, F f) {
  return mapElements(arg, ctx, [&f](const Value& v) -> Value {
    NumberOrError n = toNumberOrError(v);
    if (!n.ok()) return *n.error;
    Value r = f(n.number);
    if (auto* d = std::get_if<double>(&r); d && !std::isfinite(*d)) return makeError(ErrorCode::Num);
    return r;
  });
}

template <typename F>
Value mapNumberPairs(const Value& a, const Value& b, EvalContext& ctx, F f) {
  return elementwise(a, b, ctx, [&f](const Value& x, const Value& y) -> Value {
    NumberOrError nx = toNumberOrError(x);
    if (!nx.ok()) return *nx.error;
    NumberOrError ny = toNumberOrError(y);
    if (!ny.ok()) return *ny.error;
    Value r = f(nx.number, ny.number);
    if (auto* d = std::get_if<double>(&r); d && !std::isfinite(*d)) return makeError(ErrorCode::Num);
    return r;
  });
}

}  // namespace tavro
