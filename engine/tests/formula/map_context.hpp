/*
 * Declares an evaluation context whose state is open to the tests: they fill cells and names,
 * choose the current cell and sheet, and run formulas through eval. During evaluation the
 * overrides answer from that same state.
 */
#pragma once
// A small workbook for formula tests: sheets of stored values and formulas, defined names.

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tavro/eval_context.hpp"
#include "tavro/formula.hpp"
#include "tavro/text_case.hpp"

namespace tavro::testing {

class MapContext : public EvalContext {
 public:
  // An empty formula marks a plain value; raw reads rely on this to tell the two apart.
  struct Cell {
    Value value;
    std::string formula;
  };

  // The order matters: sheet positions and the sheets inside a run follow it.
  std::vector<std::string> sheets{"Sheet1", "Sheet2", "Sheet3"};
  // The sheet part of the key is lower case, so code that writes here directly must lower it too.
  std::map<std::tuple<std::string, int32_t, int32_t>, Cell> cells;
  std::map<std::string, std::string> nameFormulas;  // upper-case name -> formula text
  std::map<std::string, Value> nameValues;          // upper-case name -> value (ranges)
  std::optional<CellPoint> here;
  // Stands in wherever a lookup gets an empty sheet name.
  std::string sheet = "Sheet1";
  // Counts calls on this object only; setFormula evaluates in a copy and leaves it unchanged.
  int volatileMarks = 0;

  void set(const std::string& a1, Value v, const std::string& sheetName = "Sheet1");
  void setFormula(const std::string& a1, const std::string& formula,
                  const std::string& sheetName = "Sheet1");
  Value eval(const std::string& formula) { return evaluateFormula(formula, *this); }

  std::optional<CellPoint> currentCell() const override { return here; }
  std::string_view currentSheetName() const override { return sheet; }
  Value getCellValue(int32_t row, int32_t col, std::string_view sheetName) override;
  RawCell getCellRaw(int32_t row, int32_t col, std::string_view sheetName) override;
  RangeRead getRangeValues(const RangeRef& range, bool preserveEmptyText) override;
  RangeRead getDenseRangeValues(const RangeRef& range, bool distinguishBlank) override;
  RangeRef usedPart(const RangeRef& whole) override;
  void markVolatile() override { ++volatileMarks; }
  std::optional<Value> resolveName(std::string_view upperName) override;
  std::optional<int> sheetPosition(std::string_view sheetName) override;
  int sheetCount() override { return int(sheets.size()); }

 private:
  std::vector<std::string> resolveSheets(std::string_view name) const;
  std::string key(std::string_view name) const;
};

}  // namespace tavro::testing
