/*
 * Keeps a small in-memory workbook against which formulas are evaluated. A formula is computed
 * once, when it is stored, and value reads later return that stored result, so the cells it refers
 * to have to be set before it. Lookups first turn a sheet name into lower-case listed names and
 * then search the shared cell map by sheet, row and column. A name that resolves to nothing gives
 * a reference error, or an unknown-sheet record for raw reads.
 */
#include <algorithm>

#include "map_context.hpp"

#include "tavro/address.hpp"

namespace tavro::testing {

std::string MapContext::key(std::string_view name) const {
  return toLowerText(name.empty() ? std::string_view(sheet) : name);
}

// The address must parse, because the result is used unchecked. An empty sheetName is not replaced
// by the current sheet here, and a cell stored on a sheet missing from `sheets` is never reached
// by the lookups.
void MapContext::set(const std::string& a1, Value v, const std::string& sheetName) {
  auto p = parseCellRef(a1);
  cells[{toLowerText(sheetName), p->row, p->col}] = Cell{std::move(v), {}};
}

void MapContext::setFormula(const std::string& a1, const std::string& formula,
                            const std::string& sheetName) {
  auto p = parseCellRef(a1);
  // Evaluating in a copy leaves this context's current cell and sheet as they were; volatile marks
  // raised meanwhile are counted in the copy and go with it.
  MapContext sub = *this;
  sub.here = *p;
  sub.sheet = sheetName;
  Value v = evaluateFormula(formula, sub);
  cells[{toLowerText(sheetName), p->row, p->col}] = Cell{std::move(v), formula};
}

std::optional<int> MapContext::sheetPosition(std::string_view sheetName) {
  const std::string lower = key(sheetName);
  // Positions count from one, so the second listed sheet gives 2.
  for (size_t i = 0; i < sheets.size(); ++i)
    if (toLowerText(sheets[i]) == lower) return int(i) + 1;
  return std::nullopt;
}

std::vector<std::string> MapContext::resolveSheets(std::string_view name) const {
  // The name may be a single sheet or a run such as Sheet1:Sheet3; an empty result means that it,
  // or either end of the run, is not listed.
  std::string lower = key(name);
  size_t colon = lower.find(':');
  std::vector<std::string> out;
  auto indexOf = [&](std::string_view n) {
    for (size_t i = 0; i < sheets.size(); ++i)
      if (toLowerText(sheets[i]) == n) return int(i);
    return -1;
  };
  if (colon == std::string::npos) {
    if (indexOf(lower) >= 0) out.push_back(lower);
    return out;
  }
  int a = indexOf(std::string_view(lower).substr(0, colon));
  int b = indexOf(std::string_view(lower).substr(colon + 1));
  if (a < 0 || b < 0) return out;
  // The ends may come in either order: Sheet3:Sheet1 gives indexes 2 and 0, which are swapped to
  // cover all three sheets.
  if (a > b) std::swap(a, b);
  for (int i = a; i <= b; ++i) out.push_back(toLowerText(sheets[size_t(i)]));
  return out;
}

Value MapContext::getCellValue(int32_t row, int32_t col, std::string_view sheetName) {
  auto names = resolveSheets(sheetName);
  if (names.empty()) return makeError(ErrorCode::Ref);
  // For a run of sheets only the first one is read. A cell with no entry counts as zero.
  auto it = cells.find({names[0], row, col});
  if (it == cells.end()) return 0.0;
  return it->second.value;
}

RawCell MapContext::getCellRaw(int32_t row, int32_t col, std::string_view sheetName) {
  RawCell raw;
  auto names = resolveSheets(sheetName);
  if (names.empty()) {
    raw.kind = RawCell::Kind::UnknownSheet;
    return raw;
  }
  auto it = cells.find({names[0], row, col});
  if (it == cells.end()) {
    raw.kind = RawCell::Kind::NoRecord;
    return raw;
  }
  raw.kind = RawCell::Kind::Record;
  // A formula cell hands out its text and a blank in place of the stored result.
  raw.value = it->second.formula.empty() ? it->second.value : Value(Blank{});
  raw.formula = it->second.formula;
  return raw;
}

RangeRef MapContext::usedPart(const RangeRef& whole) {
  int32_t lastRow = 0, lastCol = 0;
  for (const auto& n : resolveSheets(whole.sheetName()))
    for (const auto& [k, cell] : cells)
      if (std::get<0>(k) == n) {
        lastRow = std::max(lastRow, std::get<1>(k));
        lastCol = std::max(lastCol, std::get<2>(k));
      }
  RangeRef out = whole;
  out.start = {whole.minRow(), whole.minCol()};
  out.end = {whole.maxRow(), whole.maxCol()};
  // With the last used row at index 4, A:A is cut to rows 0 to 4. The outer max keeps the end from
  // falling before the start on a sparsely filled sheet.
  if (whole.whole & kWholeColumns)
    out.end.row = std::max(out.start.row, std::min(out.end.row, lastRow));
  if (whole.whole & kWholeRows)
    out.end.col = std::max(out.start.col, std::min(out.end.col, lastCol));
  return out;
}

RangeRead MapContext::getRangeValues(const RangeRef& range, bool preserveEmptyText) {
  RangeRead out;
  auto names = resolveSheets(range.sheetName());
  if (names.empty()) {
    out.error = makeError(ErrorCode::Ref);
    return out;
  }
  // The limit applies to the cells of all sheets in the run together, and the product is taken in
  // 64 bits before any cell is read.
  if (range.cellCount() * int64_t(names.size()) > kMaxRangeCells) {
    out.error = makeError(ErrorCode::Value);
    return out;
  }
  for (const auto& n : names)
    for (int32_t r = range.minRow(); r <= range.maxRow(); ++r)
      for (int32_t c = range.minCol(); c <= range.maxCol(); ++c) {
        auto it = cells.find({n, r, c});
        if (it == cells.end() || isBlank(it->second.value)) continue;
        auto* s = std::get_if<std::string>(&it->second.value);
        // Empty text is kept only when the caller asks for it and a formula produced it; a typed
        // empty text is dropped like a blank.
        if (s && s->empty() && !(preserveEmptyText && !it->second.formula.empty())) continue;
        out.values.push_back(it->second.value);
      }
  return out;
}

RangeRead MapContext::getDenseRangeValues(const RangeRef& range, bool distinguishBlank) {
  RangeRead out;
  auto names = resolveSheets(range.sheetName());
  if (names.empty()) {
    out.error = makeError(ErrorCode::Ref);
    return out;
  }
  if (range.cellCount() * int64_t(names.size()) > kMaxRangeCells) {
    out.error = makeError(ErrorCode::Value);
    return out;
  }
  // Every position yields a value, in sheet, row, column order, so callers can work out a cell's
  // place from its index.
  for (const auto& n : names)
    for (int32_t r = range.minRow(); r <= range.maxRow(); ++r)
      for (int32_t c = range.minCol(); c <= range.maxCol(); ++c) {
        auto it = cells.find({n, r, c});
        if (it == cells.end())
          out.values.push_back(distinguishBlank ? Value(Blank{}) : Value(std::string()));
        else
          out.values.push_back(it->second.value);
      }
  return out;
}

std::optional<Value> MapContext::resolveName(std::string_view upperName) {
  // A stored value wins over a formula of the same name. Formulas are evaluated afresh on each
  // lookup, against the current cell and sheet.
  if (auto v = nameValues.find(std::string(upperName)); v != nameValues.end()) return v->second;
  auto it = nameFormulas.find(std::string(upperName));
  if (it == nameFormulas.end()) return std::nullopt;
  return evaluateFormulaValue(it->second, *this);
}

}  // namespace tavro::testing
