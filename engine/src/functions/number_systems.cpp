// Family: conversions between binary, octal, decimal and hexadecimal. Texts hold at most ten
// digits; a ten-digit text whose first digit has its top bit set is a negative number in two's
// complement, and negative results are always written with ten digits.
#include <cmath>
#include <string>

#include "functions/families.hpp"

namespace tavro {

namespace {

struct Radix {
  int base;
  int bitsPerDigit;  // 1, 3 or 4
};
constexpr Radix kBin{2, 1}, kOct{8, 3}, kHex{16, 4};

// The ten-digit span of a radix: 2^10, 8^10 or 16^10.
double fullSpan(Radix r) {
  return std::pow(double(r.base), 10);
}

Value numError() {
  return makeError(ErrorCode::Num);
}

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// The digits of the first argument: a text as it is, a number by its plain decimal form (a
// fraction or a negative number can never be valid digits), a blank as "0".
std::optional<Value> digitsOf(const Value& v, std::string& out) {
  if (isError(v)) return v;
  if (isBool(v)) return makeError(ErrorCode::Value);
  if (isBlank(v) || isOmitted(v)) {
    out = "0";
    return std::nullopt;
  }
  if (auto* d = std::get_if<double>(&v)) {
    if (*d < 0 || *d != std::floor(*d) || *d >= 1e10) return numError();
    out = numberToText(*d);
    return std::nullopt;
  }
  if (isText(v)) {
    out = std::get<std::string>(v);
    if (out.empty()) out = "0";
    return std::nullopt;
  }
  return makeError(ErrorCode::Value);
}

// Reads up to ten digits of a radix as a signed value.
std::optional<double> parseDigits(const std::string& text, Radix r) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  double value = 0;
  for (char c : text) {
    int d = digitValue(c);
    if (d >= r.base) return std::nullopt;
    value = value * r.base + d;
  }
  if (text.size() == 10 && digitValue(text[0]) >= r.base / 2) value -= fullSpan(r);
  return value;
}

// The smallest and largest value a ten-digit text of the radix holds.
double lowest(Radix r) {
  return -fullSpan(r) / 2;
}
double highest(Radix r) {
  return fullSpan(r) / 2 - 1;
}

// Reads the optional places argument: absent gives 0 (no padding); a given one, even a blank
// cell, is truncated and must lie between 1 and 10.
std::optional<Value> readPlaces(CallContext& call, size_t i, int& places) {
  places = 0;
  if (!call.given(i)) return std::nullopt;
  Value v = call.scalar(i);
  if (isError(v)) return v;
  if (isBool(v)) return makeError(ErrorCode::Value);
  NumberOrError n = toNumberOrError(v);
  if (!n.ok()) return *n.error;
  double p = std::trunc(n.number);
  if (!(p >= 1 && p <= 10)) return numError();
  places = int(p);
  return std::nullopt;
}

// Writes a value in a radix: negatives as ten-digit two's complement; non-negatives padded to
// `places` when given, "#NUM!" when they need more digits than that.
Value writeDigits(double value, Radix r, int places) {
  if (value < lowest(r) || value > highest(r)) return numError();
  double u = value < 0 ? value + fullSpan(r) : value;
  std::string s;
  do {
    int d = int(std::fmod(u, double(r.base)));
    s.insert(s.begin(), "0123456789ABCDEF"[d]);
    u = std::floor(u / r.base);
  } while (u > 0);
  if (value < 0) return s;
  if (places > 0) {
    if (int(s.size()) > places) return numError();
    s.insert(0, size_t(places) - s.size(), '0');
  }
  return s;
}

template <int fromBase, int toBase>
Value convert(CallContext& call) {
  if (call.count() < 1 || call.count() > 2) return makeError(ErrorCode::Value);
  constexpr Radix from = fromBase == 2 ? kBin : fromBase == 8 ? kOct : kHex;
  constexpr Radix to = toBase == 2 ? kBin : toBase == 8 ? kOct : kHex;
  std::string digits;
  if (auto e = digitsOf(call.scalar(0), digits)) return *e;
  std::optional<double> value = parseDigits(digits, from);
  if (!value) return numError();
  if constexpr (toBase == 10) {
    return *value;
  } else {
    int places = 0;
    if (auto e = readPlaces(call, 1, places)) return *e;
    return writeDigits(*value, to, places);
  }
}

template <int toBase>
Value fromDecimal(CallContext& call) {
  if (call.count() < 1 || call.count() > 2) return makeError(ErrorCode::Value);
  constexpr Radix to = toBase == 2 ? kBin : toBase == 8 ? kOct : kHex;
  Value v = call.scalar(0);
  if (isError(v)) return v;
  if (isBool(v)) return makeError(ErrorCode::Value);
  NumberOrError n = toNumberOrError(isOmitted(v) ? Value() : v);
  if (!n.ok()) return *n.error;
  double value = std::trunc(n.number);
  if (value < lowest(to) || value > highest(to)) return numError();
  int places = 0;
  if (auto e = readPlaces(call, 1, places)) return *e;
  return writeDigits(value, to, places);
}

}  // namespace

void registerNumberSystemFunctions(FunctionRegistry& r) {
  r.add("BIN2DEC", convert<2, 10>, kReceivesOmitted);
  r.add("BIN2OCT", convert<2, 8>, kReceivesOmitted);
  r.add("BIN2HEX", convert<2, 16>, kReceivesOmitted);
  r.add("OCT2BIN", convert<8, 2>, kReceivesOmitted);
  r.add("OCT2DEC", convert<8, 10>, kReceivesOmitted);
  r.add("OCT2HEX", convert<8, 16>, kReceivesOmitted);
  r.add("HEX2BIN", convert<16, 2>, kReceivesOmitted);
  r.add("HEX2OCT", convert<16, 8>, kReceivesOmitted);
  r.add("HEX2DEC", convert<16, 10>, kReceivesOmitted);
  r.add("DEC2BIN", fromDecimal<2>, kReceivesOmitted);
  r.add("DEC2OCT", fromDecimal<8>, kReceivesOmitted);
  r.add("DEC2HEX", fromDecimal<16>, kReceivesOmitted);
}

}  // namespace tavro
