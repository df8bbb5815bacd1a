/*
 * Evaluates a range and turns the zeros that stand for empty cells back into blanks, so a stored
 * or calculated 0 stays distinct from nothing.
 */
#include "range_support.hpp"

namespace tavro::ranges {

std::vector<Value> calculatedValues(const model::WorkbookModel& model,
                                    calc::CalculationEngine& engine, const std::string& sheetId,
                                    const model::Range& range) {
  std::vector<Value> values = engine.evaluateRange(sheetId, range);
  // Forces one value per cell, which the index arithmetic below relies on.
  values.resize(static_cast<std::size_t>(range.cellCount()));
  const model::Sheet* sheet = model.sheetById(sheetId);
  if (!sheet) return values;
  const int width = range.maxCol - range.minCol + 1;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double* d = std::get_if<double>(&values[i]);
    if (!d || *d != 0) continue;
    // Values run row by row: with minRow 2, minCol 3 and width 4, index 6 is row 3, column 5.
    const int row = range.minRow + static_cast<int>(i / static_cast<std::size_t>(width));
    const int col = range.minCol + static_cast<int>(i % static_cast<std::size_t>(width));
    const model::Cell* cell = sheet->cells.find(row, col);
    if (cell && (cell->formula || cell->kind != model::ValueKind::None)) continue;
    // An empty cell may still show a spilled value; otherwise it is blank, not 0.
    const auto spill = engine.spillInfoAt(sheetId, row, col);
    values[i] = spill ? spill->value : Value(Blank{});
  }
  return values;
}

}  // namespace tavro::ranges
