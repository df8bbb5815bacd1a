#pragma once

#include <optional>
#include <string>

#include "tavro/host/files/pick_commands.hpp"

namespace tavro::host::shell {

// Test-only file dialogs for the end-to-end tests: when TAVRO_TEST_DIALOGS names a file, each
// open or save dialog takes the first line of that file as its answer instead of showing
// anything ("cancel", or the path to choose) and removes the line. No line answers cancel.
std::optional<std::string> testDialogAnswers();

files::OpenDialog testOpenDialog(std::string answers);
files::SaveDialog testSaveDialog(std::string answers);

}  // namespace tavro::host::shell
