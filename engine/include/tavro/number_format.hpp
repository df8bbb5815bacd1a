#pragma once
// The number-format engine: format codes as TEXT and the grid's custom formats read them
// (sections, colour tags, dates and times, elapsed times, scientific and digit patterns).
// A code is compiled once and can then format any number of values.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavro/value.hpp"

namespace tavro {

// Longest accepted format code, in bytes.
inline constexpr size_t kMaxFormatCodeLength = 512;

struct FormattedText {
  std::string text;
  std::optional<ErrorCode> error;  // "#VALUE!" for a bad code or a date out of range
  bool ok() const { return !error; }
};

namespace numfmt {
struct Section;  // defined in src/format/format_sections.hpp
}

class NumberFormat {
 public:
  // Compiles a code; an invalid code gives a format whose every result is "#VALUE!".
  explicit NumberFormat(std::string_view code);
  ~NumberFormat();
  NumberFormat(NumberFormat&&) noexcept;
  NumberFormat& operator=(NumberFormat&&) noexcept;
  NumberFormat(const NumberFormat&) = delete;
  NumberFormat& operator=(const NumberFormat&) = delete;

  bool valid() const { return valid_; }
  // value must be finite.
  FormattedText format(double value) const;

 private:
  bool valid_ = false;
  bool general_ = false;
  std::vector<numfmt::Section> sections_;
};

// One-off formatting of a value with a code.
FormattedText formatNumber(double value, std::string_view code);

}  // namespace tavro
