#pragma once
// Date serials: days since 30 December 1899 (proleptic Gregorian, UTC); the fraction is the time.

#include <cstdint>
#include <optional>

namespace tavro {

struct CivilDate {
  int64_t year = 1900;
  int32_t month = 1;  // 1-12
  int32_t day = 1;    // 1-31
};

// Serial of a civil date (no validation; out-of-range fields carry as in day counting).
int64_t serialFromCivil(int64_t year, int64_t month, int64_t day);
// Civil date of the integer part of a serial.
CivilDate civilFromSerial(int64_t serial);
bool isLeapYear(int64_t year);
int32_t daysInMonth(int64_t year, int32_t month);
// Year 100-9999, month 1-12, day that exists: the serial; nothing otherwise.
std::optional<double> excelDateSerial(double year, double month, double day);

}  // namespace tavro
