/*
 * Finds the positions of a sheet that show something, and gives the value and the text of each.
 * exportCells calculates the formulas to learn their spill areas and packs positions into sortable
 * integers; its result feeds shownValue, whose value goes to exportText. The stored flag carried
 * in ExportCell decides whether shownValue evaluates the cell or asks for the spill covering it.
 */
#include "document/export_cells.hpp"

#include <algorithm>
#include <cmath>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/coerce.hpp"
#include "tavro/model/sheet.hpp"
#include "tavro/number_format.hpp"

namespace tavro::document {

std::vector<ExportCell> exportCells(calc::CalculationEngine& engine, const model::Sheet& sheet) {
  engine.ensureDynamicSpills(sheet.id);
  std::vector<std::uint64_t> keys;
  keys.reserve(sheet.cells.size());
  std::vector<std::pair<int, int>> anchors;
  sheet.cells.forEach([&](int row, int col, const model::Cell& c) {
    // Row, column and stored bit are packed so that plain integer order is row-major. The column
    // has 14 bits: row 2, column 3, stored, is 65536 + 6 + 1 = 65543.
    keys.push_back((static_cast<std::uint64_t>(row) << 15) |
                   (static_cast<std::uint64_t>(col) << 1) | 1u);
    if (c.formula != 0) anchors.emplace_back(row, col);
  });
  for (const auto& [row, col] : anchors) {
    // A formula's spill area is known once it has been calculated.
    engine.evaluateCell(sheet.id, row, col);
    const auto area = engine.spillRangeForAnchor(sheet.id, row, col);
    if (!area) continue;
    for (int r = area->minRow; r <= area->maxRow; ++r) {
      for (int c = area->minCol; c <= area->maxCol; ++c) {
        // Stored cells, the anchor included, already have their key.
        if (sheet.cells.find(r, c)) continue;
        keys.push_back((static_cast<std::uint64_t>(r) << 15) |
                       (static_cast<std::uint64_t>(c) << 1));
      }
    }
  }
  std::sort(keys.begin(), keys.end());
  std::vector<ExportCell> out;
  out.reserve(keys.size());
  for (std::uint64_t k : keys) {
    ExportCell cell{static_cast<int>(k >> 15), static_cast<int>((k >> 1) & 16383u), (k & 1u) != 0};
    // Overlapping spill areas add the same position twice; the sort puts the copies side by side.
    if (!out.empty() && out.back().row == cell.row && out.back().col == cell.col) continue;
    out.push_back(cell);
  }
  return out;
}

Value shownValue(calc::CalculationEngine& engine, const model::Sheet& sheet, const ExportCell& at) {
  if (!at.stored) {
    if (auto info = engine.spillInfoAt(sheet.id, at.row, at.col)) return info->value;
    return Blank{};
  }
  Value v = engine.evaluateCell(sheet.id, at.row, at.col);
  if (const auto* array = std::get_if<ArrayPtr>(&v)) {
    // A null or empty array has no top-left value and shows as blank.
    if (*array && (*array)->rows > 0 && (*array)->cols > 0) return (*array)->at(0, 0);
    return Blank{};
  }
  return v;
}

std::string_view dateTimeCode(std::string_view numFormat) {
  if (numFormat == "shortDate" || numFormat == "date") return "yyyy-mm-dd";
  if (numFormat == "longDate") return "dddd, mmmm d, yyyy";
  if (numFormat == "time") return "[h]:mm:ss";
  if (numFormat == "dateTime") return "yyyy-mm-dd hh:mm:ss";
  return {};
}

std::string exportText(const Value& v, std::string_view numFormat) {
  if (isError(v)) return std::string(errorText(v));
  if (const auto* d = std::get_if<double>(&v)) {
    const std::string_view code = dateTimeCode(numFormat);
    if (!code.empty() && std::isfinite(*d)) {
      // Cached per code: compiling a format costs more than applying it.
      thread_local std::string lastCode;
      thread_local NumberFormat format("General");
      // lastCode starts empty and code is not empty here, so the first call compiles a format and
      // General is not used.
      if (lastCode != code) {
        format = NumberFormat(code);
        lastCode = std::string(code);
      }
      FormattedText shown = format.format(*d);
      // A number the format cannot show falls through to its plain text.
      if (shown.ok()) return std::move(shown.text);
    }
    return numberToText(*d);
  }
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "TRUE" : "FALSE";
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

}  // namespace tavro::document
