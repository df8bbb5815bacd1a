/*
 * Makes a uniquely named directory under the system's temporary path and ties its removal to one
 * owning object.
 */
#include "private_temp_dir.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace tavro::formats {

std::optional<PrivateTempDir> PrivateTempDir::create(std::string& error) {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "tavro-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  // mkdtemp needs a writable, terminated string, since it puts the final name over the X
  // characters.
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  return PrivateTempDir(std::string(buffer.data()));
}

PrivateTempDir::PrivateTempDir(PrivateTempDir&& other) noexcept : path_(std::move(other.path_)) {
  // An empty path marks an object that owns nothing, so its destructor removes nothing.
  other.path_.clear();
}

PrivateTempDir::~PrivateTempDir() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace tavro::formats
