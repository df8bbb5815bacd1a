/*
 * Converts between UTF-8, in which values hold text, and UTF-16, in which positions are counted,
 * and reads text and integer arguments for the function families. Wildcard patterns are first
 * turned into tokens and then matched against a whole text. The prefix test reuses that matcher by
 * adding a star at the end of the pattern. No state is kept between calls.
 */
#include "functions/text_util.hpp"

#include <cmath>
#include <vector>

#include "tavro/text_case.hpp"

namespace tavro::text {

std::u16string toU16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp = c;
    size_t len = 1;
    // A sequence is decoded only if it is complete and its continuation bytes are valid. Otherwise
    // the single byte becomes a unit of its own value, so the loop always advances. E2 82 AC gives
    // 2, then 0x82, then 0x20AC.
    int extra = (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : 0;
    if (extra && i + size_t(extra) < s.size()) {
      char32_t v = c & (0x3F >> extra);
      bool ok = true;
      for (int k = 1; k <= extra; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
        if ((cc & 0xC0) != 0x80) {
          ok = false;
          break;
        }
        v = (v << 6) | (cc & 0x3F);
      }
      if (ok) {
        cp = v;
        len = size_t(extra) + 1;
      }
    }
    i += len;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += char16_t(0xD800 + (cp >> 10));
      out += char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      out += char16_t(cp);
    }
  }
  return out;
}

std::string fromU16(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    // Joins a high surrogate with the low one after it. An unpaired half goes to appendUtf8 as it
    // is.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    appendUtf8(out, cp);
  }
  return out;
}

// A text never has more UTF-16 units than UTF-8 bytes, so a small byte count settles the matter
// without counting units.
bool fitsCap(std::string_view s) { return s.size() <= kMaxLength || utf16Length(s) <= kMaxLength; }

Value capped(std::string s) {
  if (!fitsCap(s)) return makeError(ErrorCode::Value);
  return s;
}

TextArg textArg(CallContext& call, size_t i, bool propagate, std::string_view dflt) {
  TextArg out;
  if (!call.present(i)) {
    out.text = std::string(dflt);
    return out;
  }
  Value v = call.scalar(i);
  if (propagate && isError(v)) {
    out.error = v;
    return out;
  }
  out.text = toText(v);
  return out;
}

IntArg intArg(CallContext& call, size_t i, double dflt) {
  IntArg out;
  NumberOrError n = call.number(i, dflt);
  if (!n.ok()) {
    out.error = *n.error;
    return out;
  }
  // The result stays a double, so callers can check huge values against their limits before
  // casting.
  out.value = std::trunc(n.number);
  return out;
}

namespace {

struct Token {
  enum Kind : uint8_t { Lit, One, Star } kind;
  char16_t ch;
};

std::vector<Token> tokens(std::u16string_view p, bool tilde) {
  std::vector<Token> out;
  out.reserve(p.size());
  for (size_t i = 0; i < p.size(); ++i) {
    char16_t c = p[i];
    if (tilde && c == u'~' && i + 1 < p.size()) {
      out.push_back({Token::Lit, p[++i]});
    } else if (c == u'*') {
      // Neighbouring stars mean the same as one, so they are merged.
      if (out.empty() || out.back().kind != Token::Star) out.push_back({Token::Star, 0});
    } else if (c == u'?') {
      out.push_back({Token::One, 0});
    } else {
      out.push_back({Token::Lit, c});
    }
  }
  return out;
}

// Greedy matching with one backtrack point per star: O(pattern x text).
bool matchTokens(const std::vector<Token>& p, std::u16string_view t) {
  size_t pi = 0, ti = 0, starP = std::u16string_view::npos, starT = 0;
  while (ti < t.size()) {
    if (pi < p.size() && p[pi].kind == Token::Star) {
      // The star first matches nothing, and its place is remembered for a retry.
      starP = pi++;
      starT = ti;
    } else if (pi < p.size() && (p[pi].kind == Token::One || p[pi].ch == t[ti])) {
      ++pi;
      ++ti;
    } else if (starP != std::u16string_view::npos) {
      // On a mismatch the latest star takes one more unit and matching resumes after it. Earlier
      // stars need no retry, since the latest one can absorb whatever they could.
      pi = starP + 1;
      ti = ++starT;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi].kind == Token::Star) ++pi;
  // With the text used up, only stars may be left in the pattern.
  return pi == p.size();
}

}  // namespace

bool wildcardMatch(std::u16string_view pattern, std::u16string_view text, bool tilde) {
  return matchTokens(tokens(pattern, tilde), text);
}

// The added star lets anything follow the pattern. The result is 0 for a match and -1 for none,
// and "~" is an ordinary character here.
long wildcardPrefix(std::u16string_view pattern, std::u16string_view text) {
  std::vector<Token> p = tokens(pattern, false);
  p.push_back({Token::Star, 0});
  return matchTokens(p, text) ? 0 : -1;
}

bool hasWildcard(std::string_view pattern) {
  return pattern.find_first_of("*?") != std::string_view::npos;
}

// These codes all fit in one UTF-16 unit and none is a surrogate, so testing a text unit by unit
// is enough.
bool isSpaceCode(char32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

}  // namespace tavro::text
