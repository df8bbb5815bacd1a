#include "tavro/host/atomic_file.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "tavro/host/command_error.hpp"

namespace tavro::host {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporaryPrefix = ".tmp";
constexpr std::size_t kRandomLength = 6;
constexpr std::string_view kRandomChars =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

[[noreturn]] void fail(int code) {
  throw CommandError(std::system_category().message(code));
}

std::string randomSuffix() {
  std::array<unsigned char, kRandomLength> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    filled += static_cast<std::size_t>(got);
  }
  std::string out;
  for (const unsigned char b : bytes) out.push_back(kRandomChars[b % kRandomChars.size()]);
  return out;
}

// The temporary file until it has been moved into place: closed and removed on every failure.
class TemporaryFile {
 public:
  explicit TemporaryFile(const fs::path& folder, FileAccess access) {
    const mode_t mode = access == FileAccess::kOwnerOnly ? 0600 : 0666;
    for (int attempt = 0; attempt < 32; ++attempt) {
      path_ = folder / (std::string(kTemporaryPrefix) + randomSuffix());
      fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
      if (fd_ >= 0) {
        // The umask may only narrow an ordinary file; per-user data is exactly owner-only.
        if (access == FileAccess::kOwnerOnly && ::fchmod(fd_, mode) != 0) {
          const int code = errno;  // no destructor runs for a constructor that throws
          ::close(fd_);
          ::unlink(path_.c_str());
          fail(code);
        }
        return;
      }
      if (errno != EEXIST) fail(errno);
    }
    fail(EEXIST);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }

  // Takes the permissions of the file it will replace, so saving never widens who may read it.
  void keepModeOf(const fs::path& target) {
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    if (::fchmod(fd_, info.st_mode & 07777) != 0) fail(errno);
  }

  void write(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        fail(errno);
      }
      done += static_cast<std::size_t>(n);
    }
  }

  // Flushed to the disk and closed: only then may it take the target's name.
  void finish() {
    if (::fsync(fd_) != 0) fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(errno);
  }

  const fs::path& path() const { return path_; }
  // Moved into place: nothing left to remove.
  void release() { path_.clear(); }

 private:
  fs::path path_;
  int fd_ = -1;
};

[[noreturn]] void failPersist(int code) {
  std::string text(kPersistFailurePrefix);
  text.append(std::system_category().message(code));
  throw CommandError(text);
}

// False when the target exists. renameat2 where the file system has it; a hard link
// (which never replaces) where it does not.
bool moveWithoutReplacing(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) failPersist(errno);
  if (::link(from.c_str(), to.c_str()) != 0) {
    if (errno == EEXIST) return false;
    failPersist(errno);
  }
  ::unlink(from.c_str());
  return true;
}

void syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the data is in place; only its durability across a crash is weaker
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

WriteResult writeFileAtomically(const fs::path& target, std::string_view bytes, FileAccess access,
                                Placement placement) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  TemporaryFile temp(folder, access);
  if (access == FileAccess::kUser && placement == Placement::kReplace) temp.keepModeOf(target);
  temp.write(bytes);
  temp.finish();
  if (placement == Placement::kReplace) {
    if (::rename(temp.path().c_str(), target.c_str()) != 0) failPersist(errno);
    temp.release();
  } else {
    if (!moveWithoutReplacing(temp.path(), target)) return WriteResult::kTargetExists;
    temp.release();
  }
  syncFolder(folder);
  return WriteResult::kWritten;
}

void createFolders(const fs::path& folder, FileAccess access) {
  std::vector<fs::path> missing;
  fs::path at = folder;
  while (!at.empty()) {
    struct stat info {};
    if (::stat(at.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) fail(ENOTDIR);
      break;
    }
    if (errno != ENOENT) fail(errno);
    missing.push_back(at);
    if (!at.has_parent_path() || at.parent_path() == at) break;
    at = at.parent_path();
  }
  const mode_t mode = access == FileAccess::kOwnerOnly ? 0700 : 0777;
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), mode) != 0) {
      if (errno == EEXIST) continue;  // made by someone else meanwhile
      fail(errno);
    }
    // A restrictive umask must not leave the folder unusable, nor a loose one widen it.
    if (access == FileAccess::kOwnerOnly) ::chmod(it->c_str(), mode);
  }
}

bool isTemporaryFileName(std::string_view name) {
  if (name.size() != kTemporaryPrefix.size() + kRandomLength) return false;
  if (name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix) return false;
  for (const char c : name.substr(kTemporaryPrefix.size())) {
    if (kRandomChars.find(c) == std::string_view::npos) return false;
  }
  return true;
}

}  // namespace tavro::host
