#pragma once
// Criteria of the conditional aggregation functions ("<>", ">=5", "a*", 7, TRUE, ...). A
// criterion is prepared once and then matched against many values without allocating for
// numbers and ASCII texts.

#include <optional>
#include <string>

#include "tavro/value.hpp"

namespace tavro {

class Criterion {
 public:
  // `scalar` is the criterion's scalar view; it must not be an error.
  explicit Criterion(const Value& scalar);
  // `v` must not be an error.
  bool matches(const Value& v) const;

  enum class Op { Eq, Ne, Lt, Le, Gt, Ge };
  enum class Mode { Compare, Wildcard };

  // The parts a prepared index decides the criterion by (criteria_index.hpp). A comparison
  // compares a value numerically when `numericOperand()` is set and the value has a numeric
  // reading (`numericReading`), else by `foldedText`.
  Mode mode() const { return mode_; }
  Op op() const { return op_; }
  std::optional<double> numericOperand() const { return emptyText_ ? std::nullopt : number_; }
  const std::string& operandText() const { return lowerText_; }
  // The value's finite plain-number reading, unless it is the empty text.
  static std::optional<double> numericReading(const Value& v);
  // The value's text, lower-cased, as comparisons and wildcards see it.
  static std::string foldedText(const Value& v);

 private:
  int compareWith(const Value& v) const;
  bool wildcardMatch(const Value& v) const;

  Mode mode_ = Mode::Compare;
  Op op_ = Op::Eq;
  // The operand: a number when it reads as one, plus its lower-cased text.
  std::optional<double> number_;
  bool emptyText_ = false;
  std::string lowerText_;
};

}  // namespace tavro
