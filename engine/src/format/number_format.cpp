// Format codes: splitting into sections, colour and elapsed-time tags, choosing the section.
#include "tavro/number_format.hpp"

#include <cmath>

#include "format/format_sections.hpp"
#include "tavro/coerce.hpp"

namespace tavro {

using numfmt::Item;
using numfmt::Section;

namespace {

// Folds only ASCII letters; other bytes must match exactly.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (numfmt::lowerAscii(a[i]) != numfmt::lowerAscii(b[i])) return false;
  return true;
}

bool isColourTag(std::string_view tag) {
  static constexpr std::string_view kColours[] = {"red",    "blue",    "green", "black",
                                                  "white",  "yellow",  "magenta", "cyan"};
  for (auto c : kColours)
    if (equalsIgnoreCase(tag, c)) return true;
  return false;
}

// Splits at ";" outside quotes; false for an unclosed quote.
bool splitSections(std::string_view code, std::vector<std::string_view>& out) {
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i < code.size(); ++i) {
    char c = code[i];
    if (c == '"') quoted = !quoted;
    else if (c == ';' && !quoted) {
      out.push_back(code.substr(start, i - start));
      start = i + 1;
    }
  }
  if (quoted) return false;
  out.push_back(code.substr(start));
  return true;
}

// Reads one section's text into items; false for an unknown "[" tag.
bool readItems(std::string_view text, std::vector<Item>& items) {
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      size_t close = text.find('"', i + 1);
      for (size_t j = i + 1; j < close; ++j) items.push_back({Item::Kind::Literal, text[j], 0});
      i = close;
    } else if (c == '\\') {
      // The escaped character is taken literally whatever it is; a backslash at the very end adds
      // nothing.
      if (i + 1 < text.size()) items.push_back({Item::Kind::Literal, text[++i], 0});
    } else if (c == '_') {
      // "_x" leaves the room of the character x: one space in text.
      if (i + 1 < text.size()) ++i;
      items.push_back({Item::Kind::Literal, ' ', 0});
    } else if (c == '[') {
      // A colour tag is accepted but leaves no item, so colour does not reach the output. "[hh]"
      // becomes one elapsed item with letter h and count 2, while "[hm]" and "[]" make the code
      // invalid.
      size_t close = text.find(']', i + 1);
      if (close == std::string_view::npos) return false;
      std::string_view tag = text.substr(i + 1, close - i - 1);
      i = close;
      if (isColourTag(tag)) continue;
      char letter = tag.empty() ? 0 : numfmt::lowerAscii(tag[0]);
      if (letter != 'h' && letter != 'm' && letter != 's') return false;
      for (char t : tag)
        if (numfmt::lowerAscii(t) != letter) return false;
      items.push_back({Item::Kind::Elapsed, letter, int32_t(tag.size())});
    } else {
      items.push_back({Item::Kind::Plain, c, 0});
    }
  }
  return true;
}

// Dates are tested before digits, so a section with a date letter is a date even if it also has
// digit placeholders. A section holding just a colour tag has no items and counts as empty.
bool compileSection(std::string_view text, Section& s) {
  if (!readItems(text, s.items)) return false;
  if (s.items.empty()) {
    s.kind = Section::Kind::Empty;
    return true;
  }
  if (numfmt::looksLikeDate(s.items)) {
    s.kind = Section::Kind::Date;
    return true;
  }
  return numfmt::compileDigits(s);
}

}  // namespace

// An early return leaves the format not valid, and format then answers with an error. The valid
// mark is set only for "general" in any case, or once every section has compiled, so a half-filled
// section list is never used.
NumberFormat::NumberFormat(std::string_view code) {
  if (code.empty() || code.size() > kMaxFormatCodeLength) return;
  if (equalsIgnoreCase(code, "general")) {
    general_ = valid_ = true;
    return;
  }
  std::vector<std::string_view> parts;
  if (!splitSections(code, parts) || parts.size() > 4) return;
  sections_.resize(parts.size());
  for (size_t i = 0; i < parts.size(); ++i)
    if (!compileSection(parts[i], sections_[i])) return;
  valid_ = true;
}

// The destructor and moves are defined here, where Section is a complete type, as the section list
// needs.
NumberFormat::~NumberFormat() = default;
NumberFormat::NumberFormat(NumberFormat&&) noexcept = default;
NumberFormat& NumberFormat::operator=(NumberFormat&&) noexcept = default;

FormattedText NumberFormat::format(double value) const {
  if (!valid_ || !std::isfinite(value)) return {{}, ErrorCode::Value};
  if (general_) return {numberToText(value), std::nullopt};
  // The first section serves whatever has no section of its own. With two sections zero uses the
  // first; with three it uses the third. Up to four are compiled, but a number selects only among
  // the first three.
  size_t index = 0;
  if (value < 0 && sections_.size() >= 2) index = 1;
  else if (value == 0 && sections_.size() >= 3) index = 2;
  const Section& s = sections_[index];
  // With a single section the minus sign is added here. Once a negative section exists, its own
  // text has to show the sign.
  bool signInFront = value < 0 && sections_.size() == 1;
  FormattedText out;
  // Set by formatDigits: -0.004 under "0.00" shows as "0.00" without a minus.
  bool zero = false;
  switch (s.kind) {
    // An empty section hides the value without an error: -5 under "0;" gives empty text.
    case Section::Kind::Empty: return {};
    case Section::Kind::Date:
      // The negative section shows the magnitude; a lone section keeps the sign (and fails).
      out = numfmt::formatDate(s, index == 1 ? -value : value);
      return out;
    case Section::Kind::Literal:
    case Section::Kind::Number:
    case Section::Kind::Scientific: out = numfmt::formatDigits(s, std::fabs(value), zero); break;
  }
  // A value that rounds to zero shows no sign.
  if (out.ok() && signInFront && !zero) out.text.insert(0, 1, '-');
  return out;
}

// Compiles the code at each call; keep a NumberFormat when many values share one code.
FormattedText formatNumber(double value, std::string_view code) {
  return NumberFormat(code).format(value);
}

}  // namespace tavro
