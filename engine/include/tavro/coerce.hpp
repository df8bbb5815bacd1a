#pragma once
// Coercions shared by the formula engine, the model and the calculation engine.

#include <optional>
#include <string>
#include <string_view>

#include "tavro/value.hpp"

namespace tavro {

// "#", then letters, digits, "/" or "?", then an optional "!" and an optional "#".
bool looksLikeError(std::string_view text);
// An engine error value or a text of error shape.
inline bool isError(const Value& v) {
  if (std::holds_alternative<Error>(v)) return true;
  if (auto* s = std::get_if<std::string>(&v)) return !s->empty() && (*s)[0] == '#' && looksLikeError(*s);
  return false;
}
// The text of an error value ("" for non-errors).
std::string_view errorText(const Value& v);
// True when v is an error whose text is that of code.
bool isErrorOf(const Value& v, ErrorCode code);

// JavaScript's String(x) for a number: shortest round-trip digits, exponent form from 1e21 and
// below 1e-6. "NaN" and "Infinity" for non-finite values.
std::string numberToText(double x);
void appendNumberText(std::string& out, double x);

// Whitespace as JavaScript's trim() sees it (ASCII blanks, no-break and other Unicode spaces).
std::string_view trimText(std::string_view text);

// Reads a numeral: optional sign, digits with optional fraction and exponent, or an unsigned
// 0x/0o/0b integer. Nothing for anything else or a non-finite result. The text is not trimmed;
// the empty text is not a numeral.
std::optional<double> readNumeral(std::string_view text);

// toNumber: errors unchanged; blank and "" give 0; logicals 1/0; texts trimmed, first "," made
// ".", read as a numeral ("#VALUE!" otherwise); non-finite numbers "#NUM!".
// Returns either a double or an error value.
Value toNumber(const Value& v);
// The same as a double when it succeeds; the error otherwise.
struct NumberOrError {
  double number = 0;
  std::optional<Value> error;
  bool ok() const { return !error; }
};
NumberOrError toNumberOrError(const Value& v);

// truthy: errors unchanged; returns a bool value otherwise.
Value truthy(const Value& v);

// Text coercion: numbers shortest, logicals "true"/"false", blank "", errors their text.
std::string toText(const Value& v);
void appendText(std::string& out, const Value& v);

// The plain-number reading used by comparisons: numbers, logicals 1/0, blank 0, texts by the
// numeral reading (trimmed, "" is 0) without the decimal comma step. Nothing when unreadable.
std::optional<double> plainNumber(const Value& v);

// Comparison of two non-error scalars by the formula language's rules: -1, 0 or 1.
int compareValues(const Value& a, const Value& b);

// Round half away from zero on the printed decimal digits; "#NUM!" for non-finite results.
Value roundDecimal(double value, double places);

}  // namespace tavro
