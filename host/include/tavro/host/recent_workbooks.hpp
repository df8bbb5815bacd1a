#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tavro/host/managed_state.hpp"
#include "tavro/host/user_folders.hpp"

namespace tavro::host {

class CommandRouter;

inline constexpr std::string_view kRecentFileName = "recent-workbooks.json";
inline constexpr std::size_t kRecentLimit = 10;

// The recent list in `file` ({"paths": [...]}, most recent first), at most kRecentLimit
// entries; empty when there is no file or no `paths`. Throws CommandError.
std::vector<std::string> readRecentList(const std::filesystem::path& file);

// Puts `path` at the front of the list in `file`, once, keeping kRecentLimit entries.
// The caller holds the recent lock.
void recordRecentPath(const std::filesystem::path& file, const std::string& path);

// record_recent_workbook {token} -> null and list_recent_workbooks {} -> [path, ...].
void registerRecentCommands(CommandRouter& router, EditorState& state,
                            ApplicationFolderResolver folder);

}  // namespace tavro::host
