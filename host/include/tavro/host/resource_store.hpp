#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavro/host/embedded_resource.hpp"

namespace tavro::host {

inline constexpr std::string_view kResourceScheme = "tavro";
inline constexpr std::string_view kResourceHost = "app";
inline constexpr std::string_view kStartDocument = "editor/index-study.html";
inline constexpr std::string_view kStartUri = "tavro://app/editor/index-study.html";

struct ResourceResponse {
  int status = 200;
  std::string_view reason;
  std::string mimeType;  // bare, for the response's content type
  std::string body;

  // Content-Type, Content-Security-Policy and X-Content-Type-Options.
  std::vector<std::pair<std::string, std::string>> headers() const;
};

// The raw (still percent-encoded) path of a "tavro://app/..." address without
// query and fragment; nullopt for any other scheme or host.
std::optional<std::string> resourcePathFromUri(std::string_view uri);

// Percent-decodes a request path and checks that it names a file inside the site:
// no empty, "." or ".." segment, no backslash, no NUL. nullopt when it does not.
std::optional<std::string> normalizeResourcePath(std::string_view rawPath);

// Serves the embedded site. Unknown paths are 404, malformed ones 400. While the
// site lacks the start document, a built-in page saying so stands in for it.
class ResourceStore {
 public:
  explicit ResourceStore(std::span<const EmbeddedResource> entries);

  // rawPath: the path part of an editor address, still percent-encoded.
  ResourceResponse fetch(std::string_view rawPath) const;
  // A whole address; anything but "tavro://app/..." is 404.
  ResourceResponse fetchUri(std::string_view uri) const;
  bool contains(std::string_view path) const { return entries_.count(path) != 0; }
  std::size_t size() const { return entries_.size(); }

 private:
  std::map<std::string_view, const EmbeddedResource*, std::less<>> entries_;
};

// Decompresses one entry; nullopt when the data is damaged or its size is wrong.
std::optional<std::string> decompressResource(const EmbeddedResource& entry);

// The page served while the editor has not been built.
std::string_view editorNotBuiltPage();

}  // namespace tavro::host
