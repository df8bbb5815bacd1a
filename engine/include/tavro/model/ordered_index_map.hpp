// Maps and sets keyed by a row or column index that remember insertion order, as the editor's
// Map and Set do; the document lists their entries in that order.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavro::model {

// Keeps entries in a vector in insertion order, with a hash map from each key to its vector
// position for quick lookup. Every change must update both together. The set reuses the map with a
// dummy value, so it follows the same ordering.
template <class V>
class OrderedIndexMap {
 public:
  // The pointer goes stale once a new key is added or an entry is erased.
  [[nodiscard]] const V* find(int k) const {
    auto it = pos_.find(k);
    return it == pos_.end() ? nullptr : &entries_[it->second].second;
  }
  void set(int k, V v) {
    if (auto it = pos_.find(k); it != pos_.end()) {
      entries_[it->second].second = std::move(v);
      return;
    }
    // The size before appending is the new entry's position, so this must come first.
    pos_.emplace(k, entries_.size());
    entries_.emplace_back(k, std::move(v));
  }
  bool erase(int k) {
    auto it = pos_.find(k);
    if (it == pos_.end()) return false;
    const std::size_t at = it->second;
    pos_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    // Later entries moved down one: erasing 9 from 5, 9, 2 changes 2's position from 2 to 1.
    for (std::size_t i = at; i < entries_.size(); ++i) pos_[entries_[i].first] = i;
    return true;
  }
  void clear() {
    entries_.clear();
    pos_.clear();
  }
  [[nodiscard]] std::size_t size() const { return entries_.size(); }
  [[nodiscard]] bool empty() const { return entries_.empty(); }
  [[nodiscard]] const std::vector<std::pair<int, V>>& entries() const { return entries_; }
  // Order counts: the same entries inserted differently compare unequal.
  friend bool operator==(const OrderedIndexMap& a, const OrderedIndexMap& b) {
    return a.entries_ == b.entries_;
  }

 private:
  std::vector<std::pair<int, V>> entries_;
  std::unordered_map<int, std::size_t> pos_;
};

class OrderedIndexSet {
 public:
  [[nodiscard]] bool contains(int k) const { return map_.find(k) != nullptr; }
  void insert(int k) { map_.set(k, true); }
  bool erase(int k) { return map_.erase(k); }
  void clear() { map_.clear(); }
  [[nodiscard]] std::size_t size() const { return map_.size(); }
  [[nodiscard]] bool empty() const { return map_.empty(); }
  template <class F>
  void forEach(F&& f) const {
    // The callback must not change this set, since that would invalidate the loop's iterators.
    for (const auto& e : map_.entries()) f(e.first);
  }
  friend bool operator==(const OrderedIndexSet& a, const OrderedIndexSet& b) {
    return a.map_ == b.map_;
  }

 private:
  OrderedIndexMap<bool> map_;
};

}  // namespace tavro::model
