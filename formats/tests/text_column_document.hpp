// A workbook document of one sheet whose column A holds the given texts, one per row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tavro/model/json_value.hpp"

namespace tavro::formats::testing {

// Builds {"sheets":[{"name":"Texts","cells":[...]}]}, with one [row, column, record] entry per
// text. An empty list still gives a sheet, with an empty cells array.
inline tavro::model::JsonValue textColumnDocument(const std::vector<std::string>& texts) {
  using tavro::model::JsonArray;
  using tavro::model::JsonObject;
  using tavro::model::JsonValue;
  JsonArray cells;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    JsonObject record;
    record.set("v", JsonValue(texts[i]));
    JsonArray triple;
    // Rows count from zero and follow the list order, so texts[2] becomes [2,0,{"v":...}], which
    // is cell A3.
    triple.emplace_back(static_cast<std::int64_t>(i));
    triple.emplace_back(std::int64_t{0});
    triple.emplace_back(std::move(record));
    cells.emplace_back(std::move(triple));
  }
  JsonObject sheet;
  sheet.set("name", JsonValue("Texts"));
  sheet.set("cells", JsonValue(std::move(cells)));
  JsonArray sheets;
  sheets.emplace_back(std::move(sheet));
  JsonObject doc;
  doc.set("sheets", JsonValue(std::move(sheets)));
  return JsonValue(std::move(doc));
}

}  // namespace tavro::formats::testing
