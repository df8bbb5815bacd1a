/*
 * Works out per-user folders from an XDG variable, or from HOME when that gives nothing usable. An
 * empty path means neither helped, and applicationFolder turns that into an error.
 */
#include "tavro/host/user_folders.hpp"

#include <cstdlib>
#include <string>

#include "tavro/host/command_error.hpp"

namespace tavro::host {
namespace fs = std::filesystem;

fs::path xdgFolder(const char* variable, std::string_view fallback) {
  const char* value = std::getenv(variable);
  // An empty or relative value is ignored and HOME is tried instead.
  if (value != nullptr && *value == '/') return fs::path(value);
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return fs::path();
  return fs::path(home) / fallback;
}

fs::path applicationFolder() {
  const fs::path data = xdgFolder("XDG_DATA_HOME", ".local/share");
  if (data.empty()) {
    throw CommandError("The per-user application directory is unknown: HOME is not set.");
  }
  return data / kApplicationId;
}

fs::path previousBuildFolder(const fs::path& folder) {
  std::string name = folder.filename().string();
  // The suffix extends the last component, so the result is a sibling of the folder, not a child.
  name.append(kPreviousBuildSuffix);
  return folder.parent_path() / name;
}

}  // namespace tavro::host
