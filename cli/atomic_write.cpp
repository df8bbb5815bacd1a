/*
 * Replaces a file in one step: the bytes go to a freshly created sibling file, which rename then
 * puts in the target's place, and the first system call that fails decides the returned text.
 */
#include "atomic_write.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace tavro::cli {
namespace {

std::string randomSuffix() {
  static constexpr std::string_view kAlphabet =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device device;
  // Both bounds are inclusive, hence size() - 1: 62 characters give indexes 0 to 61.
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::string out;
  for (int i = 0; i < 6; ++i) out += kAlphabet[pick(device)];
  return out;
}

std::string systemError() {
  // Reads errno, so it has to run before another system call can overwrite it.
  return std::strerror(errno);
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take fewer bytes than offered: if 4 of 10 are taken, the next round offers the
    // other 6.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::optional<std::string> writeFileAtomically(const std::string& path, std::string_view bytes) {
  const std::filesystem::path target(path);
  // rename cannot cross file systems, so the temporary file must share the target's folder. A bare
  // "a.csv" has no parent path and uses ".".
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  std::string tempPath;
  int fd = -1;
  // O_EXCL: never write through a file or link someone else put at the temporary name.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    tempPath = (folder / (".tmp" + randomSuffix())).string();
    fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name already taken is worth another random name; other errors would just repeat.
    if (fd < 0 && errno != EEXIST) return systemError();
  }
  if (fd < 0) return systemError();
  std::optional<std::string> error;
  if (!writeAll(fd, bytes) || ::fsync(fd) != 0) error = systemError();
  // close can report a late write error, but it must not replace an earlier one.
  if (::close(fd) != 0 && !error) error = systemError();
  if (!error && ::rename(tempPath.c_str(), path.c_str()) != 0) error = systemError();
  if (error) ::unlink(tempPath.c_str());
  return error;
}

}  // namespace tavro::cli
