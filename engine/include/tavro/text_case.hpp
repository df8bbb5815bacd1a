#pragma once
// Case mapping of UTF-8 text for comparisons and text functions.

#include <string>
#include <string_view>

namespace tavro {

std::string toLowerText(std::string_view text);
std::string toUpperText(std::string_view text);
// Code point helpers for text functions that count UTF-16 code units.
size_t utf16Length(std::string_view text);
// Appends one code point as UTF-8.
void appendUtf8(std::string& out, char32_t cp);

}  // namespace tavro
