/*
 * Serves embedded, Brotli-compressed resources as HTTP-style responses. A URI is reduced to a
 * path, normalized, looked up in the index and decompressed anew for each fetch. Failures come
 * back as plain-text responses with a status, not as exceptions.
 */
#include "tavro/host/resource_store.hpp"

#include <brotli/decode.h>

#include "tavro/host/content_security_policy.hpp"
#include "tavro/host/mime_types.hpp"

namespace tavro::host {

namespace {

ResourceResponse plainTextResponse(int status, std::string_view reason, std::string_view text) {
  return {status, reason, "text/plain", std::string(text)};
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ResourceResponse::headers() const {
  return {
      {"Content-Type", contentTypeHeader(mimeType)},
      {"Content-Security-Policy", contentSecurityPolicy()},
      {"X-Content-Type-Options", "nosniff"},
  };
}

std::optional<std::string> decompressResource(const EmbeddedResource& entry) {
  std::string out(entry.size, '\0');
  std::size_t decodedSize = out.size();
  const auto result = BrotliDecoderDecompress(entry.brotliSize, entry.brotli, &decodedSize,
                                              reinterpret_cast<std::uint8_t*>(out.data()));
  // The recorded size is also the buffer size, so a longer stream fails to decode and a shorter
  // one is caught by the comparison.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decodedSize != entry.size) return std::nullopt;
  return out;
}

ResourceStore::ResourceStore(std::span<const EmbeddedResource> entries) {
  // The index holds pointers to the entries, so the array behind the span must outlive the store.
  for (const auto& entry : entries) entries_.emplace(entry.path, &entry);
}

ResourceResponse ResourceStore::fetchUri(std::string_view uri) const {
  const auto rawPath = resourcePathFromUri(uri);
  // A URI with another scheme or host is a 404, while a malformed path under the right host is a
  // 400 from fetch.
  if (!rawPath) return plainTextResponse(404, "Not Found", "Not found\n");
  return fetch(*rawPath);
}

ResourceResponse ResourceStore::fetch(std::string_view rawPath) const {
  const auto path = normalizeResourcePath(rawPath);
  if (!path) return plainTextResponse(400, "Bad Request", "Bad request\n");

  const auto found = entries_.find(*path);
  if (found == entries_.end()) {
    // A missing start document still answers 200, with a built-in page in its place.
    if (*path == kStartDocument) return {200, "OK", "text/html", std::string(editorNotBuiltPage())};
    return plainTextResponse(404, "Not Found", "Not found\n");
  }
  auto body = decompressResource(*found->second);
  if (!body) return plainTextResponse(500, "Internal Server Error", "Damaged resource\n");
  return {200, "OK", std::string(found->second->mimeType), std::move(*body)};
}

}  // namespace tavro::host
