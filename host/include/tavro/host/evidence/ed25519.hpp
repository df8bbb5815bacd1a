#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::host::evidence {

// A freshly generated key pair in the forms the identity file stores.
struct KeyPairPem {
  std::string publicKeyPem;   // SubjectPublicKeyInfo, "PUBLIC KEY"
  std::string privateKeyPem;  // PKCS#8, "PRIVATE KEY"
};

// Keys are made from 32 bytes of the operating system's random source.
std::optional<KeyPairPem> generateKeyPair(std::string& error);

// The PEM text of the public key belonging to a PKCS#8 Ed25519 private key; nullopt when the text
// is not such a key.
std::optional<std::string> publicPemOfPrivate(std::string_view privateKeyPem);

// The raw 32-byte key of an Ed25519 SubjectPublicKeyInfo PEM; nullopt for anything else.
std::optional<std::vector<std::uint8_t>> rawPublicKey(std::string_view publicKeyPem);

// Base64 of the 64-byte signature; nullopt when the key cannot sign.
std::optional<std::string> signBase64(std::string_view privateKeyPem, std::string_view payload);

// Strict verification: refuses S >= L, a non-canonical or small-order public key and a small-order
// R before the signature itself is checked. Never throws.
bool verifyStrict(std::string_view publicKeyPem, std::string_view signatureBase64,
                  std::string_view payload);

bool isStrictPublicKey(std::span<const std::uint8_t> raw);
bool isStrictSignature(std::span<const std::uint8_t> signature);

std::string sha256Hex(std::string_view data);
std::string encodeBase64(std::span<const std::uint8_t> bytes);
// Standard padded alphabet only; nullopt for anything else.
std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text);

}  // namespace tavro::host::evidence
