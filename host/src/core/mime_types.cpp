/*
 * Maps a file path to a MIME type by its extension, and turns a MIME type into a Content-Type
 * value. The lookup scans a fixed table and falls back to application/octet-stream. The charset is
 * added only when the header is built, so the type a lookup returns stays bare.
 */
#include "tavro/host/mime_types.hpp"

#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace tavro::host {

namespace {

// The row count is part of the array type, so a new row means raising 31 as well.
constexpr std::array<std::pair<std::string_view, std::string_view>, 31> kTypes{{
    {"html", "text/html"},
    {"htm", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"wasm", "application/wasm"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"ico", "image/x-icon"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"txt", "text/plain"},
    {"md", "text/markdown"},
    {"csv", "text/csv"},
    {"xml", "application/xml"},
    {"pdf", "application/pdf"},
    {"mp3", "audio/mpeg"},
    {"wav", "audio/wav"},
    {"ogg", "audio/ogg"},
    {"mp4", "video/mp4"},
    {"webm", "video/webm"},
    {"zip", "application/zip"},
    {"tcalc", "application/vnd.tavro.calculate+zip"},
}};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // std::tolower is undefined for negative values, so bytes above 0x7f must pass through
    // unsigned char.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string_view mimeTypeForPath(std::string_view path) {
  const auto slash = path.find_last_of('/');
  // Only the last segment is searched, so "a.b/readme" has no extension.
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  // A name ending in a dot has nothing to look up and gets the fallback type.
  if (dot != std::string_view::npos && dot + 1 < name.size()) {
    const std::string_view extension = name.substr(dot + 1);
    for (const auto& [known, type] : kTypes) {
      if (equalsIgnoringCase(extension, known)) return type;
    }
  }
  return "application/octet-stream";
}

std::string contentTypeHeader(std::string_view mimeType) {
  std::string header(mimeType);
  const bool text = mimeType.starts_with("text/") || mimeType == "application/json" ||
                    mimeType == "application/xml" || mimeType == "image/svg+xml";
  if (text) header += "; charset=utf-8";
  return header;
}

}  // namespace tavro::host
