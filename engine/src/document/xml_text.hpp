// Text written into OpenDocument XML: entities for the special characters, the control
// characters XML 1.0 cannot carry removed, and paragraphs that keep line breaks, tabs and runs
// of spaces (which XML readers would otherwise collapse).
#pragma once

#include <string>
#include <string_view>

namespace tavro::document {

// Attribute value (for double-quoted attributes); line ends and tabs as character references.
void appendXmlAttribute(std::string& out, std::string_view text);
// Element text.
void appendXmlText(std::string& out, std::string_view text);
// One text:p with line breaks, tabs and repeated spaces as their OpenDocument elements.
void appendOdsParagraph(std::string& out, std::string_view text);

}  // namespace tavro::document
