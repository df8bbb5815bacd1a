// UTF-8 to UTF-16 for texts handed to JavaScript in one buffer.
#pragma once

#include <string>
#include <string_view>

namespace tavro::view {

// Appends the text as UTF-16 code units; a malformed sequence becomes U+FFFD.
void appendUtf16(std::u16string& out, std::string_view utf8);

}  // namespace tavro::view
