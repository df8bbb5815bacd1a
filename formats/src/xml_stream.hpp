// Streams one archive entry through a namespace-aware SAX parser. Element and attribute names
// arrive as "namespace-uri|local-name" (just the local name when unqualified).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "zip_entries.hpp"

namespace tavro::formats::detail {

// Expat's attribute list: name, value, name, value, ..., null.
using XmlAttributes = const char**;

class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void startElement(std::string_view name, XmlAttributes attributes) = 0;
  virtual void endElement(std::string_view name) = 0;
  virtual void characters(std::string_view) {}
  // Set to end the parse with this message.
  std::optional<std::string> failureText;
  // Set to stop parsing early without a failure (everything needed has been read).
  bool done = false;
};

std::optional<std::string> parseXmlEntry(ZipEntries& archive, std::string_view entry,
                                         XmlHandler& handler);
// The same over text in memory (tests and small parts).
std::optional<std::string> parseXmlText(std::string_view text, XmlHandler& handler);

std::string_view localName(std::string_view name);
// Value of the attribute with this exact (qualified) name, or of the first whose local name
// matches when `name` has no "|".
std::optional<std::string_view> attribute(XmlAttributes attributes, std::string_view name);

}  // namespace tavro::formats::detail
