#include "formula/eval_budget.hpp"

#include <limits>

namespace tavro {
namespace {

constexpr std::int64_t kUnlimited = std::numeric_limits<std::int64_t>::max();

thread_local std::int64_t tStepsLeft = kUnlimited;
thread_local bool tExhausted = false;

}  // namespace

EvalBudget::EvalBudget(std::int64_t steps) : saved_(tStepsLeft), savedExhausted_(tExhausted) {
  tStepsLeft = steps;
  tExhausted = false;
}

EvalBudget::~EvalBudget() {
  tStepsLeft = saved_;
  tExhausted = savedExhausted_;
}

bool EvalBudget::exhausted() const {
  return tExhausted;
}

bool spendEvalStep() {
  if (tStepsLeft > 0) {
    if (tStepsLeft != kUnlimited) --tStepsLeft;
    return true;
  }
  tExhausted = true;
  return false;
}

}  // namespace tavro
