#include "formula/eval_budget.hpp"

#include <limits>

namespace tavro {

namespace detail {
constinit thread_local std::int64_t tStepsLeft = kUnlimitedSteps;
constinit thread_local std::size_t tTextLeft = std::numeric_limits<std::size_t>::max();
constinit thread_local bool tExhausted = false;
}  // namespace detail

using detail::tExhausted;
using detail::tStepsLeft;
using detail::tTextLeft;

EvalBudget::EvalBudget(std::int64_t steps)
    : saved_(tStepsLeft), savedText_(tTextLeft), savedExhausted_(tExhausted) {
  tStepsLeft = steps;
  tTextLeft = kMaxEvalTextBytes;
  tExhausted = false;
}

EvalBudget::~EvalBudget() {
  tStepsLeft = saved_;
  tTextLeft = savedText_;
  tExhausted = savedExhausted_;
}

bool EvalBudget::exhausted() const {
  return tExhausted;
}

bool evalBudgetSpent() { return tExhausted; }

bool spendEvalText(const Value& v) {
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
