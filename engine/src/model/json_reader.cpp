// The only translation unit that includes the JSON library: it is costly to compile.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tavro/model/json_text.hpp"

#include <nlohmann/json.hpp>

namespace tavro::model {

namespace {

enum class Role { Plain, RootObject, SheetsArray, SheetObject, CellsArray, Triple };

struct Frame {
  JsonValue value;
  std::string key;
  Role role = Role::Plain;
  std::size_t sheetIndex = 0;
  std::size_t children = 0;
  bool sawSpecialKey = false;
};

class TreeBuilder {
 public:
  using json = nlohmann::json;

  explicit TreeBuilder(const CellStreamSink* sink) : sink_(sink) {}

  bool null() { return finish(JsonValue(nullptr)); }
  bool boolean(bool b) { return finish(JsonValue(b)); }
  bool number_integer(json::number_integer_t n) {
    return finish(JsonValue(static_cast<double>(n)));
  }
  bool number_unsigned(json::number_unsigned_t n) {
    return finish(JsonValue(static_cast<double>(n)));
  }
  bool number_float(json::number_float_t d, const std::string& /*text*/) {
    return finish(JsonValue(static_cast<double>(d)));
  }
  bool string(std::string& s) { return finish(JsonValue(std::move(s))); }
  bool binary(json::binary_t& /*b*/) { return false; }

  bool start_object(std::size_t /*n*/) { return open(JsonValue(JsonObject{}), true); }
  bool start_array(std::size_t /*n*/) { return open(JsonValue(JsonArray{}), false); }

  bool key(std::string& k) {
    Frame& f = stack_.back();
    if (sink_ && f.role == Role::RootObject && k == "sheets") {
      if (f.sawSpecialKey && sink_->reset) sink_->reset(-1);
      f.sawSpecialKey = true;
    } else if (sink_ && f.role == Role::SheetObject && k == "cells") {
      if (f.sawSpecialKey && sink_->reset) sink_->reset(static_cast<long>(f.sheetIndex));
      f.sawSpecialKey = true;
    }
    f.key = std::move(k);
    return true;
  }

  bool end_object() {
    Frame f = std::move(stack_.back());
    stack_.pop_back();
    f.value.asObject().finishParsed();
    return finish(std::move(f.value));
  }
  bool end_array() {
    Frame f = std::move(stack_.back());
    stack_.pop_back();
    return finish(std::move(f.value));
  }

  bool parse_error(std::size_t pos, const std::string& /*token*/,
                   const nlohmann::detail::exception& /*ex*/) {
    failed_ = true;
    errorAt_ = pos;
    return false;
  }

  // Bytes read when reading stopped (the reader's own count; 0 when it stopped elsewhere).
  [[nodiscard]] std::size_t errorAt() const { return errorAt_; }

  std::optional<JsonValue> take() {
    if (failed_ || !done_) return std::nullopt;
    return std::move(result_);
  }

 private:
  bool open(JsonValue container, bool isObject) {
    if (stack_.size() >= kMaxJsonDepth) return false;
    Frame f;
    f.value = std::move(container);
    if (sink_) {
      if (stack_.empty()) {
        if (isObject) f.role = Role::RootObject;
      } else {
        const Frame& parent = stack_.back();
        if (parent.role == Role::RootObject && !isObject && parent.key == "sheets") {
          f.role = Role::SheetsArray;
        } else if (parent.role == Role::SheetsArray && isObject) {
          f.role = Role::SheetObject;
          f.sheetIndex = parent.children;
        } else if (parent.role == Role::SheetObject && !isObject && parent.key == "cells") {
          f.role = Role::CellsArray;
          f.sheetIndex = parent.sheetIndex;
        } else if (parent.role == Role::CellsArray && !isObject) {
          // [row, col, record]: one allocation instead of three growing steps.
          f.role = Role::Triple;
          f.value.asArray().reserve(3);
        } else if (parent.role == Role::Triple && isObject) {
          f.value.asObject().reserve(2);
        }
      }
    }
    stack_.push_back(std::move(f));
    return true;
  }

  bool finish(JsonValue v) {
    if (stack_.empty()) {
      result_ = std::move(v);
      done_ = true;
      return true;
    }
    Frame& parent = stack_.back();
    ++parent.children;
    if (parent.role == Role::CellsArray) {
      if (sink_->triple) sink_->triple(parent.sheetIndex, std::move(v));
      return true;
    }
    if (parent.value.isArray()) {
      parent.value.asArray().push_back(std::move(v));
    } else {
      parent.value.asObject().appendUnchecked(std::move(parent.key), std::move(v));
      parent.key.clear();
    }
    return true;
  }

  const CellStreamSink* sink_;
  std::vector<Frame> stack_;
  JsonValue result_;
  bool done_ = false;
  bool failed_ = false;
  std::size_t errorAt_ = 0;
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
  TreeBuilder builder(sink);
  const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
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
  return parseWith(text, nullptr, where);
}

std::optional<JsonValue> parseWorkbookJson(std::string_view text, const CellStreamSink& sink,
                                           JsonErrorPosition* where) {
  return parseWith(text, &sink, where);
}

}  // namespace tavro::model
