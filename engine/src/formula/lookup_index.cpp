/*
 * Keeps a bounded list of lookup indexes, most recently used first: a hit moves its entry to the
 * front, and storing past the capacity drops entries from the back. Edits remove the indexes whose
 * range or sheet they touch. Sheet names are lower-cased before they are compared, so keys must
 * already hold the lower-case name.
 */
#include "tavro/lookup_index.hpp"

#include <algorithm>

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
  entries_.push_front(Entry{std::move(key), std::move(index), ++stores_});
  while (entries_.size() > capacity_) entries_.pop_back();
}

void LookupIndexCache::cellChanged(std::string_view sheet, int32_t row, int32_t col) {
  const auto contains = [&](const Entry& e) {
    return row >= e.key.minRow && row <= e.key.maxRow && col >= e.key.minCol && col <= e.key.maxCol;
  };
  // Most changed cells lie outside every indexed range: the sheet name is compared only then.
  if (std::none_of(entries_.begin(), entries_.end(), contains)) return;
  std::string s = toLowerText(sheet);
  entries_.remove_if([&](const Entry& e) { return contains(e) && e.key.sheet == s; });
}

// Each store takes the next number, so a count of 5 removes the entries numbered 6 and up; a hit
// in find() leaves the number alone.
void LookupIndexCache::dropStoredAfter(uint64_t count) {
  if (stores_ > count) entries_.remove_if([&](const Entry& e) { return e.stored > count; });
}

void LookupIndexCache::sheetChanged(std::string_view sheet) {
  std::string s = toLowerText(sheet);
  entries_.remove_if([&](const Entry& e) { return e.key.sheet == s; });
}

}  // namespace tavro
