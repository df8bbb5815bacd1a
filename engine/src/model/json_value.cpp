/*
 * Holds JSON objects as a list of members in JavaScript's key order: array index keys first,
 * ascending, then the rest in order of insertion. Lookups scan the list. Objects built by hand go
 * through set(), which keeps keys unique and in order on each call; a parser uses
 * appendUnchecked() instead and must call finishParsed() once at the end, as until then duplicates
 * and order are unsettled.
 */
#include "tavro/model/json_value.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace tavro::model {

namespace {

// Only for keys that isArrayIndexKey() has accepted: it checks neither digits nor overflow.
std::uint32_t indexKeyValue(std::string_view key) {
  std::uint32_t n = 0;
  for (char c : key) n = n * 10 + static_cast<std::uint32_t>(c - '0');
  return n;
}

}  // namespace

// Follows JavaScript's array index rule: "0" and "10" pass, "01" and "-1" do not, and the largest
// index is 4294967294. The length limit keeps the sum within 64 bits.
bool isArrayIndexKey(std::string_view key) {
  if (key.empty() || key.size() > 10) return false;
  if (key.size() > 1 && key[0] == '0') return false;
  std::uint64_t n = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n < 4294967295ULL;
}

const JsonValue* JsonObject::find(std::string_view key) const {
  for (const auto& m : members_)
    if (m.key == key) return &m.value;
  return nullptr;
}

JsonValue* JsonObject::find(std::string_view key) {
  for (auto& m : members_)
    if (m.key == key) return &m.value;
  return nullptr;
}

// An existing key keeps its position and only its value changes. The returned reference lasts
// until members are next added or removed.
JsonValue& JsonObject::set(std::string_view key, JsonValue value) {
  if (JsonValue* existing = find(key)) {
    *existing = std::move(value);
    return *existing;
  }
  if (isArrayIndexKey(key)) {
    // Index keys sit in front of all other keys, ascending.
    const std::uint32_t n = indexKeyValue(key);
    // With "2", "10" and "a" present, a new "5" goes between "2" and "10".
    auto pos = members_.begin();
    while (pos != members_.end() && isArrayIndexKey(pos->key) && indexKeyValue(pos->key) < n) ++pos;
    return members_.insert(pos, JsonMember{std::string(key), std::move(value)})->value;
  }
  members_.push_back(JsonMember{std::string(key), std::move(value)});
  return members_.back().value;
}

bool JsonObject::erase(std::string_view key) {
  for (auto it = members_.begin(); it != members_.end(); ++it) {
    if (it->key == key) {
      members_.erase(it);
      return true;
    }
  }
  return false;
}

void JsonObject::reserve(std::size_t n) { members_.reserve(n); }

void JsonObject::appendUnchecked(std::string key, JsonValue value) {
  members_.push_back(JsonMember{std::move(key), std::move(value)});
}

void JsonObject::finishParsed() {
  // Duplicate keys: the last value wins at the first key's position (JSON.parse semantics).
  if (members_.size() > 1 && members_.size() <= 16) {
    // For a, b, a with values 1, 2, 3 the result is a = 3, b = 2. After an erase i stays, because
    // the next member has moved into its place.
    for (std::size_t i = 1; i < members_.size();) {
      std::size_t j = 0;
      while (j < i && members_[j].key != members_[i].key) ++j;
      if (j < i) {
        members_[j].value = std::move(members_[i].value);
        members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
  } else if (members_.size() > 16) {
    // The map's views point into the members' own keys, so this loop moves values only; members
    // themselves move once the map is no longer read.
    std::unordered_map<std::string_view, std::size_t> first;
    first.reserve(members_.size());
    std::vector<bool> drop(members_.size(), false);
    bool any = false;
    for (std::size_t i = 0; i < members_.size(); ++i) {
      auto [it, inserted] = first.emplace(members_[i].key, i);
      if (!inserted) {
        members_[it->second].value = std::move(members_[i].value);
        drop[i] = true;
        any = true;
      }
    }
    if (any) {
      std::vector<JsonMember> kept;
      kept.reserve(members_.size());
      for (std::size_t i = 0; i < members_.size(); ++i)
        if (!drop[i]) kept.push_back(std::move(members_[i]));
      members_ = std::move(kept);
    }
  }
  // Both steps are stable, so ordinary keys keep their order from the text: b, 10, 2 becomes 2,
  // 10, b.
  auto firstOther = std::stable_partition(members_.begin(), members_.end(),
                                          [](const JsonMember& m) { return isArrayIndexKey(m.key); });
  std::stable_sort(members_.begin(), firstOther, [](const JsonMember& a, const JsonMember& b) {
    return indexKeyValue(a.key) < indexKeyValue(b.key);
  });
}

// Order counts: the same members in another order are not equal.
bool operator==(const JsonObject& a, const JsonObject& b) { return a.members_ == b.members_; }

// Null for a value that is not an object, so callers need not test the type first.
const JsonValue* JsonValue::get(std::string_view key) const {
  if (!isObject()) return nullptr;
  return asObject().find(key);
}

bool JsonValue::isFiniteNumber() const { return isNumber() && std::isfinite(asNumber()); }

JsonObject makeObject(std::initializer_list<std::pair<std::string_view, JsonValue>> members) {
  JsonObject o;
  for (const auto& [k, v] : members) o.set(k, v);
  return o;
}

}  // namespace tavro::model
