// Family: text functions. Positions count UTF-16 code units; results longer than the text cap
// are "#VALUE!" so that joining and repeating cannot exhaust memory.
#include <cmath>

#include "functions/families.hpp"
#include "functions/text_util.hpp"
#include "tavro/text_case.hpp"

namespace tavro {

namespace {

using text::IntArg;
using text::TextArg;
using text::fromU16;
using text::intArg;
using text::textArg;
using text::toU16;

Value valueError() { return makeError(ErrorCode::Value); }

// Declares var in the caller's scope and leaves the function early on a failed argument, so it
// needs a CallContext named call and a function returning Value. It expands to two statements and
// cannot stand as the unbraced body of an if. Arguments are read in the order the macros appear,
// so the first failing one decides the error.
#define TRY_TEXT(var, i, propagate)              \
  TextArg var = textArg(call, i, propagate);     \
  if (var.error) return *var.error;
// The value stays a double, so a huge count can be compared with a length before it is cast to
// size_t.
#define TRY_INT(var, i, dflt)                    \
  IntArg var = intArg(call, i, dflt);            \
  if (var.error) return *var.error;

Value lenFn(CallContext& call) {
  TRY_TEXT(t, 0, true);
  return double(utf16Length(t.text));
}

// Shared body of LEFT and RIGHT. An omitted count means 1, a negative one is "#VALUE!", and a
// count beyond the length gives the whole text. RIGHT of "abcd" with 3 starts at 4 - 3 = 1 and
// yields "bcd".
Value leftRight(CallContext& call, bool left) {
  TRY_TEXT(t, 0, true);
  TRY_INT(n, 1, 1);
  if (n.value < 0) return valueError();
  std::u16string s = toU16(t.text);
  // The clamp comes before the cast because converting a double too large for size_t is undefined.
  // It also keeps s.size() - k from wrapping below zero.
  size_t k = n.value > double(s.size()) ? s.size() : size_t(n.value);
  return fromU16(left ? std::u16string_view(s).substr(0, k) : std::u16string_view(s).substr(s.size() - k));
}
Value leftFn(CallContext& call) { return leftRight(call, true); }
Value rightFn(CallContext& call) { return leftRight(call, false); }

// The start is 1-based. MID of "abcdef" from 3 for 2 gives from = 2, k = 2 and "cd". A start past
// the end yields an empty text instead of an error, while a start below 1 or a negative count is
// "#VALUE!".
Value midFn(CallContext& call) {
  TRY_TEXT(t, 0, true);
  TRY_INT(start, 1, 1);
  TRY_INT(n, 2, 0);
  if (start.value < 1 || n.value < 0) return valueError();
  std::u16string s = toU16(t.text);
  if (start.value > double(s.size())) return std::string();
  size_t from = size_t(start.value) - 1;
  size_t k = n.value > double(s.size()) ? s.size() : size_t(n.value);
  // k may still reach past the end when from is above 0; substr cuts it to what is left.
  return fromU16(std::u16string_view(s).substr(from, k));
}

// Decodes the code point at i of UTF-8 text, advancing i.
char32_t nextCodePoint(std::string_view s, size_t& i) {
  std::u16string one;
  unsigned char c = static_cast<unsigned char>(s[i]);
  // The lead byte gives the sequence length. A sequence cut short by the end of the text is taken
  // as one byte, so i moves forward by at least 1 and the callers' loops end. Callers must pass i
  // < s.size().
  size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  if (i + len > s.size()) len = 1;
  std::u16string u = toU16(s.substr(i, len));
  i += len;
  // Joins a surrogate pair: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
  if (u.size() == 2) return 0x10000 + ((char32_t(u[0]) - 0xD800) << 10) + (char32_t(u[1]) - 0xDC00);
  return u.empty() ? 0 : u[0];
}

// A run of spaces is only remembered, then written as one ' ' when the next visible character
// arrives. A leading run is dropped because out is still empty, and a trailing run because nothing
// follows it.
Value trimFn(CallContext& call) {
  TRY_TEXT(t, 0, true);
  std::string_view s = trimText(t.text);
  std::string out;
  bool pendingSpace = false;
  for (size_t i = 0; i < s.size();) {
    size_t at = i;
    char32_t cp = nextCodePoint(s, i);
    if (text::isSpaceCode(cp)) {
      pendingSpace = true;
      continue;
    }
    if (pendingSpace && !out.empty()) out += ' ';
    pendingSpace = false;
    // Copies the original bytes of the character instead of encoding the code point again.
    out.append(s.substr(at, i - at));
  }
  return out;
}

Value upperFn(CallContext& call) {
  TRY_TEXT(t, 0, true);
  return toUpperText(t.text);
}
Value lowerFn(CallContext& call) {
  TRY_TEXT(t, 0, true);
  return toLowerText(t.text);
}

// Decides where words begin for PROPER, using a fixed set of ranges. Digits, spaces and
// punctuation fall outside it, as do all code points above 0xD7A3. The holes inside the ranges are
// signs, such as 0xD7 (multiplication) and 0xF7 (division).
bool isLetterCode(char32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  if (c < 0xAA) return false;
  if (c == 0xAA || c == 0xB5 || c == 0xBA) return true;
  if (c >= 0xC0 && c <= 0x24F) return c != 0xD7 && c != 0xF7;
  return (c >= 0x250 && c <= 0x2AF) || (c >= 0x370 && c <= 0x3FF && c != 0x37E && c != 0x387) ||
         (c >= 0x400 && c <= 0x52F && !(c >= 0x482 && c <= 0x489)) || (c >= 0x531 && c <= 0x587) ||
         (c >= 0x5D0 && c <= 0x5EA) || (c >= 0x620 && c <= 0x64A) || (c >= 0x1E00 && c <= 0x1FFF) ||
         (c >= 0x3040 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3);
}

// Lower-cases the whole text first, then raises each letter that follows a non-letter. Digits and
// apostrophes also end a word, so "o'neil 2nd" becomes "O'Neil 2Nd".
Value properFn(CallContext& call) {
  TRY_TEXT(t, 0, false);
  std::string lower = toLowerText(t.text);
  std::string out;
  out.reserve(lower.size());
  bool inWord = false;
  for (size_t i = 0; i < lower.size();) {
    size_t at = i;
    char32_t cp = nextCodePoint(lower, i);
    std::string_view piece(lower.data() + at, i - at);
    bool letter = isLetterCode(cp);
    if (letter && !inWord) out += toUpperText(piece);
    else out.append(piece);
    inWord = letter;
  }
  return out;
}

// CONCAT and TEXTJOIN read every value argument sparsely, so blank cells never appear.
bool collectTexts(CallContext& call, size_t from, std::vector<std::string>& out, Value& error) {
  // Counts UTF-8 bytes, while text lengths count UTF-16 units. A unit takes at most 3 bytes in
  // UTF-8, so more than 4 * 32767 = 131068 bytes is over 43000 units, and the early stop cannot
  // refuse a text that would have fitted.
  size_t total = 0;
  for (size_t i = from; i < call.count(); ++i) {
    if (isBlank(call.arg(i)) || isOmitted(call.arg(i))) continue;
    RangeRead read = call.sparse(i);
    if (!read.ok()) {
      error = *read.error;
      return false;
    }
    for (const Value& v : read.values) {
      // The first error in argument order becomes the result. On false, out may hold a partial
      // list that callers must not use.
      if (isError(v)) {
        error = v;
        return false;
      }
      out.push_back(toText(v));
      total += out.back().size();
      // Stop early once the bytes alone are far beyond the cap.
      if (total > 4 * text::kMaxLength) {
        error = valueError();
        return false;
      }
    }
  }
  return true;
}

Value concatFn(CallContext& call) {
  std::vector<std::string> parts;
  Value error;
  if (!collectTexts(call, 0, parts, error)) return error;
  std::string out;
  for (const auto& p : parts) out += p;
  return text::capped(std::move(out));
}

Value textjoinFn(CallContext& call) {
  if (call.count() < 3) return valueError();
  TRY_TEXT(delim, 0, true);
  // With the second argument absent, empty texts are kept and still get their delimiter.
  Value ignore = call.present(1) ? truthy(call.scalar(1)) : Value(false);
  if (isError(ignore)) return ignore;
  bool skipEmpty = std::get<bool>(ignore);
  std::vector<std::string> parts;
  Value error;
  if (!collectTexts(call, 2, parts, error)) return error;
  std::string out;
  // A flag is needed because out being empty does not mean that nothing was joined: "" and "a"
  // with "," must give ",a" when empties are kept.
  bool first = true;
  for (const auto& p : parts) {
    if (skipEmpty && p.empty()) continue;
    if (!first) out += delim.text;
    first = false;
    out += p;
    // The result only grows, so once it is this long the final text would be refused anyway.
    // Checking inside the loop bounds memory when a long delimiter is repeated many times.
    if (out.size() > 4 * text::kMaxLength) return valueError();
  }
  return text::capped(std::move(out));
}

// Shared body of FIND (exact case) and SEARCH (both texts lower-cased, wildcards allowed). The
// result counts from the beginning of the text, not from start: "b" in "abcb" with start 3 gives
// from = 2, a hit at index 3 and the answer 4.
Value findSearch(CallContext& call, bool search) {
  if (call.count() < 2) return valueError();
  TRY_TEXT(needle, 0, false);
  TRY_TEXT(hay, 1, false);
  TRY_INT(start, 2, 1);
  std::u16string h = toU16(search ? toLowerText(hay.text) : hay.text);
  std::u16string n = toU16(search ? toLowerText(needle.text) : needle.text);
  // A start one past the end is allowed, so an empty needle can still be found there; anything
  // later is "#VALUE!".
  if (start.value < 1 || start.value > double(h.size()) + 1) return valueError();
  size_t from = size_t(start.value) - 1;
  if (!search || !text::hasWildcard(needle.text)) {
    size_t at = h.find(n, from);
    if (at == std::u16string::npos) return valueError();
    return double(at + 1);
  }
  // Tries the pattern at each position and takes the first that matches. The bound includes
  // h.size() so that a pattern able to match nothing, such as "*", is also tried on the empty
  // remainder.
  for (size_t p = from; p <= h.size(); ++p)
    if (text::wildcardPrefix(n, std::u16string_view(h).substr(p)) >= 0) return double(p + 1);
  return valueError();
}
Value findFn(CallContext& call) { return findSearch(call, false); }
Value searchFn(CallContext& call) { return findSearch(call, true); }

// Replaces by position: "abcdef" with start 3, count 2 and "X" gives from = 2, skip = 2 and
// "abXef". A start past the end appends, and a count past the end removes the rest.
Value replaceFn(CallContext& call) {
  TRY_TEXT(t, 0, false);
  TRY_INT(start, 1, 1);
  TRY_INT(n, 2, 0);
  TRY_TEXT(repl, 3, false);
  if (start.value < 1 || n.value < 0) return valueError();
  std::u16string s = toU16(t.text);
  // from is limited first, because the next line subtracts it from s.size() and must not go below
  // zero.
  size_t from = start.value - 1 > double(s.size()) ? s.size() : size_t(start.value - 1);
  size_t skip = n.value > double(s.size() - from) ? s.size() - from : size_t(n.value);
  std::u16string out = s.substr(0, from) + toU16(repl.text) + s.substr(from + skip);
  if (out.size() > text::kMaxLength) return valueError();
  return fromU16(out);
}

Value substituteFn(CallContext& call) {
  if (call.count() < 3) return valueError();
  TRY_TEXT(t, 0, false);
  TRY_TEXT(oldText, 1, false);
  TRY_TEXT(newText, 2, false);
  // 0 means every occurrence is replaced. A given instance must be at least 1, so it cannot be
  // mistaken for this value.
  double instance = 0;
  if (call.present(3)) {
    TRY_INT(k, 3, 0);
    if (k.value < 1) return valueError();
    instance = k.value;
  }
  // An empty search text would be found at every position without moving pos, and the loop below
  // would never end.
  if (oldText.text.empty()) return t.text;
  // UTF-8 byte matching of valid text finds the same occurrences as code-unit matching.
  std::string out;
  size_t pos = 0;
  double seen = 0;
  // Copies the text between hits and then either the new or the old text. Replacing "a" by "b" in
  // "a-a-a" with instance 2 keeps the first hit, changes the second and stops; the tail "-a" is
  // added after the loop, giving "a-b-a".
  while (true) {
    size_t at = t.text.find(oldText.text, pos);
    if (at == std::string::npos) break;
    ++seen;
    out.append(t.text, pos, at - pos);
    if (instance == 0 || seen == instance) out += newText.text;
    else out += oldText.text;
    // Continues behind the hit in the source text, so inserted text is never searched again and
    // overlapping hits are not counted.
    pos = at + oldText.text.size();
    if (out.size() > 4 * text::kMaxLength) return valueError();
    if (instance != 0 && seen == instance) break;
  }
  out.append(t.text, pos, std::string::npos);
  return text::capped(std::move(out));
}

Value exactFn(CallContext& call) {
  TRY_TEXT(a, 0, false);
  TRY_TEXT(b, 1, false);
  return a.text == b.text;
}

Value reptFn(CallContext& call) {
  TRY_TEXT(t, 0, false);
  TRY_INT(n, 1, 0);
  if (n.value < 0) return valueError();
  // An empty text stays empty however often it is repeated; counting a huge count out one by
  // one never ends (past 2^53 the counter stops moving).
  if (t.text.empty()) return std::string();
  double len = double(utf16Length(t.text));
  // Checked before anything is allocated. As len is at least 1 here, it also limits the count to
  // 32767, which makes the size_t cast and the loop below harmless for huge counts.
  if (len * n.value > double(text::kMaxLength)) return valueError();
  std::string out;
  out.reserve(t.text.size() * size_t(n.value));
  for (double i = 0; i < n.value; ++i) out += t.text;
  return out;
}

Value cleanFn(CallContext& call) {
  TRY_TEXT(t, 0, false);
  std::string out;
  out.reserve(t.text.size());
  // Works on bytes, which is enough because every byte of a multi-byte UTF-8 character is 0x80 or
  // higher. Code 127 is kept.
  for (char c : t.text)
    if (static_cast<unsigned char>(c) >= 32) out += c;
  return out;
}

Value charFromCode(CallContext& call, double lo, double hi) {
  TRY_INT(n, 0, 0);
  // Surrogate codes (55296 to 57343) are not characters by themselves and are refused. Both
  // callers pass lo = 1, so an omitted code, read as 0, is refused too.
  if (n.value < lo || n.value > hi || (n.value >= 55296 && n.value <= 57343)) return valueError();
  char32_t cp = char32_t(n.value);
  std::u16string u;
  // Codes above the 16-bit range are split into a pair: 128512 is 0x1F600, less 0x10000 is 0xF600,
  // whose upper bits 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00.
  if (cp >= 0x10000) {
    u += char16_t(0xD800 + ((cp - 0x10000) >> 10));
    u += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
  } else {
    u += char16_t(cp);
  }
  return fromU16(u);
}
// CHAR and CODE read codes 128 to 159 in the Windows Latin-1 code page, as workbooks expect
// (CHAR(128) is the euro sign); the five codes it leaves free stay control characters.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Codes 128 to 159 are looked up by their offset: 153 takes entry 25, which is 0x2122. Other codes
// are passed on with the limits 1 to 255, where the code is the character's own number.
Value charFn(CallContext& call) {
  TRY_INT(n, 0, 0);
  if (n.value < 128 || n.value > 159) return charFromCode(call, 1, 255);
  return fromU16(std::u16string(1, kCp1252High[int(n.value) - 128]));
}
Value unicharFn(CallContext& call) { return charFromCode(call, 1, 1114111); }

// CODE looks at the first UTF-16 unit alone, while UNICODE joins a surrogate pair into one code
// point. Empty text has no first character and is "#VALUE!".
Value codeFn(CallContext& call, bool codePoint) {
  TRY_TEXT(t, 0, false);
  if (t.text.empty()) return valueError();
  std::u16string u = toU16(t.text);
  char32_t c = u[0];
  if (codePoint && c >= 0xD800 && c <= 0xDBFF && u.size() > 1 && u[1] >= 0xDC00 && u[1] <= 0xDFFF)
    c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(u[1]) - 0xDC00);
  // Reverses the table of CHAR, so 0x20AC gives 128 again. The control characters in the table lie
  // below 0x100 and are already their own codes. A character outside the table returns its unit
  // value.
  if (!codePoint && c > 0xFF)
    for (int i = 0; i < 32; ++i)
      if (kCp1252High[i] == c) return double(128 + i);
  return double(c);
}
Value codeFn(CallContext& call) { return codeFn(call, false); }
Value unicodeFn(CallContext& call) { return codeFn(call, true); }

bool isCurrencyCode(char32_t c) {
  return c == '$' || (c >= 0xA2 && c <= 0xA5) || c == 0x58F || c == 0x60B || c == 0x7FE || c == 0x7FF ||
         c == 0x9F2 || c == 0x9F3 || c == 0x9FB || c == 0xAF1 || c == 0xBF9 || c == 0xE3F || c == 0x17DB ||
         (c >= 0x20A0 && c <= 0x20C0) || c == 0xA838 || c == 0xFDFC || c == 0xFE69 || c == 0xFF04 ||
         c == 0xFFE0 || c == 0xFFE1 || c == 0xFFE5 || c == 0xFFE6 || c == 0x11FDD || c == 0x1E2FF;
}

std::u16string withoutSpaces(std::u16string_view s) {
  std::u16string out;
  for (char16_t c : s)
    if (!text::isSpaceCode(c)) out += c;
  return out;
}

// True for an empty text as well, so callers that need at least one digit must check for that
// themselves.
bool allDigits(std::u16string_view s) {
  for (char16_t c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// Digits in groups of three after one to three digits, separated by sep.
bool groupedDigits(std::u16string_view s, char16_t sep) {
  size_t first = s.find(sep);
  if (first == std::u16string_view::npos || first == 0 || first > 3 || !allDigits(s.substr(0, first))) return false;
  // Each step covers one separator and three digits. "1,234,567" is checked at i = 1 and i = 5 and
  // ends at 9; "1,23" fails because i + 4 = 5 exceeds its length of 4.
  for (size_t i = first; i < s.size(); i += 4)
    if (s[i] != sep || i + 4 > s.size() || !allDigits(s.substr(i + 1, 3))) return false;
  return true;
}

// Groups with an optional fraction after the decimal mark: the integer part, or nothing.
std::optional<std::u16string> groupedNumber(std::u16string_view s, char16_t group, char16_t decimal) {
  size_t sign = (!s.empty() && (s[0] == u'+' || s[0] == u'-')) ? 1 : 0;
  std::u16string_view body = s.substr(sign);
  size_t dec = body.find(decimal);
  std::u16string_view intPart = body.substr(0, dec);
  if (!groupedDigits(intPart, group)) return std::nullopt;
  std::u16string out(s.substr(0, sign));
  for (char16_t c : intPart)
    if (c != group) out += c;
  if (dec != std::u16string_view::npos) {
    std::u16string_view frac = body.substr(dec + 1);
    if (!allDigits(frac)) return std::nullopt;
    out += u'.';
    out += frac;
  }
  return out;
}

// Peels the text from the outside in: parentheses, spaces, percent sign, currency signs, then
// group marks. "($1,234.50)" sets negative, loses "$", becomes "1234.50" and ends as -1234.5.
// Numbers and errors are returned as they are.
Value valueFn(CallContext& call) {
  Value v = call.scalar(0);
  if (isError(v)) return v;
  if (isNumber(v)) return v;
  std::u16string s = toU16(trimText(toText(v)));
  if (s.empty()) return valueError();
  bool negative = false;
  if (s.size() >= 2 && s.front() == u'(' && s.back() == u')') {
    negative = true;
    s = s.substr(1, s.size() - 2);
  }
  s = withoutSpaces(s);
  double scale = 1;
  // Taken off before the currency signs, so that in "5$%" the "$" is at the end when they are
  // stripped.
  if (!s.empty() && s.back() == u'%') {
    scale = 0.01;
    s.pop_back();
  }
  while (!s.empty() && isCurrencyCode(s.front())) s.erase(0, 1);
  while (!s.empty() && isCurrencyCode(s.back())) s.pop_back();
  // Comma groups are tried before point groups. A comma that fits neither form, in a text without
  // a point, is read as the decimal mark: "1,5" becomes "1.5".
  if (auto g = groupedNumber(s, u',', u'.')) {
    s = *g;
  } else if (auto d = groupedNumber(s, u'.', u',')) {
    s = *d;
  } else if (s.find(u',') != std::u16string::npos && s.find(u'.') == std::u16string::npos) {
    s[s.find(u',')] = u'.';
  }
  if (s.empty()) return valueError();
  std::optional<double> n = readNumeral(fromU16(s));
  if (!n) return valueError();
  double r = (negative ? -*n : *n) * scale;
  if (!std::isfinite(r)) return valueError();
  return r;
}

// Unlike VALUE, takes its decimal and group marks from the arguments, with "." and "," as
// defaults. Only the first UTF-16 unit of each counts, and the two must differ.
Value numbervalueFn(CallContext& call) {
  if (call.count() < 1 || call.count() > 3) return valueError();
  TRY_TEXT(t, 0, true);
  TextArg dec = textArg(call, 1, true, ".");
  if (dec.error) return *dec.error;
  TextArg grp = textArg(call, 2, true, ",");
  if (grp.error) return *grp.error;
  std::u16string d = toU16(dec.text), g = toU16(grp.text);
  if (d.empty() || g.empty() || d[0] == g[0]) return valueError();
  std::u16string s = withoutSpaces(toU16(t.text));
  // Each percent sign divides by 100 once, so "50%%" gives 0.005.
  int percents = 0;
  std::u16string kept;
  bool decimalSeen = false;
  for (char16_t c : s) {
    if (c == u'%') {
      ++percents;
    } else if (c == g[0]) {
      continue;
    } else if (c == d[0] && !decimalSeen) {
      decimalSeen = true;
      kept += u'.';
    } else {
      kept += c;
    }
  }
  // Optional sign, then digits with an optional fraction, or a point and digits.
  size_t i = (!kept.empty() && (kept[0] == u'+' || kept[0] == u'-')) ? 1 : 0;
  std::u16string_view body = std::u16string_view(kept).substr(i);
  size_t point = body.find(u'.');
  std::u16string_view whole = body.substr(0, point);
  std::u16string_view frac = point == std::u16string_view::npos ? std::u16string_view() : body.substr(point + 1);
  // Checks the form before readNumeral sees it, so exponents and stray letters are refused here.
  // One side of the point may be empty, as in ".5" or "5.", but not both.
  bool ok = allDigits(whole) && allDigits(frac) && (!whole.empty() || !frac.empty());
  if (!ok) return valueError();
  std::optional<double> n = readNumeral(fromU16(kept));
  if (!n) return valueError();
  double r = *n;
  for (int k = 0; k < percents; ++k) r /= 100;
  if (!std::isfinite(r)) return makeError(ErrorCode::Num);
  return r;
}

// Works element by element: texts and errors stay, everything else becomes an empty text.
Value tFn(CallContext& call) {
  if (call.count() != 1 || !call.given(0)) return valueError();
  return mapElements(call.arg(0), call.context(), [](const Value& v) -> Value {
    if (isText(v) || isError(v)) return v;
    return std::string();
  });
}

// ---- TEXTSPLIT, TEXTBEFORE, TEXTAFTER ----

struct Delimiters {
  // Entries are never empty and are already lower-cased when case is ignored, so they must be
  // compared with text treated the same way.
  std::vector<std::u16string> list;
  // When set, list may be incomplete and must not be used.
  std::optional<Value> error;
};

// Absent or the empty text: no delimiters; otherwise every element of the dense reading.
Delimiters readDelimiters(CallContext& call, size_t i, bool ignoreCase, bool emptyMeansNone) {
  Delimiters out;
  if (!call.present(i)) return out;
  const Value& a = call.arg(i);
  if (emptyMeansNone && isText(a) && std::get<std::string>(a).empty()) return out;
  RangeRead read = call.dense(i);
  if (!read.ok()) {
    out.error = *read.error;
    return out;
  }
  for (const Value& v : read.values) {
    if (isError(v)) {
      out.error = v;
      return out;
    }
    std::string t = toText(v);
    // A zero-length delimiter could not be told from "no match" in delimiterAt, so an empty
    // element among the delimiters is an error.
    if (t.empty()) {
      out.error = valueError();
      return out;
    }
    out.list.push_back(toU16(ignoreCase ? toLowerText(t) : t));
  }
  return out;
}

// The delimiter (its length) in list order that starts at position p, or 0.
size_t delimiterAt(std::u16string_view hay, size_t p, const std::vector<std::u16string>& list) {
  for (const auto& d : list)
    if (hay.compare(p, d.size(), d) == 0 && p + d.size() <= hay.size()) return d.size();
  return 0;
}

// Returns [start, end) offsets, always at least one pair. "a,,b" cut at "," gives {0,1}, {2,2} and
// {3,4}, so neighbouring delimiters leave an empty piece.
std::vector<std::pair<size_t, size_t>> cutPieces(std::u16string_view hay, size_t from, size_t to,
                                                 const std::vector<std::u16string>& list) {
  std::vector<std::pair<size_t, size_t>> pieces;
  size_t start = from;
  for (size_t p = from; p < to;) {
    // The view ends at to, so a column delimiter cannot match across the end of its row.
    size_t len = list.empty() ? 0 : delimiterAt(hay.substr(0, to), p, list);
    if (len) {
      pieces.push_back({start, p});
      p += len;
      start = p;
    } else {
      ++p;
    }
  }
  pieces.push_back({start, to});
  return pieces;
}

// Cuts the text into rows first and each row into columns. "a,b;c" gives the rows {0,3} and {4,5},
// then "a", "b" and "c"; the second row is filled up to width 2 with the pad value.
Value textsplitFn(CallContext& call) {
  if (call.count() < 2 || call.count() > 6) return valueError();
  TRY_TEXT(t, 0, true);
  Value ignoreV = call.present(3) ? truthy(call.scalar(3)) : Value(false);
  if (isError(ignoreV)) return ignoreV;
  TRY_INT(mode, 4, 0);
  if (mode.value != 0 && mode.value != 1) return valueError();
  bool ignoreCase = mode.value == 1;
  Delimiters cols = readDelimiters(call, 1, ignoreCase, true);
  if (cols.error) return *cols.error;
  Delimiters rows = readDelimiters(call, 2, ignoreCase, true);
  if (rows.error) return *rows.error;
  if (cols.list.empty() && rows.list.empty()) return valueError();
  // An error is a valid pad and is the default, so it is not tested like the other arguments.
  Value pad = call.present(5) ? call.scalar(5) : makeError(ErrorCode::NA);
  bool ignoreEmpty = std::get<bool>(ignoreV);

  std::u16string original = toU16(t.text);
  // Delimiters are searched in hay, but pieces are taken from original, which keeps the letter
  // case of the input.
  std::u16string hay = ignoreCase ? toU16(toLowerText(t.text)) : original;
  std::vector<std::vector<Value>> grid;
  size_t width = 0;
  for (auto [rs, re] : cutPieces(hay, 0, hay.size(), rows.list)) {
    std::vector<Value> row;
    for (auto [cs, ce] : cutPieces(hay, rs, re, cols.list)) {
      if (ignoreEmpty && cs == ce) continue;
      row.push_back(fromU16(std::u16string_view(original).substr(cs, ce - cs)));
    }
    if (ignoreEmpty && row.empty()) continue;
    width = std::max(width, row.size());
    grid.push_back(std::move(row));
  }
  // An empty grid arises only when empty pieces are ignored and nothing else is left. The size is
  // multiplied as doubles to avoid overflow, and is checked before the reserve and the int32_t
  // casts.
  if (grid.empty() || width == 0 || double(grid.size()) * double(width) > double(kMaxRangeCells))
    return makeError(ErrorCode::Calc);
  std::vector<Value> values;
  values.reserve(grid.size() * width);
  for (auto& row : grid) {
    for (auto& v : row) values.push_back(std::move(v));
    for (size_t k = row.size(); k < width; ++k) values.push_back(pad);
  }
  return makeArray(int32_t(grid.size()), int32_t(width), std::move(values));
}

// Collects all delimiter hits, then picks one by instance. In "a-b-c" the hits are {1,1} and
// {3,1}: instance 2 gives "a-b" before and "c" after, and instance -1 picks the same hit.
Value textBeforeAfter(CallContext& call, bool before) {
  if (call.count() < 2 || call.count() > 6) return valueError();
  TRY_TEXT(t, 0, true);
  // A fractional instance counts down (-1.2 is the second hit from the end), as in Excel.
  NumberOrError instanceArg = call.number(2, 1);
  if (!instanceArg.ok()) return *instanceArg.error;
  if (!std::isfinite(instanceArg.number)) return valueError();
  const double instanceNumber = std::floor(instanceArg.number);
  TRY_INT(mode, 3, 0);
  // matchEnd is a truth value: a number other than 0 or 1 is refused.
  Value matchEndArg = call.present(4) ? call.scalar(4) : Value(false);
  if (const double* n = std::get_if<double>(&matchEndArg); n && *n != 0 && *n != 1) return valueError();
  Value matchEndV = truthy(matchEndArg);
  if (isError(matchEndV)) return matchEndV;
  if (mode.value != 0 && mode.value != 1) return valueError();
  bool ignoreCase = mode.value == 1;
  Delimiters delims;
  {
    RangeRead read = call.sparse(1, true);
    if (!read.ok()) return *read.error;
    if (!call.present(1)) read.values.clear();
    for (const Value& v : read.values) {
      if (isError(v)) return v;
      std::string d = toText(v);
      if (d.empty()) return valueError();
      delims.list.push_back(toU16(ignoreCase ? toLowerText(d) : d));
    }
  }
  // Comes after the floor, so an instance of 0.5 has become 0 and is refused.
  if (delims.list.empty() || instanceNumber == 0) return valueError();
  std::u16string original = toU16(t.text);
  std::u16string hay = ignoreCase ? toU16(toLowerText(t.text)) : original;
  // An instance asked for among delimiters that cannot fit in the text is refused; without
  // an instance the delimiter is just not found.
  bool fits = false;
  for (const auto& d : delims.list) fits = fits || d.size() <= hay.size();
  if (!fits && call.present(2)) return valueError();
  std::vector<std::pair<size_t, size_t>> hits;  // start, length
  for (size_t p = 0; p < hay.size();) {
    size_t len = delimiterAt(hay, p, delims.list);
    if (len) {
      hits.push_back({p, len});
      p += len;
    } else {
      ++p;
    }
  }
  double k = instanceNumber;
  // matchEnd adds the end of the text as a hit: its start when counting from the end.
  if (std::get<bool>(matchEndV)) {
    // The added hit has length 0. For "a-b-c", instance 3 lands on {5,0}, giving the whole text
    // before and nothing after; instance -3 lands on {0,0}, giving the reverse.
    if (k > 0) hits.push_back({hay.size(), 0});
    else hits.insert(hits.begin(), {0, 0});
  }
  std::optional<std::pair<size_t, size_t>> hit;
  // The range is tested on doubles before the cast, so a huge instance is simply not found.
  // Negative instances count from the back: with 2 hits, -1 takes index 1 and -2 index 0.
  if (k > 0 && k <= double(hits.size())) hit = hits[size_t(k) - 1];
  if (k < 0 && -k <= double(hits.size())) hit = hits[hits.size() - size_t(-k)];
  // The fallback argument is read only when there is no hit, so an error in it does not spoil a
  // successful search.
  if (!hit) return call.present(5) ? call.scalar(5) : makeError(ErrorCode::NA);
  std::u16string_view o(original);
  return fromU16(before ? o.substr(0, hit->first) : o.substr(hit->first + hit->second));
}
Value textbeforeFn(CallContext& call) { return textBeforeAfter(call, true); }
Value textafterFn(CallContext& call) { return textBeforeAfter(call, false); }

#undef TRY_TEXT
#undef TRY_INT

}  // namespace

void registerTextFunctions(FunctionRegistry& r) {
  r.add("LEN", lenFn, kBlankFirstArgument);
  r.add("LEFT", leftFn, kBlankFirstArgument);
  r.add("RIGHT", rightFn, kBlankFirstArgument);
  r.add("MID", midFn, kBlankFirstArgument);
  r.add("TRIM", trimFn, kBlankFirstArgument);
  r.add("UPPER", upperFn, kBlankFirstArgument);
  r.add("LOWER", lowerFn, kBlankFirstArgument);
  r.add("PROPER", properFn, kBlankFirstArgument);
  r.add("CONCAT", concatFn);
  // Both names share one function, so CONCATENATE accepts ranges just as CONCAT does.
  r.add("CONCATENATE", concatFn);
  r.add("TEXTJOIN", textjoinFn);
  r.add("FIND", findFn, kBlankArguments);
  r.add("SEARCH", searchFn, kBlankArguments);
  r.add("REPLACE", replaceFn);
  r.add("SUBSTITUTE", substituteFn, kBlankArguments);
  r.add("EXACT", exactFn, kBlankArguments);
  r.add("REPT", reptFn, kBlankFirstArgument);
  r.add("CLEAN", cleanFn, kBlankFirstArgument);
  r.add("CHAR", charFn);
  r.add("UNICHAR", unicharFn);
  // codeFn is overloaded; the form that takes only the call is the one registered, and it selects
  // the CODE behaviour.
  r.add("CODE", codeFn, kBlankFirstArgument);
  r.add("UNICODE", unicodeFn, kBlankFirstArgument);
  r.add("VALUE", valueFn);
  r.add("NUMBERVALUE", numbervalueFn);
  r.add("T", tFn, kReceivesOmitted);
  r.add("TEXTSPLIT", textsplitFn, kBlankArguments);
  r.add("TEXTBEFORE", textbeforeFn);
  r.add("TEXTAFTER", textafterFn);
}

}  // namespace tavro
