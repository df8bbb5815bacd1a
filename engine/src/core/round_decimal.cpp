// Rounding on the decimal digits a number prints with, so that 1.005 rounds to 1.01.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tavro/coerce.hpp"

namespace tavro {

namespace {

// Reads the shortest text of a non-negative number shifted by `places` decimal places.
double shiftDecimal(double magnitude, long long places) {
  std::string text = numberToText(magnitude);
  long long exp = 0;
  size_t e = text.find('e');
  if (e != std::string::npos) {
    exp = std::strtoll(text.c_str() + e + 1, nullptr, 10);
    text.resize(e);
  }
  text += 'e';
  text += std::to_string(exp + places);
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace

Value roundDecimal(double value, double placesIn) {
  if (std::isnan(placesIn)) return makeError(ErrorCode::Num);
  if (placesIn >= 324 || value == 0) return value == 0 ? 0.0 : value;
  if (placesIn < -308) return 0.0;
  if (!std::isfinite(value)) return makeError(ErrorCode::Num);
  long long places = static_cast<long long>(std::trunc(placesIn));
  // The digits a number shows are its first 15 significant ones, as in a cell: binary noise
  // past them (1.05*(0.0284+0.0046)-0.0284 is 0.006249999999999999) does not decide a half.
  char cut[32];
  std::snprintf(cut, sizeof cut, "%.14e", std::fabs(value));
  double magnitude = std::strtod(cut, nullptr);
  double shifted = shiftDecimal(magnitude, places);
  if (shifted >= 9007199254740992.0) return value;
  double floorPart = std::floor(shifted);
  double rounded = shifted - floorPart >= 0.5 ? floorPart + 1 : floorPart;
  double back = shiftDecimal(rounded, -places);
  if (!std::isfinite(back)) return makeError(ErrorCode::Num);
  if (back == 0) return 0.0;
  return value < 0 ? -back : back;
}

}  // namespace tavro
