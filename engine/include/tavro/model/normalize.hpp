// Small readers that turn loosely typed record fields into valid values; shared by the
// chart model, the model's operations and the document loader.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "tavro/model/json_value.hpp"

namespace tavro::model {

// Cuts to at most n UTF-16 code units, as JavaScript's slice(0, n) counts them.
std::string cutText(std::string_view text, std::size_t n);
// A text field, cut; `fallback` when the field is missing or not a text.
std::string textField(const JsonValue* v, std::string_view fallback, std::size_t maxLen);
bool trueOnlyIfTrue(const JsonValue* v);
bool falseOnlyIfFalse(const JsonValue* v);
// A finite number clamped into [lo, hi], else the fallback.
double clampedNumber(const JsonValue* v, double lo, double hi, double fallback);
// "#" and six hex digits, lower-cased; nullopt otherwise.
std::optional<std::string> validColor(const JsonValue* v);
std::string colorField(const JsonValue* v, std::string_view fallback);
std::string oneOf(const JsonValue* v, std::initializer_list<std::string_view> allowed,
                  std::string_view fallback);
bool isOneOf(const JsonValue* v, std::initializer_list<std::string_view> allowed);
// JavaScript's Math.round (halves toward +infinity).
double jsRound(double x);
// The first present member among the keys.
const JsonValue* firstOf(const JsonValue& record, std::initializer_list<std::string_view> keys);

}  // namespace tavro::model
