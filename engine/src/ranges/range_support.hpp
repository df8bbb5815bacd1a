// Checks shared by the range operations.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavro/model/sheet.hpp"

namespace tavro::ranges {

inline constexpr std::string_view kNoSheet = "The sheet does not exist.";
inline constexpr std::string_view kOutsideSheet = "The range does not fit on the sheet.";

// "Protected sheet: " and the sheet's name when it is protected and `action` is not allowed.
inline std::optional<std::string> protectionRefusal(const model::Sheet& sheet,
                                                    std::string_view action) {
  const model::SheetFeatures& f = *sheet.features;
  if (!f.isProtected) return std::nullopt;
  if (action != "editCells")
    if (const model::JsonValue* allow = f.protection.get("allow"))
      if (const model::JsonValue* ok = allow->get(action); ok && ok->isTrue()) return std::nullopt;
  return "Protected sheet: " + sheet.name;
}

// Merged ranges and Pivot Table outputs of the sheet, and its tables when asked.
inline std::vector<model::Range> structuredAreas(const model::Sheet& sheet, bool withTables) {
  std::vector<model::Range> out(sheet.features->merges.begin(), sheet.features->merges.end());
  for (const model::JsonValue& p : sheet.features->pivots)
    if (const model::JsonValue* r = p.get("outputRange"); r && r->isObject())
      out.push_back(model::normalizeRange(*r));
  if (withTables)
    for (const model::JsonValue& t : sheet.features->tables)
      if (const model::JsonValue* r = t.get("range"); r && r->isObject())
        out.push_back(model::normalizeRange(*r));
  return out;
}

inline bool rangeInsideSheet(const model::Range& r) {
  return r.minRow <= r.maxRow && r.minCol <= r.maxCol && model::insideSheet(r.minRow, r.minCol) &&
         model::insideSheet(r.maxRow, r.maxCol);
}

}  // namespace tavro::ranges

#include <vector>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::ranges {

// The calculated values of a rectangle, row by row, with empty cells as blanks (a range read
// gives them as 0, as a formula sees them).
std::vector<Value> calculatedValues(const model::WorkbookModel& model,
                                    calc::CalculationEngine& engine, const std::string& sheetId,
                                    const model::Range& range);

}  // namespace tavro::ranges
