// A sheet's lines and view as both readers collect them, written into the sheet record.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tavro/model/json_value.hpp"

namespace tavro::formats::detail {

struct SheetLines {
  // The sizes of the model's own default lines, which are not stored.
  static constexpr double kDefaultColPixels = 96;
  static constexpr double kDefaultRowPixels = 22;
  // A run of lines may reach the sheet's end; past this many the rest keep the default.
  static constexpr std::uint64_t kMaxLines = 16384;
  static constexpr std::size_t kMaxMerges = 65536;

  std::vector<std::pair<std::uint64_t, double>> colWidths, rowHeights;  // pixels
  std::vector<std::uint64_t> hiddenCols, hiddenRows;
  std::vector<std::array<std::uint64_t, 4>> merges;  // first row, last row, first col, last col
  std::uint64_t freezeRows = 0, freezeCols = 0;
  bool hideGrid = false;
  std::string tabColor;

  void writeInto(tavro::model::JsonObject& sheet) const;
};

}  // namespace tavro::formats::detail
