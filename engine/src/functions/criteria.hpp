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

 private:
  enum class Op { Eq, Ne, Lt, Le, Gt, Ge };
  enum class Mode { Compare, Wildcard };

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
