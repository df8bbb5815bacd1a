#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace tavro::host {

// Names the per-user application directory.
inline constexpr std::string_view kApplicationId = "org.tavro.calculate";
// The previous build kept its files in a sibling directory named with this suffix.
inline constexpr std::string_view kPreviousBuildSuffix = ".previous";

// An absolute folder from an XDG variable, else `fallback` under $HOME; empty when neither.
std::filesystem::path xdgFolder(const char* variable, std::string_view fallback);

// $XDG_DATA_HOME (or ~/.local/share) joined with the application identifier.
// Throws CommandError when the user's folders are unknown.
std::filesystem::path applicationFolder();

// The folder the previous build used in place of `folder`: its sibling named with the suffix.
std::filesystem::path previousBuildFolder(const std::filesystem::path& folder);

// Resolves the per-user application directory when a command needs it; throws CommandError.
using ApplicationFolderResolver = std::function<std::filesystem::path()>;

}  // namespace tavro::host
