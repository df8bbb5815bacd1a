// Builds JsonValue trees from reading events, streaming the triples of sheets[i].cells to a sink.
// Both readers drive it (the quick reader and the library's), so the tree, the streamed cells
// and the refusals are the same whichever read the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tavro/model/json_text.hpp"

namespace tavro::model::detail {

// Keeps one Frame for each open container, innermost last. open() pushes, finish() hands a
// completed value to the frame below it, and the value that completes with an empty stack becomes
// the result. With a sink, roles worked out on opening mark the path from the root to the cells.
class TreeBuilder {
 public:
  enum class Role { Plain, RootObject, SheetsArray, SheetObject, CellsArray, Triple };

  explicit TreeBuilder(const CellStreamSink* sink) : sink_(sink) {}

  bool null() { return finish(JsonValue(nullptr)); }
  bool boolean(bool b) { return finish(JsonValue(b)); }
  bool number(double d) { return finish(JsonValue(d)); }
  bool string(std::string& s) { return finish(JsonValue(std::move(s))); }

  bool startObject() { return open(JsonValue(JsonObject{}), true); }
  bool startArray() { return open(JsonValue(JsonArray{}), false); }

  // Called inside an open object and before its value: the key waits in the frame until finish()
  // attaches that value.
  bool key(std::string& k) {
    Frame& f = stack_.back();
    if (sink_ && f.role == Role::RootObject && k == "sheets") {
      // A repeated "sheets" key: triples of the earlier list have already gone to the sink, so it
      // is told to drop them; -1 stands for all sheets, an index for one.
      if (f.sawSpecialKey && sink_->reset) sink_->reset(-1);
      f.sawSpecialKey = true;
    } else if (sink_ && f.role == Role::SheetObject && k == "cells") {
      if (f.sawSpecialKey && sink_->reset) sink_->reset(static_cast<long>(f.sheetIndex));
      f.sawSpecialKey = true;
    }
    f.key = std::move(k);
    return true;
  }

  bool endObject() {
    Frame f = std::move(stack_.back());
    stack_.pop_back();
    // Members were appended unchecked in finish(), so the object is completed here before its
    // parent receives it.
    f.value.asObject().finishParsed();
    return finish(std::move(f.value));
  }
  bool endArray() {
    Frame f = std::move(stack_.back());
    stack_.pop_back();
    return finish(std::move(f.value));
  }

  void fail(std::size_t at) {
    failed_ = true;
    errorAt_ = at;
  }

  // Bytes read when reading stopped (the reader's own count; 0 when it stopped elsewhere).
  [[nodiscard]] std::size_t errorAt() const { return errorAt_; }

  // The sheet whose cell list the next value belongs to, when it does.
  [[nodiscard]] std::optional<std::size_t> cellListSheet() const {
    if (stack_.empty() || stack_.back().role != Role::CellsArray) return std::nullopt;
    return stack_.back().sheetIndex;
  }

  std::optional<JsonValue> take() {
    // Nothing after a failure, nor before the outermost value has closed.
    if (failed_ || !done_) return std::nullopt;
    return std::move(result_);
  }

 private:
  struct Frame {
    JsonValue value;
    std::string key;
    Role role = Role::Plain;
    std::size_t sheetIndex = 0;
    std::size_t children = 0;
    bool sawSpecialKey = false;
  };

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
          // The parent counts its finished elements, so the third element of "sheets" gets index
          // 2, even if an earlier element was not an object.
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
    // Pushed last, because parent refers into stack_ and growing the vector would invalidate it.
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
    // Elements of a cell list go to the sink instead of the tree, so the "cells" array in the
    // result stays empty. This holds for any element, not only arrays.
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

}  // namespace tavro::model::detail
