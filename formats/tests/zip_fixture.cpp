/*
 * Writes a ZIP archive byte by byte in memory. Each entry's header, name and data go straight to
 * the output while its directory record collects in a second buffer, which is appended after the
 * last entry and followed by the end record. Readers find entries through the offsets in that
 * directory, so the offsets must match the output exactly.
 */
#include "zip_fixture.hpp"

#include <array>

namespace tavro::formats::testing {
namespace {

std::uint32_t crc32(const std::string& data) {
  // Built once, on the first call, and then shared by later calls.
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : data) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// Low byte first, as ZIP requires: 0x04034B50 comes out as 50 4B 03 04.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace

std::vector<std::uint8_t> storedZip(const std::vector<FixtureEntry>& entries) {
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> directory;
  for (const auto& e : entries) {
    // Taken before the header is written, because the directory must point at the header's first
    // byte.
    const auto offset = static_cast<std::uint32_t>(out.size());
    const auto length = static_cast<std::uint32_t>(e.data.size());
    // An override changes just the uncompressed size; the compressed size keeps the real length,
    // so the entry's data can still be located.
    const std::uint32_t size = e.declaredSize == UINT32_MAX ? length : e.declaredSize;
    const std::uint32_t crc = crc32(e.data);
    const auto nameLength = static_cast<std::uint32_t>(e.name.size());
    put32(out, 0x04034B50);
    for (std::uint32_t v : {20u, 0x0800u, 0u, 0u, 0x21u}) put16(out, v);
    put32(out, crc);
    put32(out, length);
    put32(out, size);
    put16(out, nameLength);
    put16(out, 0);
    out.insert(out.end(), e.name.begin(), e.name.end());
    out.insert(out.end(), e.data.begin(), e.data.end());

    put32(directory, 0x02014B50);
    for (std::uint32_t v : {20u, 20u, 0x0800u, 0u, 0u, 0x21u}) put16(directory, v);
    put32(directory, crc);
    put32(directory, length);
    put32(directory, size);
    put16(directory, nameLength);
    for (int i = 0; i < 4; ++i) put16(directory, 0);
    put32(directory, 0);
    put32(directory, offset);
    directory.insert(directory.end(), e.name.begin(), e.name.end());
  }
  // Must be read before the directory is appended.
  const auto directoryOffset = static_cast<std::uint32_t>(out.size());
  out.insert(out.end(), directory.begin(), directory.end());
  put32(out, 0x06054B50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(directory.size()));
  put32(out, directoryOffset);
  put16(out, 0);
  return out;
}

}  // namespace tavro::formats::testing
