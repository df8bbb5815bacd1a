// Digit patterns of format codes: fixed-point runs with grouping, scaling and percent, and
// scientific patterns. Digits come from the shortest decimal text of the value and are rounded
// half away from zero on those decimal digits, as ROUND does.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "format/format_sections.hpp"
#include "tavro/coerce.hpp"

namespace tavro::numfmt {

namespace {

// The two limits act differently in compileDigits: surplus integer zeros are cut to this number,
// but too many decimals make it refuse the section.
constexpr int32_t kMaxIntegerZeros = 21;
constexpr int32_t kMaxDecimals = 15;

bool isPlaceholder(const std::vector<Item>& items, size_t i) {
  return isPlain(items, i, '0') || isPlain(items, i, '#') || isPlain(items, i, '?');
}

// A point opens a run only when a placeholder follows it, as in .00; otherwise it is ordinary
// text.
bool runStartsAt(const std::vector<Item>& items, size_t i) {
  return isPlaceholder(items, i) || (isPlain(items, i, '.') && isPlaceholder(items, i + 1));
}

// A comma between placeholders turns on grouping, while commas after the last integer placeholder
// are counted for scaling. For #,##0.00 the result is grouping, one integer zero and two decimals,
// both required; for 0,, it is two scale commas.
DigitRun readRun(const std::vector<Item>& items, size_t i) {
  DigitRun run;
  run.begin = i;
  int32_t commasSinceDigit = 0;
  while (isPlaceholder(items, i) || (isPlain(items, i, ',') && i > run.begin)) {
    if (items[i].ch == ',') {
      ++commasSinceDigit;
    } else {
      if (commasSinceDigit > 0) run.grouping = true;
      commasSinceDigit = 0;
      if (items[i].ch == '0') ++run.intZeros;
    }
    ++i;
  }
  run.scaleCommas = commasSinceDigit;
  if (isPlain(items, i, '.') && isPlaceholder(items, i + 1)) {
    run.hasPoint = true;
    ++i;
    while (isPlaceholder(items, i)) {
      // The last 0 sets the minimum, so 0.0## requires one decimal and allows three, whereas 0.0#0
      // requires all three.
      if (items[i].ch == '0') run.minDecimals = run.maxDecimals + 1;
      ++run.maxDecimals;
      ++i;
    }
  }
  run.end = i;
  return run;
}

void appendItems(std::string& out, const std::vector<Item>& items, size_t begin, size_t end) {
  for (size_t i = begin; i < end; ++i) out += items[i].ch;
}

// A positive finite value as significant digits and the point position: 0.digits * 10^point.
struct Decimal {
  std::string digits;
  int32_t point = 0;
};

Decimal toDecimal(double x) {
  Decimal d;
  if (x == 0) return d;
  std::string text = numberToText(x);
  size_t e = text.find('e');
  int32_t exponent = e == std::string::npos ? 0 : int32_t(std::atoi(text.c_str() + e + 1));
  std::string mantissa = text.substr(0, e);
  size_t dot = mantissa.find('.');
  int32_t dotPos = int32_t(dot == std::string::npos ? mantissa.size() : dot);
  for (char c : mantissa)
    if (c != '.') d.digits += c;
  size_t lead = 0;
  while (lead < d.digits.size() && d.digits[lead] == '0') ++lead;
  d.digits.erase(0, lead);
  d.point = dotPos + exponent - int32_t(lead);
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Keeps `keep` significant digits, rounding half away from zero; may carry into a new digit.
Decimal roundToDigits(Decimal d, int32_t keep) {
  if (keep >= int32_t(d.digits.size())) return d;
  // The first dropped place lies above the leading digit, so the value is less than a tenth of the
  // last kept place and becomes zero. With keep equal to 0 it may still round up: 0.6 becomes 1.
  if (keep < 0) return {};
  bool up = d.digits[size_t(keep)] >= '5';
  d.digits.resize(size_t(keep));
  if (up) {
    // The carry runs left through nines. Keeping two digits of 9.96 turns 99 into 00, puts a 1 in
    // front and raises the point from 1 to 2, which gives 10.
    int32_t i = keep - 1;
    while (i >= 0 && d.digits[size_t(i)] == '9') d.digits[size_t(i--)] = '0';
    if (i >= 0) ++d.digits[size_t(i)];
    else {
      d.digits.insert(0, 1, '1');
      ++d.point;
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.point = 0;
  return d;
}

// Positions outside the stored digits read as zero. This supplies both the trimmed trailing zeros
// of a large integer and the zeros between the point and the first digit of a small fraction.
char digitAt(const Decimal& d, int32_t index) {
  return index >= 0 && index < int32_t(d.digits.size()) ? d.digits[size_t(index)] : '0';
}

std::string groupThousands(const std::string& digits) {
  std::string out;
  size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // A comma goes in wherever the number of digits left is a multiple of three, so 1234567
    // becomes 1,234,567.
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string fixedDigits(const Section& s, const Decimal& value) {
  const DigitRun& run = s.run;
  // Keeps the digits up to the last decimal the pattern allows: 12.345 has point 2, so two
  // decimals keep four digits and give 12.35.
  Decimal d = roundToDigits(value, value.point + run.maxDecimals);
  std::string integer;
  for (int32_t i = 0; i < d.point; ++i) integer += digitAt(d, i);
  // Without a 0 in the integer pattern, a value that rounds to zero gets no integer digit, but 0.5
  // still gets one. Padding is done before grouping, so 5 in 0,000 shows as 0,005.
  int32_t minInt = run.intZeros == 0 && d.digits.empty() ? 0 : std::max(run.intZeros, int32_t(1));
  if (int32_t(integer.size()) < minInt) integer.insert(0, size_t(minInt) - integer.size(), '0');
  std::string out = run.grouping ? groupThousands(integer) : integer;
  if (run.hasPoint) {
    std::string fraction;
    // Optional trailing zeros are trimmed down to the required decimals. The point itself stays,
    // so 3 in #.## shows as 3 followed by a point.
    for (int32_t i = 0; i < run.maxDecimals; ++i) fraction += digitAt(d, d.point + i);
    while (int32_t(fraction.size()) > run.minDecimals && fraction.back() == '0') fraction.pop_back();
    out += '.';
    out += fraction;
  }
  return out;
}

std::string scientificDigits(const Section& s, const Decimal& value) {
  int32_t decimals = s.run.maxDecimals;
  // Rounding precedes the exponent because a carry changes it: 9.996 with two decimals becomes
  // 1.00 with exponent 1.
  Decimal d = roundToDigits(value, decimals + 1);
  int32_t exponent = d.digits.empty() ? 0 : d.point - 1;
  std::string out(1, digitAt(d, 0));
  if (decimals > 0) {
    out += '.';
    for (int32_t i = 1; i <= decimals; ++i) out += digitAt(d, i);
  }
  out += 'E';
  if (exponent < 0) out += '-';
  else if (s.expPlus) out += '+';
  std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
  if (int32_t(digits.size()) < s.expDigits) digits.insert(0, size_t(s.expDigits) - digits.size(), '0');
  return out + digits;
}

}  // namespace

// Sorts the section into literal, number or scientific and prepares the text around the digits for
// formatDigits. It returns false for a second digit run or too many decimals, and s may already be
// partly filled by then. Percent counts are added to s, so it expects a fresh section.
bool compileDigits(Section& s) {
  const std::vector<Item>& items = s.items;
  int runs = 0;
  for (size_t i = 0; i < items.size();) {
    if (!runStartsAt(items, i)) {
      if (isPlain(items, i, '%')) ++s.percents;
      ++i;
      continue;
    }
    DigitRun run = readRun(items, i);
    ++runs;
    i = run.end;
    if (runs == 1) {
      s.run = run;
      s.expEnd = run.end;
      size_t e = run.end;
      // An exponent is recognised only directly after the first run and needs a sign and a
      // placeholder. Moving i past it keeps its zeros from counting as a second run.
      if ((isPlain(items, e, 'E') || isPlain(items, e, 'e')) &&
          (isPlain(items, e + 1, '+') || isPlain(items, e + 1, '-')) &&
          (isPlain(items, e + 2, '0') || isPlain(items, e + 2, '#'))) {
        s.kind = Section::Kind::Scientific;
        s.expPlus = items[e + 1].ch == '+';
        size_t j = e + 2;
        while (isPlain(items, j, '0') || isPlain(items, j, '#')) ++j;
        s.expDigits = int32_t(j - e - 2);
        s.expEnd = j;
        i = j;
      }
    }
  }
  if (runs > 1) return false;
  if (runs == 0) {
    s.kind = Section::Kind::Literal;
    appendItems(s.prefix, items, 0, items.size());
    return true;
  }
  if (s.kind != Section::Kind::Scientific) s.kind = Section::Kind::Number;
  if (s.run.maxDecimals > kMaxDecimals) return false;
  if (s.run.intZeros > kMaxIntegerZeros) s.run.intZeros = kMaxIntegerZeros;
  appendItems(s.prefix, items, 0, s.run.begin);
  appendItems(s.suffix, items, s.expEnd, items.size());
  return true;
}

// The magnitude must not be negative, since toDecimal would take a minus sign for a digit.
FormattedText formatDigits(const Section& s, double magnitude, bool& zero) {
  zero = false;
  if (s.kind == Section::Kind::Literal) return {s.prefix, std::nullopt};
  // Percent and thousands scaling move the decimal point, so 0.256 shows as 25.6% exactly.
  Decimal value = toDecimal(magnitude);
  // Zero is left alone: moving its point would make fixedDigits write extra integer zeros.
  if (!value.digits.empty()) {
    value.point += 2 * s.percents;
    // Each scale comma divides by a thousand: 1234567 with two commas goes from point 7 to 1 and
    // shows as 1.2 with one decimal.
    if (s.kind == Section::Kind::Number) value.point -= 3 * s.run.scaleCommas;
  }
  std::string body = s.kind == Section::Kind::Scientific ? scientificDigits(s, value) : fixedDigits(s, value);
  // Judged on the rounded text, so 0.001 shown with two decimals reports zero. Digits in the
  // prefix or suffix do not count.
  zero = body.find_first_of("123456789") == std::string::npos;
  return {s.prefix + body + s.suffix, std::nullopt};
}

}  // namespace tavro::numfmt
