#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavro::cli {

// Writes through a temporary file in the target's folder (".tmp" and six random characters),
// flushed to disk and renamed over the target, so that a reader never sees half a file.
// Returns the system's error text on failure; the temporary file is then removed.
std::optional<std::string> writeFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace tavro::cli
