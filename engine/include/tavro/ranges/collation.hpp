// How sorting and filtering compare values: kinds in a fixed order (numbers, texts, logicals,
// errors, blanks), numbers by size, texts without regard to case or accents with runs of digits
// compared as numbers (item2 before item10). In Croatian and Slovenian č, ć, đ, š and ž are
// letters of their own, after c, d, s and z.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tavro/value.hpp"

namespace tavro::ranges {

enum class Collation : std::uint8_t { Default, SouthSlavic };
// The collation of an interface language ("hr", "sl-SI"); anything else is the default.
Collation collationFor(std::string_view locale);

// Lower case with the accents of Latin letters removed (č → c, ß → ss); under the South Slavic
// collation č, ć, đ, š and ž fold to their base letter followed by a mark that sorts after
// every letter, so "čaj" comes after "cvijet" and before "dan".
std::string foldText(std::string_view text, Collation collation = Collation::Default);
// Compares folded texts; digit runs by their number, then by their length (leading zeros).
int compareNatural(std::string_view a, std::string_view b);
// A calculated value as text for comparing: numbers shortest, logicals "TRUE"/"FALSE", errors
// their text, blanks and other values "".
std::string valueText(const Value& v);

// The kinds of values in their sorting order.
enum class ValueRank : std::uint8_t { Number, Text, Logical, Error, Blank };

// One value ready to compare many times.
struct CollationKey {
  ValueRank rank = ValueRank::Blank;
  bool isNumber = false;
  double number = 0;   // a number, or 0/1 for a logical
  std::string folded;  // folded text of a text or an error
};
// `withNumberText` is kept for callers that still pass it; numbers never compare as text.
CollationKey collationKey(const Value& v, bool withNumberText,
                          Collation collation = Collation::Default);
// By kind first, then numbers and logicals by size, texts and errors by folded text.
int compareKeys(const CollationKey& a, const CollationKey& b);

}  // namespace tavro::ranges
