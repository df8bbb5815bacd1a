// JSON text in and out for plain records. Writing follows JSON.stringify exactly (two-space
// indentation when pretty, numbers as JavaScript prints them); reading never throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tavro/model/json_value.hpp"

namespace tavro::model {

// Deeper nesting is refused by the reader, so that no recursive walk can exhaust the stack.
inline constexpr std::size_t kMaxJsonDepth = 256;

// Where reading stopped in a text that is not JSON: 1-based line and column (in characters).
struct JsonErrorPosition {
  std::size_t line = 0;
  std::size_t column = 0;
};

std::optional<JsonValue> parseJson(std::string_view text, JsonErrorPosition* where = nullptr);

// A triple [row, col, record] whose record is {"v": value}, {"f": text} or both (in either
// order), read without building its tree. Texts point into the document or into the reader's
// buffer: valid only during the call that receives them.
struct StreamedCell {
  enum class Kind : std::uint8_t { Absent, Number, Text, True, False, Null };
  double row = 0;
  double col = 0;
  Kind kind = Kind::Absent;
  double number = 0;
  std::string_view text;
  bool hasFormula = false;
  bool formulaFirst = false;
  std::string_view formula;
};

// Receives the triples of sheets[i].cells one at a time while a workbook document is read, so
// that a million cells never exist as a tree. `reset` is called when a repeated "cells" key
// (or a repeated "sheets" key, with index -1) replaces what was streamed before. With `cell`
// set, the quick reader hands plain triples there instead of to `triple`.
struct CellStreamSink {
  std::function<void(std::size_t sheetIndex, JsonValue&& triple)> triple;
  std::function<void(long sheetIndex)> reset;
  std::function<void(std::size_t sheetIndex, const StreamedCell& cell)> cell;
};

// The library's reader: exact error positions; the quick reader's fallback.
std::optional<JsonValue> parseWorkbookJson(std::string_view text, const CellStreamSink& sink,
                                           JsonErrorPosition* where = nullptr);
std::optional<JsonValue> parseJsonWithLibrary(std::string_view text,
                                              JsonErrorPosition* where = nullptr);

// One pass over the text with no library in between; nothing when it refuses, which it does for
// every text that is not JSON and for the few it does not read itself (a leading byte-order
// mark). What it accepts reads as the library would read it. After a refusal the sink may have
// seen part of the document: read it again, with the library, into a fresh receiver.
std::optional<JsonValue> readWorkbookJsonQuick(std::string_view text, const CellStreamSink& sink);

std::string writeJson(const JsonValue& value, bool pretty);
void appendJson(std::string& out, const JsonValue& value, bool pretty, int depth = 0);
void appendJsonString(std::string& out, std::string_view text);
void appendJsonNumber(std::string& out, double value);

}  // namespace tavro::model
