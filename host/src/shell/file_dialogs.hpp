#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "tavro/host/files/pick_commands.hpp"

namespace tavro::host::shell {

// The native open and save dialogs over `parent()`, callable from the command workers: each
// is shown on the main thread while the calling worker waits.
files::OpenDialog nativeOpenDialog(std::function<GtkWindow*()> parent);
files::SaveDialog nativeSaveDialog(std::function<GtkWindow*()> parent);

// Called once the main loop has ended: workers still waiting for a dialog give up.
void abandonPendingDialogs();

}  // namespace tavro::host::shell
