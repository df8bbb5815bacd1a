/*
 * Finds a search text within cell text and reports each hit as byte offsets into the original
 * text. The constructor folds the needle once; prepare folds each text into buffers held by the
 * matcher, and spans searches those and maps hits back. Because these const methods overwrite
 * shared buffers, one matcher must not be used by two threads at once.
 */
#include "text_match.hpp"

#include "tavro/text_case.hpp"

namespace tavro::ranges {

namespace {

bool wordByte(char c) {
  // Plain char may be signed, which would make the 0x80 test fail for non-ASCII bytes.
  const auto u = static_cast<unsigned char>(c);
  // Bytes of non-ASCII characters count as letters: most of them are.
  return u >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         c == '_';
}

// A stray continuation byte gives 1, so the caller's loop still advances on malformed UTF-8.
std::size_t sequenceLength(unsigned char b) {
  if (b >= 0xF0) return 4;
  if (b >= 0xE0) return 3;
  if (b >= 0xC0) return 2;
  return 1;
}

}  // namespace

TextMatcher::TextMatcher(const FindOptions& options)
    : options_(options), needle_(options.matchCase ? options.text : toLowerText(options.text)) {
  // One other character is enough to clear the flag: "1e5" leaves it as it was, "12a" clears it.
  for (char c : needle_)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
      numeric_ = false;
}

void TextMatcher::prepare(std::string_view text) const {
  // While this is true origin_ is not consulted, so it may hold entries from an earlier text.
  identity_ = true;
  if (options_.matchCase) {
    folded_.assign(text);
    return;
  }
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  folded_.assign(text);
  if (ascii) {
    for (char& c : folded_)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return;
  }
  // Lower-casing may change a character's length: keep where each byte came from.
  identity_ = false;
  folded_.clear();
  origin_.clear();
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n =
        std::min(sequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
    const std::string lower = toLowerText(text.substr(i, n));
    folded_ += lower;
    // If a 2-byte character lowers to 3 bytes and "a" follows, origin_ becomes 0, 0, 0, 2, and the
    // closing entry adds 3.
    origin_.insert(origin_.end(), lower.size(), i);
    i += n;
  }
  // A match that ends at the end of the folded text looks up one position past its last byte.
  origin_.push_back(text.size());
}

std::vector<std::pair<std::size_t, std::size_t>> TextMatcher::spans(std::string_view text) const {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  if (needle_.empty()) return out;
  prepare(text);
  const std::string_view hay = folded_;
  const auto original = [&](std::size_t at) { return identity_ ? at : origin_[at]; };
  if (options_.wholeCell) {
    if (hay == needle_) out.emplace_back(0, text.size());
    return out;
  }
  for (std::size_t at = hay.find(needle_); at != std::string_view::npos;) {
    const std::size_t end = at + needle_.size();
    const bool whole = !options_.wholeWords || ((at == 0 || !wordByte(hay[at - 1])) &&
                                                (end == hay.size() || !wordByte(hay[end])));
    if (whole) {
      out.emplace_back(original(at), original(end));
      // Hits do not overlap: "aa" in "aaaa" gives 0-2 and 2-4. A rejected hit moves on by one byte
      // only, so a later one that overlaps it is still tried.
      at = hay.find(needle_, end);
    } else {
      at = hay.find(needle_, at + 1);
    }
  }
  return out;
}

bool TextMatcher::matches(std::string_view text) const {
  if (needle_.empty()) return false;
  if (!options_.wholeWords && !options_.wholeCell) {
    if (text.size() < needle_.size()) return false;
    prepare(text);
    return folded_.find(needle_) != std::string::npos;
  }
  return !spans(text).empty();
}

}  // namespace tavro::ranges
