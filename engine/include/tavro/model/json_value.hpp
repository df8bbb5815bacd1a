// Plain JSON records as the editor's JavaScript holds them. Objects keep JavaScript's property
// order (array-index keys ascending first, then the others in insertion order) so that a
// record written back out is byte-identical to what the editor would write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tavro::model {

struct JsonMember;
class JsonValue;

using JsonArray = std::vector<JsonValue>;

class JsonObject {
 public:
  JsonObject() = default;

  [[nodiscard]] std::size_t size() const;
  [[nodiscard]] bool empty() const;
  [[nodiscard]] const JsonValue* find(std::string_view key) const;
  JsonValue* find(std::string_view key);
  [[nodiscard]] bool contains(std::string_view key) const;
  // Sets a property; an existing key keeps its position, as in JavaScript.
  JsonValue& set(std::string_view key, JsonValue value);
  bool erase(std::string_view key);

  [[nodiscard]] const std::vector<JsonMember>& members() const { return members_; }
  // Appends without the duplicate check; the parser uses it and calls finishParsed afterwards.
  void appendUnchecked(std::string key, JsonValue value);
  void reserve(std::size_t n);
  void finishParsed();

  friend bool operator==(const JsonObject& a, const JsonObject& b);

 private:
  std::vector<JsonMember> members_;
};

class JsonValue {
 public:
  using Storage = std::variant<std::nullptr_t, bool, double, std::string, JsonArray, JsonObject>;

  JsonValue();
  JsonValue(std::nullptr_t);
  JsonValue(bool b);
  JsonValue(double d);
  JsonValue(int i);
  JsonValue(std::int64_t i);
  JsonValue(std::size_t i);
  JsonValue(const char* s);
  JsonValue(std::string s);
  JsonValue(std::string_view s);
  JsonValue(JsonArray a);
  JsonValue(JsonObject o);

  [[nodiscard]] bool isNull() const { return std::holds_alternative<std::nullptr_t>(data_); }
  [[nodiscard]] bool isBool() const { return std::holds_alternative<bool>(data_); }
  [[nodiscard]] bool isNumber() const { return std::holds_alternative<double>(data_); }
  [[nodiscard]] bool isString() const { return std::holds_alternative<std::string>(data_); }
  [[nodiscard]] bool isArray() const { return std::holds_alternative<JsonArray>(data_); }
  [[nodiscard]] bool isObject() const { return std::holds_alternative<JsonObject>(data_); }
  [[nodiscard]] bool isTrue() const { return isBool() && std::get<bool>(data_); }
  [[nodiscard]] bool isFalse() const { return isBool() && !std::get<bool>(data_); }

  [[nodiscard]] bool asBool() const { return std::get<bool>(data_); }
  [[nodiscard]] double asNumber() const { return std::get<double>(data_); }
  [[nodiscard]] const std::string& asString() const { return std::get<std::string>(data_); }
  [[nodiscard]] std::string& asString() { return std::get<std::string>(data_); }
  [[nodiscard]] const JsonArray& asArray() const { return std::get<JsonArray>(data_); }
  [[nodiscard]] JsonArray& asArray() { return std::get<JsonArray>(data_); }
  [[nodiscard]] const JsonObject& asObject() const { return std::get<JsonObject>(data_); }
  [[nodiscard]] JsonObject& asObject() { return std::get<JsonObject>(data_); }

  // Member of an object, or nullptr for a missing key or a value that is not an object.
  [[nodiscard]] const JsonValue* get(std::string_view key) const;
  [[nodiscard]] bool isFiniteNumber() const;

  [[nodiscard]] const Storage& storage() const { return data_; }

  friend bool operator==(const JsonValue& a, const JsonValue& b) { return a.data_ == b.data_; }

 private:
  Storage data_;
};

struct JsonMember {
  std::string key;
  JsonValue value;
  friend bool operator==(const JsonMember& a, const JsonMember& b) {
    return a.key == b.key && a.value == b.value;
  }
};

inline JsonValue::JsonValue() : data_(nullptr) {}
inline JsonValue::JsonValue(std::nullptr_t) : data_(nullptr) {}
inline JsonValue::JsonValue(bool b) : data_(b) {}
inline JsonValue::JsonValue(double d) : data_(d) {}
inline JsonValue::JsonValue(int i) : data_(static_cast<double>(i)) {}
inline JsonValue::JsonValue(std::int64_t i) : data_(static_cast<double>(i)) {}
inline JsonValue::JsonValue(std::size_t i) : data_(static_cast<double>(i)) {}
inline JsonValue::JsonValue(const char* s) : data_(std::string(s)) {}
inline JsonValue::JsonValue(std::string s) : data_(std::move(s)) {}
inline JsonValue::JsonValue(std::string_view s) : data_(std::string(s)) {}
inline JsonValue::JsonValue(JsonArray a) : data_(std::move(a)) {}
inline JsonValue::JsonValue(JsonObject o) : data_(std::move(o)) {}

inline std::size_t JsonObject::size() const { return members_.size(); }
inline bool JsonObject::empty() const { return members_.empty(); }
inline bool JsonObject::contains(std::string_view key) const { return find(key) != nullptr; }

// True for keys that JavaScript treats as array indices ("0", "17"; not "01" or "-1").
bool isArrayIndexKey(std::string_view key);

// Builds an object from key/value pairs in the order given (JavaScript's ordering still applies).
JsonObject makeObject(std::initializer_list<std::pair<std::string_view, JsonValue>> members);

}  // namespace tavro::model
