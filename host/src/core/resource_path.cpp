/*
 * Turns a resource URI into the plain relative path used for lookup. The first step strips the
 * scheme and host, and the second decodes percent escapes and refuses paths that are empty,
 * malformed or contain dot segments.
 */
#include <optional>
#include <string>
#include <string_view>

#include "tavro/host/resource_store.hpp"

namespace tavro::host {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view withoutQueryAndFragment(std::string_view text) {
  return text.substr(0, text.find_first_of("?#"));
}

}  // namespace

std::optional<std::string> resourcePathFromUri(std::string_view uri) {
  std::string prefix(kResourceScheme);
  prefix.append("://").append(kResourceHost).append("/");
  if (!uri.starts_with(prefix)) return std::nullopt;
  return std::string(withoutQueryAndFragment(uri.substr(prefix.size())));
}

std::optional<std::string> normalizeResourcePath(std::string_view rawPath) {
  // The query is cut before decoding, so an escaped "%3F" stays part of the path.
  std::string_view raw = withoutQueryAndFragment(rawPath);
  if (raw.starts_with('/')) raw.remove_prefix(1);

  // Decoding comes before the checks, so "%2e%2e" is caught as "..".
  std::string path;
  path.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '%') {
      path += raw[i];
      continue;
    }
    // Two digits must follow the percent sign: "%4" is refused here, while "%41" goes on and
    // becomes "A".
    if (i + 2 >= raw.size()) return std::nullopt;
    const int high = hexValue(raw[i + 1]);
    const int low = hexValue(raw[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // "%2F" gives 2 * 16 + 15 = 47, a slash, which the segment loop below then treats as a
    // separator.
    path += static_cast<char>(high * 16 + low);
    i += 2;
  }

  if (path.empty() || path.find('\0') != std::string::npos ||
      path.find('\\') != std::string::npos) {
    return std::nullopt;
  }
  std::string_view rest = path;
  for (;;) {
    const auto slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    // The empty case refuses "a//b" and a trailing slash as in "a/".
    if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return path;
}

}  // namespace tavro::host
