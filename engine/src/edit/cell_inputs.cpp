/*
 * Writes a block of inputs into a sheet, either as typed entries through setRaw or as plain stored
 * values. The whole block is checked before the first write, so a refused block changes nothing.
 */
#include "tavro/edit/cell_inputs.hpp"

#include <algorithm>

namespace tavro::edit {

bool setStoredValue(model::WorkbookModel& model, std::string_view sheet, int row, int col,
                    const model::JsonValue& value) {
  model::JsonObject record;
  if (const std::optional<model::JsonValue> old = model.getCell(sheet, row, col);
      old && old->isObject())
    record = old->asObject();
  // Only the formula, the array mark and the value go; the record's other keys stay. A null value
  // leaves the record without "v".
  record.erase("f");
  record.erase("array");
  record.erase("v");
  if (!value.isNull()) record.set("v", value);
  return model.setCellObject(sheet, row, col, model::JsonValue(std::move(record)));
}

Outcome<CellInputsWritten> setCellInputs(model::WorkbookModel& model, const CellInputs& inputs) {
  using R = Outcome<CellInputsWritten>;
  if (model.sheetById(inputs.sheet) == nullptr) return R::refused("The sheet does not exist.");
  std::size_t width = 0;
  long long count = 0;
  for (const auto& row : inputs.rows) {
    width = std::max(width, row.size());
    count += static_cast<long long>(row.size());
    for (const model::JsonValue& v : row)
      if (v.isArray() || v.isObject()) return R::refused("A cell input must be a single value.");
  }
  // An empty block succeeds with a count of 0 before its position is checked.
  if (inputs.rows.empty() || width == 0) return R::done(CellInputsWritten{0, {}});
  if (count > kMaxInputCells) return R::refused("Too many cells at once.");
  // Computed in 64 bits so that a large start cannot overflow int. Three rows from row 10 end at
  // row 12.
  const long long lastRow = static_cast<long long>(inputs.row) + inputs.rows.size() - 1;
  const long long lastCol = static_cast<long long>(inputs.col) + width - 1;
  if (inputs.row < 0 || inputs.col < 0 || lastRow >= model::MAX_ROWS || lastCol >= model::MAX_COLS)
    return R::refused("The block does not fit on the sheet.");
  // Rows may differ in length. Cells beyond the end of a short row are left alone, though the
  // returned range spans the widest row.
  for (std::size_t r = 0; r < inputs.rows.size(); ++r)
    for (std::size_t c = 0; c < inputs.rows[r].size(); ++c)
      if (inputs.values)
        setStoredValue(model, inputs.sheet, inputs.row + static_cast<int>(r),
                       inputs.col + static_cast<int>(c), inputs.rows[r][c]);
      else
        model.setRaw(inputs.sheet, inputs.row + static_cast<int>(r),
                     inputs.col + static_cast<int>(c), inputs.rows[r][c]);
  return R::done(CellInputsWritten{count, model::Range{inputs.row, static_cast<int>(lastRow),
                                                       inputs.col, static_cast<int>(lastCol)}});
}

}  // namespace tavro::edit
