// A workbook with a calculation engine over it, filled from rows of typed inputs.
#pragma once

#include <string>
#include <vector>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/model/json_text.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::ranges::testing {

// The engine is built from the address of model, and sheet is read from it. Members are
// initialised in declaration order, so model has to stay the first one.
struct Book {
  model::WorkbookModel model;
  calc::CalculationEngine engine{&model};
  std::string sheet = model.activeSheetId();

  void put(int row, int col, const model::JsonValue& raw) { model.setRaw(sheet, row, col, raw); }
  // The block's first value lands at (row, col), and its rows may differ in length. put() does not
  // tell the engine about a change, so one invalidation follows the whole block; a test that calls
  // put() afterwards has to invalidate again itself.
  void rows(int row, int col, const std::vector<std::vector<model::JsonValue>>& block) {
    for (std::size_t r = 0; r < block.size(); ++r)
      for (std::size_t c = 0; c < block[r].size(); ++c)
        put(row + static_cast<int>(r), col + static_cast<int>(c), block[r][c]);
    engine.invalidateAll();
  }
  // The stored raw text ("=…" for formulas), or "" for an empty cell.
  std::string raw(int row, int col) const {
    const auto cell = model.getCell(sheet, row, col);
    if (!cell) return {};
    // A formula wins over a value stored beside it. Numbers come back as JSON text, so 9 reads as
    // "9".
    if (const auto* f = cell->get("f"); f && f->isString()) return f->asString();
    if (const auto* v = cell->get("v")) {
      if (v->isString()) return v->asString();
      if (v->isNumber()) return model::writeJson(*v, false);
      if (v->isBool()) return v->asBool() ? "TRUE" : "FALSE";
    }
    return {};
  }
  // Both ends are included, so column(1, 0, 7) returns eight entries.
  std::vector<std::string> column(int col, int from, int to) const {
    std::vector<std::string> out;
    for (int r = from; r <= to; ++r) out.push_back(raw(r, col));
    return out;
  }
};

// Text that does not parse becomes null instead of failing the test.
inline model::JsonValue json(std::string_view text) {
  auto parsed = model::parseJson(text);
  return parsed ? *parsed : model::JsonValue(nullptr);
}

}  // namespace tavro::ranges::testing
