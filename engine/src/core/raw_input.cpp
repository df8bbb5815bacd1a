/*
 * Turns what was entered in a cell into a formula, a typed value or plain text. parseRawInput
 * tries booleans, percentages, euro amounts, dates and bare numbers in turn, and the first reading
 * that succeeds decides the value and the inferred format. parseFlexibleNumber rewrites grouped or
 * comma-decimal input as a plain numeral for readNumeral, and parseDateInput validates through
 * excelDateSerial. A failed reading falls through to the next, so unrecognised input ends up
 * stored as text.
 */
#include "tavro/raw_input.hpp"

#include "tavro/coerce.hpp"
#include "tavro/dates.hpp"
#include "tavro/text_case.hpp"

namespace tavro {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

size_t countDigits(std::string_view s, size_t i) {
  size_t n = 0;
  while (i + n < s.size() && isDigit(s[i + n])) ++n;
  return n;
}

// One to three digits followed by one or more groups of `sep` and exactly three digits,
// starting at s[0]; returns the length matched (0 when it does not match).
size_t matchGrouped(std::string_view s, char sep) {
  size_t lead = countDigits(s, 0);
  if (lead < 1 || lead > 3) return 0;
  size_t i = lead;
  int groups = 0;
  while (i < s.size() && s[i] == sep) {
    if (countDigits(s, i + 1) < 3) return 0;
    // A fourth digit breaks the group, so "1.2345" does not match. The bound is needed because the
    // group may end the string.
    if (i + 4 < s.size() && isDigit(s[i + 4])) return 0;
    i += 4;
    ++groups;
  }
  return groups ? i : 0;
}

std::string removeChar(std::string_view s, char c) {
  std::string out;
  for (char ch : s)
    if (ch != c) out += ch;
  return out;
}

}  // namespace

std::optional<double> parseFlexibleNumber(std::string_view input) {
  std::string_view trimmed = trimText(input);
  std::string s;
  s.reserve(trimmed.size());
  for (size_t i = 0; i < trimmed.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(trimmed[i]);
    // No-break and narrow no-break spaces become ordinary spaces, so the grouping code below can
    // work with one byte per separator.
    if (c == 0xC2 && i + 1 < trimmed.size() && static_cast<unsigned char>(trimmed[i + 1]) == 0xA0) {
      s += ' ';
      ++i;
    } else if (c == 0xE2 && i + 2 < trimmed.size() && static_cast<unsigned char>(trimmed[i + 1]) == 0x80 &&
               static_cast<unsigned char>(trimmed[i + 2]) == 0xAF) {
      s += ' ';
      i += 2;
    } else if (c == 0xE2 && i + 2 < trimmed.size() && static_cast<unsigned char>(trimmed[i + 1]) == 0x80 &&
               static_cast<unsigned char>(trimmed[i + 2]) == 0x99) {
      s += '\x01';  // right single quote, a group separator
      i += 2;
    } else {
      s += char(c);
    }
  }
  if (s.empty()) return std::nullopt;
  // Trailing exponent.
  std::string exponent;
  {
    // Walks back over the final digits, an optional sign and an 'e'. "1,5e3" is split into "1,5"
    // and "e3", so the separator checks see the mantissa alone.
    size_t end = s.size();
    size_t j = end;
    while (j > 0 && isDigit(s[j - 1])) --j;
    if (j < end && j > 0) {
      size_t k = j;
      if (k > 0 && (s[k - 1] == '+' || s[k - 1] == '-')) --k;
      if (k > 0 && (s[k - 1] == 'e' || s[k - 1] == 'E')) {
        exponent = s.substr(k - 1);
        s.resize(k - 1);
      }
    }
  }
  std::string sign;
  // The sign is set aside because matchGrouped must start on a digit; it is put back for
  // readNumeral.
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    sign = s.substr(0, 1);
    s.erase(0, 1);
  }
  if (s.empty()) return std::nullopt;
  // The first space or quote fixes the group separator. In "1 234,5" the match covers five
  // characters, the rest must be a decimal mark with digits, and removing the space leaves
  // "1234,5". A different separator later on, as in "1 234'567", is rejected.
  size_t sepPos = s.find_first_of(" '\x01");
  if (sepPos != std::string::npos) {
    char sep = s[sepPos];
    size_t len = matchGrouped(s, sep);
    if (!len) return std::nullopt;
    if (len < s.size()) {
      char d = s[len];
      if ((d != '.' && d != ',') || countDigits(s, len + 1) == 0 ||
          len + 1 + countDigits(s, len + 1) != s.size())
        return std::nullopt;
    }
    s = removeChar(s, sep);
  }
  // Keeps out forms that readNumeral would otherwise accept, such as "0x1F".
  for (char c : s)
    if (!isDigit(c) && c != '.' && c != ',') return std::nullopt;
  size_t points = 0, commas = 0;
  for (char c : s) {
    points += c == '.';
    commas += c == ',';
  }
  if (points && commas) {
    size_t lastPoint = s.rfind('.'), lastComma = s.rfind(',');
    // With both marks present, the later one is the decimal mark: "1.234,56" becomes "1234.56" and
    // "1,234.56" gives the same. The decimal mark may occur once, and the groups before it must be
    // well formed.
    char dec = lastPoint > lastComma ? '.' : ',';
    char grp = dec == '.' ? ',' : '.';
    if ((dec == '.' ? points : commas) != 1) return std::nullopt;
    size_t dp = s.find(dec);
    if (countDigits(s, dp + 1) != s.size() - dp - 1) return std::nullopt;
    std::string_view intPart = std::string_view(s).substr(0, dp);
    if (intPart.find(grp) != std::string_view::npos && matchGrouped(intPart, grp) != intPart.size())
      return std::nullopt;
    std::string out = removeChar(intPart, grp);
    out += '.';
    out += s.substr(dp + 1);
    s = out;
  } else if (points > 1 || commas > 1) {
    // A repeated mark can only be grouping: "1.234.567" gives 1234567, while "1.23.456" is
    // rejected.
    char sep = points ? '.' : ',';
    if (matchGrouped(s, sep) != s.size()) return std::nullopt;
    s = removeChar(s, sep);
  } else if (commas == 1) {
    // A single mark is read as decimal even before three digits, so "1,234" is 1.234.
    s[s.find(',')] = '.';
  }
  return readNumeral(sign + s + exponent);
}

// The two separators need not be the same character, so "1.2/2024" is 1 February 2024. Text of the
// right shape but with an impossible day, such as "31.2.2024", gives nullopt.
std::optional<double> parseDateInput(std::string_view input) {
  std::string_view s = trimText(input);
  auto isSep = [](char c) { return c == '-' || c == '/' || c == '.'; };
  auto num = [&](size_t at, size_t len) {
    double v = 0;
    for (size_t i = 0; i < len; ++i) v = v * 10 + (s[at + i] - '0');
    return v;
  };
  // Year first: yyyy-m-d.
  size_t y = countDigits(s, 0);
  if (y == 4 && y < s.size() && isSep(s[y])) {
    size_t m = countDigits(s, y + 1);
    size_t ms = y + 1;
    if (m >= 1 && m <= 2 && ms + m < s.size() && isSep(s[ms + m])) {
      size_t ds = ms + m + 1;
      size_t d = countDigits(s, ds);
      if (d >= 1 && d <= 2 && ds + d == s.size())
        return excelDateSerial(num(0, 4), num(ms, m), num(ds, d));
    }
  }
  // Day first: d.m.yyyy.
  size_t d = y;
  if (d >= 1 && d <= 2 && d < s.size() && isSep(s[d])) {
    size_t ms = d + 1;
    size_t m = countDigits(s, ms);
    if (m >= 1 && m <= 2 && ms + m < s.size() && isSep(s[ms + m])) {
      size_t ys = ms + m + 1;
      if (countDigits(s, ys) == 4 && ys + 4 == s.size())
        return excelDateSerial(num(ys, 4), num(ms, m), num(0, d));
    }
  }
  return std::nullopt;
}

RawInput parseRawInput(const Value& raw) {
  RawInput out;
  if (isBlank(raw)) return out;
  if (!isText(raw)) {
    out.kind = RawInput::Kind::Stored;
    out.value = raw;
    return out;
  }
  const std::string& text = std::get<std::string>(raw);
  if (text.empty()) return out;
  // Tested on the untrimmed text: a space before '=' makes the entry stored text instead of a
  // formula.
  if (text[0] == '=') {
    out.kind = RawInput::Kind::Formula;
    out.formula = text;
    return out;
  }
  out.kind = RawInput::Kind::Stored;
  std::string_view t = trimText(text);
  // The length test spares other input the upper-case copy.
  if (t.size() == 4 || t.size() == 5) {
    std::string u = toUpperText(t);
    if (u == "TRUE" || u == "FALSE") {
      out.value = u == "TRUE";
      return out;
    }
  }
  // "12,5 %" is stored as 0.125. If the part before the sign is not a number, the later readings
  // still get their turn.
  if (!t.empty() && t.back() == '%') {
    std::string_view before = trimText(t.substr(0, t.size() - 1));
    if (auto n = parseFlexibleNumber(before)) {
      out.value = *n / 100;
      out.inferredNumFormat = "percent";
      return out;
    }
  }
  constexpr std::string_view kEuro = "\xE2\x82\xAC";
  bool euroStart = t.substr(0, 3) == kEuro;
  bool euroEnd = t.size() >= 3 && t.substr(t.size() - 3) == kEuro;
  if (euroStart || euroEnd) {
    std::string_view rest = t;
    if (euroStart) rest = trimText(rest.substr(3));
    // The end is checked again on what is left, because a lone euro sign satisfies both euroStart
    // and euroEnd and has already been removed by the line above.
    if (euroEnd && rest.size() >= 3 && rest.substr(rest.size() - 3) == kEuro)
      rest = trimText(rest.substr(0, rest.size() - 3));
    if (auto n = parseFlexibleNumber(rest)) {
      out.value = *n;
      out.inferredNumFormat = "currency";
      return out;
    }
  }
  if (auto serial = parseDateInput(t)) {
    out.value = *serial;
    out.inferredNumFormat = "shortDate";
    return out;
  }
  if (auto n = parseFlexibleNumber(t)) {
    out.value = *n;
    return out;
  }
  // Stores the text as entered, with its surrounding spaces, since trimming served recognition
  // alone.
  out.value = text;
  return out;
}

}  // namespace tavro
