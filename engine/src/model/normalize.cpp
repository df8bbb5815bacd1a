/*
 * Reads loosely typed JSON fields into values within known limits, using a fallback or an empty
 * result when the field is missing or of the wrong kind.
 */
#include "tavro/model/normalize.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace tavro::model {

// Cuts to n UTF-16 units, as JavaScript counts length, and never inside a character. A four-byte
// character counts as 2, so "a" plus an emoji cut to 2 gives just "a".
std::string cutText(std::string_view text, std::size_t n) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t len = 1;
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    const std::size_t w = len == 4 ? 2 : 1;
    if (units + w > n) break;
    units += w;
    i = std::min(text.size(), i + len);
  }
  return std::string(text.substr(0, i));
}

std::string textField(const JsonValue* v, std::string_view fallback, std::size_t maxLen) {
  if (!v || !v->isString()) return cutText(fallback, maxLen);
  return cutText(v->asString(), maxLen);
}

bool trueOnlyIfTrue(const JsonValue* v) { return v && v->isTrue(); }
// A missing field or one that is not a boolean counts as true here, but as false in the function
// above.
bool falseOnlyIfFalse(const JsonValue* v) { return !(v && v->isFalse()); }

// The fallback is returned as given, without clamping.
double clampedNumber(const JsonValue* v, double lo, double hi, double fallback) {
  if (!v || !v->isFiniteNumber()) return fallback;
  return std::clamp(v->asNumber(), lo, hi);
}

// Takes only "#" and six hex digits, returned in lower case: "#A1B2C3" gives "#a1b2c3", "#abc"
// gives nothing.
std::optional<std::string> validColor(const JsonValue* v) {
  if (!v || !v->isString()) return std::nullopt;
  const std::string& s = v->asString();
  if (s.size() != 7 || s[0] != '#') return std::nullopt;
  std::string out = "#";
  for (std::size_t i = 1; i < 7; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
  }
  return out;
}

std::string colorField(const JsonValue* v, std::string_view fallback) {
  auto c = validColor(v);
  return c ? *c : std::string(fallback);
}

bool isOneOf(const JsonValue* v, std::initializer_list<std::string_view> allowed) {
  if (!v || !v->isString()) return false;
  return std::find(allowed.begin(), allowed.end(), v->asString()) != allowed.end();
}

std::string oneOf(const JsonValue* v, std::initializer_list<std::string_view> allowed,
                  std::string_view fallback) {
  return isOneOf(v, allowed) ? v->asString() : std::string(fallback);
}

// Halves go up, as in JavaScript: -2.5 gives -2, where std::round gives -3. Comparing the fraction
// avoids adding 0.5, which can itself round up just below a half.
double jsRound(double x) {
  if (!std::isfinite(x)) return x;
  const double f = std::floor(x);
  return (x - f >= 0.5) ? f + 1 : f;
}

// A key that holds JSON null still counts as found and ends the search.
const JsonValue* firstOf(const JsonValue& record, std::initializer_list<std::string_view> keys) {
  for (auto k : keys)
    if (const JsonValue* v = record.get(k)) return v;
  return nullptr;
}

}  // namespace tavro::model
