// The only translation unit that includes the JSON library: it is costly to compile.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tavro/model/json_text.hpp"

#include "model/json_quick_reader.hpp"
#include "model/json_tree_builder.hpp"

#include <nlohmann/json.hpp>

namespace tavro::model {

namespace {

// The library's reading events, handed to the tree builder.
class LibraryEvents {
 public:
  using json = nlohmann::json;

  explicit LibraryEvents(detail::TreeBuilder& builder) : b_(builder) {}

  bool null() { return b_.null(); }
  bool boolean(bool v) { return b_.boolean(v); }
  bool number_integer(json::number_integer_t n) { return b_.number(static_cast<double>(n)); }
  bool number_unsigned(json::number_unsigned_t n) { return b_.number(static_cast<double>(n)); }
  bool number_float(json::number_float_t d, const std::string& /*text*/) {
    return b_.number(static_cast<double>(d));
  }
  bool string(std::string& s) { return b_.string(s); }
  bool binary(json::binary_t& /*b*/) { return false; }
  bool start_object(std::size_t /*n*/) { return b_.startObject(); }
  bool start_array(std::size_t /*n*/) { return b_.startArray(); }
  bool key(std::string& k) { return b_.key(k); }
  bool end_object() { return b_.endObject(); }
  bool end_array() { return b_.endArray(); }
  bool parse_error(std::size_t pos, const std::string& /*token*/,
                   const nlohmann::detail::exception& /*ex*/) {
    b_.fail(pos);
    return false;
  }

 private:
  detail::TreeBuilder& b_;
};

// Line and column of the character at byte offset `at` (1-based); UTF-8 continuation bytes do
// not count as characters.
JsonErrorPosition positionOf(std::string_view text, std::size_t at) {
  JsonErrorPosition where{1, 1};
  const std::size_t end = std::min(at, text.size());
  for (std::size_t i = 0; i < end; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++where.line;
      where.column = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++where.column;
    }
  }
  return where;
}

std::optional<JsonValue> parseWith(std::string_view text, const CellStreamSink* sink,
                                   JsonErrorPosition* where) {
  detail::TreeBuilder builder(sink);
  LibraryEvents events(builder);
  const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &events);
  std::optional<JsonValue> value = ok ? builder.take() : std::nullopt;
  if (!value && where != nullptr) {
    // The reader counts the byte it stopped at; the position names that character. Refusals
    // that are not syntax (nesting too deep) stop where the last character was read.
    const std::size_t at = builder.errorAt();
    *where = positionOf(text, at > 0 ? at - 1 : text.size());
  }
  return value;
}

}  // namespace

std::optional<JsonValue> parseJson(std::string_view text, JsonErrorPosition* where) {
  {
    detail::TreeBuilder builder(nullptr);
    if (detail::readQuick(text, builder, nullptr)) return builder.take();
  }
  return parseWith(text, nullptr, where);
}

std::optional<JsonValue> parseJsonWithLibrary(std::string_view text, JsonErrorPosition* where) {
  return parseWith(text, nullptr, where);
}

std::optional<JsonValue> readWorkbookJsonQuick(std::string_view text, const CellStreamSink& sink) {
  detail::TreeBuilder builder(&sink);
  if (!detail::readQuick(text, builder, &sink)) return std::nullopt;
  return builder.take();
}

std::optional<JsonValue> parseWorkbookJson(std::string_view text, const CellStreamSink& sink,
                                           JsonErrorPosition* where) {
  return parseWith(text, &sink, where);
}

}  // namespace tavro::model
