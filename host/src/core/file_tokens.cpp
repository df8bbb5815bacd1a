/*
 * Hands out random tokens that stand for files, keeping each path and its write permission in the
 * shared EditorState. registerFile stores an entry under a new token and lookupFile finds it
 * again, both under the lock of the files map.
 */
#include "tavro/host/file_tokens.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>

#include "tavro/host/command_error.hpp"

namespace tavro::host {

std::string newFileToken() {
  std::array<std::uint8_t, 16> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, hence the loop.
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw CommandError(std::system_category().message(errno));
    }
    filled += static_cast<std::size_t>(got);
  }
  // Replaces the upper four bits only: 0xb7 becomes 0x47.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  token.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Yields groups of 8, 4, 4, 4 and 12 digits: 32 digits and 4 hyphens make the 36 reserved.
    if (i == 4 || i == 6 || i == 8 || i == 10) token.push_back('-');
    token.push_back(kHex[bytes[i] >> 4]);
    token.push_back(kHex[bytes[i] & 15]);
  }
  return token;
}

std::string registerFile(EditorState& state, FileEntry entry) {
  std::string token = newFileToken();
  state.files.withLock([&](auto& files) { files.insert_or_assign(token, std::move(entry)); });
  return token;
}

// Returns a copy, usable after the lock is released; changing it does not alter the stored entry.
FileEntry lookupFile(EditorState& state, std::string_view token) {
  return state.files.withLock([&](auto& files) {
    const auto found = files.find(token);
    if (found == files.end()) throw CommandError(std::string(kUnknownTokenText));
    return found->second;
  });
}

}  // namespace tavro::host
