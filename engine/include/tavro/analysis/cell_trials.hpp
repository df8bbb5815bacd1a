// Trials on a copy of the workbook: numbers written into input cells, formula results read
// back, with the copy's own calculation engine recalculating only what depends on the inputs.
// The caller's workbook is never touched; the what-if tools write only an accepted result.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/model/json_value.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/value.hpp"

namespace tavro::analysis {

struct CellRef {
  std::string sheet;  // sheet id; empty means the command's sheet
  int row = 0;
  int col = 0;
};

class CellTrials {
 public:
  explicit CellTrials(const model::WorkbookModel& source);
  // A copy that also owns its sheet records (their cells stay shared): copies used on other
  // threads at once must not share a sheet, whose cell store keeps a cache of recent reads.
  CellTrials(const model::WorkbookModel& source, bool ownSheets);
  CellTrials(const CellTrials&) = delete;
  CellTrials& operator=(const CellTrials&) = delete;

  // The cell's value as a number; NaN for anything else (text, logical, error, array, blank
  // counts as 0 only where the caller says so).
  double number(const CellRef& cell);
  Value value(const CellRef& cell);
  // Writes one input as typed input is stored (a number, a text, a logical, or null to clear).
  bool write(const CellRef& cell, const model::JsonValue& raw);
  bool writeNumber(const CellRef& cell, double value);
  // Stores a result as a value (a text stays a text), as an accepted table is written.
  bool writeValue(const CellRef& cell, const model::JsonValue& value);
  void clear(std::string_view sheet, const model::Range& range);
  [[nodiscard]] const model::WorkbookModel& model() const { return *copy_; }
  [[nodiscard]] calc::CalculationEngine& engine() { return *engine_; }

 private:
  std::unique_ptr<model::WorkbookModel> copy_;
  std::unique_ptr<calc::CalculationEngine> engine_;
};

}  // namespace tavro::analysis
