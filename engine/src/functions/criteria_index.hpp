#pragma once
// Ranges of the conditional aggregations prepared once and shared by every formula over them
// until one of their cells changes. A criteria range becomes a column of distinct-value numbers,
// with the distinct values kept in numeric and in text order, so that a criterion is decided
// once per distinct value (mostly by binary search) instead of once per position; a value range
// becomes the numbers the aggregations add. Both live in the context's lookup index cache.

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "functions/criteria.hpp"
#include "tavro/eval_context.hpp"

namespace tavro {

class CriteriaColumn {
 public:
  // `values` is a dense reading. A column holding an error keeps only the first one.
  explicit CriteriaColumn(std::span<const Value> values);

  size_t size() const { return size_; }
  const std::optional<Value>& firstError() const { return firstError_; }

  // The distinct values a criterion matches, and how many positions hold them.
  struct Selection {
    std::vector<uint32_t> ids;
    size_t positions = 0;
  };
  Selection select(const Criterion& criterion) const;

  size_t distinctCount() const { return distinct_.size(); }
  const uint32_t* idData() const { return ids_.data(); }
  // The positions holding a distinct value, ascending.
  std::span<const uint32_t> positionsOf(uint32_t id) const {
    return {positions_.data() + offsets_[id], positions_.data() + offsets_[id + 1]};
  }

 private:
  struct Distinct {
    Value value;
    double number;  // the numeric reading of comparisons; NaN when compared as text
  };
  // Folded texts and text orders, made on the first criterion compared as text.
  struct Texts {
    std::vector<std::string> folded;      // by distinct id
    std::vector<uint32_t> all;            // every id, by folded text
    std::vector<uint32_t> withoutNumber;  // ids without a numeric reading, by folded text
  };
  const Texts& texts() const;
  void selectByText(const Criterion& c, const std::vector<uint32_t>& order,
                    std::vector<uint32_t>& out) const;

  size_t size_ = 0;
  std::optional<Value> firstError_;
  std::vector<uint32_t> ids_;           // distinct id by position
  std::vector<Distinct> distinct_;      // by id, in order of first appearance
  std::vector<uint32_t> offsets_;       // positions_ of id i: [offsets_[i], offsets_[i + 1])
  std::vector<uint32_t> positions_;     // grouped by id, ascending within each
  std::vector<uint32_t> numericOrder_;  // ids with a numeric reading, by that reading
  std::vector<double> numericSorted_;   // their readings, ascending
  mutable std::shared_ptr<const Texts> texts_;
};

// A value range as the aggregations add it: each position's finite plain-number reading (NaN
// when it adds nothing) and whether averages take it (they skip blanks, logicals and the empty
// text).
class ValueColumn {
 public:
  explicit ValueColumn(std::span<const Value> values);

  size_t size() const { return numbers_.size(); }
  const std::optional<Value>& firstError() const { return firstError_; }
  double number(size_t pos) const { return numbers_[pos]; }
  bool averaged(size_t pos) const { return averaged_[pos] != 0; }

 private:
  std::optional<Value> firstError_;
  std::vector<double> numbers_;
  std::vector<uint8_t> averaged_;
};

// Visits, in ascending order, the positions where every criterion matches its column (all
// columns of one length). The most selective criterion proposes candidates when it is selective
// enough; otherwise every position is tested against per-distinct-value tables.
class MatchPlan {
 public:
  MatchPlan(std::span<const CriteriaColumn* const> columns, std::span<const Criterion> criteria);

  template <class F>
  void forEach(F&& f) const {
    if (useCandidates_) {
      for (uint32_t pos : candidates())
        if (passesOthers(pos)) f(pos);
      return;
    }
    for (size_t pos = 0; pos < size_; ++pos)
      if (passesAll(pos)) f(uint32_t(pos));
  }
  // The number of matching positions.
  size_t count() const;

 private:
  std::span<const uint32_t> candidates() const {
    return single_ ? single_->positionsOf(singleId_) : std::span<const uint32_t>(gathered_);
  }
  bool passesOthers(size_t pos) const {
    for (size_t k = 0; k < tests_.size(); ++k)
      if (k != driver_ && !tests_[k].table[tests_[k].ids[pos]]) return false;
    return true;
  }
  bool passesAll(size_t pos) const {
    for (const Test& t : tests_)
      if (!t.table[t.ids[pos]]) return false;
    return true;
  }

  struct Test {
    const uint32_t* ids;
    std::vector<uint8_t> table;  // by distinct id: the criterion matches
  };
  size_t size_ = 0;
  std::vector<Test> tests_;
  size_t driver_ = 0;
  bool useCandidates_ = false;
  const CriteriaColumn* single_ = nullptr;  // the driver's one matched id supplies candidates
  uint32_t singleId_ = 0;
  size_t driverPositions_ = 0;
  std::vector<uint32_t> gathered_;
};

// Whether a range argument is read through a cached column: the context has a cache, the range
// lies on one sheet and is large enough for preparing it to pay.
bool usesColumnCache(const Value& arg, EvalContext& ctx);

// The prepared column of a range argument for which usesColumnCache holds: the cached one while
// its cells are unchanged, else read densely, prepared and stored. A range that cannot be read
// leaves its error in `readError` and gives null.
std::shared_ptr<const CriteriaColumn> criteriaColumnOf(const RangeRef& range, EvalContext& ctx,
                                                       std::optional<Value>& readError);
std::shared_ptr<const ValueColumn> valueColumnOf(const RangeRef& range, EvalContext& ctx,
                                                 std::optional<Value>& readError);

}  // namespace tavro
