#pragma once
// The built-in function library: the registry that knows every function name, and what a
// built-in function receives. Each family lives in its own file under engine/src/functions/
// and adds its functions in its registerXxxFunctions(FunctionRegistry&) (see families.hpp).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tavro/coerce.hpp"
#include "tavro/eval_context.hpp"
#include "tavro/value.hpp"

namespace tavro {

class CallContext;
class Interpreter;

// A built-in function. Arguments are already evaluated; omitted ones are Blank (absent).
using BuiltinFunction = Value (*)(CallContext& call);

enum FunctionFlags : uint32_t {
  kFunctionDefault = 0,
  // Sees the Omitted marker instead of Blank for empty argument positions (ISOMITTED).
  kReceivesOmitted = 1u << 0,
  // Arguments given as references to empty cells arrive as blanks (the empty text, not a
  // number) rather than as 0: the first argument only, or every argument.
  kBlankFirstArgument = 1u << 1,
  kBlankArguments = 1u << 2,
};

struct FunctionInfo {
  std::string name;             // upper case
  BuiltinFunction fn = nullptr; // null: a known name whose family has not landed ("#NAME?")
  uint32_t flags = 0;
  bool special = false;         // a special form handled by the evaluator itself
  bool referencePreserving = false;
};

class FunctionRegistry {
 public:
  // The registry with every family registered; built on first use.
  static const FunctionRegistry& instance();

  // Adds or replaces the implementation of a name (upper case). Names outside the known list
  // are accepted too, so that a family can be tried before the list is updated.
  void add(std::string_view name, BuiltinFunction fn, uint32_t flags = kFunctionDefault);
  const FunctionInfo* find(std::string_view upperName) const;
  bool isKnown(std::string_view upperName) const { return find(upperName) != nullptr; }
  std::vector<std::string_view> names() const;

  FunctionRegistry();  // knows every name, implements none

 private:
  std::unordered_map<std::string, FunctionInfo> byName_;
};

// Every built-in name (upper case), special forms included.
std::span<const std::string_view> builtinFunctionNames();
// Special forms receive raw argument texts; reference-preserving calls keep references.
bool isSpecialForm(std::string_view upperName);
bool isReferencePreserving(std::string_view upperName);

// ---- Views and readers shared by the evaluator and the families ----

// Scalar view: an array's first element ("" when empty), a range's start cell, else itself.
Value scalarView(const Value& v, EvalContext& ctx);

// Matrix view: an array's rows, a range read densely, otherwise 1 x 1.
struct Matrix {
  int32_t rows = 0;
  int32_t cols = 0;
  std::vector<Value> values;  // row-major
  std::optional<Value> error;  // the range could not be read
  const Value& at(int32_t r, int32_t c) const { return values[size_t(r) * size_t(cols) + size_t(c)]; }
};
Matrix matrixView(const Value& v, EvalContext& ctx, bool distinguishBlank = false);

// Sparse reader: an array's values, a range's non-blank values, or the single value.
RangeRead readSparse(const Value& v, EvalContext& ctx, bool preserveEmptyText = false);
// Dense reader: an array's values, one value per position of a range, or the single value.
RangeRead readDense(const Value& v, EvalContext& ctx, bool distinguishBlank = false);

// Element-wise application of a binary operation (arrays, ranges and broadcasting).
template <typename Op>
Value elementwise(const Value& a, const Value& b, EvalContext& ctx, Op op);
// Element-wise application of a unary operation.
template <typename Op>
Value mapElements(const Value& a, EvalContext& ctx, Op op);

// ---- What a built-in receives ----

class CallContext {
 public:
  CallContext(std::string_view name, std::span<const Value> args, EvalContext& ctx,
              Interpreter* interp)
      : name_(name), args_(args), ctx_(ctx), interp_(interp) {}

  std::string_view name() const { return name_; }
  size_t count() const { return args_.size(); }
  std::span<const Value> args() const { return args_; }
  // The i-th argument; Blank when absent or beyond the list.
  const Value& arg(size_t i) const;
  bool present(size_t i) const { return i < args_.size() && !isBlank(args_[i]) && !isOmitted(args_[i]); }
  // Supplied, even when it reads as blank (an empty cell); only for functions registered with
  // kReceivesOmitted, which keep the marker of an empty argument position.
  bool given(size_t i) const { return i < args_.size() && !isOmitted(args_[i]); }
  EvalContext& context() { return ctx_; }

  Value scalar(size_t i) { return scalarView(arg(i), ctx_); }
  // Numeric scalar (toNumber of the scalar view); `dflt` when absent.
  NumberOrError number(size_t i, double dflt = 0);
  RangeRead sparse(size_t i, bool preserveEmptyText = false) { return readSparse(arg(i), ctx_, preserveEmptyText); }
  RangeRead dense(size_t i, bool distinguishBlank = false) { return readDense(arg(i), ctx_, distinguishBlank); }
  Matrix matrix(size_t i, bool distinguishBlank = false) { return matrixView(arg(i), ctx_, distinguishBlank); }

  // Calls a LAMBDA value with the given arguments ("#VALUE!" for anything else or too many
  // arguments; "#NUM!" beyond the nesting limit).
  Value callLambda(const Value& lambda, std::span<const Value> args);
  // Number of parameters of a LAMBDA value, -1 for other values.
  static int lambdaParamCount(const Value& v);
  void markVolatile() { ctx_.markVolatile(); }

 private:
  std::string_view name_;
  std::span<const Value> args_;
  EvalContext& ctx_;
  Interpreter* interp_;
};

// ---- Template implementations ----

// Element-wise results larger than this are "#VALUE!" rather than an exhausted memory.
inline constexpr int64_t kMaxElementwiseCells = 2097152;

// Counts the text of one made element against the running evaluation's text budget; false once
// it is passed (the element is then "#CALC!", and so is the evaluation's result).
bool spendEvalText(const Value& v);
// Counts `steps` units of work (array elements read or made) against the running evaluation's
// step budget, as each formula node counts one: a node over a large array is that much work.
// False once the budget is passed.
bool spendEvalSteps(std::int64_t steps);
// True once the running evaluation has spent its step or text budget: no more work is done.
bool evalBudgetSpent();

namespace detail {
inline bool isGrid(const Value& v) { return isRange(v) || isArray(v); }
}  // namespace detail

template <typename Op>
Value elementwise(const Value& a, const Value& b, EvalContext& ctx, Op op) {
  if (!detail::isGrid(a) && !detail::isGrid(b)) return op(a, b);
  Matrix ma = matrixView(a, ctx);
  if (ma.error) return *ma.error;
  Matrix mb = matrixView(b, ctx);
  if (mb.error) return *mb.error;
  int32_t rows = ma.rows > mb.rows ? ma.rows : mb.rows;
  int32_t cols = ma.cols > mb.cols ? ma.cols : mb.cols;
  if ((ma.rows != 1 && ma.rows != rows) || (mb.rows != 1 && mb.rows != rows) ||
      (ma.cols != 1 && ma.cols != cols) || (mb.cols != 1 && mb.cols != cols))
    return makeError(ErrorCode::Value);
  if (int64_t(rows) * int64_t(cols) > kMaxElementwiseCells) return makeError(ErrorCode::Value);
  if (!spendEvalSteps(int64_t(rows) * int64_t(cols))) return makeError(ErrorCode::Calc);
  std::vector<Value> out;
  out.reserve(size_t(rows) * size_t(cols));
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c) {
      Value e = evalBudgetSpent() ? makeError(ErrorCode::Calc)
                                  : op(ma.at(ma.rows == 1 ? 0 : r, ma.cols == 1 ? 0 : c),
                                       mb.at(mb.rows == 1 ? 0 : r, mb.cols == 1 ? 0 : c));
      if (!spendEvalText(e)) e = makeError(ErrorCode::Calc);
      out.push_back(std::move(e));
    }
  return makeArray(rows, cols, std::move(out));
}

template <typename Op>
Value mapElements(const Value& a, EvalContext& ctx, Op op) {
  if (!detail::isGrid(a)) return op(a);
  Matrix m = matrixView(a, ctx);
  if (m.error) return *m.error;
  if (!spendEvalSteps(int64_t(m.values.size()))) return makeError(ErrorCode::Calc);
  std::vector<Value> out;
  out.reserve(m.values.size());
  for (const Value& v : m.values) {
    Value e = evalBudgetSpent() ? makeError(ErrorCode::Calc) : op(v);
    if (!spendEvalText(e)) e = makeError(ErrorCode::Calc);
    out.push_back(std::move(e));
  }
  return makeArray(m.rows, m.cols, std::move(out));
}

}  // namespace tavro
