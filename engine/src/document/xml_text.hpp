// Text written into OpenDocument XML: entities for the special characters, the control
// characters XML 1.0 cannot carry removed, and paragraphs that keep line breaks, tabs and runs
// of spaces (which XML readers would otherwise collapse).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavro::document {

// Attribute value (for double-quoted attributes); line ends and tabs as character references.
void appendXmlAttribute(std::string& out, std::string_view text);
// Element text.
void appendXmlText(std::string& out, std::string_view text);
// One text:p with line breaks, tabs and repeated spaces as their OpenDocument elements.
void appendOdsParagraph(std::string& out, std::string_view text);

// Counts, while it lives, the control characters the functions above leave out on this thread,
// so that an export can say how many it could not keep.
class DroppedCharacters {
 public:
  DroppedCharacters();
  ~DroppedCharacters();
  DroppedCharacters(const DroppedCharacters&) = delete;
  DroppedCharacters& operator=(const DroppedCharacters&) = delete;
  [[nodiscard]] std::size_t count() const;

 private:
  std::size_t saved_;
};

}  // namespace tavro::document
