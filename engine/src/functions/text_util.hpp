#pragma once
// Helpers of the text, regex, lookup and dynamic-array families: UTF-16 positions, text
// arguments, the text length cap and wildcard patterns.

#include <string>
#include <string_view>

#include "tavro/functions.hpp"

namespace tavro::text {

// Positions and lengths of text functions count UTF-16 code units.
std::u16string toU16(std::string_view utf8);
std::string fromU16(std::u16string_view utf16);

// The longest text a function may return; longer results are "#VALUE!".
inline constexpr size_t kMaxLength = 32767;
// The text itself, or "#VALUE!" when it is longer than the cap.
Value capped(std::string s);
bool fitsCap(std::string_view s);

// A text argument: the scalar view as text. With propagate, an error is returned in `error`;
// otherwise an error contributes its own text.
struct TextArg {
  std::string text;
  std::optional<Value> error;
};
TextArg textArg(CallContext& call, size_t i, bool propagate, std::string_view dflt = {});

// An integer argument: the numeric scalar truncated toward zero.
struct IntArg {
  double value = 0;
  std::optional<Value> error;
};
IntArg intArg(CallContext& call, size_t i, double dflt);

// Case-insensitive whole-text wildcard match: "*" any run, "?" one character; with tilde,
// "~" makes the next character literal (a final lone "~" is literal). Both texts are already
// lower-cased UTF-16.
bool wildcardMatch(std::u16string_view pattern, std::u16string_view text, bool tilde);
// Length of the shortest prefix of text that the pattern matches in full, or -1.
long wildcardPrefix(std::u16string_view pattern, std::u16string_view text);
bool hasWildcard(std::string_view pattern);

// Unicode white space as JavaScript's \s sees it.
bool isSpaceCode(char32_t c);

}  // namespace tavro::text
