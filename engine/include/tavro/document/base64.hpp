// Base64 (RFC 4648, with or without padding) for the pictures carried as data addresses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavro::document {

// The bytes, or nothing when the text holds a character outside the alphabet.
std::optional<std::string> decodeBase64(std::string_view text);

}  // namespace tavro::document
