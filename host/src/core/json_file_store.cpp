/*
 * Loads and saves a single JSON object per file under a size limit that applies in both
 * directions. A read falls back to the previous build's folder when the file is missing, while a
 * write goes only to the given path. Failures are thrown as CommandError; a missing file is
 * nullopt.
 */
#include "tavro/host/json_file_store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "tavro/host/atomic_file.hpp"
#include "tavro/host/command_error.hpp"
#include "tavro/host/user_folders.hpp"

namespace tavro::host {
namespace fs = std::filesystem;

namespace {

constexpr const char* kNotAnObject = "Expected a JSON object for settings.";

[[noreturn]] void failWith(int code) {
  throw CommandError(std::system_category().message(code));
}

// The file's text, at most one byte over the limit; nullopt when it does not exist.
std::optional<std::string> readLimited(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    failWith(errno);
  }
  // The extra byte reveals an oversized file without reading all of it: a file of exactly
  // kJsonFileLimit bytes leaves it unfilled and passes.
  std::string text(kJsonFileLimit + 1, '\0');
  std::size_t filled = 0;
  while (filled < text.size()) {
    const ssize_t got = ::read(fd, text.data() + filled, text.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      // Saved first, because close may overwrite errno.
      const int code = errno;
      ::close(fd);
      failWith(code);
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  ::close(fd);
  text.resize(filled);
  return text;
}

std::optional<Json> readObject(const fs::path& path) {
  const auto text = readLimited(path);
  if (!text) return std::nullopt;
  if (text->size() > kJsonFileLimit) throw CommandError("The settings file is too large.");
  std::string error;
  // An empty file is not the same as a missing one: it fails to parse and throws.
  auto value = parseJsonText(*text, error);
  if (!value) throw CommandError(error);
  if (!value->is_object()) throw CommandError(kNotAnObject);
  return value;
}

}  // namespace

std::optional<Json> readJsonObjectFile(const fs::path& path) {
  auto value = readObject(path);
  // Only a missing file leads to the fallback; a damaged one has already thrown, so older settings
  // do not silently take its place.
  if (value) return value;
  const fs::path folder = path.parent_path();
  // Limits the fallback to the application directory: its missing settings.json is then sought in
  // the sibling folder ending in .previous.
  if (folder.filename().native() != kApplicationId) return std::nullopt;
  return readObject(previousBuildFolder(folder) / path.filename());
}

void writeJsonObjectFile(const fs::path& path, const Json& value) {
  if (!value.is_object()) throw CommandError(kNotAnObject);
  const std::string text = value.dump(2, ' ', false, Json::error_handler_t::replace);
  // Matches the limit for reading, so what is saved here can be loaded again.
  if (text.size() > kJsonFileLimit) throw CommandError("The settings are too large.");
  if (!path.has_parent_path() || !path.has_filename()) {
    throw CommandError("Missing settings directory.");
  }
  // Has to come first, as the atomic write creates its temporary file in this folder.
  createFolders(path.parent_path(), FileAccess::kOwnerOnly);
  writeFileAtomically(path, text, FileAccess::kOwnerOnly);
}

}  // namespace tavro::host
