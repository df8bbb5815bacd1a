// How the model's operations record what they changed: one journal entry per operation, and
// the difference between two states for a restored snapshot.
#include <algorithm>

#include "tavro/model/workbook_model.hpp"

namespace tavro::model {

// Scopes nest, and only the one that brings the depth to zero records. With two open, the inner
// one goes from 2 to 1 and returns, and the outer one goes from 1 to 0 and hands over everything
// gathered as one entry.
WorkbookModel::ChangeScope::~ChangeScope() {
  if (--model_.scopeDepth_ > 0) return;
  ChangeSet done = std::move(model_.pending_);
  // A moved-from set has no guaranteed contents, so it is replaced by an empty one. Otherwise the
  // next operation could start with leftovers.
  model_.pending_ = ChangeSet{};
  model_.journal_.record(std::move(done));
}

// With a scope open the change joins the pending set. Without one it becomes a journal entry of
// its own.
void WorkbookModel::note(ChangeSet change) {
  if (scopeDepth_ > 0)
    pending_.append(change);
  else
    journal_.record(std::move(change));
}

// Range bounds are inclusive, so a single cell has equal minimum and maximum and passes. Inverted
// ranges and empty part masks leave no trace.
void WorkbookModel::noteCells(std::string_view sheetId, const Range& range, std::uint8_t parts) {
  if (parts == 0 || range.minRow > range.maxRow || range.minCol > range.maxCol) return;
  if (scopeDepth_ == 0) {
    journal_.recordCells(sheetId, range, parts);
    return;
  }
  ChangeSet c;
  c.cells.push_back(CellChange{std::string(sheetId), range, parts});
  pending_.append(c);
}

void WorkbookModel::noteLines(std::string_view sheetId, LineAxis axis, int index, int count,
                              bool deleted) {
  ChangeSet c;
  c.lines.push_back(LineChange{std::string(sheetId), axis, index, count, deleted});
  note(std::move(c));
}

// An empty mask is dropped, so callers may pass a computed difference without testing it first.
void WorkbookModel::noteSheet(std::string_view sheetId, std::uint32_t parts) {
  if (parts == 0) return;
  ChangeSet c;
  c.sheets.push_back(SheetChange{std::string(sheetId), parts});
  note(std::move(c));
}

void WorkbookModel::noteWorkbook(std::uint32_t parts) {
  if (parts == 0) return;
  ChangeSet c;
  c.workbook = parts;
  note(std::move(c));
}

void WorkbookModel::noteAll() {
  ChangeSet c;
  c.all = true;
  note(std::move(c));
}

// Builds a mask with one bit per group of features that differ. The sheet's own hidden flag is not
// compared here; noteDifference reports it as a workbook change.
std::uint32_t sheetFeatureDifference(const SheetFeatures& a, const SheetFeatures& b) {
  std::uint32_t parts = 0;
  const auto mark = [&](bool differs, std::uint32_t part) {
    if (differs) parts |= part;
  };
  mark(!(a.colWidths == b.colWidths) || !(a.rowHeights == b.rowHeights), SheetSizes);
  mark(!(a.hiddenCols == b.hiddenCols) || !(a.hiddenRows == b.hiddenRows) ||
           !(a.filteredRows == b.filteredRows) || a.rowGroups != b.rowGroups ||
           a.colGroups != b.colGroups,
       SheetHidden);
  mark(a.merges != b.merges, SheetMerges);
  mark(a.freezeRows != b.freezeRows || a.freezeCols != b.freezeCols, SheetFreeze);
  mark(a.autoFilter != b.autoFilter, SheetFilter);
  mark(a.conditionalFormats != b.conditionalFormats, SheetConditionalFormats);
  mark(a.dataValidations != b.dataValidations, SheetValidations);
  mark(a.comments != b.comments, SheetComments);
  mark(a.objects != b.objects, SheetObjects);
  mark(a.charts != b.charts, SheetCharts);
  mark(a.sparklines != b.sparklines, SheetSparklines);
  mark(a.pivots != b.pivots || a.pivotControls != b.pivotControls, SheetPivots);
  mark(a.tables != b.tables, SheetTables);
  mark(a.isProtected != b.isProtected || a.protection != b.protection, SheetProtection);
  mark(a.tabColor != b.tabColor || a.showGridlines != b.showGridlines ||
           a.pageLayout != b.pageLayout,
       SheetLayout);
  mark(a.scenarios != b.scenarios, SheetScenarios);
  mark(!(a.colStyles == b.colStyles) || !(a.rowStyles == b.rowStyles), SheetLineStyles);
  mark(a.solverModel != b.solverModel, SheetOther);
  return parts;
}

// Compares the current state with an older one, from cheap pointer checks down to single blocks of
// cells.
void WorkbookModel::noteDifference(const WorkbookState& before) {
  // Keeps a scope open to the end of the method, so the notes below form one entry and not one
  // each.
  ChangeScope recording(*this);
  std::uint32_t workbook = 0;
  if (state_.title != before.title || !(state_.properties == before.properties))
    workbook |= WorkbookProps;
  if (state_.namedRanges != before.namedRanges && *state_.namedRanges != *before.namedRanges)
    workbook |= WorkbookNames;
  // The loop below walks current sheets only, so a removed last sheet shows up just in the size.
  if (state_.activeSheetId != before.activeSheetId || state_.sheets.size() != before.sheets.size())
    workbook |= WorkbookSheets;
  for (std::size_t i = 0; i < state_.sheets.size(); ++i) {
    const Sheet& now = *state_.sheets[i];
    if (i < before.sheets.size() && before.sheets[i].get() == &now) continue;
    // Matching by id lets a sheet that changed position still be compared with its former self.
    const auto match = std::find_if(before.sheets.begin(), before.sheets.end(),
                                    [&](const auto& s) { return s->id == now.id; });
    if (match == before.sheets.end() || match != before.sheets.begin() + std::ptrdiff_t(i)) {
      workbook |= WorkbookSheets;
      // A new sheet has nothing to be compared with, so its cells and features are not noted one
      // by one.
      if (match == before.sheets.end()) continue;
    }
    const Sheet& then = **match;
    if (&then == &now) continue;
    if (then.name != now.name) workbook |= WorkbookSheets;
    // Differing pointers may still hold equal features; the mask is then 0 and noteSheet drops it.
    if (then.features != now.features) {
      if (then.features->hidden != now.features->hidden) workbook |= WorkbookSheets;
      noteSheet(now.id, sheetFeatureDifference(*now.features, *then.features));
    }
    for (const CellStore::BlockDifference& d : now.cells.differentBlocks(then.cells)) {
      const std::uint8_t parts =
          static_cast<std::uint8_t>((d.values ? CellValues : 0) | (d.formulas ? CellFormulas : 0) |
                                    (d.styles ? CellStyles : 0));
      noteCells(now.id, d.rect, parts);
    }
  }
  // Still inside the scope, so this joins the pending set before the destructor records it.
  noteWorkbook(workbook);
}

}  // namespace tavro::model
