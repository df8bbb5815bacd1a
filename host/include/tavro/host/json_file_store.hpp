#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

#include "tavro/host/json.hpp"

namespace tavro::host {

// Largest file read and largest text written, in bytes.
inline constexpr std::size_t kJsonFileLimit = 262144;

// The host's per-user JSON files (settings, recent list): one JSON object each.
//
// Reads the object at `path`; nullopt when there is no file. A file missing from the
// application directory is looked for once in the previous build's sibling directory.
// Throws CommandError with the text to show for anything else.
std::optional<Json> readJsonObjectFile(const std::filesystem::path& path);

// Replaces the file at `path` in one step with `value` pretty-printed, creating its folder
// owner-only when needed. Throws CommandError; the old file is untouched on failure.
void writeJsonObjectFile(const std::filesystem::path& path, const Json& value);

}  // namespace tavro::host
