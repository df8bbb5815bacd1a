/*
 * Maps error codes to their texts and back, builds arrays, and decides when two values count as
 * the same. makeArray makes the value count equal rows times cols, which sameValue relies on when
 * it walks two arrays of equal size by one index.
 */
#include "tavro/value.hpp"

#include <array>

#include "tavro/coerce.hpp"

namespace tavro {

namespace {
// The position is the code's number, since both lookups cast between the two, so the order must
// follow ErrorCode.
constexpr std::array<std::string_view, 9> kErrorTexts = {
    "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#CYCLE!", "#NUM!", "#N/A", "#CALC!", "#SPILL!"};
}

std::string_view errorCodeText(ErrorCode code) { return kErrorTexts[size_t(code)]; }

std::optional<ErrorCode> errorCodeFromText(std::string_view text) {
  for (size_t i = 0; i < kErrorTexts.size(); ++i)
    if (kErrorTexts[i] == text) return ErrorCode(i);
  return std::nullopt;
}

Value makeArray(int32_t rows, int32_t cols, std::vector<Value> values) {
  if (rows < 0) rows = 0;
  if (cols < 0) cols = 0;
  size_t n = size_t(rows) * size_t(cols);
  // Extra values are cut and gaps filled with empty texts: a 2 by 2 array given three values gets
  // one empty text.
  if (values.size() > n) values.resize(n);
  while (values.size() < n) values.emplace_back(std::string());
  auto a = std::make_shared<Array>();
  a->rows = rows;
  a->cols = cols;
  a->values = std::move(values);
  return ArrayPtr(std::move(a));
}

bool sameValue(const Value& a, const Value& b) {
  if (isError(a) || isError(b)) return isError(a) && isError(b) && errorText(a) == errorText(b);
  if (a.index() != b.index()) return false;
  if (auto* x = std::get_if<ArrayPtr>(&a)) {
    const auto& y = std::get<ArrayPtr>(b);
    if (x->get() == y.get()) return true;
    if (!*x || !y || (*x)->rows != y->rows || (*x)->cols != y->cols) return false;
    for (size_t i = 0; i < (*x)->values.size(); ++i)
      if (!sameValue((*x)->values[i], y->values[i])) return false;
    return true;
  }
  if (auto* x = std::get_if<LambdaPtr>(&a)) return x->get() == std::get<LambdaPtr>(b).get();
  if (auto* x = std::get_if<double>(&a)) {
    double y = std::get<double>(b);
    // NaN counts as the same as NaN here, although == says otherwise.
    return *x == y || (*x != *x && y != y);
  }
  return a == b;
}

}  // namespace tavro
