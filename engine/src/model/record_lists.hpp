// Lookups in the id-keyed record lists a sheet holds.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "tavro/model/json_value.hpp"

namespace tavro::model {

// A numeric id matches nothing, and a record without an id is not found even by an empty one.
inline bool hasRecordId(const JsonValue& record, std::string_view id) {
  const JsonValue* v = record.get("id");
  return v && v->isString() && v->asString() == id;
}

// Returns the first match as a pointer into the list, which holds only until the list grows,
// shrinks or is replaced.
inline const JsonValue* findRecord(const std::vector<JsonValue>& list, std::string_view id) {
  for (const auto& r : list)
    if (hasRecordId(r, id)) return &r;
  return nullptr;
}

inline JsonValue* findRecord(std::vector<JsonValue>& list, std::string_view id) {
  for (auto& r : list)
    if (hasRecordId(r, id)) return &r;
  return nullptr;
}

// Removes every record with the id, not just the first, and returns false when there was none.
inline bool removeRecord(std::vector<JsonValue>& list, std::string_view id) {
  const auto before = list.size();
  std::erase_if(list, [&](const JsonValue& r) { return hasRecordId(r, id); });
  return list.size() != before;
}

// The text of a string member, or empty.
inline std::string textOf(const JsonValue& record, std::string_view key) {
  const JsonValue* v = record.get(key);
  return v && v->isString() ? v->asString() : std::string();
}

}  // namespace tavro::model
