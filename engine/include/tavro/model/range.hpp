// Sheet limits, cell keys and range records shared by the model's operations.
#pragma once

#include <string>

#include "tavro/model/json_value.hpp"

namespace tavro::model {

inline constexpr int MAX_ROWS = 1048576;
inline constexpr int MAX_COLS = 16384;

struct Range {
  int minRow = 0;
  int maxRow = 0;
  int minCol = 0;
  int maxCol = 0;
  friend bool operator==(const Range&, const Range&) = default;

  [[nodiscard]] bool contains(int row, int col) const {
    return row >= minRow && row <= maxRow && col >= minCol && col <= maxCol;
  }
  [[nodiscard]] long long cellCount() const {
    return static_cast<long long>(maxRow - minRow + 1) * (maxCol - minCol + 1);
  }
  [[nodiscard]] bool isSingleCell() const { return minRow == maxRow && minCol == maxCol; }
};

[[nodiscard]] inline bool insideSheet(int row, int col) {
  return row >= 0 && row < MAX_ROWS && col >= 0 && col < MAX_COLS;
}

std::string key(int row, int col);
// JavaScript's Number(value): NaN for records and other non-convertible values.
double jsNumber(const JsonValue& value);
// An integer-valued finite number (JavaScript's Number.isInteger).
bool isInteger(const JsonValue* value);
Range normalizeRange(const JsonValue& value);
bool rangesOverlap(const Range& a, const Range& b);
JsonValue rangeToJson(const Range& r);

}  // namespace tavro::model
