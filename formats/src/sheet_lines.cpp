/*
 * Turns the line sizes, hidden lines, merges, frozen panes and view flags gathered for one sheet
 * into keys of its JSON record. Two local helpers build the plain lists, and writeInto sets a key
 * only where there is something to record, so a reader of the record must take a missing key as
 * the default. The collected data is read and not changed.
 */
#include "sheet_lines.hpp"

#include <cmath>

namespace tavro::formats::detail {
namespace {

using tavro::model::JsonArray;
using tavro::model::JsonObject;
using tavro::model::JsonValue;

JsonValue pairs(const std::vector<std::pair<std::uint64_t, double>>& list) {
  JsonArray out;
  out.reserve(list.size());
  for (const auto& [index, size] : list) {
    JsonArray pair;
    pair.emplace_back(static_cast<std::int64_t>(index));
    // Sizes are stored with two decimals: 64.2857 becomes 6428.57, rounds to 6429 and is kept as
    // 64.29.
    pair.emplace_back(std::round(size * 100) / 100);
    out.emplace_back(std::move(pair));
  }
  return JsonValue(std::move(out));
}

JsonValue indices(const std::vector<std::uint64_t>& list) {
  JsonArray out;
  out.reserve(list.size());
  for (auto i : list) out.emplace_back(static_cast<std::int64_t>(i));
  return JsonValue(std::move(out));
}

}  // namespace

void SheetLines::writeInto(JsonObject& sheet) const {
  if (!colWidths.empty()) sheet.set("colWidths", pairs(colWidths));
  if (!rowHeights.empty()) sheet.set("rowHeights", pairs(rowHeights));
  if (!hiddenCols.empty()) sheet.set("hiddenCols", indices(hiddenCols));
  if (!hiddenRows.empty()) sheet.set("hiddenRows", indices(hiddenRows));
  if (!merges.empty()) {
    JsonArray list;
    list.reserve(merges.size());
    for (const auto& m : merges) {
      JsonObject r;
      r.set("minRow", JsonValue(static_cast<std::int64_t>(m[0])));
      r.set("maxRow", JsonValue(static_cast<std::int64_t>(m[1])));
      r.set("minCol", JsonValue(static_cast<std::int64_t>(m[2])));
      r.set("maxCol", JsonValue(static_cast<std::int64_t>(m[3])));
      list.emplace_back(std::move(r));
    }
    sheet.set("merges", JsonValue(std::move(list)));
  }
  // One frozen direction is enough for the record, and the other is then written as 0.
  if (freezeRows > 0 || freezeCols > 0) {
    JsonObject f;
    f.set("rows", JsonValue(static_cast<std::int64_t>(freezeRows)));
    f.set("cols", JsonValue(static_cast<std::int64_t>(freezeCols)));
    sheet.set("freeze", JsonValue(std::move(f)));
  }
  if (hideGrid) sheet.set("showGridlines", JsonValue(false));
  if (!tabColor.empty()) sheet.set("tabColor", JsonValue(tabColor));
}

}  // namespace tavro::formats::detail
