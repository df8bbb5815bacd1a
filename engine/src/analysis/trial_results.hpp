// What the what-if tools read back from a trial copy and check there before anything is written.
#pragma once

#include <optional>

#include "tavro/analysis/cell_trials.hpp"
#include "tavro/model/json_value.hpp"
#include "tavro/value.hpp"

namespace tavro::analysis {

inline constexpr const char* kBadCellText = "A cell reference lies outside the workbook.";

// Resolves the sheet of a reference (empty: the command's sheet) and checks that it lies on an
// existing sheet.
bool placeCell(const model::WorkbookModel& model, const std::string& sheet, CellRef& cell);

// A single-cell result as a table writes it; nothing for errors and larger arrays.
std::optional<model::JsonValue> scalarOf(const Value& v);

// Whether a "stop" data-validation rule at the cell refuses the value, judged on the copy as it
// stands (rules with formulas read the copy's other cells).
bool stopRuleRefuses(CellTrials& trials, const CellRef& cell, const model::JsonValue& value);

}  // namespace tavro::analysis
