// Default styles of whole rows and columns. Formatting a whole column sets the column's default
// and restyles only the cells stored on it, so a column of 1,048,576 positions costs as much as
// the cells it holds; positions without a style of their own show the line's default.
#include <algorithm>
#include <unordered_map>

#include "tavro/model/workbook_model.hpp"

namespace tavro::model {

namespace {

JsonObject mergedStyle(const JsonObject* base, const JsonObject& patch) {
  JsonObject s = base ? *base : JsonObject{};
  for (const auto& m : patch.members()) s.set(m.key, m.value);
  std::vector<std::string> drop;
  for (const auto& m : s.members())
    if (m.value.isNull() || (m.value.isString() && m.value.asString().empty()))
      drop.push_back(m.key);
  for (const auto& k : drop) s.erase(k);
  return s;
}

}  // namespace

std::uint32_t WorkbookModel::lineStyleAt(const SheetFeatures& features, int row, int col) {
  if (const std::uint32_t* s = features.rowStyles.find(row)) return *s;
  if (const std::uint32_t* s = features.colStyles.find(col)) return *s;
  return 0;
}

StyleResult WorkbookModel::applyLineStyle(std::string_view sheetId, LineAxis axis, int first,
                                          int last, const JsonObject& patch) {
  StyleResult result;
  const int limit = axis == LineAxis::Row ? MAX_ROWS : MAX_COLS;
  if (!sheetById(sheetId) || first > last || first < 0 || last >= limit) return result;
  // Row defaults are kept per row: a hundred thousand rows is the same bound as for cells.
  if (axis == LineAxis::Row && (long long)(last - first + 1) > kMaxStyledCells) {
    result.failure = std::string(kTooManyStyledCells);
    return result;
  }
  const Range range = axis == LineAxis::Row ? Range{first, last, 0, MAX_COLS - 1}
                                            : Range{0, MAX_ROWS - 1, first, last};
  std::vector<std::pair<int, int>> stored;
  sheetById(sheetId)->cells.forEachRowMajorInRange(
      range, [&](int r, int c, const Cell&) { stored.emplace_back(r, c); });
  if (static_cast<long long>(stored.size()) > kMaxStyledCells) {
    result.failure = std::string(kTooManyStyledCells);
    return result;
  }
  Sheet* sheet = editSheet(sheetId);
  // Cells first: an unstyled cell starts from the line default as it was before this change.
  bool madeRecords = false;
  result.written = restylePositions(*sheet, stored, patch, madeRecords);
  SheetFeatures& f = editFeatures(*sheet);
  auto& lines = axis == LineAxis::Row ? f.rowStyles : f.colStyles;
  std::unordered_map<std::uint32_t, std::uint32_t> restyled;
  for (int line = first; line <= last; ++line) {
    const std::uint32_t* current = lines.find(line);
    const std::uint32_t base = current ? *current : 0;
    auto it = restyled.find(base);
    if (it == restyled.end()) {
      const JsonObject next = mergedStyle(base ? &pools_->styles.style(base) : nullptr, patch);
      it = restyled.emplace(base, next.empty() ? 0 : pools_->styles.intern(next)).first;
    }
    if (it->second == 0)
      lines.erase(line);
    else
      lines.set(line, it->second);
  }
  touch();
  noteCells(sheetId, range, CellStyles);
  noteSheet(sheetId, SheetLineStyles);
  return result;
}

}  // namespace tavro::model
