/*
 * Escapes text for XML and builds OpenDocument paragraphs from it. Attribute and element text
 * share one escaping routine that differs only in how it treats tabs and line ends. Control
 * characters it leaves out are added to a thread-local counter, which a DroppedCharacters object
 * reads for the span of its life. A paragraph is cut into line breaks, tabs, runs of spaces and
 * plain stretches, and only the last go through the escaping.
 */
#include "document/xml_text.hpp"

namespace tavro::document {
namespace {

thread_local std::size_t tDropped = 0;

// The unsigned parameter keeps bytes from 0x80 up, which make up UTF-8 sequences, above the limit.
bool dropped(unsigned char c) {
  return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

}  // namespace

namespace {

// Entities for the special characters; in attributes, tabs and line ends as character
// references too, since attribute normalisation would turn them into spaces.
void appendEscaped(std::string& out, std::string_view text, bool attribute) {
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '\t':
      case '\n':
      case '\r':
        if (attribute) {
          // A tab becomes &#9; and a line feed &#10;.
          out += "&#";
          out += std::to_string(c);
          out += ';';
        } else {
          out += ch;
        }
        break;
      default:
        if (!dropped(c))
          out += ch;
        else
          ++tDropped;
    }
  }
}

}  // namespace

DroppedCharacters::DroppedCharacters() : saved_(tDropped) {
  tDropped = 0;
}
DroppedCharacters::~DroppedCharacters() {
  // Adds the outer count back, so counters can nest: with 2 dropped before an inner counter that
  // sees 3, the outer one reads 5 afterwards.
  tDropped += saved_;
}
std::size_t DroppedCharacters::count() const {
  return tDropped;
}

void appendXmlAttribute(std::string& out, std::string_view text) {
  appendEscaped(out, text, true);
}

void appendXmlText(std::string& out, std::string_view text) {
  appendEscaped(out, text, false);
}

void appendOdsParagraph(std::string& out, std::string_view text) {
  out += "<text:p>";
  std::size_t i = 0;
  bool afterSpace = true;  // a space at the start of a paragraph is collapsed too
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      out += "<text:line-break/>";
      // A carriage return with its line feed is one break, not two.
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      afterSpace = true;
      continue;
    }
    if (c == '\t') {
      out += "<text:tab/>";
      ++i;
      afterSpace = false;
      continue;
    }
    if (c == ' ') {
      std::size_t run = 0;
      while (i + run < text.size() && text[i + run] == ' ') ++run;
      // One real space is kept where it would survive collapsing, and the element carries the
      // rest: three spaces after a letter give a space and a count of 2, but at the start of a
      // line a count of 3.
      std::size_t kept = 0;
      if (!afterSpace) {
        out += ' ';
        kept = 1;
      }
      if (run > kept) {
        out += "<text:s text:c=\"";
        out += std::to_string(run - kept);
        out += "\"/>";
      }
      i += run;
      afterSpace = false;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t' && text[j] != '\r' &&
           text[j] != '\n') {
      ++j;
    }
    appendXmlText(out, text.substr(i, j - i));
    i = j;
    afterSpace = false;
  }
  out += "</text:p>";
}

}  // namespace tavro::document
