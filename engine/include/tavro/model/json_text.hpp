// JSON text in and out for plain records. Writing follows JSON.stringify exactly (two-space
// indentation when pretty, numbers as JavaScript prints them); reading never throws.
#pragma once

#include <cstddef>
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

// Receives the triples of sheets[i].cells one at a time while a workbook document is read, so
// that a million cells never exist as a tree. `reset` is called when a repeated "cells" key
// (or a repeated "sheets" key, with index -1) replaces what was streamed before.
struct CellStreamSink {
  std::function<void(std::size_t sheetIndex, JsonValue&& triple)> triple;
  std::function<void(long sheetIndex)> reset;
};

std::optional<JsonValue> parseWorkbookJson(std::string_view text, const CellStreamSink& sink,
                                           JsonErrorPosition* where = nullptr);

std::string writeJson(const JsonValue& value, bool pretty);
void appendJson(std::string& out, const JsonValue& value, bool pretty, int depth = 0);
void appendJsonString(std::string& out, std::string_view text);
void appendJsonNumber(std::string& out, double value);

}  // namespace tavro::model
