// Reading one field of a stored record, with a fallback when it is missing or of another kind.
#pragma once

#include <string>

#include "tavro/model/json_value.hpp"

namespace tavro::model {

inline double numberAt(const JsonValue* record, const char* key, double fallback) {
  const JsonValue* v = record ? record->get(key) : nullptr;
  return v && v->isFiniteNumber() ? v->asNumber() : fallback;
}

inline std::string textAt(const JsonValue* record, const char* key) {
  const JsonValue* v = record ? record->get(key) : nullptr;
  return v && v->isString() ? v->asString() : std::string();
}

inline bool flagAt(const JsonValue* record, const char* key, bool fallback) {
  const JsonValue* v = record ? record->get(key) : nullptr;
  return v && v->isBool() ? v->asBool() : fallback;
}

}  // namespace tavro::model
