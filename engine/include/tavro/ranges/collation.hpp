// How sorting and filtering compare values: numbers by size, everything else as text without
// regard to case or accents, with runs of digits compared as numbers (item2 before item10).
#pragma once

#include <string>
#include <string_view>

#include "tavro/value.hpp"

namespace tavro::ranges {

// Lower case with the accents of Latin letters removed (č → c, ß → ss).
std::string foldText(std::string_view text);
// Compares folded texts; digit runs by their number, then by their length (leading zeros).
int compareNatural(std::string_view a, std::string_view b);
// A calculated value as text for comparing: numbers shortest, logicals "TRUE"/"FALSE", errors
// their text, blanks and other values "".
std::string valueText(const Value& v);

// One value ready to compare many times.
struct CollationKey {
  bool isNumber = false;
  double number = 0;
  std::string folded;  // folded text; for a number its text, filled only when texts are around
};
CollationKey collationKey(const Value& v, bool withNumberText);
// Two numbers by size, anything else by folded text.
int compareKeys(const CollationKey& a, const CollationKey& b);

}  // namespace tavro::ranges
