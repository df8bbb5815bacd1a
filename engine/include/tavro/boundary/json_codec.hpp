// Described records to and from JSON values, for the boundary with the editor only: the core's
// operations take and give the typed records. Reading is strict about types (a text where a
// number belongs is refused with the field's path) and lenient about absence (a missing field
// keeps its default).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "tavro/described.hpp"
#include "tavro/model/change_set.hpp"
#include "tavro/model/json_value.hpp"
#include "tavro/model/range.hpp"

namespace tavro {

template <>
struct Described<model::Range> {
  static constexpr auto fields = std::make_tuple(
      field("minRow", &model::Range::minRow), field("maxRow", &model::Range::maxRow),
      field("minCol", &model::Range::minCol), field("maxCol", &model::Range::maxCol));
};

template <>
struct EnumNames<LineAxis> {
  static constexpr std::array names{std::pair{LineAxis::Row, std::string_view("row")},
                                    std::pair{LineAxis::Col, std::string_view("col")}};
};

template <>
struct Described<model::CellChange> {
  // The key "sheet" carries the sheet's id, as it does in the line and sheet changes below.
  static constexpr auto fields = std::make_tuple(field("sheet", &model::CellChange::sheetId),
                                                 field("range", &model::CellChange::range),
                                                 field("parts", &model::CellChange::parts));
};

template <>
struct Described<model::LineChange> {
  static constexpr auto fields = std::make_tuple(
      field("sheet", &model::LineChange::sheetId), field("axis", &model::LineChange::axis),
      field("index", &model::LineChange::index), field("count", &model::LineChange::count),
      field("deleted", &model::LineChange::deleted));
};

template <>
struct Described<model::SheetChange> {
  static constexpr auto fields = std::make_tuple(field("sheet", &model::SheetChange::sheetId),
                                                 field("parts", &model::SheetChange::parts));
};

template <>
struct Described<model::ChangeSet> {
  // These keys make up the "changes" object in runCommand's answer, with the nested lists written
  // through the descriptions above.
  static constexpr auto fields = std::make_tuple(
      field("fromRevision", &model::ChangeSet::fromRevision),
      field("toRevision", &model::ChangeSet::toRevision), field("all", &model::ChangeSet::all),
      field("workbook", &model::ChangeSet::workbook), field("cells", &model::ChangeSet::cells),
      field("lines", &model::ChangeSet::lines), field("sheets", &model::ChangeSet::sheets));
};

namespace boundary {

// Lets the codec choose a branch at compile time: false for a plain type, true for the
// specialisation that follows.
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// Where reading stopped: the path of the offending field, e.g. "keys[1].col".
struct DecodeError {
  std::string path;
  std::string expected;
  [[nodiscard]] std::string text() const {
    // An empty path means the argument value itself was wrong, giving "arguments: expected a
    // record". A nested failure reads like "keys[1].col: expected a whole number".
    return (path.empty() ? std::string("arguments") : path) + ": expected " + expected;
  }
};

template <class T>
model::JsonValue toJson(const T& value);

template <class T>
bool fromJson(const model::JsonValue& json, T& out, DecodeError& error, const std::string& path);

namespace detail {

inline std::string join(const std::string& path, std::string_view name) {
  return path.empty() ? std::string(name) : path + "." + std::string(name);
}

}  // namespace detail

// The order of the branches matters: bool also counts as arithmetic, so it has to be caught before
// the number branch or true would be written as 1.
template <class T>
model::JsonValue toJson(const T& value) {
  if constexpr (std::is_same_v<T, model::JsonValue>) {
    return value;
  } else if constexpr (std::is_same_v<T, bool>) {
    return model::JsonValue(value);
  } else if constexpr (NamedEnum<T>) {
    for (const auto& [e, name] : EnumNames<T>::names)
      if (e == value) return model::JsonValue(name);
    // A value without an entry in the name table is written as null.
    return model::JsonValue(nullptr);
  } else if constexpr (std::is_arithmetic_v<T>) {
    return model::JsonValue(static_cast<double>(value));
  } else if constexpr (std::is_same_v<T, std::string>) {
    return model::JsonValue(value);
  } else if constexpr (IsOptional<T>::value) {
    // An empty optional keeps its key in the surrounding record, with null as the value.
    return value ? toJson(*value) : model::JsonValue(nullptr);
  } else if constexpr (IsVector<T>::value) {
    model::JsonArray out;
    out.reserve(value.size());
    for (const auto& item : value) out.push_back(toJson(item));
    return model::JsonValue(std::move(out));
  } else {
    static_assert(DescribedRecord<T>, "describe the record with Described<T>");
    model::JsonObject out;
    // Calls set once per described field, in tuple order, and recurses into each member's own
    // type.
    std::apply([&](const auto&... f) { (out.set(f.name, toJson(value.*(f.member))), ...); },
               Described<T>::fields);
    return model::JsonValue(std::move(out));
  }
}

// Returns false with error filled in when the value does not fit. A record is filled field by
// field, so fields read before the failure stay changed in out; callers should use out only after
// true.
template <class T>
bool fromJson(const model::JsonValue& json, T& out, DecodeError& error, const std::string& path) {
  const auto fail = [&](std::string expected) {
    error = DecodeError{path, std::move(expected)};
    return false;
  };
  if constexpr (std::is_same_v<T, model::JsonValue>) {
    out = json;
    return true;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!json.isBool()) return fail("true or false");
    out = json.asBool();
    return true;
  } else if constexpr (NamedEnum<T>) {
    if (json.isString())
      for (const auto& [e, name] : EnumNames<T>::names)
        if (name == json.asString()) {
          out = e;
          return true;
        }
    // Reached for a non-text value as well as an unknown name. For LineAxis the message becomes:
    // one of "row", "col".
    std::string names;
    for (const auto& [e, name] : EnumNames<T>::names)
      names += (names.empty() ? "\"" : ", \"") + std::string(name) + "\"";
    return fail("one of " + names);
  } else if constexpr (std::is_integral_v<T>) {
    if (!json.isNumber()) return fail("a whole number");
    const double d = json.asNumber();
    // 3.0 passes and 3.5 does not. Infinity equals its own truncation, so it needs the separate
    // finite test.
    if (!std::isfinite(d) || d != std::trunc(d)) return fail("a whole number");
    // Checked before the cast, because converting a double that the integer type cannot hold is
    // undefined.
    if (d < static_cast<double>(std::numeric_limits<T>::lowest()) ||
        d > static_cast<double>(std::numeric_limits<T>::max()))
      return fail("a whole number in range");
    out = static_cast<T>(d);
    return true;
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!json.isNumber()) return fail("a number");
    out = static_cast<T>(json.asNumber());
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!json.isString()) return fail("a text");
    out = json.asString();
    return true;
  } else if constexpr (IsOptional<T>::value) {
    // An explicit null clears the optional, whereas a missing key leaves whatever default the
    // record gave it.
    if (json.isNull()) {
      out.reset();
      return true;
    }
    // Decoded into a separate value so that a failure leaves out as it was.
    typename T::value_type inner{};
    if (!fromJson(json, inner, error, path)) return false;
    out = std::move(inner);
    return true;
  } else if constexpr (IsVector<T>::value) {
    if (!json.isArray()) return fail("a list");
    // Collected apart from out, which is replaced only once every item has been read.
    T list;
    list.reserve(json.asArray().size());
    std::size_t i = 0;
    for (const model::JsonValue& item : json.asArray()) {
      typename T::value_type v{};
      // The index goes into the path, so a fault in the second item of "keys" is reported under
      // "keys[1]".
      if (!fromJson(item, v, error, path + "[" + std::to_string(i++) + "]")) return false;
      list.push_back(std::move(v));
    }
    out = std::move(list);
    return true;
  } else {
    static_assert(DescribedRecord<T>, "describe the record with Described<T>");
    // Null is refused here too; only typedCommand turns a null argument value into an empty
    // record, and only at the top level.
    if (!json.isObject()) return fail("a record");
    bool ok = true;
    // Visits the fields in tuple order. Once ok is false the remaining fields are skipped, so
    // error keeps describing the first failure.
    std::apply(
        [&](const auto&... f) {
          ((ok = ok &&
                 [&] {
                   const model::JsonValue* v = json.get(f.name);
                   // An absent key counts as success and leaves the member alone. Keys in the JSON
                   // that no field describes are never looked at.
                   return v == nullptr ||
                          fromJson(*v, out.*(f.member), error, detail::join(path, f.name));
                 }()),
           ...);
        },
        Described<T>::fields);
    return ok;
  }
}

}  // namespace boundary
}  // namespace tavro
