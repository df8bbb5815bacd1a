// Family: numerals: ROMAN and ARABIC, and BASE and DECIMAL for radixes 2 to 36.
#include <cmath>
#include <string>

#include "functions/families.hpp"

namespace tavro {

namespace {

Value valueError() {
  return makeError(ErrorCode::Value);
}
Value numError() {
  return makeError(ErrorCode::Num);
}

constexpr char kRomanLetters[] = {'M', 'D', 'C', 'L', 'X', 'V', 'I'};
constexpr int kRomanValues[] = {1000, 500, 100, 50, 10, 5, 1};
constexpr int kLastLetter = 6;

// Roman numeral of 1 to 3999 in form 0 (classic) to 4 (most concise). Each decimal digit is
// written with M, C, X or I as its unit; a digit of 4 or 9 is written as a subtraction, and the
// higher forms let the subtracted letter be a smaller one as long as the value still fits.
std::string romanText(int value, int form) {
  std::string out;
  for (int i = 0; i <= kLastLetter / 2; ++i) {
    int unitIndex = 2 * i;
    int digit = value / kRomanValues[unitIndex];
    if (digit % 5 == 4) {
      int fromIndex = digit == 4 ? unitIndex - 1 : unitIndex - 2;
      int index = unitIndex;
      for (int steps = 0; steps < form && index < kLastLetter; ++steps) {
        if (kRomanValues[fromIndex] - kRomanValues[index + 1] <= value)
          ++index;
        else
          break;
      }
      out += kRomanLetters[index];
      out += kRomanLetters[fromIndex];
      value += kRomanValues[index] - kRomanValues[fromIndex];
    } else {
      if (digit > 4) out += kRomanLetters[unitIndex - 1];
      out.append(size_t(digit % 5), kRomanLetters[unitIndex]);
      value %= kRomanValues[unitIndex];
    }
  }
  return out;
}

// ROMAN (number, form = 0): number truncated, 0 to 3999 (0 gives ""); form 0 to 4, TRUE as 0
// and FALSE as 4.
Value romanFn(CallContext& call) {
  if (call.count() < 1 || call.count() > 2) return valueError();
  NumberOrError n = call.number(0);
  if (!n.ok()) return *n.error;
  double form = 0;
  if (call.present(1)) {
    Value f = call.scalar(1);
    if (isError(f)) return f;
    if (isBool(f)) {
      form = std::get<bool>(f) ? 0 : 4;
    } else {
      NumberOrError fn = toNumberOrError(f);
      if (!fn.ok()) return *fn.error;
      form = std::trunc(fn.number);
    }
  }
  double value = std::trunc(n.number);
  if (!(value >= 0 && value <= 3999) || !(form >= 0 && form <= 4)) return valueError();
  return romanText(int(value), int(form));
}

int romanLetterValue(char c) {
  switch (c) {
    case 'I':
    case 'i':
      return 1;
    case 'V':
    case 'v':
      return 5;
    case 'X':
    case 'x':
      return 10;
    case 'L':
    case 'l':
      return 50;
    case 'C':
    case 'c':
      return 100;
    case 'D':
    case 'd':
      return 500;
    case 'M':
    case 'm':
      return 1000;
    default:
      return 0;
  }
}

// ARABIC (text): letters of either case, surrounding blanks ignored, an optional leading "-";
// a letter smaller than the one after it is subtracted, so non-standard forms read too.
Value arabicFn(CallContext& call) {
  if (call.count() != 1) return valueError();
  Value v = call.scalar(0);
  if (isError(v)) return v;
  if (isBlank(v)) return 0.0;
  if (!isText(v)) return valueError();
  std::string_view t = std::get<std::string>(v);
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  if (t.size() > 255) return valueError();
  bool negative = !t.empty() && t.front() == '-';
  if (negative) t.remove_prefix(1);
  double total = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    int here = romanLetterValue(t[i]);
    if (here == 0) return valueError();
    int next = i + 1 < t.size() ? romanLetterValue(t[i + 1]) : 0;
    total += here < next ? -here : here;
  }
  return negative ? -total : total;
}

constexpr double kMaxExact = 9007199254740992.0;  // 2^53

// A radix argument: truncated, 2 to 36.
std::optional<Value> readRadix(CallContext& call, size_t i, int& radix) {
  NumberOrError r = call.number(i);
  if (!r.ok()) return *r.error;
  double t = std::trunc(r.number);
  if (!(t >= 2 && t <= 36)) return numError();
  radix = int(t);
  return std::nullopt;
}

// BASE (number, radix, minLength = 0): number truncated, 0 to 2^53 - 1; minLength 0 to 255.
Value baseFn(CallContext& call) {
  if (call.count() < 2 || call.count() > 3) return valueError();
  NumberOrError n = call.number(0);
  if (!n.ok()) return *n.error;
  int radix = 0;
  if (auto e = readRadix(call, 1, radix)) return *e;
  NumberOrError len = call.number(2, 0);
  if (!len.ok()) return *len.error;
  double value = std::trunc(n.number), minLength = std::trunc(len.number);
  if (!(value >= 0 && value < kMaxExact) || !(minLength >= 0 && minLength <= 255))
    return numError();
  std::string s;
  do {
    int d = int(std::fmod(value, double(radix)));
    s.insert(s.begin(), "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[d]);
    value = std::floor(value / radix);
  } while (value > 0);
  if (s.size() < size_t(minLength)) s.insert(0, size_t(minLength) - s.size(), '0');
  return s;
}

// DECIMAL (text, radix): digits of the radix in either case, at most 255; the value must stay
// below 2^53.
Value decimalFn(CallContext& call) {
  if (call.count() != 2) return valueError();
  Value v = call.scalar(0);
  if (isError(v)) return v;
  if (isBool(v)) return valueError();
  int radix = 0;
  if (auto e = readRadix(call, 1, radix)) return *e;
  std::string text = isNumber(v) ? numberToText(std::get<double>(v)) : toText(v);
  if (text.size() > 255) return valueError();
  double value = 0;
  for (char c : text) {
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'A' && c <= 'Z' ? c - 'A' + 10
            : c >= 'a' && c <= 'z' ? c - 'a' + 10
                                   : 99;
    if (d >= radix) return numError();
    value = value * radix + d;
    if (value >= kMaxExact) return numError();
  }
  return value;
}

}  // namespace

void registerNumeralFunctions(FunctionRegistry& r) {
  r.add("ROMAN", romanFn);
  r.add("ARABIC", arabicFn);
  r.add("BASE", baseFn);
  r.add("DECIMAL", decimalFn);
}

}  // namespace tavro
