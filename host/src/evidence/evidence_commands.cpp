/*
 * Registers commands that report the signing identity, sign a payload and verify a signature. The
 * first two search for the identity under the KeyAccess lock, while verification works from its
 * arguments alone. The handlers keep references to the access object and the locations, so both
 * must live as long as the commands can run.
 */
#include "tavro/host/evidence/evidence_commands.hpp"

#include "tavro/host/command_error.hpp"
#include "tavro/host/command_router.hpp"
#include "tavro/host/evidence/ed25519.hpp"

namespace tavro::host::evidence {

void registerEvidenceCommands(CommandRouter& router, KeyAccess& access,
                              const IdentityLocations& locations) {
  router.add("evidence_identity", Execution::kCommandThread,
             [&access, &locations](const CommandArgs& args) -> Json {
               const auto wanted = args.optionalText("signerId");
               // Without a signer id the search may create a new identity, so even this lookup
               // needs the lock.
               const SigningIdentity identity = access.withLock(
                   [&](std::monostate&) { return findIdentity(locations, wanted); });
               // Only the id and the public key are returned; the private key stays in the host.
               return Json{{"signerId", identity.signerId}, {"publicSpki", identity.publicKeyPem}};
             });

  router.add("evidence_sign", Execution::kCommandThread,
             [&access, &locations](const CommandArgs& args) -> Json {
               const std::string signerId = args.text("signerId");
               const std::string payload = args.text("payload");
               // Checked before the lock is taken, so an oversized record does not hold up other
               // key users.
               if (payload.size() > kMaxPayloadBytes) {
                 throw CommandError("The evidence record is too large.");
               }
               // Held across the search and the signing.
               return access.withLock([&](std::monostate&) -> Json {
                 // The id is always passed on, so an unknown signer throws here and no new key is
                 // made.
                 const SigningIdentity identity = findIdentity(locations, signerId);
                 auto signature = signBase64(identity.privateKeyPem, payload);
                 if (!signature) throw CommandError("Invalid local signing key.");
                 return *signature;
               });
             });

  // Never an error: anything that does not check out is simply false.
  router.add("evidence_verify", Execution::kCommandThread, [](const CommandArgs& args) -> Json {
    try {
      const std::string publicKey = args.text("publicKey");
      const std::string signature = args.text("signature");
      const std::string payload = args.text("payload");
      if (payload.size() > kMaxPayloadBytes) return false;
      return verifyStrict(publicKey, signature, payload);
    } catch (const CommandError&) {
      return false;
    }
  });
}

}  // namespace tavro::host::evidence
