#pragma once
// Indexes that lookups build over a range and reuse while the range's cells stay unchanged.
// The owner of the cells (the calculation engine) keeps one cache per workbook, hands it out
// through EvalContext::lookupIndexCache() and reports every change of a cell's value, whether
// typed or recomputed, so that no index outlives the values it was built from.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>

namespace tavro {

class LookupIndexCache {
 public:
  struct Key {
    std::string sheet;  // lower-cased sheet name
    int32_t minRow = 0, maxRow = 0, minCol = 0, maxCol = 0;
    int kind = 0;  // what the index holds; chosen by the lookup family
    bool operator==(const Key&) const = default;
  };

  explicit LookupIndexCache(size_t capacity = 64) : capacity_(capacity) {}

  // The index stored under the key, or null. A hit becomes the most recently used.
  std::shared_ptr<const void> find(const Key& key);
  // Stores an index; the least recently used one goes when the cache is full.
  void store(Key key, std::shared_ptr<const void> index);

  // Drops every index whose range contains the cell, or that lies on the sheet.
  void cellChanged(std::string_view sheet, int32_t row, int32_t col);
  void sheetChanged(std::string_view sheet);
  void clear() { entries_.clear(); }
  // Stores so far; an evaluation cut short drops what it stored since (its readings were
  // incomplete).
  uint64_t storeCount() const { return stores_; }
  void dropStoredAfter(uint64_t count);
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    Key key;
    std::shared_ptr<const void> index;
    uint64_t stored = 0;  // storeCount() once stored
  };
  size_t capacity_;
  uint64_t stores_ = 0;
  std::list<Entry> entries_;  // most recently used first
};

}  // namespace tavro
