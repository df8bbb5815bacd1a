#pragma once

#include "tavro/host/command_router.hpp"

namespace tavro::host::shell {

// Runs tasks on the GLib main loop (the window's thread), from any thread.
PostToMainThread mainThreadPoster();

}  // namespace tavro::host::shell
