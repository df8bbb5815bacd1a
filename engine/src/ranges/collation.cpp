/*
 * Turns cell values into keys that can be ordered, and compares those keys. collationKey ranks a
 * value by its type and folds text through foldText; compareKeys orders by rank first, then by
 * number or, for texts and errors, through compareNatural. Folding removes case and Latin accents,
 * except that the South Slavic collation keeps five letters apart. Two keys are comparable only
 * when built with the same collation, which collationFor picks from a locale tag.
 */
#include "tavro/ranges/collation.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "tavro/coerce.hpp"
#include "tavro/text_case.hpp"

namespace tavro::ranges {

namespace {

using namespace std::string_view_literals;

// Base letters of U+00C0..U+017F after lower-casing; '\0' keeps the character, '*' is a pair.
constexpr std::string_view kLatin1 =
    "aaaaaa*ceeeeiiiidnooooo\0ouuuuy\0*aaaaaa*ceeeeiiiidnooooo\0ouuuuy\0y"sv;
// One entry for each character from U+0100 to U+017F, 128 in all. foldText indexes by code point
// without a bounds check on the table, so a shorter table would be read past its end.
constexpr std::string_view kLatinA =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii**jjkkklllllll"
    "lllnnnnnnnnnoooooo**rrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs"sv;

// Each character marked '*' in the tables needs a case here; without one it would add nothing to
// the folded text and vanish from the comparison.
std::string_view pairOf(char32_t cp) {
  switch (cp) {
    case 0xC6:
    case 0xE6:
      return "ae";
    case 0xDF:
      return "ss";
    case 0x132:
    case 0x133:
      return "ij";
    case 0x152:
    case 0x153:
      return "oe";
    default:
      return {};
  }
}

// Decodes one UTF-8 sequence at text[i]; malformed bytes stand for themselves.
char32_t decode(std::string_view text, std::size_t& i) {
  // Each path moves `i` forward by at least one, which is what ends the loop in foldText. For é
  // the bytes 0xC3 0xA9 give (0x03 << 6) | 0x29 = 0xE9, and `i` moves by two.
  const auto b0 = static_cast<unsigned char>(text[i]);
  // The length test comes first, so a sequence cut off at the end of the text counts as malformed
  // and is not read beyond it.
  const auto cont = [&](std::size_t k) {
    return k < text.size() && (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80;
  };
  if (b0 >= 0xC0 && b0 < 0xE0 && cont(i + 1)) {
    const char32_t cp = ((b0 & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
    i += 2;
    return cp;
  }
  if (b0 >= 0xE0 && b0 < 0xF0 && cont(i + 1) && cont(i + 2)) {
    const char32_t cp = ((b0 & 0x0Fu) << 12) |
                        ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                        (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
    i += 3;
    return cp;
  }
  if (b0 >= 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
    const char32_t cp = ((b0 & 0x07u) << 18) |
                        ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 12) |
                        ((static_cast<unsigned char>(text[i + 2]) & 0x3Fu) << 6) |
                        (static_cast<unsigned char>(text[i + 3]) & 0x3Fu);
    i += 4;
    return cp;
  }
  // ASCII characters end up here too, as none of the multi-byte forms match them.
  ++i;
  return b0;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

// Looks only at the language before the first "-" or "_", so "hr", "hr-HR" and "HR_hr" all give
// SouthSlavic. Unknown, empty or longer language codes get the default.
Collation collationFor(std::string_view locale) {
  const std::string_view lang = locale.substr(0, locale.find_first_of("-_"));
  if (lang.size() == 2) {
    // Setting bit 0x20 lower-cases an ASCII letter: 'H' is 0x48 and becomes 0x68, 'h'.
    const char a = static_cast<char>(lang[0] | 0x20);
    const char b = static_cast<char>(lang[1] | 0x20);
    if ((a == 'h' && b == 'r') || (a == 's' && b == 'l')) return Collation::SouthSlavic;
  }
  return Collation::Default;
}

namespace {

// The South Slavic letters of their own: base letter and place after it (č before ć).
std::optional<std::pair<char, char>> southSlavicLetter(char32_t cp) {
  // Lower-case code points suffice because foldText lower-cases the text before asking.
  switch (cp) {
    case 0x10D:  // č
      return std::pair{'c', '\x01'};
    case 0x107:  // ć
      return std::pair{'c', '\x02'};
    case 0x111:  // đ
      return std::pair{'d', '\x01'};
    case 0x161:  // š
      return std::pair{'s', '\x01'};
    case 0x17E:  // ž
      return std::pair{'z', '\x01'};
    default:
      return std::nullopt;
  }
}

}  // namespace

std::string foldText(std::string_view text, Collation collation) {
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  std::string out;
  // Pure ASCII has no accents or special letters, so lower-casing is the whole fold under either
  // collation.
  if (ascii) {
    out.assign(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  const std::string lower = toLowerText(text);
  out.reserve(lower.size());
  for (std::size_t i = 0; i < lower.size();) {
    const std::size_t from = i;
    const char32_t cp = decode(lower, i);
    if (collation == Collation::SouthSlavic) {
      // "ča" folds to c, DEL, 1, a, and so falls after "cz" yet before "d". The continue matters:
      // the tables below would flatten č to a plain c.
      if (const auto letter = southSlavicLetter(cp)) {
        // DEL sorts after every ASCII letter; the second mark orders the letters sharing a base.
        out += letter->first;
        out += '\x7f';
        out += letter->second;
        continue;
      }
    }
    // The '\0' start sends characters outside both tables down the keep-as-is path. é is U+00E9,
    // index 41 in the first table, and yields 'e', so "é" and "e" fold alike.
    char base = '\0';
    if (cp >= 0xC0 && cp < 0x100) base = kLatin1[cp - 0xC0];
    if (cp >= 0x100 && cp < 0x180) base = kLatinA[cp - 0x100];
    if (base == '*') {
      out += pairOf(cp);
    } else if (base != '\0') {
      out += base;
    } else {
      // Copies the original bytes of this one sequence, from `from` up to where decode left `i`.
      out.append(lower, from, i - from);
    }
  }
  return out;
}

// Compares digit runs by their numeric value and everything else byte by byte, so "item2" comes
// before "item10". It does not fold case itself; compareKeys hands it folded text.
int compareNatural(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  int zeros = 0;  // the first difference in leading zeros, when all else is equal
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      std::size_t za = i, zb = j;
      while (za < a.size() && a[za] == '0') ++za;
      while (zb < b.size() && b[zb] == '0') ++zb;
      std::size_t ea = za, eb = zb;
      while (ea < a.size() && isDigit(a[ea])) ++ea;
      while (eb < b.size() && isDigit(b[eb])) ++eb;
      // With leading zeros skipped, the longer run is the larger number, and runs of equal length
      // compare correctly as text. Nothing is converted, so a number of any length works without
      // overflow.
      if (ea - za != eb - zb) return ea - za < eb - zb ? -1 : 1;
      const int c = a.substr(za, ea - za).compare(b.substr(zb, eb - zb));
      if (c != 0) return c < 0 ? -1 : 1;
      // Leading zeros decide only if the rest is equal, and the first such difference counts. "a1"
      // against "a01" has 0 zeros against 1, giving -1, so "a1" comes first.
      if (zeros == 0 && (za - i) != (zb - j)) zeros = (za - i) < (zb - j) ? -1 : 1;
      i = ea;
      j = eb;
      continue;
    }
    // The casts put bytes from 0x80 up after ASCII, whether or not plain char is signed.
    if (a[i] != b[j])
      return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
    ++i;
    ++j;
  }
  // A text that is the beginning of the other sorts first, and this outweighs the leading zeros.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return zeros;
}

std::string valueText(const Value& v) {
  if (const double* d = std::get_if<double>(&v)) return numberToText(*d);
  if (const bool* b = std::get_if<bool>(&v)) return *b ? "TRUE" : "FALSE";
  if (const std::string* s = std::get_if<std::string>(&v)) return *s;
  if (const Error* e = std::get_if<Error>(&v)) return std::string(errorCodeText(e->code));
  return {};
}

// Logicals also fill `number`, but only true numbers set `isNumber`. A value of none of the four
// kinds tested keeps the key as constructed.
CollationKey collationKey(const Value& v, bool /*withNumberText*/, Collation collation) {
  CollationKey key;
  if (const double* d = std::get_if<double>(&v)) {
    key.rank = ValueRank::Number;
    key.isNumber = true;
    key.number = *d;
  } else if (const bool* b = std::get_if<bool>(&v)) {
    key.rank = ValueRank::Logical;
    key.number = *b ? 1 : 0;
  } else if (const std::string* s = std::get_if<std::string>(&v)) {
    key.rank = ValueRank::Text;
    key.folded = foldText(*s, collation);
  } else if (std::holds_alternative<Error>(v)) {
    key.rank = ValueRank::Error;
    key.folded = valueText(v);
  }
  return key;
}

// The order of the ValueRank enumerators is the order of the types, so rearranging them changes
// how mixed values sort. Two blanks are equal.
int compareKeys(const CollationKey& a, const CollationKey& b) {
  if (a.rank != b.rank) return a.rank < b.rank ? -1 : 1;
  switch (a.rank) {
    case ValueRank::Number:
    case ValueRank::Logical:
      return a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
    case ValueRank::Text:
    case ValueRank::Error:
      return compareNatural(a.folded, b.folded);
    case ValueRank::Blank:
      break;
  }
  return 0;
}

}  // namespace tavro::ranges
