#pragma once
// The regular-expression mode of XMATCH and XLOOKUP (match mode 3): one pattern, compiled once
// and guarded as REGEXTEST's patterns are, tried against many keys under one step budget.

#include <memory>
#include <optional>
#include <string_view>

namespace tavro {

class LookupPattern {
 public:
  explicit LookupPattern(std::string_view pattern);
  ~LookupPattern();
  // False for an invalid, too long or backtracking-prone pattern ("#VALUE!").
  bool ok() const;
  // Whether the pattern is found in the text; nothing when the step budget runs out.
  std::optional<bool> foundIn(std::string_view text);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tavro
