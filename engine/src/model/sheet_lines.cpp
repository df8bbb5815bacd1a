// Column widths, row heights, hidden lines, freeze, outline groups, merges and other sheet
// settings.
#include <algorithm>
#include <cmath>

#include "tavro/model/ids.hpp"
#include "tavro/model/normalize.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::model {

namespace {

// Returns the size to store, or nullopt when the default applies.
std::optional<double> storedSize(const JsonValue& v, double lo, double hi, double def) {
  // Zero counts as a request for the default, as do non-numbers, NaN and infinities.
  if (!v.isFiniteNumber() || v.asNumber() == 0) return std::nullopt;
  // Clamping comes before the comparison with the default. With limits 28 and 480, a width of 10
  // is stored as 28 and 600 as 480. A result within 0.01 of the default is not stored at all.
  const double s = std::clamp(v.asNumber(), lo, hi);
  if (std::fabs(s - def) <= 0.01) return std::nullopt;
  return s;
}

// The map holds only sizes that differ from the default. An empty size erases the entry, after
// which columnWidth and rowHeight fall back to the default.
void applySize(OrderedIndexMap<double>& map, int index, std::optional<double> size) {
  if (size)
    map.set(index, *size);
  else
    map.erase(index);
}

// Both ends are inclusive and are clipped to the sheet: with a limit of 100, -3 to 250 becomes 0
// to 99. A range that is reversed or wholly outside the sheet changes nothing.
void setHidden(OrderedIndexSet& set, int start, int end, bool hidden, int limit) {
  start = std::max(start, 0);
  end = std::min(end, limit - 1);
  for (int i = start; i <= end; ++i) {
    if (hidden)
      set.insert(i);
    else
      set.erase(i);
  }
}

}  // namespace

// A null or zero width resets the column to the default. A valid column on a known sheet returns
// true and is reported even when the stored width ends up the same.
bool WorkbookModel::setColumnWidth(std::string_view sheetId, int col, const JsonValue& width) {
  if (col < 0 || col >= MAX_COLS || !sheetById(sheetId)) return false;
  applySize(editFeatures(*editSheet(sheetId)).colWidths, col,
            storedSize(width, 28, 480, DEFAULT_COL_WIDTH));
  touch();
  noteSheet(sheetId, SheetSizes);
  return true;
}

// Works like setColumnWidth, with 16 and MAX_ROW_HEIGHT as the limits.
bool WorkbookModel::setRowHeight(std::string_view sheetId, int row, const JsonValue& height) {
  if (row < 0 || row >= MAX_ROWS || !sheetById(sheetId)) return false;
  applySize(editFeatures(*editSheet(sheetId)).rowHeights, row,
            storedSize(height, 16, MAX_ROW_HEIGHT, DEFAULT_ROW_HEIGHT));
  touch();
  noteSheet(sheetId, SheetSizes);
  return true;
}

// Returns the default for an unknown sheet and for a column with no stored entry. Hidden columns
// are not considered here: they still report their width, so a caller that lays out the sheet must
// check hiddenCols itself.
double WorkbookModel::columnWidth(std::string_view sheetId, int col) const {
  const Sheet* s = sheetById(sheetId);
  const double* w = s ? s->features->colWidths.find(col) : nullptr;
  return w ? *w : DEFAULT_COL_WIDTH;
}

// As with columnWidth, a hidden row still reports its height.
double WorkbookModel::rowHeight(std::string_view sheetId, int row) const {
  const Sheet* s = sheetById(sheetId);
  const double* h = s ? s->features->rowHeights.find(row) : nullptr;
  return h ? *h : DEFAULT_ROW_HEIGHT;
}

// Changes only the set of hidden rows. The collapsed flags of outline groups over those rows stay
// as they are, and parts of the range outside the sheet are ignored.
bool WorkbookModel::setRowsHidden(std::string_view sheetId, int start, int end, bool hidden) {
  if (!sheetById(sheetId)) return false;
  setHidden(editFeatures(*editSheet(sheetId)).hiddenRows, start, end, hidden, MAX_ROWS);
  touch();
  noteSheet(sheetId, SheetHidden);
  return true;
}

bool WorkbookModel::setColsHidden(std::string_view sheetId, int start, int end, bool hidden) {
  if (!sheetById(sheetId)) return false;
  setHidden(editFeatures(*editSheet(sheetId)).hiddenCols, start, end, hidden, MAX_COLS);
  touch();
  noteSheet(sheetId, SheetHidden);
  return true;
}

// Rows hidden by a filter are held in filteredRows, a separate set that this leaves alone.
bool WorkbookModel::unhideAllRows(std::string_view sheetId) {
  if (!sheetById(sheetId)) return false;
  editFeatures(*editSheet(sheetId)).hiddenRows.clear();
  touch();
  noteSheet(sheetId, SheetHidden);
  return true;
}

bool WorkbookModel::unhideAllCols(std::string_view sheetId) {
  if (!sheetById(sheetId)) return false;
  editFeatures(*editSheet(sheetId)).hiddenCols.clear();
  touch();
  noteSheet(sheetId, SheetHidden);
  return true;
}

// The counts arrive as doubles and are truncated, so 2.9 freezes 2 rows and -4 freezes none. NaN
// and infinities also give 0. The upper limit is one less than the sheet size, which leaves at
// least one row and one column unfrozen.
bool WorkbookModel::setFreeze(std::string_view sheetId, double rows, double cols) {
  if (!sheetById(sheetId)) return false;
  SheetFeatures& f = editFeatures(*editSheet(sheetId));
  // The clamp has to precede the cast, since converting a double outside the range of int is
  // undefined behaviour.
  f.freezeRows =
      std::isfinite(rows) ? static_cast<int>(std::clamp(std::trunc(rows), 0.0, MAX_ROWS - 1.0)) : 0;
  f.freezeCols =
      std::isfinite(cols) ? static_cast<int>(std::clamp(std::trunc(cols), 0.0, MAX_COLS - 1.0)) : 0;
  touch();
  noteSheet(sheetId, SheetFreeze);
  return true;
}

bool WorkbookModel::setSheetTabColor(std::string_view sheetId, const JsonValue& color) {
  if (!sheetById(sheetId)) return false;
  editFeatures(*editSheet(sheetId)).tabColor = colorField(&color, "");
  touch();
  noteSheet(sheetId, SheetLayout);
  return true;
}

bool WorkbookModel::setShowGridlines(std::string_view sheetId, bool show) {
  if (!sheetById(sheetId)) return false;
  editFeatures(*editSheet(sheetId)).showGridlines = show;
  touch();
  noteSheet(sheetId, SheetLayout);
  return true;
}

// The options replace the earlier ones as a whole, and anything but an object clears them to null.
// They are stored even when isProtected is false.
bool WorkbookModel::setSheetProtection(std::string_view sheetId, bool isProtected,
                                       const JsonValue& options) {
  if (!sheetById(sheetId)) return false;
  SheetFeatures& f = editFeatures(*editSheet(sheetId));
  f.isProtected = isProtected;
  f.protection = options.isObject() ? options : JsonValue(nullptr);
  touch();
  noteSheet(sheetId, SheetProtection);
  return true;
}

// Lays the patch over the stored layout, or over the default one if none is stored, and normalises
// the result. Keys that the patch leaves out keep their present values going into that step.
bool WorkbookModel::setPageLayout(std::string_view sheetId, const JsonValue& patch) {
  if (!sheetById(sheetId) || !patch.isObject()) return false;
  SheetFeatures& f = editFeatures(*editSheet(sheetId));
  JsonValue merged = f.pageLayout.isObject() ? f.pageLayout : defaultPageLayout();
  for (const auto& m : patch.asObject().members()) {
    JsonValue* current = merged.asObject().find(m.key);
    // These three are merged one level deeper, so a patch with only a left margin keeps the other
    // margins. That needs an object on both sides; otherwise the new value replaces the old one,
    // as for the remaining keys.
    const bool keyWise = m.key == "margins" || m.key == "header" || m.key == "footer";
    if (keyWise && current && current->isObject() && m.value.isObject()) {
      for (const auto& inner : m.value.asObject().members())
        current->asObject().set(inner.key, inner.value);
    } else {
      merged.asObject().set(m.key, m.value);
    }
  }
  // A patch that sets only printArea replaces the list of areas.
  if (patch.get("printArea") && !patch.get("printAreas")) merged.asObject().erase("printAreas");
  // Patch values were copied in unchecked, so normalising has to be the last step before storing.
  f.pageLayout = normalizePageLayout(merged);
  touch();
  noteSheet(sheetId, SheetLayout);
  return true;
}

// Adds an expanded group and returns its record with the new id. Existing groups are not
// consulted, so groups may nest or overlap.
JsonValue WorkbookModel::groupRange(std::string_view sheetId, std::string_view axis, int start,
                                    int end) {
  if (!sheetById(sheetId) || (axis != "row" && axis != "col")) return nullptr;
  const int limit = axis == "row" ? MAX_ROWS : MAX_COLS;
  start = std::clamp(start, 0, limit - 1);
  // Uses the already clamped start as the lower bound, so a reversed range shrinks to one line:
  // start 8 and end 3 give 8 to 8. Clamping start first also keeps the lower bound from exceeding
  // the upper one, which std::clamp requires.
  end = std::clamp(end, start, limit - 1);
  JsonObject g;
  g.set("id", uid(axis == "row" ? "rowgroup" : "colgroup"));
  g.set("start", start);
  g.set("end", end);
  g.set("collapsed", false);
  SheetFeatures& f = editFeatures(*editSheet(sheetId));
  (axis == "row" ? f.rowGroups : f.colGroups).push_back(g);
  touch();
  noteSheet(sheetId, SheetHidden);
  return g;
}

// Removes each group that touches the range, even by a single line, and does not trim or split it.
// A range of 9 to 20 removes a group that covers 5 to 9.
bool WorkbookModel::ungroupRange(std::string_view sheetId, std::string_view axis, int start,
                                 int end) {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet || (axis != "row" && axis != "col")) return false;
  const auto& groups = axis == "row" ? sheet->features->rowGroups : sheet->features->colGroups;
  const auto overlaps = [&](const JsonValue& g) {
    return !(jsNumber(*g.get("end")) < start || jsNumber(*g.get("start")) > end);
  };
  if (std::none_of(groups.begin(), groups.end(), overlaps)) return false;
  SheetFeatures& f = editFeatures(*editSheet(sheetId));
  auto& list = axis == "row" ? f.rowGroups : f.colGroups;
  std::vector<JsonValue> kept;
  for (const auto& g : list) {
    if (!overlaps(g)) {
      kept.push_back(g);
      continue;
    }
    // The lines of a collapsed group are shown again, because once the group is gone there is no
    // group left to expand. The whole span of the group is shown, including lines outside the
    // requested range.
    if (trueOnlyIfTrue(g.get("collapsed")))
      setHidden(
          axis == "row" ? f.hiddenRows : f.hiddenCols, static_cast<int>(jsNumber(*g.get("start"))),
          static_cast<int>(jsNumber(*g.get("end"))), false, axis == "row" ? MAX_ROWS : MAX_COLS);
  }
  list = std::move(kept);
  touch();
  noteSheet(sheetId, SheetHidden);
  return true;
}

// Sets the flag and hides or shows the lines of the group together, so the two stay in step. The
// hidden set does not record why a line is hidden: expanding shows every line in the span,
// including those hidden by setRowsHidden or setColsHidden.
bool WorkbookModel::setGroupCollapsed(std::string_view sheetId, std::string_view axis,
                                      std::string_view id, bool collapsed) {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet || (axis != "row" && axis != "col")) return false;
  const auto& groups = axis == "row" ? sheet->features->rowGroups : sheet->features->colGroups;
  const auto match = [&](const JsonValue& g) {
    const JsonValue* gid = g.get("id");
    return gid && gid->isString() && gid->asString() == id;
  };
  if (std::none_of(groups.begin(), groups.end(), match)) return false;
  SheetFeatures& f = editFeatures(*editSheet(sheetId));
  for (auto& g : axis == "row" ? f.rowGroups : f.colGroups) {
    if (!match(g)) continue;
    g.asObject().set("collapsed", collapsed);
    setHidden(
        axis == "row" ? f.hiddenRows : f.hiddenCols, static_cast<int>(jsNumber(*g.get("start"))),
        static_cast<int>(jsNumber(*g.get("end"))), collapsed, axis == "row" ? MAX_ROWS : MAX_COLS);
  }
  touch();
  noteSheet(sheetId, SheetHidden);
  return true;
}

// Returns the first merge that contains the cell. mergeRange removes overlapping merges before it
// adds one, so it does not itself create a second candidate.
std::optional<Range> WorkbookModel::mergedRangeAt(std::string_view sheetId, int row,
                                                  int col) const {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet) return std::nullopt;
  for (const Range& m : sheet->features->merges)
    if (m.contains(row, col)) return m;
  return std::nullopt;
}

// Only the top-left cell of the range survives a merge; the other stored cells are erased, not
// just covered. Single cells and reversed ranges are refused before anything changes.
bool WorkbookModel::mergeRange(std::string_view sheetId, const Range& range) {
  ChangeScope recording(*this);
  if (!sheetById(sheetId) || range.isSingleCell() || range.minRow > range.maxRow ||
      range.minCol > range.maxCol)
    return false;
  Sheet* sheet = editSheet(sheetId);
  SheetFeatures& f = editFeatures(*sheet);
  // Overlapping merges are dissolved, not joined. Merging rows 0 to 1 over an existing merge of
  // rows 1 to 3 leaves rows 2 and 3 unmerged.
  std::erase_if(f.merges, [&](const Range& m) { return rangesOverlap(m, range); });
  // Positions are collected first and erased afterwards, so the cell store is not changed while it
  // is being walked.
  std::vector<std::pair<int, int>> doomed;
  sheet->cells.forEachInRange(range, [&](int row, int col, const Cell&) {
    if (row != range.minRow || col != range.minCol) doomed.emplace_back(row, col);
  });
  for (const auto& [row, col] : doomed) sheet->cells.erase(row, col);
  f.merges.push_back(range);
  touch();
  noteSheet(sheetId, SheetMerges);
  // Cell changes are reported only if a cell was really erased. Merging empty cells reports just
  // the merge.
  if (!doomed.empty()) noteCells(sheetId, range, CellValues | CellFormulas | CellStyles);
  return true;
}

// Any overlap removes the whole merge. Cells erased by mergeRange do not come back.
bool WorkbookModel::unmergeRange(std::string_view sheetId, const Range& range) {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet) return false;
  const auto& merges = sheet->features->merges;
  if (std::none_of(merges.begin(), merges.end(),
                   [&](const Range& m) { return rangesOverlap(m, range); }))
    return false;
  std::erase_if(editFeatures(*editSheet(sheetId)).merges,
                [&](const Range& m) { return rangesOverlap(m, range); });
  touch();
  noteSheet(sheetId, SheetMerges);
  return true;
}

}  // namespace tavro::model
