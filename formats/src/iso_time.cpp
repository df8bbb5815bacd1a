/*
 * Parses ISO 8601 text by hand into fractional days, without locale or time zone. A date goes
 * through a day count relative to 1970 and is then rebased to 30 December 1899, while a duration
 * is summed in seconds and divided by 86400 at the end. Text that does not fit the accepted form
 * gives nothing, and so does any leftover text.
 */
#include "iso_time.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace tavro::formats::detail {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
  // Years are counted from March, so a leap day falls at the end of its year. For 2024-01-15 this
  // gives y = 2023, era 5, yoe 23, doy 320 and doe 8720, and the result is 19737.
  y -= m <= 2 ? 1 : 0;
  // Rounds down for negative years too: January of year 0 becomes y = -1, which belongs to era -1.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The month must be 1 to 12, as it indexes the table; isoDateSerial tests that first.
int daysInMonth(std::int64_t y, std::int64_t m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

bool fixedDigits(std::string_view text, std::size_t at, std::size_t count, std::int64_t& out) {
  if (at + count > text.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

// A decimal number at the start of `text` (digits, optional fraction); advances past it.
bool leadingNumber(std::string_view& text, double& out) {
  std::size_t end = 0;
  while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.')) ++end;
  if (end == 0) return false;
  // The whole run must parse as one number, so "1.2.3" is refused.
  const auto result = std::from_chars(text.data(), text.data() + end, out);
  if (result.ec != std::errc() || result.ptr != text.data() + end) return false;
  text.remove_prefix(end);
  return true;
}

}  // namespace

std::optional<double> isoDateSerial(std::string_view text) {
  std::int64_t y = 0, m = 0, d = 0;
  if (!fixedDigits(text, 0, 4, y) || text.size() < 10 || text[4] != '-' || text[7] != '-' ||
      !fixedDigits(text, 5, 2, m) || !fixedDigits(text, 8, 2, d)) {
    return std::nullopt;
  }
  if (m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return std::nullopt;
  // The epoch's own count is -25569, so 2024-01-15 gives 19737 + 25569 = 45306.
  double serial = static_cast<double>(daysFromCivil(y, m, d) - daysFromCivil(1899, 12, 30));
  if (text.size() == 10) return serial;
  std::int64_t hh = 0, mm = 0, ss = 0;
  if (text[10] != 'T' || !fixedDigits(text, 11, 2, hh) || text.size() < 19 || text[13] != ':' ||
      !fixedDigits(text, 14, 2, mm) || text[16] != ':' || !fixedDigits(text, 17, 2, ss)) {
    return std::nullopt;
  }
  // A second of 60 is let through for leap seconds; 23:59:60 then equals midnight of the next day.
  if (hh > 23 || mm > 59 || ss > 60) return std::nullopt;
  double fraction = 0;
  if (text.size() > 19) {
    if (text[19] != '.' || text.size() == 20) return std::nullopt;
    std::int64_t digits = 0;
    double scale = 1;
    for (std::size_t i = 20; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      // Digits after the twelfth are still checked but no longer counted, which keeps the integer
      // from overflowing.
      if (scale < 1e12) {
        digits = digits * 10 + (text[i] - '0');
        scale *= 10;
      }
    }
    fraction = static_cast<double>(digits) / scale;
  }
  // For 10:30:00 the added part is 37800 / 86400 = 0.4375.
  return serial + (static_cast<double>(hh * 3600 + mm * 60 + ss) + fraction) / 86400.0;
}

std::optional<double> isoDurationDays(std::string_view text) {
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  if (text.empty() || text.front() != 'P') return std::nullopt;
  text.remove_prefix(1);
  double seconds = 0;
  bool inTime = false;
  bool any = false;
  while (!text.empty()) {
    if (text.front() == 'T') {
      if (inTime) return std::nullopt;
      inTime = true;
      text.remove_prefix(1);
      continue;
    }
    double amount = 0;
    // A number with no unit after it is refused.
    if (!leadingNumber(text, amount) || text.empty()) return std::nullopt;
    const char unit = text.front();
    text.remove_prefix(1);
    // The unit depends on the side of "T" it stands on: "M" counts as minutes after it and is
    // refused before it, where it would mean months. "P1DT2H" adds 86400 and 7200 seconds, giving
    // about 1.0833 days.
    if (!inTime && unit == 'D') {
      seconds += amount * 86400;
    } else if (!inTime && unit == 'W') {
      seconds += amount * 7 * 86400;
    } else if (inTime && unit == 'H') {
      seconds += amount * 3600;
    } else if (inTime && unit == 'M') {
      seconds += amount * 60;
    } else if (inTime && unit == 'S') {
      seconds += amount;
    } else {
      return std::nullopt;
    }
    any = true;
  }
  // Refuses "P" and "PT", which hold no amount, and sums too large for a double.
  if (!any || !std::isfinite(seconds)) return std::nullopt;
  const double days = seconds / 86400.0;
  return negative ? -days : days;
}

}  // namespace tavro::formats::detail
