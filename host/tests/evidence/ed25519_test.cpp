#include "tavro/host/evidence/ed25519.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

namespace tavro::host::evidence {
namespace {

std::vector<std::uint8_t> hex(std::string_view text) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    out.push_back(
        static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

std::string spkiPem(std::string_view rawHex) {
  const auto der = hex(std::string("302a300506032b6570032100") + std::string(rawHex));
  const std::string body = encodeBase64(der);
  return "-----BEGIN PUBLIC KEY-----\n" + body + "\n-----END PUBLIC KEY-----\n";
}

std::string pkcs8Pem(std::string_view seedHex) {
  const auto der = hex(std::string("302e020100300506032b657004220420") + std::string(seedHex));
  const std::string body = encodeBase64(der);
  return "-----BEGIN PRIVATE KEY-----\n" + body + "\n-----END PRIVATE KEY-----\n";
}

struct Vector {
  const char* secret;
  const char* publicKey;
  const char* message;
  const char* signature;
};

// RFC 8032 section 7.1, tests 1 to 3.
const Vector kRfc8032[] = {
    {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
     "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9"
     "b46bd25bf5f0595bbe24655141438e7a100b"},
    {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
     "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f1"
     "1d8c387b2eaeb4302aeeb00d291612bb0c00"},
    {"c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
     "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984d"
     "c6594a7c15e9716ed28dc027beceea1ec40a"},
};

std::string bytesText(std::string_view messageHex) {
  const auto bytes = hex(messageHex);
  return std::string(bytes.begin(), bytes.end());
}

TEST(Ed25519, Rfc8032VectorsSignAndVerify) {
  for (const auto& v : kRfc8032) {
    const std::string message = bytesText(v.message);
    const std::string expected = encodeBase64(hex(v.signature));
    EXPECT_EQ(signBase64(pkcs8Pem(v.secret), message), expected) << v.secret;
    EXPECT_TRUE(verifyStrict(spkiPem(v.publicKey), expected, message));
    EXPECT_FALSE(verifyStrict(spkiPem(v.publicKey), expected, message + "x"));
    const auto derived = publicPemOfPrivate(pkcs8Pem(v.secret));
    ASSERT_TRUE(derived.has_value());
    EXPECT_EQ(*derived, spkiPem(v.publicKey));
  }
}

TEST(Ed25519, RefusesNonCanonicalS) {
  auto signature = hex(kRfc8032[0].signature);
  const auto order = hex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
  unsigned carry = 0;
  for (std::size_t i = 0; i < 32; ++i) {
    const unsigned sum = signature[32 + i] + order[i] + carry;
    signature[32 + i] = static_cast<std::uint8_t>(sum);
    carry = sum >> 8;
  }
  EXPECT_FALSE(isStrictSignature(signature));
  EXPECT_FALSE(verifyStrict(spkiPem(kRfc8032[0].publicKey), encodeBase64(signature), ""));
}

TEST(Ed25519, RefusesSmallOrderAndNonCanonicalKeys) {
  // Identity key, R = identity, S = 0: a forgery for any message unless small order is refused.
  const std::string identity = "01" + std::string(62, '0');
  const auto forged = hex(identity + std::string(64, '0'));
  EXPECT_FALSE(verifyStrict(spkiPem(identity), encodeBase64(forged), "any message"));
  for (const char* key : {
           "0000000000000000000000000000000000000000000000000000000000000000",
           "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a",
           "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc85",
           "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
           "eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
           "f0ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
       }) {
    EXPECT_FALSE(isStrictPublicKey(hex(key))) << key;
  }
  EXPECT_TRUE(isStrictPublicKey(hex(kRfc8032[0].publicKey)));
}

TEST(Ed25519, MalformedInputsVerifyFalse) {
  const std::string key = spkiPem(kRfc8032[0].publicKey);
  auto signature = hex(kRfc8032[0].signature);
  signature.pop_back();
  EXPECT_FALSE(verifyStrict(key, encodeBase64(signature), ""));  // 63 bytes
  EXPECT_FALSE(verifyStrict(key, "not base64!", ""));
  EXPECT_FALSE(verifyStrict("not a key", encodeBase64(hex(kRfc8032[0].signature)), ""));
  EXPECT_FALSE(
      verifyStrict(pkcs8Pem(kRfc8032[0].secret), encodeBase64(hex(kRfc8032[0].signature)), ""));
}

TEST(Ed25519, Base64IsStrictAndRoundTrips) {
  for (std::size_t n : {0u, 1u, 2u, 3u, 64u}) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 37);
    EXPECT_EQ(decodeBase64(encodeBase64(bytes)), bytes);
  }
  EXPECT_EQ(encodeBase64(std::vector<std::uint8_t>{'a', 'b'}), "YWI=");
  for (const char* bad : {"QUI", "QU I=", "=QUI", "QQ=A", "Q===", "QUJD=", "QUJDRA=="}) {
    if (std::string_view(bad) == "QUJDRA==") continue;  // valid: "ABCD"
    EXPECT_FALSE(decodeBase64(bad).has_value()) << bad;
  }
}

// The same key, payload and signature are checked by the editor's tests in Node and in Chromium:
// a signature made here verifies there, and one made there is this same byte string.
TEST(Ed25519, SharedInteropVectorMatchesTheEditor) {
  const std::string payload =
      R"({"createdAt":"2024-03-01T08:00:00.000Z","events":[],"label":"čćž €","version":1})";
  const std::string expected =
      "FHN2/0n8PYRe27gwLElrrlVyKucT8xM4WGppcsnELGR8PUwrsxbvD8iq7DLFEki9h2pFI7dZd8TFmQvsMtGBAA==";
  const std::string seed(64, '3');
  EXPECT_EQ(signBase64(pkcs8Pem(seed), payload), expected);
  EXPECT_EQ(
      publicPemOfPrivate(pkcs8Pem(seed)),
      "-----BEGIN PUBLIC KEY-----\nMCowBQYDK2VwAyEAF8t5+ytBIPKx7GXkGY1uCLKOgT/rAeSkAIObheGAgM4=\n"
      "-----END PUBLIC KEY-----\n");
  EXPECT_TRUE(verifyStrict(*publicPemOfPrivate(pkcs8Pem(seed)), expected, payload));
}

TEST(Ed25519, GeneratedKeysSignAndVerify) {
  std::string error;
  const auto pair = generateKeyPair(error);
  ASSERT_TRUE(pair.has_value()) << error;
  EXPECT_EQ(pair->privateKeyPem.rfind("-----BEGIN PRIVATE KEY-----\n", 0), 0u);
  EXPECT_EQ(publicPemOfPrivate(pair->privateKeyPem), pair->publicKeyPem);
  const auto signature = signBase64(pair->privateKeyPem, "payload");
  ASSERT_TRUE(signature.has_value());
  EXPECT_TRUE(verifyStrict(pair->publicKeyPem, *signature, "payload"));
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace tavro::host::evidence
