/*
 * Classifies a number format as date, time or neither, either from its built-in id or by scanning
 * its format code. The scan only collects flags, and their order of precedence is applied after
 * it, because the meaning of "m" depends on the other letters. Both functions depend on their
 * argument alone.
 */
#include "number_format_kind.hpp"

#include <cctype>

namespace tavro::formats::detail {

// The ranges do not overlap, so the order of the tests does not matter. Other ids, negative ones
// included, give None.
ValueHint hintForBuiltinFormat(int id) {
  if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 31) || id == 36 ||
      (id >= 50 && id <= 58)) {
    return ValueHint::DateTime;
  }
  if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47)) {
    return ValueHint::Time;
  }
  return ValueHint::None;
}

ValueHint hintForFormatCode(std::string_view code) {
  bool date = false;
  bool time = false;
  bool month = false;
  bool elapsed = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == ';') break;  // the first section decides
    if (c == '"') {
      const auto close = code.find('"', i + 1);
      if (close == std::string_view::npos) break;
      i = close;
      continue;
    }
    if (c == '\\' || c == '_' || c == '*') {
      ++i;  // the next character is literal, or padding
      continue;
    }
    if (c == '[') {
      const auto close = code.find(']', i + 1);
      if (close == std::string_view::npos) break;
      const auto inside = code.substr(i + 1, close - i - 1);
      // Only hour, minute and second letters count as elapsed time, so "[h]" does and "[Red]" is
      // skipped.
      if (!inside.empty() && inside.find_first_not_of("hHmMsS") == std::string_view::npos) {
        elapsed = true;
      }
      i = close;
      continue;
    }
    switch (std::tolower(static_cast<unsigned char>(c))) {
      case 'y':
      case 'd':
        date = true;
        break;
      case 'h':
      case 's':
        time = true;
        break;
      case 'm':
        month = true;
        break;
      default:
        break;
    }
  }
  // "m" may be month or minute, so it decides only when no other flag is set: "mm:ss" is Time,
  // "mmm" is DateTime. A date with a time, as in "dd/mm/yyyy hh:mm", is DateTime.
  if (elapsed) return ValueHint::Time;
  if (date) return ValueHint::DateTime;
  if (time) return ValueHint::Time;
  return month ? ValueHint::DateTime : ValueHint::None;
}

}  // namespace tavro::formats::detail
