/*
 * Helpers for spreadsheet values: error codes to and from their texts, the making of arrays, and
 * equality of two values. Arrays come from makeArray, which counts their cells against one limit
 * for the whole process; when an array's holder is destroyed, the total that liveArrayCells
 * reports goes down again.
 */
#include "tavro/value.hpp"

#include <array>
#include <atomic>

#include "tavro/coerce.hpp"

namespace tavro {

namespace {
// Indexed by the numeric value of ErrorCode in both directions, so the order here must follow the
// enum.
constexpr std::array<std::string_view, 9> kErrorTexts = {
    "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#CYCLE!", "#NUM!", "#N/A", "#CALC!", "#SPILL!"};
}

std::string_view errorCodeText(ErrorCode code) { return kErrorTexts[size_t(code)]; }

std::optional<ErrorCode> errorCodeFromText(std::string_view text) {
  for (size_t i = 0; i < kErrorTexts.size(); ++i)
    if (kErrorTexts[i] == text) return ErrorCode(i);
  return std::nullopt;
}

namespace {

std::atomic<int64_t> gLiveArrayCells{0};

// An array together with its place in the count; the count is given back when it goes.
struct CountedArray {
  Array array;
  int64_t cells = 0;
  ~CountedArray() { gLiveArrayCells.fetch_sub(cells, std::memory_order_relaxed); }
};

}  // namespace

int64_t liveArrayCells() {
  return gLiveArrayCells.load(std::memory_order_relaxed);
}

Value makeArray(int32_t rows, int32_t cols, std::vector<Value> values) {
  if (rows < 0) rows = 0;
  if (cols < 0) cols = 0;
  size_t n = size_t(rows) * size_t(cols);
  const auto cells = static_cast<int64_t>(n);
  // The cells are reserved first and fetch_add returns the old total, so parallel callers cannot
  // jointly pass the limit; a refused request gives its cells back.
  if (gLiveArrayCells.fetch_add(cells, std::memory_order_relaxed) + cells > kMaxLiveArrayCells) {
    gLiveArrayCells.fetch_sub(cells, std::memory_order_relaxed);
    return makeError(ErrorCode::Calc);
  }
  auto counted = std::make_shared<CountedArray>();
  counted->cells = cells;
  // Surplus values are dropped and gaps filled with empty text, so the array starts with exactly
  // rows * cols values.
  if (values.size() > n) values.resize(n);
  while (values.size() < n) values.emplace_back(std::string());
  Array& a = counted->array;
  a.rows = rows;
  a.cols = cols;
  a.values = std::move(values);
  // Shares the holder's ownership, pointing at its array.
  return ArrayPtr(counted, &counted->array);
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
    // Two NaNs count as the same value here, unlike with ==.
    return *x == y || (*x != *x && y != y);
  }
  return a == b;
}

}  // namespace tavro
