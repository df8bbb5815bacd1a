// Skipping the parts of a formula text that are never references or names: quoted runs
// (strings and sheet names) and bracket groups (structured references).
#pragma once

#include <cstddef>
#include <string_view>

namespace tavro::formats::detail {

// Index just past the quoted run that starts at `at` (a doubled quote stays inside).
inline std::size_t quotedEnd(std::string_view text, std::size_t at) {
  const char quote = text[at];
  std::size_t i = at + 1;
  while (i < text.size()) {
    if (text[i] == quote) {
      if (i + 1 < text.size() && text[i + 1] == quote) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return text.size();
}

// Index just past the bracket group that starts at `at` (structured references nest).
inline std::size_t bracketEnd(std::string_view text, std::size_t at) {
  int depth = 0;
  for (std::size_t i = at; i < text.size(); ++i) {
    if (text[i] == '[') ++depth;
    if (text[i] == ']' && --depth == 0) return i + 1;
  }
  return text.size();
}

}  // namespace tavro::formats::detail
