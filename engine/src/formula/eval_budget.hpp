#pragma once
// The work one top-level formula evaluation may do.

#include <cstddef>
#include <cstdint>
#include <limits>

#include "tavro/value.hpp"

namespace tavro {

// Formula nodes one evaluation may evaluate, LAMBDA bodies and the elements of MAP, REDUCE and
// the like included. Far above what a real workbook needs; past it the result is "#CALC!"
// instead of an evaluation that runs for hours (a LAMBDA calling itself twice per level).
inline constexpr std::int64_t kMaxEvalSteps = 20'000'000;
// The step-by-step evaluator behind Evaluate Formula takes about four times as long per step
// (it walks a tree of named nodes), so a trace gets a quarter of the steps and a runaway
// formula stops there about as soon as in its cell.
inline constexpr std::int64_t kMaxTraceSteps = kMaxEvalSteps / 4;
// Bytes of text one evaluation may make in array elements and LAMBDA results (each text is at
// most 32,767 characters, but MAP or "&" over 200,000 elements would make gigabytes).
inline constexpr std::size_t kMaxEvalTextBytes = std::size_t{256} << 20;
// Stack the evaluations on one thread may use below the outermost one. Counting frames alone
// does not bound it: at the frame limit a formula of LET, LAMBDA and function calls takes
// 2-4 MB natively and several times that under the sanitizers, and the WebAssembly build has
// 4 MB. Past it the formula is "#NUM!", as past the frame limit.
inline constexpr std::uintptr_t kMaxEvalStackBytes = std::uintptr_t{3} << 20;

// Gives the current thread a fresh budget for one evaluation and puts back the one it replaced,
// so a cell evaluated while another waits for it counts only its own work, whatever the order.
class EvalBudget {
 public:
  explicit EvalBudget(std::int64_t steps = kMaxEvalSteps);
  ~EvalBudget();
  EvalBudget(const EvalBudget&) = delete;
  EvalBudget& operator=(const EvalBudget&) = delete;

  [[nodiscard]] bool exhausted() const;

 private:
  std::int64_t saved_;
  std::size_t savedText_;
  bool savedExhausted_;
  std::uintptr_t savedStackBase_;
};

// Lowers the budgets every later evaluation in this process gets (never raises them). The
// formula fuzz target uses it so that a runaway input stops after milliseconds instead of the
// seconds a full budget takes under the sanitizers; the program itself never calls it.
void capEvalBudgets(std::int64_t steps, std::size_t textBytes);

namespace detail {
inline constexpr std::int64_t kUnlimitedSteps = INT64_MAX;
// The running evaluation's budget on this thread (constant-initialised, so every read is a
// plain thread-local access: the step check runs once per formula node).
extern constinit thread_local std::int64_t tStepsLeft;
extern constinit thread_local std::size_t tTextLeft;
extern constinit thread_local bool tExhausted;
// Where the outermost evaluation on this thread began (0 outside any).
extern constinit thread_local std::uintptr_t tStackBase;
}  // namespace detail

// Whether the running evaluations have used more than kMaxEvalStackBytes of stack (stacks grow
// downwards on every target we build).
inline bool evalStackTooDeep() {
  char here = 0;
  const auto now = reinterpret_cast<std::uintptr_t>(&here);
  return detail::tStackBase > now && detail::tStackBase - now > kMaxEvalStackBytes;
}

// Takes one step from the running evaluation's budget; false once it is spent. Outside any
// EvalBudget nothing is counted.
inline bool spendEvalStep() {
  using namespace detail;
  if (tStepsLeft > 0 && !tExhausted) [[likely]] {
    if (tStepsLeft != kUnlimitedSteps) --tStepsLeft;
    return true;
  }
  tExhausted = true;
  return false;
}
// The text of `v` (a text, or an array's texts), counted against the same evaluation's text
// budget; false once it is spent.
bool spendEvalText(const Value& v);
// True once the running evaluation has spent its step or text budget.
bool evalBudgetSpent();

}  // namespace tavro
