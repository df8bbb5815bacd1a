#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavro::formats::testing {

// One entry of a ZIP archive held in memory, or nothing when it is missing or unreadable.
std::optional<std::string> zipEntry(std::string_view archive, const std::string& name);

}  // namespace tavro::formats::testing
