#pragma once
// Reading of what a user types into a cell.

#include <optional>
#include <string>
#include <string_view>

#include "tavro/value.hpp"

namespace tavro {

struct RawInput {
  enum class Kind : uint8_t { Clear, Stored, Formula };
  Kind kind = Kind::Clear;
  Value value;          // for Kind::Stored
  std::string formula;  // for Kind::Formula, exactly as typed
  std::string_view inferredNumFormat;  // "", "percent", "currency" or "shortDate"
};

RawInput parseRawInput(const Value& raw);
std::optional<double> parseDateInput(std::string_view text);
std::optional<double> parseFlexibleNumber(std::string_view text);

}  // namespace tavro
