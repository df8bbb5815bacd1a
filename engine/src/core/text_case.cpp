// Case mapping for the scripts the product's users write: ASCII, Latin-1, Latin Extended-A,
// Greek and Cyrillic. Other characters are kept.
#include "tavro/text_case.hpp"

#include <cstdint>

namespace tavro {

namespace {

// In Latin Extended-A a capital and its small letter are neighbours, but the parity flips by
// block. Capitals are even up to 0x137 and from 0x14A to 0x177, so setting the low bit turns 0x100
// into 0x101; they are odd in the other two blocks, so adding 1 turns 0x139 into 0x13A.
char32_t lowerOf(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c >= 0x100 && c <= 0x137) return c | 1;
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;
  if (c >= 0x14A && c <= 0x177) return c | 1;
  if (c == 0x178) return 0xFF;
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

char32_t upperOf(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0xFF) return 0x178;
  // Dotless i, 0x131, is left out because clearing its low bit would give 0x130, the dotted
  // capital.
  if (c >= 0x100 && c <= 0x137 && c != 0x131) return c & ~char32_t(1);
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c : c - 1;
  if (c >= 0x14A && c <= 0x177) return c & ~char32_t(1);
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c : c - 1;
  if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return c - 32;
  // Final sigma shares its capital with the ordinary sigma; subtracting 32 would land on 0x3A2,
  // which is no letter.
  if (c == 0x3C2) return 0x3A3;
  if (c >= 0x430 && c <= 0x44F) return c - 32;
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  return c;
}

// Decodes one UTF-8 sequence; malformed bytes come back as themselves with length 1.
char32_t decode(std::string_view s, size_t i, size_t& len) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  len = 1;
  if (c < 0x80) return c;
  int extra = (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : 0;
  if (!extra) return c;
  // The mask keeps the payload bits of the lead byte. For C3 A9, extra is 1, the mask 0x1F leaves
  // 3, and the next byte makes it 3 * 64 + 0x29 = 0xE9.
  char32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    // len is still 1 on these early returns, so a cut-off or broken sequence makes the caller step
    // over one byte only.
    if (i + size_t(k) >= s.size()) return c;
    unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
    if ((cc & 0xC0) != 0x80) return c;
    cp = (cp << 6) | (cc & 0x3F);
  }
  len = size_t(extra) + 1;
  return cp;
}

template <typename Map>
std::string mapText(std::string_view s, Map map) {
  // ASCII, the common case, maps in place byte by byte.
  std::string out(s);
  size_t i = 0;
  for (; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 0x80) break;
    out[i] = char(map(c));
  }
  if (i == out.size()) return out;
  out.resize(i);
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += char(map(c));
      ++i;
      continue;
    }
    size_t len = 1;
    char32_t cp = decode(s, i, len);
    // A byte from 0x80 up with length 1 is malformed and is copied raw; passing it through
    // appendUtf8 would turn one byte into two.
    if (len == 1) out += char(c);
    else appendUtf8(out, map(cp));
    i += len;
  }
  return out;
}

}  // namespace

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

std::string toLowerText(std::string_view text) { return mapText(text, lowerOf); }
std::string toUpperText(std::string_view text) { return mapText(text, upperOf); }

// Code points from 0x10000 up take a surrogate pair in UTF-16 and count 2; a malformed byte counts
// 1.
size_t utf16Length(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size();) {
    size_t len = 1;
    char32_t cp = decode(s, i, len);
    n += cp >= 0x10000 ? 2 : 1;
    i += len;
  }
  return n;
}

}  // namespace tavro
