/*
 * Decides which addresses may be handed to the system's opener and registers the command that does
 * so. The `open_url` handler asks refuseExternalLink() first and calls the given opener only when
 * that returns nothing. A refusal or an opener's failure text leaves as a CommandError, which the
 * router turns into the error reply.
 */
#include "tavro/host/external_link.hpp"

#include <algorithm>
#include <cctype>

#include "tavro/host/command_error.hpp"
#include "tavro/host/command_router.hpp"

namespace tavro::host {

namespace {

constexpr std::size_t kMaxLinkLength = 2048;

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

std::optional<std::string> refuseExternalLink(std::string_view url) {
  constexpr const char* kRefused = "Only web and e-mail addresses can be opened.";
  if (url.empty() || url.size() > kMaxLinkLength) return kRefused;
  if (std::any_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
      })) {
    return kRefused;
  }
  if (startsWithNoCase(url, "mailto:")) {
    const std::string_view recipient = url.substr(
        7, url.find('?') == std::string_view::npos ? std::string_view::npos : url.find('?') - 7);
    const auto at = recipient.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 >= recipient.size() ||
        recipient.find('@', at + 1) != std::string_view::npos) {
      return kRefused;
    }
    return std::nullopt;
  }
  std::string_view rest;
  if (startsWithNoCase(url, "https://"))
    rest = url.substr(8);
  else if (startsWithNoCase(url, "http://"))
    rest = url.substr(7);
  else
    return kRefused;
  const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
  // A host name, not only credentials or a port.
  const std::string_view name =
      host.substr(host.rfind('@') == std::string_view::npos ? 0 : host.rfind('@') + 1);
  if (name.empty() || name.front() == ':') return kRefused;
  return std::nullopt;
}

void registerOpenUrlCommand(CommandRouter& router, OpenLink open) {
  router.add("open_url", Execution::kCommandThread,
             [open = std::move(open)](const CommandArgs& args) -> Json {
               const std::string url = args.text("url");
               if (auto refused = refuseExternalLink(url)) throw CommandError(*refused);
               if (auto failure = open(url)) throw CommandError(*failure);
               return nullptr;
             });
}

}  // namespace tavro::host
