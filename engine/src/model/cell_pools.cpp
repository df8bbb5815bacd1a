#include "tavro/model/cell_pools.hpp"

#include "tavro/model/json_text.hpp"

namespace tavro::model {

std::uint32_t StringPool::intern(std::string_view text) {
  if (auto it = ids_.find(text); it != ids_.end()) return it->second;
  const auto id = static_cast<std::uint32_t>(texts_.size());
  texts_.emplace_back(text);
  ids_.emplace(texts_.back(), id);
  bytes_ += text.size();
  return id;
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
