/*
 * Limits the steps and text bytes an evaluation may use. The remaining amounts are kept per
 * thread: an EvalBudget installs fresh ones and puts the former ones back when it ends, while the
 * spend functions draw on them. Once a limit is passed, the exhausted mark stays until that scope
 * ends.
 */
#include "formula/eval_budget.hpp"

#include <algorithm>
#include <atomic>
#include <limits>

namespace tavro {

namespace detail {
constinit thread_local std::int64_t tStepsLeft = kUnlimitedSteps;
constinit thread_local std::size_t tTextLeft = std::numeric_limits<std::size_t>::max();
constinit thread_local bool tExhausted = false;
constinit thread_local std::uintptr_t tStackBase = 0;
}  // namespace detail

using detail::tExhausted;
using detail::tStepsLeft;
using detail::tTextLeft;

namespace {
std::atomic<std::int64_t> gStepCap{detail::kUnlimitedSteps};
std::atomic<std::size_t> gTextCap{kMaxEvalTextBytes};
}  // namespace

// Caps can only be lowered, and they apply to budgets created afterwards.
void capEvalBudgets(std::int64_t steps, std::size_t textBytes) {
  gStepCap.store(std::min(steps, gStepCap.load()));
  gTextCap.store(std::min(textBytes, gTextCap.load()));
}

EvalBudget::EvalBudget(std::int64_t steps)
    : saved_(tStepsLeft),
      savedText_(tTextLeft),
      savedExhausted_(tExhausted),
      savedStackBase_(detail::tStackBase) {
  char here = 0;
  // Only the outermost budget records a stack position; nested ones keep it.
  if (detail::tStackBase == 0) detail::tStackBase = reinterpret_cast<std::uintptr_t>(&here);
  // A nested budget starts from its own limit, and what it spends is not charged to the outer one.
  tStepsLeft = std::min(steps, gStepCap.load(std::memory_order_relaxed));
  tTextLeft = gTextCap.load(std::memory_order_relaxed);
  tExhausted = false;
}

EvalBudget::~EvalBudget() {
  detail::tStackBase = savedStackBase_;
  tStepsLeft = saved_;
  tTextLeft = savedText_;
  tExhausted = savedExhausted_;
}

bool EvalBudget::exhausted() const {
  return tExhausted;
}

bool evalBudgetSpent() { return tExhausted; }

bool spendEvalSteps(std::int64_t steps) {
  if (tExhausted) return false;
  // The unlimited value is never reduced, and a negative amount cannot give steps back.
  if (tStepsLeft == detail::kUnlimitedSteps || steps <= 0) return true;
  if (steps > tStepsLeft) {
    tStepsLeft = 0;
    tExhausted = true;
    return false;
  }
  tStepsLeft -= steps;
  return true;
}

bool spendEvalText(const Value& v) {
  // Only strings count, alone or as array elements; other values cost nothing.
  std::size_t bytes = 0;
  if (const auto* text = std::get_if<std::string>(&v)) {
    bytes = text->size();
  } else if (const auto* array = std::get_if<ArrayPtr>(&v); array && *array) {
    for (const Value& e : (*array)->values)
      if (const auto* s = std::get_if<std::string>(&e)) bytes += s->size();
  }
  if (bytes == 0) return !tExhausted;
  if (bytes <= tTextLeft) {
    tTextLeft -= bytes;
    return true;
  }
  tTextLeft = 0;
  tExhausted = true;
  return false;
}

}  // namespace tavro
