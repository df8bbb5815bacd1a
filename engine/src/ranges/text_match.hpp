// Finding a search text inside cell texts with the options of find and replace.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavro/ranges/find_replace.hpp"

namespace tavro::ranges {

class TextMatcher {
 public:
  explicit TextMatcher(const FindOptions& options);
  [[nodiscard]] bool matches(std::string_view text) const;
  // Byte spans [first, second) of the matches in `text`, left to right, not overlapping.
  [[nodiscard]] std::vector<std::pair<std::size_t, std::size_t>> spans(std::string_view text) const;
  // True when no number in the general form (digits, sign, point, exponent) can match.
  [[nodiscard]] bool skipsPlainNumbers() const { return !numeric_; }

 private:
  // The text as compared (lower-cased unless matching case) and, per compared byte, the
  // offset of the original byte it came from.
  void prepare(std::string_view text) const;
  FindOptions options_;
  std::string needle_;
  bool numeric_ = true;
  mutable std::string folded_;
  mutable std::vector<std::size_t> origin_;
  mutable bool identity_ = true;
};

}  // namespace tavro::ranges
