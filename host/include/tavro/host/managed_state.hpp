#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "tavro/host/close_guard.hpp"
#include "tavro/host/guarded.hpp"

namespace tavro::host {

using Fingerprint = std::array<std::uint8_t, 32>;  // SHA-256

// A file the editor may read or write, named by a file token.
struct FileEntry {
  std::filesystem::path path;  // canonical
  bool writable = false;       // false for an imported workbook that must be saved as a copy
  std::optional<Fingerprint> fingerprint;  // of the content last read or written through it
};

// What the file commands, the recent list and the close protocol share for the whole run.
struct EditorState {
  CloseGuard dirty;
  Guarded<std::map<std::string, FileEntry, std::less<>>> files;
  GuardedAction recentLock;  // one read-modify-write of the recent list at a time
  GuardedAction writeLock;   // one whole write_workbook at a time
  Guarded<std::optional<std::filesystem::path>> launchFile;

  // The workbook named on the command line, handed out once.
  std::optional<std::filesystem::path> takeLaunchFile() {
    return launchFile.withLock([](std::optional<std::filesystem::path>& file) {
      return std::exchange(file, std::nullopt);
    });
  }
};

// Serialises every access to the local signing identity.
using KeyAccess = GuardedAction;

}  // namespace tavro::host
