#include "tavro/lookup_index.hpp"

#include "tavro/text_case.hpp"

namespace tavro {

std::shared_ptr<const void> LookupIndexCache::find(const Key& key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->key == key) {
      entries_.splice(entries_.begin(), entries_, it);
      return entries_.front().index;
    }
  }
  return nullptr;
}

void LookupIndexCache::store(Key key, std::shared_ptr<const void> index) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->key == key) {
      entries_.erase(it);
      break;
    }
  }
  entries_.push_front(Entry{std::move(key), std::move(index)});
  while (entries_.size() > capacity_) entries_.pop_back();
}

void LookupIndexCache::cellChanged(std::string_view sheet, int32_t row, int32_t col) {
  if (entries_.empty()) return;
  std::string s = toLowerText(sheet);
  entries_.remove_if([&](const Entry& e) {
    return e.key.sheet == s && row >= e.key.minRow && row <= e.key.maxRow && col >= e.key.minCol &&
           col <= e.key.maxCol;
  });
}

void LookupIndexCache::sheetChanged(std::string_view sheet) {
  std::string s = toLowerText(sheet);
  entries_.remove_if([&](const Entry& e) { return e.key.sheet == s; });
}

}  // namespace tavro
