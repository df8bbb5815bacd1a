// Shared, append-only storage behind compact cells: texts and formula texts are stored once,
// styles are interned, and cell records that do not fit the compact form live here whole.
// Append-only so that every snapshot of a workbook can keep pointing into the same pools.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tavro/model/json_value.hpp"

namespace tavro::model {

class StringPool {
 public:
  std::uint32_t intern(std::string_view text);
  // Interns many texts at once (ids[i] for texts[i]), fetching the slots ahead of the probes:
  // structural edits intern a rewritten text for nearly every formula of a sheet.
  void internAll(const std::vector<std::string>& texts, std::vector<std::uint32_t>& ids);
  [[nodiscard]] const std::string& text(std::uint32_t id) const { return texts_[id]; }
  [[nodiscard]] std::size_t size() const { return texts_.size(); }
  [[nodiscard]] std::size_t bytes() const { return bytes_; }

 private:
  // Open addressing over ids: a slot holds id + 1 (0 is free) and 32 bits of the text's hash,
  // so a probe reads the text only on a likely match and growing never rehashes texts.
  // Structural edits intern every rewritten formula, and a node-based map spent most of that
  // time in cache misses.
  struct Slot {
    std::uint32_t id1 = 0;
    std::uint32_t hash = 0;
  };
  void grow();
  std::uint32_t probe(std::string_view text, std::uint32_t hash);
  std::deque<std::string> texts_;
  std::vector<Slot> slots_;
  std::size_t bytes_ = 0;
};

class StylePool {
 public:
  StylePool();
  // 0 stands for "no style".
  std::uint32_t intern(const JsonObject& style);
  [[nodiscard]] const JsonObject& style(std::uint32_t id) const { return styles_[id]; }
  [[nodiscard]] std::size_t size() const { return styles_.size(); }

 private:
  std::deque<JsonObject> styles_;
  std::unordered_map<std::string, std::uint32_t> ids_;
};

struct CellPools {
  StringPool texts;
  StringPool formulas;
  StylePool styles;
  std::deque<JsonValue> rich;
  // Picture data of floating objects, stored once by id: object records carry only the id, so
  // history snapshots that copy a sheet's object list never copy picture bytes.
  StringPool pictures;
};

}  // namespace tavro::model
