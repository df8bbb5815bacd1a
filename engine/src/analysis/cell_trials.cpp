/*
 * Runs trials on a private copy of a workbook: values go into the copy, and cells are read back
 * through a calculation engine bound to that same copy. The source is only snapshotted at
 * construction.
 */
#include "tavro/analysis/cell_trials.hpp"

#include <cmath>
#include <limits>

#include "tavro/edit/cell_inputs.hpp"

namespace tavro::analysis {

CellTrials::CellTrials(const model::WorkbookModel& source)
    // The copy shares every block with the source until a trial writes into it.
    : copy_(std::make_unique<model::WorkbookModel>(source.snapshot())) {
  engine_ = std::make_unique<calc::CalculationEngine>(copy_.get());
}

Value CellTrials::value(const CellRef& cell) { return engine_->evaluateCell(cell.sheet, cell.row, cell.col); }

double CellTrials::number(const CellRef& cell) {
  // A blank, text, logical, error or non-finite result comes back as NaN, so the caller has one
  // test for "no usable number".
  const Value v = value(cell);
  if (const double* d = std::get_if<double>(&v)) return std::isfinite(*d) ? *d : std::numeric_limits<double>::quiet_NaN();
  return std::numeric_limits<double>::quiet_NaN();
}

CellTrials::CellTrials(const model::WorkbookModel& source, bool ownSheets) {
  model::WorkbookSnapshot snap = source.snapshot();
  // Each sheet object is duplicated here, so copies used on different threads do not write through
  // a shared one.
  if (ownSheets)
    for (auto& sheet : snap.state.sheets) sheet = std::make_shared<model::Sheet>(*sheet);
  copy_ = std::make_unique<model::WorkbookModel>(snap);
  // The engine takes a raw pointer to the copy, so the copy is made first.
  engine_ = std::make_unique<calc::CalculationEngine>(copy_.get());
}

bool CellTrials::write(const CellRef& cell, const model::JsonValue& raw) {
  return copy_->setRaw(cell.sheet, cell.row, cell.col, raw);
}

bool CellTrials::writeValue(const CellRef& cell, const model::JsonValue& value) {
  return edit::setStoredValue(*copy_, cell.sheet, cell.row, cell.col, value);
}

bool CellTrials::writeNumber(const CellRef& cell, double value) { return write(cell, model::JsonValue(value)); }

void CellTrials::clear(std::string_view sheet, const model::Range& range) { copy_->clearRange(sheet, range, false); }

}  // namespace tavro::analysis
