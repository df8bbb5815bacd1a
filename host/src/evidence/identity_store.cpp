#include "tavro/host/evidence/identity_store.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <system_error>

#include "tavro/host/command_error.hpp"
#include "tavro/host/evidence/ed25519.hpp"
#include "tavro/host/json.hpp"

namespace tavro::host::evidence {
namespace fs = std::filesystem;

namespace {

constexpr const char* kPreviousBuildSuffix = ".previous";
constexpr const char* kOriginalKeyRequired =
    "The original signing key is required to edit this .tcalc file. Save a copy as ODS or XLSX "
    "to continue.";

std::string osError(int code) {
  return std::system_category().message(code);
}

fs::path homeFolder() {
  const char* home = std::getenv("HOME");
  return home != nullptr && *home != '\0' ? fs::path(home) : fs::path();
}

fs::path xdgFolder(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value != nullptr && *value == '/') return fs::path(value);
  const fs::path home = homeFolder();
  return home.empty() ? fs::path() : home / fallback;
}

enum class LoadState { kMissing, kLoaded };

// Reads the whole file; a missing file is not an error, any other failure is.
LoadState readFile(const fs::path& path, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return LoadState::kMissing;
    throw CommandError(osError(errno));
  }
  std::array<char, 8192> buffer{};
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      throw CommandError(osError(code));
    }
    if (got == 0) break;
    text.append(buffer.data(), static_cast<std::size_t>(got));
  }
  ::close(fd);
  return LoadState::kLoaded;
}

std::optional<SigningIdentity> loadIdentity(const fs::path& path) {
  std::string text;
  if (readFile(path, text) == LoadState::kMissing) return std::nullopt;
  const auto parsed = parseJsonText(text);
  const auto textMember = [&](const char* key) -> const std::string* {
    if (!parsed || !parsed->is_object()) return nullptr;
    const auto it = parsed->find(key);
    return it != parsed->end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
  };
  const std::string* publicKey = textMember("publicKey");
  const std::string* privateKey = textMember("privateKey");
  const std::string* signerId = textMember("signerId");
  if (publicKey == nullptr || privateKey == nullptr || signerId == nullptr) {
    throw CommandError("Invalid local signing identity.");
  }
  const auto derived = publicPemOfPrivate(*privateKey);
  if (!derived) throw CommandError("Invalid local signing key.");
  const auto stored = rawPublicKey(*publicKey);
  if (!stored) throw CommandError("Invalid local public key.");
  if (rawPublicKey(*derived) != stored || signerIdOf(*publicKey) != *signerId) {
    throw CommandError("The local signing identity does not match its public key.");
  }
  return SigningIdentity{*publicKey, *privateKey, *signerId};
}

std::string randomSuffix() {
  static constexpr std::string_view kChars =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::array<unsigned char, 6> bytes{};
  if (getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
    throw CommandError(osError(errno));
  }
  std::string out;
  for (unsigned char b : bytes) out.push_back(kChars[b % kChars.size()]);
  return out;
}

// Writes a private temporary file in `folder`, flushed to disk; returns its path.
fs::path writeTemporary(const fs::path& folder, const std::string& text) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    const fs::path temp = folder / (".tmp" + randomSuffix());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      throw CommandError(osError(errno));
    }
    std::size_t written = 0;
    while (written < text.size()) {
      const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        const int code = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        throw CommandError(osError(code));
      }
      written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
      const int code = errno;
      ::unlink(temp.c_str());
      throw CommandError(osError(code));
    }
    return temp;
  }
  throw CommandError(osError(EEXIST));
}

SigningIdentity createIdentity(const fs::path& folder) {
  if (folder.empty() || !folder.has_parent_path()) {
    throw CommandError("No directory for the signing identity.");
  }
  std::error_code ec;
  const bool created = fs::create_directories(folder, ec);
  if (ec) throw CommandError(ec.message());
  // Only a folder made here is narrowed: an existing folder keeps the permissions it was given.
  if (created) ::chmod(folder.c_str(), 0700);

  std::string error;
  const auto pair = generateKeyPair(error);
  if (!pair) throw CommandError(error);
  nlohmann::ordered_json file;
  file["publicKey"] = pair->publicKeyPem;
  file["privateKey"] = pair->privateKeyPem;
  file["signerId"] = signerIdOf(pair->publicKeyPem);
  const std::string text = file.dump();

  const fs::path target = folder / kIdentityFileName;
  const fs::path temp = writeTemporary(folder, text);
  // link() never replaces: if another process created the file meanwhile, theirs wins.
  const int linked = ::link(temp.c_str(), target.c_str());
  const int code = errno;
  ::unlink(temp.c_str());
  if (linked != 0 && code != EEXIST) throw CommandError(osError(code));
  if (linked != 0) {
    auto theirs = loadIdentity(target);
    if (!theirs) throw CommandError("The local signing identity disappeared.");
    return *theirs;
  }
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return SigningIdentity{pair->publicKeyPem, pair->privateKeyPem, signerIdOf(pair->publicKeyPem)};
}

}  // namespace

IdentityLocations defaultIdentityLocations() {
  const fs::path data = xdgFolder("XDG_DATA_HOME", ".local/share");
  const fs::path config = xdgFolder("XDG_CONFIG_HOME", ".config");
  IdentityLocations locations;
  if (data.empty()) {
    locations.folders.emplace_back();
  } else {
    locations.folders.push_back(data / kApplicationId);
    locations.folders.push_back(data / (std::string(kApplicationId) + kPreviousBuildSuffix));
  }
  if (!config.empty()) {
    locations.folders.push_back(config / "Tavro Calculate");
    locations.folders.push_back(config / "Tavro Calculate Orv");
  }
  return locations;
}

std::string signerIdOf(const std::string& publicKeyPem) {
  return sha256Hex(publicKeyPem).substr(0, 24);
}

SigningIdentity findIdentity(const IdentityLocations& locations,
                             const std::optional<std::string>& wantedSignerId) {
  for (const auto& folder : locations.folders) {
    if (folder.empty()) continue;
    auto identity = loadIdentity(folder / kIdentityFileName);
    if (!identity) continue;
    if (!wantedSignerId || identity->signerId == *wantedSignerId) return *identity;
  }
  if (wantedSignerId) throw CommandError(kOriginalKeyRequired);
  return createIdentity(locations.folders.empty() ? fs::path() : locations.folders.front());
}

}  // namespace tavro::host::evidence
