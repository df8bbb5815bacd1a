#pragma once
// Compiled form of a format code: each section is a list of items in which quoted text and
// escaped characters are already literal, so the pattern readers only look at plain items.

#include <cstdint>
#include <string>
#include <vector>

#include "tavro/number_format.hpp"

namespace tavro::numfmt {

struct Item {
  enum class Kind : uint8_t { Plain, Literal, Elapsed };
  Kind kind = Kind::Plain;
  char ch = 0;      // Plain, Literal: one byte; Elapsed: 'h', 'm' or 's'
  int32_t count = 0;  // Elapsed: letters in the tag
};

// A run of digit placeholders ("0", "#", "?", "," and a point with decimals).
struct DigitRun {
  size_t begin = 0, end = 0;  // item positions [begin, end)
  int32_t intZeros = 0;
  bool grouping = false;
  int32_t scaleCommas = 0;
  bool hasPoint = false;
  int32_t minDecimals = 0;
  int32_t maxDecimals = 0;
};

struct Section {
  enum class Kind : uint8_t { Empty, Literal, Number, Scientific, Date };
  Kind kind = Kind::Empty;
  std::vector<Item> items;
  // Number and Scientific
  DigitRun run;
  int32_t percents = 0;
  // Scientific
  size_t expEnd = 0;    // item position after the exponent digits
  int32_t expDigits = 0;
  bool expPlus = true;  // "E+": always a sign; "E-": only for negative exponents
  std::string prefix, suffix;  // literal text around the pattern
  bool hasAmPm = false;
};

inline bool isPlain(const std::vector<Item>& items, size_t i, char c) {
  return i < items.size() && items[i].kind == Item::Kind::Plain && items[i].ch == c;
}
inline char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
inline bool isPlainLower(const std::vector<Item>& items, size_t i, char lower) {
  return i < items.size() && items[i].kind == Item::Kind::Plain && lowerAscii(items[i].ch) == lower;
}

// date_format.cpp
bool looksLikeDate(const std::vector<Item>& items);
FormattedText formatDate(const Section& s, double value);

// digit_format.cpp: fills the digit-pattern fields; false for an invalid pattern.
bool compileDigits(Section& s);
// zero: set when every digit shown is 0 (the value rounds to zero).
FormattedText formatDigits(const Section& s, double magnitude, bool& zero);

}  // namespace tavro::numfmt
