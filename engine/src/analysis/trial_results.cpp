/*
 * Resolves cell references against a workbook, turns calculated values into the JSON scalars a
 * results table holds, and tests a value against a cell's stop rule.
 */
#include "analysis/trial_results.hpp"

#include <cmath>

#include "tavro/ranges/validation_check.hpp"

namespace tavro::analysis {

bool placeCell(const model::WorkbookModel& model, const std::string& sheet, CellRef& cell) {
  // The sheet is filled in even when the check below then fails.
  if (cell.sheet.empty()) cell.sheet = sheet;
  return model.sheetById(cell.sheet) != nullptr && cell.row >= 0 && cell.col >= 0 &&
         cell.row < kMaxRows && cell.col < kMaxCols;
}

std::optional<model::JsonValue> scalarOf(const Value& v) {
  if (const double* d = std::get_if<double>(&v))
    return std::isfinite(*d) ? std::optional(model::JsonValue(*d)) : std::nullopt;
  if (const bool* b = std::get_if<bool>(&v)) return model::JsonValue(*b);
  if (const std::string* s = std::get_if<std::string>(&v)) return model::JsonValue(*s);
  // Tested after text, so an empty string stays text and does not become 0.
  if (isBlank(v)) return model::JsonValue(0.0);
  // A 1 by 1 array counts as the value inside it; a 1 by 2 array gives nothing.
  if (const ArrayPtr* a = std::get_if<ArrayPtr>(&v))
    if (*a && (*a)->rows == 1 && (*a)->cols == 1) return scalarOf((*a)->values[0]);
  return std::nullopt;
}

bool stopRuleRefuses(CellTrials& trials, const CellRef& cell, const model::JsonValue& value) {
  const model::Sheet* sheet = trials.model().sheetById(cell.sheet);
  if (!sheet) return false;
  const model::JsonValue* rule = ranges::validationRuleAt(*sheet, cell.row, cell.col);
  // Without a rule, or with a milder alert style, no value is refused.
  if (!rule || ranges::refusalOf(*rule).style != ranges::AlertStyle::Stop) return false;
  return !ranges::inputPasses(trials.model(), trials.engine(), cell.sheet, cell.row, cell.col,
                              *rule, value);
}

}  // namespace tavro::analysis
