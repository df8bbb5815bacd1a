/*
 * Converts between calendar dates and spreadsheet day serials, where serial 0 is 1899-12-30. Both
 * directions count days in 400-year eras of 146097 days, with years that begin in March so that a
 * leap day falls last. serialFromCivil lets months and days overflow into neighbouring periods,
 * while excelDateSerial first rejects dates that do not exist.
 */
#include "tavro/dates.hpp"

#include <cmath>

namespace tavro {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Subtracting this negative value adds 25569, which is the serial of 1970-01-01.
constexpr int64_t kSerialEpoch = -25569;  // daysFromCivil(1899, 12, 30)

// C++ division truncates toward zero, but months before January must borrow a year. Month 0 gives
// m0 = -1, a quotient of -1 and m0 = 11: December of the previous year.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

int64_t serialFromCivil(int64_t year, int64_t month, int64_t day) {
  int64_t m0 = month - 1;
  year += floorDiv(m0, 12);
  m0 -= floorDiv(m0, 12) * 12;
  // Days are added to the first of the month, so day 0 gives the last day of the month before.
  return daysFromCivil(year, m0 + 1, 1) + (day - 1) - kSerialEpoch;
}

CivilDate civilFromSerial(int64_t serial) {
  int64_t z = serial + kSerialEpoch + 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t d = doy - (153 * mp + 2) / 5 + 1;
  int64_t m = mp < 10 ? mp + 3 : mp - 9;
  return CivilDate{y + (m <= 2), int32_t(m), int32_t(d)};
}

bool isLeapYear(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int32_t daysInMonth(int64_t year, int32_t month) {
  static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && isLeapYear(year)) return 29;
  return kDays[(month - 1) % 12];
}

std::optional<double> excelDateSerial(double year, double month, double day) {
  // NaN differs from itself and is rejected here; infinities fail the range test that follows.
  // Both tests must precede the integer casts and the table lookup in daysInMonth.
  if (year != std::trunc(year) || month != std::trunc(month) || day != std::trunc(day))
    return std::nullopt;
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
    return std::nullopt;
  if (day > daysInMonth(int64_t(year), int32_t(month))) return std::nullopt;
  return double(serialFromCivil(int64_t(year), int64_t(month), int64_t(day)));
}

}  // namespace tavro
