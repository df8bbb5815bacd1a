/*
 * Finds the local signing identity, a JSON file holding a key pair and a signer id, in an ordered
 * list of folders. findIdentity tries each folder through loadIdentity, which checks that the
 * three parts agree, and creates an identity only when no particular signer was asked for. A
 * missing file lets the search go on, but an unreadable or inconsistent one throws and ends it.
 * Nothing here guards against other threads, so callers hold a lock around the search.
 */
#include "tavro/host/evidence/identity_store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <system_error>

#include "tavro/host/atomic_file.hpp"
#include "tavro/host/command_error.hpp"
#include "tavro/host/evidence/ed25519.hpp"
#include "tavro/host/json.hpp"
#include "tavro/host/user_folders.hpp"

namespace tavro::host::evidence {
namespace fs = std::filesystem;

namespace {

constexpr const char* kOriginalKeyRequired =
    "The original signing key is required to edit this .tcalc file. Save a copy as ODS or XLSX "
    "to continue.";

std::string osError(int code) {
  return std::system_category().message(code);
}

enum class LoadState { kMissing, kLoaded };

// Reads the whole file; a missing file is not an error, any other failure is.
LoadState readFile(const fs::path& path, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // ENOTDIR means a parent in the path is not a folder, so the file cannot exist there either.
    if (errno == ENOENT || errno == ENOTDIR) return LoadState::kMissing;
    throw CommandError(osError(errno));
  }
  std::array<char, 8192> buffer{};
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      // Saved first, because close may change errno.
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
  // Null covers unparsed text, a non-object, a missing member and a non-text value, so one test
  // below handles them all. The pointers refer into `parsed`.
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
  // The keys are compared as raw bytes, so the PEM layout does not matter there. The signer id
  // hashes the PEM text itself, so even a changed line break makes it differ.
  if (rawPublicKey(*derived) != stored || signerIdOf(*publicKey) != *signerId) {
    throw CommandError("The local signing identity does not match its public key.");
  }
  return SigningIdentity{*publicKey, *privateKey, *signerId};
}

SigningIdentity createIdentity(const fs::path& folder) {
  // The path is empty when no data folder could be worked out or the list had no folders.
  if (folder.empty() || !folder.has_parent_path()) {
    throw CommandError("No directory for the signing identity.");
  }
  createFolders(folder, FileAccess::kOwnerOnly);

  std::string error;
  const auto pair = generateKeyPair(error);
  if (!pair) throw CommandError(error);
  nlohmann::ordered_json file;
  file["publicKey"] = pair->publicKeyPem;
  file["privateKey"] = pair->privateKeyPem;
  file["signerId"] = signerIdOf(pair->publicKeyPem);

  // Never replaces: if another process created the file meanwhile, theirs wins.
  const fs::path target = folder / kIdentityFileName;
  if (writeFileAtomically(target, file.dump(), FileAccess::kOwnerOnly, Placement::kNoReplace) ==
      WriteResult::kTargetExists) {
    // The other process's file goes through the same checks as any stored identity, and the pair
    // generated here is dropped.
    auto theirs = loadIdentity(target);
    if (!theirs) throw CommandError("The local signing identity disappeared.");
    return *theirs;
  }
  return SigningIdentity{pair->publicKeyPem, pair->privateKeyPem, signerIdOf(pair->publicKeyPem)};
}

}  // namespace

IdentityLocations defaultIdentityLocations() {
  const fs::path data = xdgFolder("XDG_DATA_HOME", ".local/share");
  const fs::path config = xdgFolder("XDG_CONFIG_HOME", ".config");
  IdentityLocations locations;
  if (data.empty()) {
    // The empty entry holds the first place, where new identities go. The search skips it and
    // createIdentity refuses it, so a new key never lands in a config folder by default.
    locations.folders.emplace_back();
  } else {
    locations.folders.push_back(data / kApplicationId);
    // This folder and the config folders below are searched but never used for a new identity.
    locations.folders.push_back(previousBuildFolder(data / kApplicationId));
  }
  if (!config.empty()) {
    locations.folders.push_back(config / "Tavro Calculate");
    locations.folders.push_back(config / "Tavro Calculate Orv");
  }
  return locations;
}

std::string signerIdOf(const std::string& publicKeyPem) {
  // 24 hex digits are the first 12 bytes of the digest.
  return sha256Hex(publicKeyPem).substr(0, 24);
}

SigningIdentity findIdentity(const IdentityLocations& locations,
                             const std::optional<std::string>& wantedSignerId) {
  for (const auto& folder : locations.folders) {
    if (folder.empty()) continue;
    auto identity = loadIdentity(folder / kIdentityFileName);
    if (!identity) continue;
    // Without a wanted id the first identity found wins, so the folder order sets the priority.
    if (!wantedSignerId || identity->signerId == *wantedSignerId) return *identity;
  }
  // A new key would have a different id and could not stand in for the one asked for.
  if (wantedSignerId) throw CommandError(kOriginalKeyRequired);
  return createIdentity(locations.folders.empty() ? fs::path() : locations.folders.front());
}

}  // namespace tavro::host::evidence
