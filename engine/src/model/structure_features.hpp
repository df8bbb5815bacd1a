#pragma once
// Sheet features after rows or columns of one sheet were inserted or deleted.

#include <string>
#include <string_view>
#include <vector>

#include "model/line_edit.hpp"
#include "tavro/model/sheet.hpp"

namespace tavro::model {

struct FeatureShift {
  const LineEdit& edit;
  const std::string& targetSheetId;   // the sheet whose lines changed
  const std::string& holdingSheetId;  // the sheet whose features are shifted
  const std::string& targetSheetName;
  const std::string& holdingSheetName;

  void apply(SheetFeatures& f) const;

 private:
  [[nodiscard]] bool own() const { return targetSheetId == holdingSheetId; }
  void lines(SheetFeatures& f) const;
  void filter(SheetFeatures& f) const;
  void tables(SheetFeatures& f) const;
  void charts(SheetFeatures& f) const;
  void sparklines(SheetFeatures& f) const;
  void pivots(SheetFeatures& f) const;
  void anchored(SheetFeatures& f) const;
  void solverAndScenarios(SheetFeatures& f) const;
  void pageLayout(SheetFeatures& f) const;
  // Formulas of conditional-format and validation rules, before their ranges move.
  void ruleFormulas(SheetFeatures& f) const;
  // Criteria keyed by absolute column index: moved, deleted columns dropped.
  [[nodiscard]] JsonValue shiftedCriteria(const JsonValue* criteria) const;
  void shiftAnchor(JsonValue& record, std::string_view key) const;
};

// Removes the chart series references into a deleted sheet (series and lists left empty go
// too); true when anything changed.
bool dropSeriesReferencesTo(std::vector<JsonValue>& charts, std::string_view sheetId);

}  // namespace tavro::model
