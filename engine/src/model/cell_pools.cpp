#include "tavro/model/cell_pools.hpp"

#include <algorithm>
#include <functional>

#include "tavro/model/json_text.hpp"

namespace tavro::model {

std::uint32_t StringPool::intern(std::string_view text) {
  // At most half full, so probe runs stay short.
  if ((texts_.size() + 1) * 2 > slots_.size()) grow();
  const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>{}(text));
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.id1 == 0) {
      const auto id = static_cast<std::uint32_t>(texts_.size());
      texts_.emplace_back(text);
      bytes_ += text.size();
      slot = Slot{id + 1, hash};
      return id;
    }
    if (slot.hash == hash && texts_[slot.id1 - 1] == text) return slot.id1 - 1;
  }
}

void StringPool::grow() {
  std::vector<Slot> next(std::max<std::size_t>(64, slots_.size() * 2));
  const std::size_t mask = next.size() - 1;
  for (const Slot& slot : slots_) {
    if (slot.id1 == 0) continue;
    std::size_t i = slot.hash & mask;
    while (next[i].id1 != 0) i = (i + 1) & mask;
    next[i] = slot;
  }
  slots_ = std::move(next);
}

StylePool::StylePool() { styles_.emplace_back(); }

std::uint32_t StylePool::intern(const JsonObject& style) {
  std::string key;
  appendJson(key, JsonValue(style), false);
  if (auto it = ids_.find(key); it != ids_.end()) return it->second;
  const auto id = static_cast<std::uint32_t>(styles_.size());
  styles_.push_back(style);
  ids_.emplace(std::move(key), id);
  return id;
}

}  // namespace tavro::model
