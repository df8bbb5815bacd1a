// Sheets and the used part of a range: SHEET, SHEETS and TRIMRANGE. All three receive their
// reference itself.
#include <cmath>
#include <string>

#include "functions/families.hpp"

namespace tavro {

namespace {

Value valueError() {
  return makeError(ErrorCode::Value);
}

// The first and last sheet a reference's qualifier names ("" is the formula's own sheet).
std::optional<std::pair<int, int>> sheetsOf(EvalContext& ctx, const RangeRef& r) {
  std::string_view name = r.sheetName();
  const auto colon = r.isSpan() ? name.find(':') : std::string_view::npos;
  if (colon == std::string_view::npos) {
    auto at = ctx.sheetPosition(name);
    if (!at) return std::nullopt;
    return std::pair<int, int>{*at, *at};
  }
  auto a = ctx.sheetPosition(name.substr(0, colon));
  auto b = ctx.sheetPosition(name.substr(colon + 1));
  if (!a || !b) return std::nullopt;
  return std::pair<int, int>{std::min(*a, *b), std::max(*a, *b)};
}

// SHEET (value): the tab position of the formula's sheet, of a reference's sheet, or of the
// sheet a text names; "#N/A" for anything else.
Value sheetFn(CallContext& call) {
  if (call.count() > 1) return valueError();
  EvalContext& ctx = call.context();
  if (!call.present(0)) {
    auto at = ctx.sheetPosition({});
    return at ? Value(double(*at)) : makeError(ErrorCode::NA);
  }
  const Value& v = call.arg(0);
  if (isError(v)) return v;
  if (isRange(v)) {
    auto span = sheetsOf(ctx, std::get<RangeRef>(v));
    return span ? Value(double(span->first)) : makeError(ErrorCode::Ref);
  }
  Value s = call.scalar(0);
  if (isError(s)) return s;
  if (isText(s) && !std::get<std::string>(s).empty()) {
    if (auto at = ctx.sheetPosition(std::get<std::string>(s))) return double(*at);
  }
  return makeError(ErrorCode::NA);
}

// SHEETS (reference): the number of sheets a reference spans, or of the workbook.
Value sheetsFn(CallContext& call) {
  if (call.count() > 1) return valueError();
  EvalContext& ctx = call.context();
  if (!call.present(0)) return double(ctx.sheetCount());
  const Value& v = call.arg(0);
  if (isError(v)) return v;
  if (!isRange(v)) return valueError();
  auto span = sheetsOf(ctx, std::get<RangeRef>(v));
  return span ? Value(double(span->second - span->first + 1)) : makeError(ErrorCode::Ref);
}

// Which edges to trim: 0 none, 1 leading, 2 trailing, 3 both (the default).
struct Edges {
  bool leading = true, trailing = true;
};
std::optional<Value> readEdges(CallContext& call, size_t i, Edges& out) {
  if (!call.present(i)) return std::nullopt;
  NumberOrError n = call.number(i);
  if (!n.ok()) return *n.error;
  const double k = std::trunc(n.number);
  if (!(k >= 0 && k <= 3)) return valueError();
  out.leading = k == 1 || k == 3;
  out.trailing = k == 2 || k == 3;
  return std::nullopt;
}

// TRIMRANGE (range, trim_rows = 3, trim_cols = 3): the range or array without its blank outer
// rows and columns. A range gives a range (whole columns and rows are cut to their used part
// first); an array gives an array; nothing left is "#REF!".
Value trimrangeFn(CallContext& call) {
  if (call.count() < 1 || call.count() > 3) return valueError();
  Edges rows, cols;
  if (auto e = readEdges(call, 1, rows)) return *e;
  if (auto e = readEdges(call, 2, cols)) return *e;
  const Value& v = call.arg(0);
  if (isError(v)) return v;
  RangeRef ref;
  const bool isRef = isRange(v);
  if (isRef) {
    ref = std::get<RangeRef>(v);
    if (ref.isSpan()) return valueError();
    if (ref.whole != 0) ref = call.context().usedPart(ref);
    RangeRef cut;
    cut.start = {ref.minRow(), ref.minCol()};
    cut.end = {ref.maxRow(), ref.maxCol()};
    cut.sheet = ref.sheet;
    ref = cut;
  }
  Matrix m = isRef ? matrixView(Value(ref), call.context(), true) : call.matrix(0, true);
  if (m.error) return *m.error;
  int32_t top = 0, bottom = m.rows - 1, left = 0, right = m.cols - 1;
  const auto rowBlank = [&](int32_t r) {
    for (int32_t c = left; c <= right; ++c)
      if (!isBlank(m.at(r, c))) return false;
    return true;
  };
  const auto colBlank = [&](int32_t c) {
    for (int32_t r = top; r <= bottom; ++r)
      if (!isBlank(m.at(r, c))) return false;
    return true;
  };
  if (rows.leading)
    while (top <= bottom && rowBlank(top)) ++top;
  if (rows.trailing)
    while (bottom >= top && rowBlank(bottom)) --bottom;
  if (top > bottom) return makeError(ErrorCode::Ref);
  if (cols.leading)
    while (left <= right && colBlank(left)) ++left;
  if (cols.trailing)
    while (right >= left && colBlank(right)) --right;
  if (left > right) return makeError(ErrorCode::Ref);
  if (isRef) {
    RangeRef out = ref;
    out.start = {ref.start.row + top, ref.start.col + left};
    out.end = {ref.start.row + bottom, ref.start.col + right};
    return out;
  }
  std::vector<Value> values;
  values.reserve(size_t(bottom - top + 1) * size_t(right - left + 1));
  for (int32_t r = top; r <= bottom; ++r)
    for (int32_t c = left; c <= right; ++c) values.push_back(m.at(r, c));
  return makeArray(bottom - top + 1, right - left + 1, std::move(values));
}

}  // namespace

void registerSheetFunctions(FunctionRegistry& r) {
  r.add("SHEET", sheetFn);
  r.add("SHEETS", sheetsFn);
  r.add("TRIMRANGE", trimrangeFn);
}

}  // namespace tavro
