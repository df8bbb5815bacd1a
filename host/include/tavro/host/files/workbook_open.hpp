#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tavro/host/json.hpp"
#include "tavro/host/managed_state.hpp"
#include "tavro/host/user_folders.hpp"

namespace tavro::host {
class CommandRouter;
}

namespace tavro::host::files {

inline constexpr std::size_t kMaxWorkbookBytes = 64u * 1024 * 1024;

// "ods", "xlsx" or "tcalc" from the path's extension in any case; nullopt for anything else.
std::optional<std::string> workbookFormat(const std::filesystem::path& path);

// The whole file, refused above kMaxWorkbookBytes. Throws CommandError.
std::string readWorkbookBytes(const std::filesystem::path& path);

Fingerprint sha256(std::string_view bytes);

// Opens a workbook for the editor: canonical path, format, bytes and their fingerprint, then
// the imported document (ods, xlsx) or the checked package in Base64 (tcalc), and a new token.
// Returns the open result record. Throws CommandError.
Json openWorkbookPath(EditorState& state, const std::filesystem::path& path);

// launch_workbook {} and open_recent_workbook {path}, run on the worker pool.
void registerOpenCommands(CommandRouter& router, EditorState& state,
                          ApplicationFolderResolver folder);

}  // namespace tavro::host::files
