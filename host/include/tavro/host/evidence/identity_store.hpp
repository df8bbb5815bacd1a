#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tavro/host/managed_state.hpp"

namespace tavro::host::evidence {

inline constexpr const char* kIdentityFileName = "creation-evidence-identity.json";
using tavro::host::KeyAccess;

// Folders searched for the identity file, in order; a new identity is always written to the first.
struct IdentityLocations {
  std::vector<std::filesystem::path> folders;
};

// The per-user application directory ($XDG_DATA_HOME or ~/.local/share, then the identifier),
// the previous build's sibling, and the two named folders of the roaming configuration folder.
IdentityLocations defaultIdentityLocations();

struct SigningIdentity {
  std::string publicKeyPem;
  std::string privateKeyPem;
  std::string signerId;
};

// The first 24 hex digits of the SHA-256 of the public-key PEM text.
std::string signerIdOf(const std::string& publicKeyPem);

// Finds the identity (with the wanted signer id, or any), creating one in the first folder when
// none exists and none was wanted. Throws CommandError with the message to show.
// The caller holds KeyAccess.
SigningIdentity findIdentity(const IdentityLocations& locations,
                             const std::optional<std::string>& wantedSignerId);

}  // namespace tavro::host::evidence
