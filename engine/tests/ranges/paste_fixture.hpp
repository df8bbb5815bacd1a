// A workbook with a calculation engine, and short ways to read and write its cells.
#pragma once

#include <string>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/model/json_text.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::ranges::testing {

struct Book {
  model::WorkbookModel model;
  calc::CalculationEngine engine{&model};
  std::string sheet = model.activeSheetId();

  void set(int row, int col, model::JsonValue raw) { model.setRaw(sheet, row, col, raw); }
  void setStyled(int row, int col, model::JsonValue raw, const std::string& styleJson) {
    model.setRaw(sheet, row, col, raw);
    auto style = model::parseJson(styleJson);
    model.applyStyle(sheet, model::Range{row, row, col, col}, style->asObject());
  }
  // The stored record as JSON text, "" for no cell.
  std::string cell(int row, int col, const std::string& sheetId = {}) const {
    auto c = model.getCell(sheetId.empty() ? sheet : sheetId, row, col);
    return c ? model::writeJson(*c, false) : std::string();
  }
  std::string formula(int row, int col) const {
    auto c = model.getCell(sheet, row, col);
    const model::JsonValue* f = c ? c->get("f") : nullptr;
    return f && f->isString() ? f->asString() : std::string();
  }
};

}  // namespace tavro::ranges::testing
