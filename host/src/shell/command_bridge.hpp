#pragma once

#include <webkit2/webkit2.h>

#include "tavro/host/command_router.hpp"

namespace tavro::host::shell {

inline constexpr char kCommandChannel[] = "tavro";

// The page's command channel: window.webkit.messageHandlers.tavro.postMessage(
// {command, args}) resolves to the result or rejects with an Error carrying the
// error text. `router` must outlive `manager`.
void connectCommandChannel(WebKitUserContentManager* manager, const CommandRouter& router);

}  // namespace tavro::host::shell
