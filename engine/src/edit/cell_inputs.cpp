/*
 * Validates a whole block of cell inputs before writing the first one, so a refused call leaves
 * the model unchanged.
 */
#include "tavro/edit/cell_inputs.hpp"

#include <algorithm>

namespace tavro::edit {

Outcome<CellInputsWritten> setCellInputs(model::WorkbookModel& model, const CellInputs& inputs) {
  using R = Outcome<CellInputsWritten>;
  if (model.sheetById(inputs.sheet) == nullptr) return R::refused("The sheet does not exist.");
  std::size_t width = 0;
  long long count = 0;
  for (const auto& row : inputs.rows) {
    // Rows may differ in length: rows of 3 and 1 values give a width of 3 and a count of 4.
    width = std::max(width, row.size());
    count += static_cast<long long>(row.size());
    for (const model::JsonValue& v : row)
      if (v.isArray() || v.isObject()) return R::refused("A cell input must be a single value.");
  }
  // A block without cells succeeds with a count of zero, whatever its start position.
  if (inputs.rows.empty() || width == 0) return R::done(CellInputsWritten{0, {}});
  if (count > kMaxInputCells) return R::refused("Too many cells at once.");
  // The wider type keeps a large start row plus the block height from overflowing int.
  const long long lastRow = static_cast<long long>(inputs.row) + inputs.rows.size() - 1;
  const long long lastCol = static_cast<long long>(inputs.col) + width - 1;
  if (inputs.row < 0 || inputs.col < 0 || lastRow >= model::MAX_ROWS || lastCol >= model::MAX_COLS)
    return R::refused("The block does not fit on the sheet.");
  for (std::size_t r = 0; r < inputs.rows.size(); ++r)
    for (std::size_t c = 0; c < inputs.rows[r].size(); ++c)
      model.setRaw(inputs.sheet, inputs.row + static_cast<int>(r), inputs.col + static_cast<int>(c),
                   inputs.rows[r][c]);
  // The range spans the longest row, so with uneven rows it also covers positions that were not
  // written.
  return R::done(CellInputsWritten{count, model::Range{inputs.row, static_cast<int>(lastRow),
                                                       inputs.col, static_cast<int>(lastCol)}});
}

}  // namespace tavro::edit
