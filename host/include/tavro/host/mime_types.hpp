#pragma once

#include <string>
#include <string_view>

namespace tavro::host {

// The bare MIME type for a file name, by extension (case-insensitive);
// application/octet-stream when unknown.
std::string_view mimeTypeForPath(std::string_view path);

// The Content-Type header value: text types get "; charset=utf-8".
std::string contentTypeHeader(std::string_view mimeType);

}  // namespace tavro::host
