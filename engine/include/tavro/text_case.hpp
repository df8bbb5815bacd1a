#pragma once
// Case mapping of UTF-8 text for comparisons and text functions.

#include <string>
#include <string_view>

namespace tavro {

std::string toLowerText(std::string_view text);
std::string toUpperText(std::string_view text);
// Code point helpers for text functions that count UTF-16 code units.
size_t utf16Length(std::string_view text);

}  // namespace tavro
