#pragma once
// Table-driven checks of formulas for the function-family tests: exact values, or numbers
// within a relative tolerance.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "../formula/map_context.hpp"
#include "tavro/coerce.hpp"

namespace tavro::testing {

inline std::string showValue(const Value& v) {
  if (auto* a = std::get_if<ArrayPtr>(&v)) {
    std::string s = "{" + std::to_string((*a)->rows) + "x" + std::to_string((*a)->cols) + ":";
    for (const auto& e : (*a)->values) s += " " + toText(e);
    return s + "}";
  }
  if (isText(v)) return "\"" + toText(v) + "\"";
  return toText(v);
}

struct FormulaCase {
  const char* formula;
  Value expected;
  double tolerance = 0;  // relative, for numbers; 0 means exact
};

inline bool closeEnough(const Value& got, const Value& want, double tol) {
  if (tol == 0 || !isNumber(got) || !isNumber(want)) return sameValue(got, want);
  double g = std::get<double>(got), w = std::get<double>(want);
  return std::fabs(g - w) <= tol * std::max(1.0, std::fabs(w)) || g == w;
}

inline void runCases(MapContext& ctx, std::initializer_list<FormulaCase> cases) {
  for (const auto& c : cases) {
    Value got = ctx.eval(c.formula);
    // A 1 x 1 array result is compared as its single value.
    if (auto* one = std::get_if<ArrayPtr>(&got); one && (*one)->values.size() == 1 && !isArray(c.expected))
      got = Value((*one)->values[0]);
    bool ok = closeEnough(got, c.expected, c.tolerance);
    if (!ok) {
      if (auto* ga = std::get_if<ArrayPtr>(&got); ga && isArray(c.expected)) {
        const auto& wa = std::get<ArrayPtr>(c.expected);
        ok = (*ga)->rows == wa->rows && (*ga)->cols == wa->cols;
        for (size_t i = 0; ok && i < wa->values.size(); ++i)
          ok = closeEnough((*ga)->values[i], wa->values[i], c.tolerance);
      }
    }
    EXPECT_TRUE(ok) << c.formula << " gave " << showValue(got) << ", expected " << showValue(c.expected);
  }
}

// The same with one relative tolerance for every number.
inline void runCases(MapContext& ctx, std::initializer_list<FormulaCase> cases, double tolerance) {
  for (FormulaCase c : cases) {
    if (c.tolerance == 0) c.tolerance = tolerance;
    runCases(ctx, {c});
  }
}

inline Value err(ErrorCode c) { return makeError(c); }
inline Value txt(const char* s) { return std::string(s); }
inline Value arr(int32_t rows, int32_t cols, std::vector<Value> v) { return makeArray(rows, cols, std::move(v)); }

// Fills a column from row `firstRow` (1-based) with values.
inline void fillColumn(MapContext& ctx, const std::string& col, int firstRow, std::initializer_list<Value> values) {
  int row = firstRow;
  for (const Value& v : values) ctx.set(col + std::to_string(row++), v);
}

}  // namespace tavro::testing
