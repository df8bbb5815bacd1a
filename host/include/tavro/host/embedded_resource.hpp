#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace tavro::host {

// One file of the editor site, compiled into the program Brotli-compressed.
struct EmbeddedResource {
  std::string_view path;      // relative to the site folder, '/' separated
  std::string_view mimeType;  // bare type, no parameters
  const unsigned char* brotli;
  std::size_t brotliSize;
  std::size_t size;  // decompressed
};

// The site built into this program (generated at build time); may be empty.
std::span<const EmbeddedResource> embeddedResources();

}  // namespace tavro::host
