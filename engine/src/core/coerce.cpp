/*
 * Holds the coercion rules between cell values and numbers, booleans, text and errors. The numeric
 * paths trim text with trimText and parse it with readNumeral, which accepts a whole numeral or
 * nothing. toNumberOrError turns bad text into an error value, while plainNumber returns nullopt
 * and so lets compareValues fall back to comparing text. The switches on v.index() depend on the
 * order of the Value alternatives: blank, double, bool, string, Error.
 */
#include "tavro/coerce.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tavro/text_case.hpp"

namespace tavro {

// Accepts '#', at least one letter, digit, '/' or '?', then an optional '!' and an optional '#',
// with nothing after them. "#N/A" and "#REF!" pass; a lone "#" or "#A B" does not.
bool looksLikeError(std::string_view s) {
  if (s.size() < 2 || s[0] != '#') return false;
  size_t i = 1;
  while (i < s.size()) {
    char c = s[i];
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '/' || c == '?';
    if (!ok) break;
    ++i;
  }
  if (i == 1) return false;
  if (i < s.size() && s[i] == '!') ++i;
  if (i < s.size() && s[i] == '#') ++i;
  return i == s.size();
}

// Errors may also arrive as plain text, so both forms are checked. For text the returned view
// points into v and must not outlive it.
std::string_view errorText(const Value& v) {
  if (auto* e = std::get_if<Error>(&v)) return errorCodeText(e->code);
  if (auto* s = std::get_if<std::string>(&v))
    if (looksLikeError(*s)) return *s;
  return {};
}

// The text form has to match the code's spelling exactly, including case.
bool isErrorOf(const Value& v, ErrorCode code) {
  if (auto* e = std::get_if<Error>(&v)) return e->code == code;
  if (auto* s = std::get_if<std::string>(&v)) return *s == errorCodeText(code);
  return false;
}

namespace {

// Length of a Unicode white-space or line-terminator sequence at the start of s (0 if none).
size_t spaceAt(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c == ' ' || (c >= 9 && c <= 13)) return 1;
  if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xA0) return 2;
  // The sequences tested below are three bytes long, so this bound protects the reads of s[i + 1]
  // and s[i + 2].
  if (i + 2 >= s.size()) return 0;
  unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
  unsigned char c2 = static_cast<unsigned char>(s[i + 2]);
  if (c == 0xE1 && c1 == 0x9A && c2 == 0x80) return 3;                 // U+1680
  if (c == 0xE2 && c1 == 0x80 && ((c2 >= 0x80 && c2 <= 0x8A) || c2 == 0xA8 || c2 == 0xA9 ||
                                  c2 == 0xAF))
    return 3;                                                          // U+2000-200A, 2028, 2029, 202F
  if (c == 0xE2 && c1 == 0x81 && c2 == 0x9F) return 3;                 // U+205F
  if (c == 0xE3 && c1 == 0x80 && c2 == 0x80) return 3;                 // U+3000
  if (c == 0xEF && c1 == 0xBB && c2 == 0xBF) return 3;                 // U+FEFF
  return 0;
}

bool endsWithSpace(std::string_view s, size_t& len) {
  size_t n = s.size();
  // Tries each possible sequence length backwards from the end. Requiring spaceAt to return
  // exactly l ensures that the sequence ends where the string ends.
  for (size_t l : {size_t(1), size_t(2), size_t(3)}) {
    if (n < l) break;
    if (spaceAt(s, n - l) == l) {
      len = l;
      return true;
    }
  }
  return false;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Returns a view into the caller's buffer without copying, so the buffer must outlive the result.
std::string_view trimText(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    size_t l = spaceAt(s, i);
    if (!l) break;
    i += l;
  }
  s.remove_prefix(i);
  size_t len = 0;
  while (!s.empty() && endsWithSpace(s, len)) s.remove_suffix(len);
  return s;
}

std::optional<double> readNumeral(std::string_view s) {
  if (s.empty()) return std::nullopt;
  // Prefixed numerals take no sign, because the '0' must come first. "0x1F" gives 1 * 16 + 15 =
  // 31, and a digit too large for the base, as in "0b12", rejects the whole text.
  if (s.size() > 2 && s[0] == '0') {
    int base = 0;
    char p = s[1];
    if (p == 'x' || p == 'X') base = 16;
    if (p == 'o' || p == 'O') base = 8;
    if (p == 'b' || p == 'B') base = 2;
    if (base) {
      double v = 0;
      for (size_t i = 2; i < s.size(); ++i) {
        char c = s[i];
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0 || d >= base) return std::nullopt;
        v = v * base + d;
      }
      if (!std::isfinite(v)) return std::nullopt;
      return v;
    }
  }
  size_t i = 0;
  if (s[i] == '+' || s[i] == '-') ++i;
  size_t intStart = i;
  while (i < s.size() && isDigit(s[i])) ++i;
  size_t intDigits = i - intStart;
  size_t fracDigits = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    size_t fs = i;
    while (i < s.size() && isDigit(s[i])) ++i;
    fracDigits = i - fs;
  }
  // Digits may be missing on one side of the point but not both: "5." and ".5" pass, "." fails.
  if (intDigits + fracDigits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t es = i;
    while (i < s.size() && isDigit(s[i])) ++i;
    if (i == es) return std::nullopt;
  }
  // The scan must reach the end, since strtod would quietly stop at trailing characters and accept
  // "12abc" as 12.
  if (i != s.size()) return std::nullopt;
  char small[64];
  std::string big;
  const char* p;
  // strtod needs a terminating zero, which a string_view does not promise. Numerals of up to 63
  // characters are copied to the stack; longer ones go through a std::string.
  if (s.size() < sizeof small) {
    std::memcpy(small, s.data(), s.size());
    small[s.size()] = 0;
    p = small;
  } else {
    big.assign(s);
    p = big.c_str();
  }
  double v = std::strtod(p, nullptr);
  // An exponent such as 1e999 overflows to infinity and counts as unreadable.
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

NumberOrError toNumberOrError(const Value& v) {
  NumberOrError r;
  switch (v.index()) {
    case 0: return r;  // blank
    case 1: {
      double d = std::get<double>(v);
      if (!std::isfinite(d)) r.error = makeError(ErrorCode::Num);
      else r.number = d;
      return r;
    }
    case 2: r.number = std::get<bool>(v) ? 1 : 0; return r;
    case 3: {
      const std::string& s = std::get<std::string>(v);
      if (looksLikeError(s)) {
        // Passes the original value on, so the caller sees the same error text that the cell held.
        r.error = v;
        return r;
      }
      std::string_view t = trimText(s);
      if (t.empty()) return r;
      std::optional<double> n;
      // The first comma is taken as a decimal separator, so "1,5" gives 1.5. A second one stays in
      // the copy and makes readNumeral fail: "1,2,3" ends as a Value error.
      size_t comma = t.find(',');
      if (comma == std::string_view::npos) {
        n = readNumeral(t);
      } else {
        std::string copy(t);
        copy[comma] = '.';
        n = readNumeral(copy);
      }
      if (!n) r.error = makeError(ErrorCode::Value);
      else r.number = *n;
      return r;
    }
    case 4: r.error = v; return r;
    default: r.error = makeError(ErrorCode::Value); return r;
  }
}

Value toNumber(const Value& v) {
  auto r = toNumberOrError(v);
  if (r.error) return *r.error;
  return r.number;
}

// Errors pass through unchanged. Text counts as true unless it is blank or spells FALSE in any
// case, so the text "0" is true although the number 0 is false.
Value truthy(const Value& v) {
  if (isError(v)) return v;
  switch (v.index()) {
    case 1: return std::get<double>(v) != 0;
    case 2: return v;
    case 3: {
      std::string_view t = trimText(std::get<std::string>(v));
      if (t.empty()) return false;
      if (t.size() == 5) {
        std::string u = toUpperText(t);
        if (u == "FALSE") return false;
      }
      return true;
    }
    default: return false;
  }
}

void appendText(std::string& out, const Value& v) {
  switch (v.index()) {
    case 1: appendNumberText(out, std::get<double>(v)); break;
    case 2: out += std::get<bool>(v) ? "true" : "false"; break;
    case 3: out += std::get<std::string>(v); break;
    case 4: out += errorCodeText(std::get<Error>(v).code); break;
    default: break;
  }
}

std::string toText(const Value& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  std::string out;
  appendText(out, v);
  return out;
}

// Stricter than toNumberOrError about text, since a comma is not read as a decimal point, but a
// non-finite double is returned as it is. compareValues therefore tests isfinite itself.
std::optional<double> plainNumber(const Value& v) {
  switch (v.index()) {
    case 0: return 0.0;
    case 1: return std::get<double>(v);
    case 2: return std::get<bool>(v) ? 1.0 : 0.0;
    case 3: {
      std::string_view t = trimText(std::get<std::string>(v));
      if (t.empty()) return 0.0;
      return readNumeral(t);
    }
    default: return std::nullopt;
  }
}

int compareValues(const Value& a, const Value& b) {
  auto na = plainNumber(a);
  auto nb = plainNumber(b);
  // plainNumber reads empty text as 0, which would make it equal to the number 0. Excluding it
  // here sends that pair to the text comparison, where "" sorts before "0".
  bool emptyA = isText(a) && std::get<std::string>(a).empty();
  bool emptyB = isText(b) && std::get<std::string>(b).empty();
  // Numeric order wins when both sides read as numbers: the text "10" is greater than 9, although
  // as text it would sort first. Otherwise both sides are compared as lower-case text.
  if (na && nb && std::isfinite(*na) && std::isfinite(*nb) && !emptyA && !emptyB)
    return *na < *nb ? -1 : (*na > *nb ? 1 : 0);
  std::string ta = toLowerText(toText(a));
  std::string tb = toLowerText(toText(b));
  int c = ta.compare(tb);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace tavro
