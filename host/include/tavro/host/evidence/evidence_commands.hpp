#pragma once

#include <cstddef>

#include "tavro/host/evidence/identity_store.hpp"

namespace tavro::host {
class CommandRouter;
}

namespace tavro::host::evidence {

inline constexpr std::size_t kMaxPayloadBytes = 16u * 1024 * 1024;

// evidence_identity, evidence_sign and evidence_verify. `access` and `locations` must outlive
// the router.
void registerEvidenceCommands(CommandRouter& router, KeyAccess& access,
                              const IdentityLocations& locations);

}  // namespace tavro::host::evidence
