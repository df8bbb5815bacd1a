#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::host {
class CommandRouter;
struct EditorState;
}  // namespace tavro::host

namespace tavro::host::files {

// What the save dialog shows: one filter and a suggested file name.
struct SaveDialogRequest {
  std::string filterName;  // "Tavro Calculate Workbook", ...
  std::string extension;   // without the dot
  std::string suggestedName;
};

// The native dialogs, shown over the main window; nullopt when the user cancels.
using OpenDialog = std::function<std::optional<std::filesystem::path>()>;
using SaveDialog = std::function<std::optional<std::filesystem::path>(const SaveDialogRequest&)>;

// The file name offered for saving `title` as `extension`: trimmed, without repeated
// ".extension" endings, at most 100 characters, with control characters and \/:*?"<>|
// made underscores, "Workbook" when nothing is left; the extension appended.
std::string suggestedFileName(std::string_view title, std::string_view extension);

// pick_workbook {} -> open result or null, and pick_save {kind, title, protectToken} ->
// {token, path, format} or null; both on the worker pool.
void registerPickCommands(CommandRouter& router, EditorState& state, OpenDialog openDialog,
                          SaveDialog saveDialog);

}  // namespace tavro::host::files
