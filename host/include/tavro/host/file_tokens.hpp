#pragma once

#include <string>
#include <string_view>

#include "tavro/host/managed_state.hpp"

namespace tavro::host {

inline constexpr std::string_view kUnknownTokenText = "Choose a workbook in the file dialog first.";

// A random version-4 UUID: 36 lower-case characters, 8-4-4-4-12. Throws CommandError when
// the operating system's random source fails.
std::string newFileToken();

// Files the editor may read or write, named by token for the rest of the run.
std::string registerFile(EditorState& state, FileEntry entry);
// A copy of the token's entry; throws CommandError(kUnknownTokenText) for an unknown token.
FileEntry lookupFile(EditorState& state, std::string_view token);

}  // namespace tavro::host
