/*
 * Reads loose JSON as numbers and cell ranges, following JavaScript's number conversion. jsNumber
 * does the conversion and sends text through stringToNumber, which yields NaN for anything it
 * can't read in full. normalizeRange builds on it and accepts either four bounds or one or two
 * points, and its results lie inside the sheet. Rows and columns count from zero, and both ends of
 * a range belong to it.
 */
#include "tavro/model/range.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tavro::model {

// The separator keeps pairs apart: row 1, column 23 and row 12, column 3 would otherwise both read
// "123".
std::string key(int row, int col) { return std::to_string(row) + ":" + std::to_string(col); }

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool isJsSpace(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }

// One bad digit spoils the whole number. "1f" in radix 16 gives 1 * 16 + 15 = 31; a very long
// literal loses precision in the double instead of wrapping.
double parseRadix(std::string_view digits, int radix) {
  if (digits.empty()) return kNaN;
  double n = 0;
  for (char c : digits) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'z') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'Z') d = c - 'A' + 10;
    if (d < 0 || d >= radix) return kNaN;
    n = n * radix + d;
  }
  return n;
}

double stringToNumber(std::string_view s) {
  while (!s.empty() && isJsSpace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && isJsSpace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  // Blank text is 0 in JavaScript, not NaN.
  if (s.empty()) return 0;
  // A bare "0x" is too short for this branch and fails as a decimal at the x. So does "-0x10",
  // since a prefix may not follow a sign.
  if (s.size() > 2 && s[0] == '0') {
    const char p = static_cast<char>(std::tolower(static_cast<unsigned char>(s[1])));
    if (p == 'x') return parseRadix(s.substr(2), 16);
    if (p == 'o') return parseRadix(s.substr(2), 8);
    if (p == 'b') return parseRadix(s.substr(2), 2);
  }
  std::string_view body = s;
  bool negative = false;
  // The text is not empty here, so body[0] exists. A lone sign leaves no digits and ends as NaN.
  if (body[0] == '+' || body[0] == '-') {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (body == "Infinity") return negative ? -HUGE_VAL : HUGE_VAL;
  // Decimal literal: digits, optional fraction, optional exponent; nothing else.
  std::size_t i = 0;
  std::size_t intDigits = 0;
  std::size_t fracDigits = 0;
  while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i]))) ++i, ++intDigits;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i]))) ++i, ++fracDigits;
  }
  // "5." and ".5" pass, "." does not.
  if (intDigits + fracDigits == 0) return kNaN;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i]))) ++i, ++expDigits;
    if (expDigits == 0) return kNaN;
  }
  // strtod alone would read "12px" as 12; leftover text must give NaN.
  if (i != body.size()) return kNaN;
  // strtod needs a terminated string, which a view does not promise. It parses s, not body, so the
  // sign is included.
  const std::string text(s);
  return std::strtod(text.c_str(), nullptr);
}

// The bounds are tested on the double, because casting one that does not fit an int is undefined.
// NaN would slip past both tests, so callers pass finite values.
int clampIndex(double v, int limit) {
  if (v < 0) return 0;
  if (v > limit - 1) return limit - 1;
  return static_cast<int>(v);
}

double coordinate(const JsonValue* v) {
  if (!v) return 0;
  const double n = jsNumber(*v);
  return std::isfinite(n) ? n : 0;
}

}  // namespace

double jsNumber(const JsonValue& value) {
  if (value.isNull()) return 0;
  if (value.isBool()) return value.asBool() ? 1 : 0;
  if (value.isNumber()) return value.asNumber();
  if (value.isString()) return stringToNumber(value.asString());
  // JavaScript joins an array into text first: [] is 0, ["7"] is 7, [1, 2] is NaN.
  if (value.isArray()) {
    const auto& a = value.asArray();
    if (a.empty()) return 0;
    if (a.size() == 1 && !a[0].isObject() && !a[0].isArray()) {
      if (a[0].isString()) return stringToNumber(a[0].asString());
      if (a[0].isNull()) return 0;
      if (a[0].isNumber()) return a[0].asNumber();
      return kNaN;  // [true] becomes "true", which is not a number
    }
    return kNaN;
  }
  return kNaN;
}

// 3.0 passes, the text "3" does not, and a null pointer is simply false.
bool isInteger(const JsonValue* value) {
  return value && value->isFiniteNumber() && std::trunc(value->asNumber()) == value->asNumber();
}

Range normalizeRange(const JsonValue& value) {
  const JsonValue* minRow = value.get("minRow");
  const JsonValue* maxRow = value.get("maxRow");
  const JsonValue* minCol = value.get("minCol");
  const JsonValue* maxCol = value.get("maxCol");
  // All four bounds must convert to finite numbers; otherwise the value is read as points below.
  // Bounds are taken as given, while points are put in order.
  if (minRow && maxRow && minCol && maxCol) {
    const double a = jsNumber(*minRow), b = jsNumber(*maxRow), c = jsNumber(*minCol),
                 d = jsNumber(*maxCol);
    if (std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d)) {
      return Range{clampIndex(std::trunc(a), MAX_ROWS), clampIndex(std::trunc(b), MAX_ROWS),
                   clampIndex(std::trunc(c), MAX_COLS), clampIndex(std::trunc(d), MAX_COLS)};
    }
  }
  const JsonValue* start = value.get("start");
  const JsonValue* end = value.get("end");
  // A plain {row, col} serves as both start and end. Start (4, 2) with end (1, 3) gives rows 1 to
  // 4 and columns 2 to 3.
  const JsonValue& s = start ? *start : value;
  const JsonValue& e = end ? *end : s;
  const double r1 = coordinate(s.get("row")), c1 = coordinate(s.get("col"));
  const double r2 = coordinate(e.get("row")), c2 = coordinate(e.get("col"));
  // Points are not truncated in JavaScript; integer storage truncates fractions here.
  return Range{clampIndex(std::min(r1, r2), MAX_ROWS), clampIndex(std::max(r1, r2), MAX_ROWS),
               clampIndex(std::min(c1, c2), MAX_COLS), clampIndex(std::max(c1, c2), MAX_COLS)};
}

// Sharing a single row and column is enough: rows 0 to 3 overlap rows 3 to 5, but not 4 to 5.
bool rangesOverlap(const Range& a, const Range& b) {
  return !(a.maxRow < b.minRow || b.maxRow < a.minRow || a.maxCol < b.minCol ||
           b.maxCol < a.minCol);
}

// Writes the four bounds that normalizeRange tries first, so a range inside the sheet survives the
// round trip.
JsonValue rangeToJson(const Range& r) {
  JsonObject o;
  o.set("minRow", r.minRow);
  o.set("maxRow", r.maxRow);
  o.set("minCol", r.minCol);
  o.set("maxCol", r.maxCol);
  return o;
}

}  // namespace tavro::model
