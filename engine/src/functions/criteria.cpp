/*
 * Turns a criterion into an operator and an operand once, then tests values against it. The
 * constructor splits off the operator and keeps the operand both as lower-cased text and, where it
 * reads as one, as a number. matches runs the wildcard matcher or takes the sign from compareWith
 * and applies the operator to it. Value texts are folded into one buffer per thread, so a folded
 * view lasts only until the next value is folded.
 */
#include "functions/criteria.hpp"

#include <cmath>
#include <string_view>

#include "tavro/coerce.hpp"
#include "tavro/text_case.hpp"

namespace tavro {

namespace {

bool isAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

char foldAscii(char c) {
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The value's text, lower-cased, in a buffer reused across calls.
std::string_view lowerTextOf(const Value& v, std::string& buffer) {
  // Clearing keeps the capacity, so ASCII texts stop allocating once the buffer has grown.
  buffer.clear();
  appendText(buffer, v);
  if (isAscii(buffer)) {
    for (char& c : buffer) c = foldAscii(c);
  } else {
    buffer = toLowerText(buffer);
  }
  return buffer;
}

// The plain-number reading of the comparison rules (the empty text reads as 0).
std::optional<double> plainReading(const Value& v) {
  if (auto* d = std::get_if<double>(&v)) return *d;
  return plainNumber(v);
}

// Bytes of the form 10xxxxxx continue a UTF-8 code point.
bool isUtf8Continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Whole-text match: "*" any run of characters, "?" one character (a code point).
bool wildcard(std::string_view text, std::string_view pattern) {
  // Both sides must already be lower-cased. Only the latest "*" is remembered: on a mismatch it
  // takes one more character and matching resumes behind it. With "a*b" on "abcb", the first "b"
  // matches too early, so the star grows over "bc" and the last "b" completes the match.
  size_t t = 0, p = 0;
  size_t starP = std::string_view::npos, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starT = t;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      ++t;
      while (t < text.size() && isUtf8Continuation(text[t])) ++t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      // The star grows by whole code points, so a later "?" never starts inside one.
      ++starT;
      while (starT < text.size() && isUtf8Continuation(text[starT])) ++starT;
      t = starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

thread_local std::string tBuffer;

}  // namespace

// Must accept the same values as the numeric branch of compareWith, or a prepared index would
// select differently from matches.
std::optional<double> Criterion::numericReading(const Value& v) {
  if (auto* s = std::get_if<std::string>(&v); s && s->empty()) return std::nullopt;
  auto n = plainReading(v);
  if (n && std::isfinite(*n)) return n;
  return std::nullopt;
}

std::string Criterion::foldedText(const Value& v) {
  std::string buffer;
  lowerTextOf(v, buffer);
  return buffer;
}

Criterion::Criterion(const Value& scalar) {
  if (auto* d = std::get_if<double>(&scalar)) {
    number_ = *d;
    lowerText_ = numberToText(*d);
    return;
  }
  if (auto* b = std::get_if<bool>(&scalar)) {
    number_ = *b ? 1.0 : 0.0;
    lowerText_ = *b ? "true" : "false";
    return;
  }
  auto* s = std::get_if<std::string>(&scalar);
  if (!s) {
    // A blank criterion compares as a blank: equal to 0 and to the empty text.
    number_ = 0.0;
    return;
  }
  std::string_view text = *s;
  // Two-character operators come first; otherwise "<=5" would be read as "<" with the operand
  // "=5".
  static constexpr std::pair<std::string_view, Op> kOps[] = {
      {"<=", Op::Le}, {">=", Op::Ge}, {"<>", Op::Ne}, {"=", Op::Eq}, {"<", Op::Lt}, {">", Op::Gt}};
  for (const auto& [prefix, op] : kOps) {
    if (text.substr(0, prefix.size()) != prefix) continue;
    op_ = op;
    std::string_view rest = text.substr(prefix.size());
    std::string_view trimmed = trimText(rest);
    // Spaces are ignored for the number but kept in the text, so "> 5" has the number 5 and the
    // text " 5".
    if (!trimmed.empty()) number_ = readNumeral(trimmed);
    // A bare operator such as "<>" compares with the empty text, not with 0.
    emptyText_ = rest.empty();
    lowerText_ = toLowerText(rest);
    return;
  }
  lowerText_ = toLowerText(text);
  if (text.find_first_of("*?") != std::string_view::npos) {
    mode_ = Mode::Wildcard;
    return;
  }
  emptyText_ = text.empty();
  std::string_view trimmed = trimText(text);
  number_ = trimmed.empty() ? std::optional<double>(0.0) : readNumeral(trimmed);
}

// The comparison rules of the formula language with the criterion's operand on the right.
int Criterion::compareWith(const Value& v) const {
  bool emptyValue = false;
  if (auto* s = std::get_if<std::string>(&v)) emptyValue = s->empty();
  if (number_ && !emptyValue && !emptyText_) {
    // A NaN would fail both comparisons and pass for equal, so non-finite readings go to the text
    // comparison.
    if (auto n = plainReading(v); n && std::isfinite(*n))
      return *n < *number_ ? -1 : (*n > *number_ ? 1 : 0);
  }
  // Reached when either side has no usable number: "abc" against "<>5" compares as texts, differs,
  // and so matches.
  int c = lowerTextOf(v, tBuffer).compare(lowerText_);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool Criterion::matches(const Value& v) const {
  if (mode_ == Mode::Wildcard) return wildcard(lowerTextOf(v, tBuffer), lowerText_);
  int c = compareWith(v);
  switch (op_) {
    case Op::Eq:
      return c == 0;
    case Op::Ne:
      return c != 0;
    case Op::Lt:
      return c < 0;
    case Op::Le:
      return c <= 0;
    case Op::Gt:
      return c > 0;
    case Op::Ge:
      return c >= 0;
  }
  return false;
}

}  // namespace tavro
