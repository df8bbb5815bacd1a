/*
 * Creates, reads and uses Ed25519 keys through OpenSSL, with keys as PEM text and signatures as
 * Base64, and supplies the SHA-256 and Base64 helpers around them. Each call parses its PEM into a
 * handle that frees itself on return, so no key is kept between calls. Verification adds its own
 * checks to OpenSSL's: the signature's form comes first, then the public key's, and only then the
 * signature is checked against the payload.
 */
#include "tavro/host/evidence/ed25519.hpp"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

namespace tavro::host::evidence {
namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using Bio = std::unique_ptr<BIO, BioFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kSignatureBytes = 64;

// y encodings of the points of order 1, 2, 4 and 8, including non-canonical ones below 2^255;
// the sign bit is ignored when comparing.
constexpr std::array<std::array<std::uint8_t, 32>, 7> kSmallOrder = {{
    {0x00},
    {0x01},
    {0x26, 0xe8, 0x95, 0x8f, 0xc2, 0xb2, 0x27, 0xb0, 0x45, 0xc3, 0xf4,
     0x89, 0xf2, 0xef, 0x98, 0xf0, 0xd5, 0xdf, 0xac, 0x05, 0xd3, 0xc6,
     0x33, 0x39, 0xb1, 0x38, 0x02, 0x88, 0x6d, 0x53, 0xfc, 0x05},
    {0xc7, 0x17, 0x6a, 0x70, 0x3d, 0x4d, 0xd8, 0x4f, 0xba, 0x3c, 0x0b,
     0x76, 0x0d, 0x10, 0x67, 0x0f, 0x2a, 0x20, 0x53, 0xfa, 0x2c, 0x39,
     0xcc, 0xc6, 0x4e, 0xc7, 0xfd, 0x77, 0x92, 0xac, 0x03, 0x7a},
    {0xec, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},
    {0xed, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},
    {0xee, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
     0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f},
}};

// The group order L, little-endian.
constexpr std::array<std::uint8_t, 32> kOrder = {
    0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14,
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0x10};

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Needs at least 32 bytes, which both callers check first. The mask drops the sign bit of the last
// byte, so a point and its negative match the same table row.
bool hasSmallOrder(std::span<const std::uint8_t> point) {
  for (const auto& bad : kSmallOrder) {
    bool same = (point[31] & 0x7f) == bad[31];
    for (std::size_t i = 0; same && i < 31; ++i) same = point[i] == bad[i];
    if (same) return true;
  }
  return false;
}

// A canonical y is below p = 2^255 - 19, whose little-endian bytes are ed, thirty times ff, then
// 7f. Going down from the top byte, the first one lower than p's settles it. If they all match,
// byte 0 decides: 0xec passes, while 0xed is p itself and fails.
bool isCanonicalPoint(std::span<const std::uint8_t> point) {
  if ((point[31] & 0x7f) != 0x7f) return true;
  for (std::size_t i = 30; i > 0; --i) {
    if (point[i] != 0xff) return true;
  }
  return point[0] < 0xed;
}

std::string bioText(BIO* bio) {
  char* data = nullptr;
  // The pointer refers to memory owned by the BIO, so the text must be copied before the BIO is
  // freed.
  const long length = BIO_get_mem_data(bio, &data);
  return length > 0 ? std::string(data, static_cast<std::size_t>(length)) : std::string();
}

Pkey readPrivate(std::string_view pem) {
  // The BIO reads the caller's bytes in place, so the PEM text must stay alive until parsing is
  // done.
  Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!bio) return nullptr;
  Pkey key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  // A failed parse leaves entries in the thread's OpenSSL error queue, where a later call could
  // mistake them for its own.
  ERR_clear_error();
  // A readable key of another type gets the same answer as unreadable text.
  if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return nullptr;
  return key;
}

Pkey readPublic(std::string_view pem) {
  Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!bio) return nullptr;
  Pkey key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
  ERR_clear_error();
  if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return nullptr;
  return key;
}

std::optional<std::string> publicPem(EVP_PKEY* key) {
  Bio bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_PUBKEY(bio.get(), key) != 1) return std::nullopt;
  return bioText(bio.get());
}

}  // namespace

std::optional<KeyPairPem> generateKeyPair(std::string& error) {
  std::array<std::uint8_t, kKeyBytes> seed{};
  std::size_t filled = 0;
  // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop goes on
  // from what is already filled.
  while (filled < seed.size()) {
    const ssize_t got = getrandom(seed.data() + filled, seed.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      return std::nullopt;
    }
    filled += static_cast<std::size_t>(got);
  }
  Pkey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size()));
  // The key object has its own copy by now. Wiping before the null check clears the seed on the
  // failure path too.
  OPENSSL_cleanse(seed.data(), seed.size());
  if (!key) {
    error = "Ed25519 key generation failed.";
    return std::nullopt;
  }
  Bio bio(BIO_new(BIO_s_mem()));
  if (!bio ||
      PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    error = "Ed25519 key generation failed.";
    return std::nullopt;
  }
  KeyPairPem pair;
  pair.privateKeyPem = bioText(bio.get());
  auto pub = publicPem(key.get());
  if (!pub) {
    error = "Ed25519 key generation failed.";
    return std::nullopt;
  }
  pair.publicKeyPem = std::move(*pub);
  return pair;
}

// Lets a caller compare a stored public key with the one its private key really yields.
std::optional<std::string> publicPemOfPrivate(std::string_view privateKeyPem) {
  Pkey key = readPrivate(privateKeyPem);
  if (!key) return std::nullopt;
  return publicPem(key.get());
}

std::optional<std::vector<std::uint8_t>> rawPublicKey(std::string_view publicKeyPem) {
  Pkey key = readPublic(publicKeyPem);
  if (!key) return std::nullopt;
  std::vector<std::uint8_t> raw(kKeyBytes);
  // Holds the buffer size going in and the number of bytes written coming out.
  std::size_t length = raw.size();
  if (EVP_PKEY_get_raw_public_key(key.get(), raw.data(), &length) != 1 || length != kKeyBytes) {
    return std::nullopt;
  }
  return raw;
}

std::optional<std::string> signBase64(std::string_view privateKeyPem, std::string_view payload) {
  Pkey key = readPrivate(privateKeyPem);
  MdCtx ctx(EVP_MD_CTX_new());
  if (!key || !ctx) return std::nullopt;
  std::array<std::uint8_t, kSignatureBytes> signature{};
  std::size_t length = signature.size();
  const auto* data = reinterpret_cast<const unsigned char*>(payload.data());
  // Ed25519 does its own hashing, so the digest argument must be null and the payload must go
  // through the one-shot call in one piece.
  if (EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(ctx.get(), signature.data(), &length, data, payload.size()) != 1 ||
      length != kSignatureBytes) {
    ERR_clear_error();
    return std::nullopt;
  }
  return encodeBase64(signature);
}

bool isStrictPublicKey(std::span<const std::uint8_t> raw) {
  // The size test must stay first, because the other two index up to byte 31 without checking.
  return raw.size() == kKeyBytes && isCanonicalPoint(raw) && !hasSmallOrder(raw);
}

// A signature is 32 bytes of R followed by 32 bytes of S, a little-endian number that must be
// below the group order L.
bool isStrictSignature(std::span<const std::uint8_t> signature) {
  if (signature.size() != kSignatureBytes) return false;
  if (hasSmallOrder(signature.first(32))) return false;
  const auto s = signature.subspan(32);
  // Compares from the most significant byte down, i running from 31 to 0, and the first difference
  // decides. L's top byte is 0x10, so 0x0f passes at once, 0x11 fails at once and 0x10 moves on to
  // the next byte.
  for (std::size_t i = 32; i-- > 0;) {
    if (s[i] != kOrder[i]) return s[i] < kOrder[i];
  }
  return false;  // S == L
}

bool verifyStrict(std::string_view publicKeyPem, std::string_view signatureBase64,
                  std::string_view payload) {
  const auto signature = decodeBase64(signatureBase64);
  if (!signature || !isStrictSignature(*signature)) return false;
  Pkey key = readPublic(publicKeyPem);
  if (!key) return false;
  std::array<std::uint8_t, kKeyBytes> raw{};
  std::size_t length = raw.size();
  if (EVP_PKEY_get_raw_public_key(key.get(), raw.data(), &length) != 1 || length != kKeyBytes ||
      !isStrictPublicKey(raw)) {
    ERR_clear_error();
    return false;
  }
  MdCtx ctx(EVP_MD_CTX_new());
  if (!ctx) return false;
  const auto* data = reinterpret_cast<const unsigned char*>(payload.data());
  const bool ok =
      EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
      EVP_DigestVerify(ctx.get(), signature->data(), signature->size(), data, payload.size()) == 1;
  ERR_clear_error();
  return ok;
}

std::string sha256Hex(std::string_view data) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // The high four bits come first, so the byte 0xaf becomes "af" and a 32-byte digest gives 64
    // characters.
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 15]);
  }
  return out;
}

// Packs up to three bytes into 24 bits and reads them back as four 6-bit indexes. The single byte
// 0x4d gives n = 0x4d0000, indexes 19 and 16, and so "TQ==".
std::string encodeBase64(std::span<const std::uint8_t> bytes) {
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) |
                            (left > 1 ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                            (left > 2 ? std::uint32_t{bytes[i + 2]} : 0);
    out.push_back(kAlphabet[(n >> 18) & 63]);
    out.push_back(kAlphabet[(n >> 12) & 63]);
    out.push_back(left > 1 ? kAlphabet[(n >> 6) & 63] : '=');
    out.push_back(left > 2 ? kAlphabet[n & 63] : '=');
  }
  return out;
}

// Accepts only padded text without spaces or line breaks. Empty text is valid and gives an empty
// vector, not nullopt.
std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    std::uint32_t n = 0;
    int padding = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      const char c = text[i + j];
      const bool last = i + 4 == text.size();
      // Padding is allowed only in the last group, in its fourth place, or in its third when the
      // fourth is padding too. In "TQ=A" the "=" fails this test, is not found in the alphabet and
      // refuses the text.
      if (c == '=' && last && j >= 2 && (j == 3 || text[i + 3] == '=')) {
        ++padding;
        n <<= 6;
        continue;
      }
      const auto at = kAlphabet.find(c);
      if (at == std::string_view::npos || padding > 0) return std::nullopt;
      n = (n << 6) | static_cast<std::uint32_t>(at);
    }
    out.push_back(static_cast<std::uint8_t>(n >> 16));
    // Each padding character stands for one byte less: "TQ==" has two, so only the top byte 0x4d
    // is written.
    if (padding < 2) out.push_back(static_cast<std::uint8_t>(n >> 8));
    if (padding < 1) out.push_back(static_cast<std::uint8_t>(n));
  }
  return out;
}

}  // namespace tavro::host::evidence
