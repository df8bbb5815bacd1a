#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tavro::host {

using Json = nlohmann::json;

// Compact JSON text; invalid UTF-8 in strings becomes U+FFFD instead of failing
// (file names need not be UTF-8, and the library aborts on errors in this build).
std::string toJsonText(const Json& value);

// Parses JSON text without throwing; nullopt when the text is not JSON.
std::optional<Json> parseJsonText(std::string_view text);

// Parses JSON text; on failure nullopt and `error` holds the parser's message.
std::optional<Json> parseJsonText(std::string_view text, std::string& error);

// The member `key` of an object; nullptr when absent or when `value` is no object.
const Json* findMember(const Json& value, std::string_view key);

// "null", "a boolean", "a number", "a text", "an array" or "an object".
std::string_view describeJsonType(const Json& value);

}  // namespace tavro::host
