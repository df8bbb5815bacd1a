// The engine follows the model's revisions: before answering, it forgets what the model's
// recorded changes made stale, so callers need not report their changes.
#include "calc/engine_impl.hpp"

namespace tavro::calc {

namespace {

std::vector<std::string> layoutOf(const model::WorkbookModel& wb) {
  std::vector<std::string> out;
  out.reserve(wb.sheets().size());
  for (const auto& s : wb.sheets()) out.push_back(s->id + '\x1f' + s->name);
  return out;
}

// Sheet features that cached values depend on: row visibility (SUBTOTAL, AGGREGATE), merges and
// tables (room for spilled arrays, structured references).
constexpr std::uint32_t kValueFeatures =
    model::SheetHidden | model::SheetMerges | model::SheetTables | model::SheetOther;

}  // namespace

void CalculationEngine::Impl::followFromNow() {
  seenRevision = wb ? wb->revision() : 0;
  seenLayout = wb ? layoutOf(*wb) : std::vector<std::string>{};
}

void CalculationEngine::Impl::followModel() {
  const model::ChangeSet changes = wb->changesSince(seenRevision);
  seenRevision = wb->revision();
  bool everything =
      changes.all || !changes.lines.empty() || (changes.workbook & model::WorkbookNames) != 0;
  // Activating or hiding a sheet changes no value; adding, removing, renaming or moving one
  // changes what sheet names and spans resolve to.
  if (!everything && (changes.workbook & model::WorkbookSheets) != 0) {
    std::vector<std::string> layout = layoutOf(*wb);
    everything = layout != seenLayout;
    seenLayout = std::move(layout);
  }
  for (const model::SheetChange& s : changes.sheets)
    everything = everything || (s.parts & kValueFeatures) != 0;
  if (everything) {
    resetAll();
    seenLayout = layoutOf(*wb);
    return;
  }
  for (const model::CellChange& c : changes.cells) {
    if ((c.parts & (model::CellValues | model::CellFormulas)) == 0) continue;  // styles only
    const auto sid = sidOf(c.sheetId);
    if (!sid) continue;
    InvalidateOptions options;
    options.formulaChanged = (c.parts & model::CellFormulas) != 0;
    if (c.range.isSingleCell())
      invalidateCellAt(*sid, c.range.minRow, c.range.minCol, options);
    else
      invalidateRangeAt(*sid, c.range, options);
  }
}

}  // namespace tavro::calc
