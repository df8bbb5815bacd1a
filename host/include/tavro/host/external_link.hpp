#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::host {

class CommandRouter;

// Why `url` may not be handed to the system's browser or mail program, or nullopt when it
// may: only http and https addresses with a host, and mailto with one recipient address; no
// spaces or control characters; at most 2,048 characters.
std::optional<std::string> refuseExternalLink(std::string_view url);

// Opens an address with the system's default handler; nullopt on success, else the
// failure's text.
using OpenLink = std::function<std::optional<std::string>(const std::string& url)>;

// open_url {url}: the opener of links in the page (hyperlinks, the feedback link).
void registerOpenUrlCommand(CommandRouter& router, OpenLink open);

}  // namespace tavro::host
