#pragma once
// Equality and ordering rules of the lookup functions, and the per-range indexes that make
// repeated exact lookups over the same range fast.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "tavro/functions.hpp"
#include "tavro/lookup_index.hpp"

namespace tavro::lookup {

// Lookup equality: a text on either side compares lower-cased texts (a blank as ""),
// otherwise "=" of the formula language. Neither side is an error.
bool lookupEqual(const Value& a, const Value& b);

// Positions by number in one flat table: built for every changed range and probed by every
// lookup, where a node per key cost more than the search.
class NumberPositions {
 public:
  void reserve(size_t n);
  // Keeps the first position of a number.
  void add(double key, uint32_t pos);
  // The position, or -1.
  long find(double key) const;

 private:
  struct Slot {
    double key = 0;
    uint32_t pos = 0;
    bool used = false;
  };
  size_t home(double key) const;
  void grow();
  std::vector<Slot> slots_;
  size_t count_ = 0;
  unsigned shift_ = 64;
};

// Exact-match index over one line of keys of a dense reading, plus the reading's first error.
struct EqualityIndex {
  std::optional<Value> firstError;
  std::vector<Value> keys;
  std::unordered_map<std::string, uint32_t> textKeys;  // lower(text) of text keys
  NumberPositions otherByNumber;                       // plain number of other keys

  static std::shared_ptr<EqualityIndex> build(std::vector<Value> keys,
                                              std::optional<Value> firstError);
  // First key position that is lookup-equal to v, or -1.
  long findFirst(const Value& v) const;

 private:
  // lower(toText) of other keys, made by the first text lookup: most lookups are of numbers,
  // and writing every key as text would double the cost of building the index.
  const std::unordered_map<std::string, uint32_t>& otherByText() const;
  mutable std::optional<std::unordered_map<std::string, uint32_t>> otherByText_;
};

// XLOOKUP's index: keys with blanks kept, by kind and value.
struct OrderIndex {
  bool hasCycle = false;
  bool hasError = false;
  std::vector<Value> keys;
  std::unordered_map<std::string, std::pair<uint32_t, uint32_t>> positions;  // first, last

  static std::shared_ptr<OrderIndex> build(std::vector<Value> keys);
};

// The text under which XLOOKUP keys that order equal meet.
std::string orderKey(const Value& v);

// Where the keys of an index lie inside the range read.
enum class KeyLine : int { Flat = 1, FirstColumn = 2, FirstRow = 3, XKeys = 4 };

// The cache key of a range, or nothing when the range cannot be cached (3-D spans).
std::optional<LookupIndexCache::Key> cacheKey(const RangeRef& range, EvalContext& ctx,
                                              KeyLine line);

}  // namespace tavro::lookup
