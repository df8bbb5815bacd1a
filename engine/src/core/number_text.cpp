// JavaScript's String(x) for doubles: fmt gives the shortest round-trip digits, which are laid
// out again by the ECMAScript Number::toString rules.
#include <fmt/compile.h>
#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "tavro/coerce.hpp"

namespace tavro {

void appendNumberText(std::string& out, double x) {
  if (std::isnan(x)) {
    out += "NaN";
    return;
  }
  if (std::isinf(x)) {
    out += x < 0 ? "-Infinity" : "Infinity";
    return;
  }
  if (x == 0) {
    out += '0';
    return;
  }
  char buf[64];
  // Whole numbers below 2^53, most numbers of a sheet: the neighbouring doubles lie at most 1
  // apart, so the shortest round-trip text is the integer itself.
  if (std::fabs(x) < 9007199254740992.0 && x == std::trunc(x)) {
    out.append(buf, std::to_chars(buf, buf + sizeof buf, static_cast<long long>(x)).ptr);
    return;
  }
  auto end = fmt::format_to(buf, FMT_COMPILE("{}"), x);
  std::string_view s(buf, size_t(end - buf));
  bool negative = false;
  if (s[0] == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  // Split into significant digits and the decimal exponent n (value = 0.digits * 10^n).
  char digits[32];
  int k = 0;
  int pointPos = -1;
  int exp10 = 0;
  size_t i = 0;
  int intDigits = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '.') {
      pointPos = intDigits;
      continue;
    }
    if (c == 'e' || c == 'E') break;
    if (k < 32) digits[k++] = c;
    if (pointPos < 0) ++intDigits;
  }
  if (i < s.size()) {
    ++i;
    bool expNeg = false;
    if (s[i] == '+' || s[i] == '-') expNeg = s[i++] == '-';
    for (; i < s.size(); ++i) exp10 = exp10 * 10 + (s[i] - '0');
    if (expNeg) exp10 = -exp10;
  }
  int n = intDigits + exp10;
  // Strip leading zeros (0.000123) and trailing zeros (1200).
  int lead = 0;
  while (lead < k - 1 && digits[lead] == '0') {
    ++lead;
    --n;
  }
  int last = k;
  while (last > lead + 1 && digits[last - 1] == '0') --last;
  std::string_view d(digits + lead, size_t(last - lead));
  int kk = int(d.size());
  if (negative) out += '-';
  if (kk <= n && n <= 21) {
    out += d;
    out.append(size_t(n - kk), '0');
  } else if (0 < n && n <= 21) {
    out += d.substr(0, size_t(n));
    out += '.';
    out += d.substr(size_t(n));
  } else if (-6 < n && n <= 0) {
    out += "0.";
    out.append(size_t(-n), '0');
    out += d;
  } else {
    int e = n - 1;
    out += d[0];
    if (kk > 1) {
      out += '.';
      out += d.substr(1);
    }
    out += e < 0 ? "e-" : "e+";
    out += std::to_string(e < 0 ? -e : e);
  }
}

std::string numberToText(double x) {
  std::string out;
  appendNumberText(out, x);
  return out;
}

}  // namespace tavro
