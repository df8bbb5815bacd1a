// The summary grid: header rows, one line per row tuple, the grand-total row and columns.
// Aggregates come from buckets filled in one pass over the accepted rows.
#include <algorithm>

#include "pivot/pivot_grouping.hpp"
#include "pivot/pivot_source.hpp"
#include "tavro/pivot/pivot_table.hpp"

namespace tavro::pivot {

namespace {

// Entries that are not finite numbers are skipped, which also avoids casting NaN or infinity to
// int.
std::vector<int> intList(const model::JsonValue* list) {
  std::vector<int> out;
  if (list && list->isArray())
    for (const auto& v : list->asArray())
      if (v.isFiniteNumber()) out.push_back(static_cast<int>(v.asNumber()));
  return out;
}

std::string textOf(const model::JsonValue* v) {
  return v && v->isString() ? v->asString() : "";
}

}  // namespace

// Only a record without an object as its sourceRange gives nullopt. Other missing or badly typed
// parts become empty text or are left out, and field numbers are not checked against the source
// here; computePivot does that for rows, columns and values.
std::optional<PivotDefinition> definitionOf(const model::JsonValue& record) {
  const model::JsonValue* src = record.get("sourceRange");
  if (!record.isObject() || !src || !src->isObject()) return std::nullopt;
  PivotDefinition d;
  d.sourceSheetId = textOf(record.get("sourceSheetId"));
  d.sourceRange = model::normalizeRange(*src);
  d.layout.rows = intList(record.get("rows"));
  d.layout.columns = intList(record.get("columns"));
  if (const model::JsonValue* list = record.get("values"); list && list->isArray())
    for (const auto& v : list->asArray())
      if (const model::JsonValue* f = v.get("field"); f && f->isFiniteNumber())
        d.layout.values.push_back(
            ValueField{static_cast<int>(f->asNumber()), textOf(v.get("aggregate"))});
  if (const model::JsonValue* list = record.get("filters"); list && list->isArray())
    for (const auto& v : list->asArray()) {
      const model::JsonValue* f = v.get("field");
      if (!f || !f->isFiniteNumber()) continue;
      FieldFilter filter{
          static_cast<int>(f->asNumber()), {}, textOf(v.get("from")), textOf(v.get("to"))};
      if (const model::JsonValue* allowed = v.get("allowed"); allowed && allowed->isArray())
        for (const auto& key : allowed->asArray())
          if (key.isString()) filter.allowed.push_back(key.asString());
      d.layout.filters.push_back(std::move(filter));
    }
  const model::JsonValue* totals = record.get("showGrandTotals");
  // Grand totals are on unless the record holds an explicit false.
  d.layout.showGrandTotals = !(totals && totals->isBool() && !totals->asBool());
  return d;
}

// Checks the definition, groups the rows, sizes the grid, fills one bucket per row tuple, column
// tuple and measure, then merges the buckets into totals and lays everything out. Nothing is
// written to the model, which is const here.
Outcome<PivotGrid> computePivot(const model::WorkbookModel& model, calc::CalculationEngine& engine,
                                const PivotDefinition& pivot, long long maxCells) {
  using R = Outcome<PivotGrid>;
  const PivotLayout& layout = pivot.layout;
  const int fieldCount = pivot.sourceRange.maxCol - pivot.sourceRange.minCol + 1;
  if (!model.sheetById(pivot.sourceSheetId)) return R::refused(std::string(kPivotMissing));
  if (pivot.sourceRange.maxRow <= pivot.sourceRange.minRow)
    return R::refused(std::string(kPivotNeedsData));
  if (layout.values.empty()) return R::refused(std::string(kPivotNeedsValue));
  const auto valid = [&](int f) { return f >= 0 && f < fieldCount; };
  for (int f : layout.rows)
    if (!valid(f)) return R::refused(std::string(kPivotMissing));
  for (int f : layout.columns)
    if (!valid(f)) return R::refused(std::string(kPivotMissing));
  std::vector<Aggregate> kinds;
  for (const ValueField& v : layout.values) {
    if (!valid(v.field)) return R::refused(std::string(kPivotMissing));
    // An unknown or empty aggregate name counts as a sum, as in previewPivot.
    kinds.push_back(aggregateFromName(v.aggregate).value_or(Aggregate::Sum));
  }

  const std::vector<std::string> names =
      fieldNames(model, engine, pivot.sourceSheetId, pivot.sourceRange);
  const Grouping g = groupRows(model, engine, pivot);

  // Sizes first: nothing is allocated for a summary that would be refused.
  const long long V = static_cast<long long>(layout.values.size());
  // When no row is accepted both counts are 0. Using 1 instead leaves one line for the "No
  // matching data" text and keeps the bucket lists from being empty.
  const long long Rn = std::max<long long>(1, g.rows.count);
  const long long Cn = std::max<long long>(1, g.cols.count);
  const bool hasRows = !layout.rows.empty();
  const bool hasCols = !layout.columns.empty();
  const long long labelCols = std::max<long long>(1, static_cast<long long>(layout.rows.size()));
  // There is one header row per column field, plus one for measure names when there are several
  // measures: two column fields and two measures take three rows. The minimum of 1 covers a pivot
  // without column fields.
  const long long headerRows =
      std::max<long long>(1, static_cast<long long>(layout.columns.size()) + (V > 1 ? 1 : 0));
  // Without column fields the value columns are already the totals across, so a total column would
  // repeat them.
  const long long totalCols = layout.showGrandTotals && hasCols ? V : 0;
  const bool totalRow = layout.showGrandTotals && hasRows && g.matched;
  // With one row field of 3 tuples, one column field of 2 tuples, 2 measures and totals on, this
  // gives 2 + 3 + 1 = 6 rows and 1 + 2 * 2 + 2 = 7 columns.
  const long long outRows = headerRows + Rn + (totalRow ? 1 : 0);
  const long long outCols = labelCols + Cn * V + totalCols;
  if (outRows > model::MAX_ROWS || outCols > model::MAX_COLS)
    return R::refused(std::string(kPivotBlocked));
  if (outRows * outCols > maxCells) return R::refused(std::string(kPivotTooLarge));

  std::vector<Bucket> cell(static_cast<std::size_t>(Rn * Cn * V));
  const std::size_t n = g.rowOf.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t r = g.rowOf[i];
    if (r == kRejected) continue;
    // Buckets lie by row tuple, then column tuple, then measure. With Cn = 2 and V = 2, row tuple
    // 1, column tuple 0 and measure 1 sit at (1 * 2 + 0) * 2 + 1 = 5.
    Bucket* b = &cell[static_cast<std::size_t>((r * Cn + g.colOf[i]) * V)];
    for (long long v = 0; v < V; ++v) {
      const MeasureColumn& m = g.measures[static_cast<std::size_t>(v)];
      b[v].add(m.numbers[i], m.nonBlank[i] != 0);
    }
  }
  std::vector<Bucket> byRow(static_cast<std::size_t>(Rn * V)),
      byCol(static_cast<std::size_t>(Cn * V)), overall(static_cast<std::size_t>(V));
  // Totals merge buckets and not finished results, because results cannot be combined for every
  // aggregate: groups of 10, 20 and of 60 average 15 and 60, but together they average 30.
  for (long long r = 0; r < Rn; ++r)
    for (long long c = 0; c < Cn; ++c)
      for (long long v = 0; v < V; ++v) {
        const Bucket& b = cell[static_cast<std::size_t>((r * Cn + c) * V + v)];
        byRow[static_cast<std::size_t>(r * V + v)].merge(b);
        byCol[static_cast<std::size_t>(c * V + v)].merge(b);
        overall[static_cast<std::size_t>(v)].merge(b);
      }

  PivotGrid grid;
  grid.rows = static_cast<int>(outRows);
  grid.cols = static_cast<int>(outCols);
  grid.matched = g.matched;
  grid.cells.resize(static_cast<std::size_t>(outRows * outCols));
  const auto at = [&](long long row, long long col) -> LaidCell& {
    return grid.cells[static_cast<std::size_t>(row * outCols + col)];
  };
  // Returns the format's index in grid.formats, adding it on first use so that cells share one
  // copy, or -1 for no format.
  const auto formatOf = [&](const std::string& f) -> std::int32_t {
    if (f.empty()) return -1;
    auto it = std::find(grid.formats.begin(), grid.formats.end(), f);
    if (it != grid.formats.end()) return static_cast<std::int32_t>(it - grid.formats.begin());
    grid.formats.push_back(f);
    return static_cast<std::int32_t>(grid.formats.size() - 1);
  };
  const auto labelOf = [](const Value& v) -> Value {
    if (const auto* s = std::get_if<std::string>(&v); s && s->empty())
      return std::string("(blank)");
    return v;
  };
  const auto name = [&](int field) { return names[static_cast<std::size_t>(field)]; };

  for (long long r = 0; r < headerRows; ++r)
    for (long long c = 0; c < outCols; ++c) at(r, c).role = CellRole::Header;
  const long long lastHeader = headerRows - 1;
  if (hasRows) {
    for (std::size_t i = 0; i < layout.rows.size(); ++i)
      at(lastHeader, static_cast<long long>(i)).value = name(layout.rows[i]);
  } else {
    // Without row fields the corner cell has no row field to name, so it takes the first column
    // field, or a fixed word when there is none.
    at(lastHeader, 0).value = hasCols ? name(layout.columns[0]) : std::string("Pivot");
  }
  std::vector<std::int32_t> colFormats;
  for (const FieldColumn& f : g.cols.fields) colFormats.push_back(formatOf(f.numFormat));
  for (long long c = 0; c < Cn; ++c)
    for (long long v = 0; v < V; ++v) {
      const long long col = labelCols + c * V + v;
      // Column field f fills header row f. The count is 0 when nothing matched, and then there is
      // no tuple whose values could be read.
      if (hasCols && g.cols.count > 0)
        for (std::size_t f = 0; f < g.cols.fields.size(); ++f) {
          LaidCell& cellAt = at(static_cast<long long>(f), col);
          cellAt.value = labelOf(g.cols.value(static_cast<std::uint32_t>(c), f));
          cellAt.format = colFormats[f];
        }
      // With one measure and column fields, the last header row already holds column values, and a
      // measure name would overwrite them. In the other cases that row is free for the names.
      if (V > 1 || !hasCols)
        at(lastHeader, col).value =
            valueLabel(kinds[static_cast<std::size_t>(v)],
                       name(layout.values[static_cast<std::size_t>(v)].field));
    }
  for (long long v = 0; v < totalCols; ++v) {
    const long long col = labelCols + Cn * V + v;
    // With several measures there are at least two header rows here, since total columns need a
    // column field, so the measure name below does not overwrite this text.
    at(0, col).value = std::string("Grand Total");
    if (V > 1)
      at(lastHeader, col).value =
          valueLabel(kinds[static_cast<std::size_t>(v)],
                     name(layout.values[static_cast<std::size_t>(v)].field));
  }

  // Sums, averages and extremes show as their source does (currency, dates); counts do not.
  std::vector<std::int32_t> valueFormats;
  // A count of dates is a plain number and would be misread in the date format of its source.
  for (std::size_t v = 0; v < kinds.size(); ++v)
    valueFormats.push_back(kinds[v] == Aggregate::Count ? -1 : formatOf(g.measures[v].numFormat));
  const auto measured = [&](LaidCell& c, long long v, Value value) {
    c.value = std::move(value);
    c.format = valueFormats[static_cast<std::size_t>(v)];
  };
  std::vector<std::int32_t> rowFormats;
  for (const FieldColumn& f : g.rows.fields) rowFormats.push_back(formatOf(f.numFormat));
  for (long long r = 0; r < Rn; ++r) {
    const long long row = headerRows + r;
    // Without row fields the single line is itself the grand total, so it takes that role, and
    // totalRow stays false to avoid a second one.
    const CellRole dataRole = hasRows ? CellRole::Data : CellRole::Total;
    for (long long c = 0; c < labelCols; ++c)
      at(row, c).role = hasRows ? CellRole::Label : CellRole::Total;
    // When nothing matched, the line keeps its roles and this message, but its value cells stay
    // unset.
    if (!g.matched) {
      at(row, 0).value = std::string("No matching data");
    } else if (!hasRows) {
      at(row, 0).value = std::string("Grand Total");
    } else {
      for (std::size_t f = 0; f < g.rows.fields.size(); ++f) {
        LaidCell& cellAt = at(row, static_cast<long long>(f));
        cellAt.value = labelOf(g.rows.value(static_cast<std::uint32_t>(r), f));
        cellAt.format = rowFormats[f];
      }
    }
    for (long long c = 0; c < Cn; ++c)
      for (long long v = 0; v < V; ++v) {
        LaidCell& cellAt = at(row, labelCols + c * V + v);
        cellAt.role = dataRole;
        if (g.matched)
          measured(cellAt, v,
                   cell[static_cast<std::size_t>((r * Cn + c) * V + v)].result(
                       kinds[static_cast<std::size_t>(v)]));
      }
    for (long long v = 0; v < totalCols; ++v) {
      LaidCell& cellAt = at(row, labelCols + Cn * V + v);
      cellAt.role = CellRole::Total;
      if (g.matched)
        measured(
            cellAt, v,
            byRow[static_cast<std::size_t>(r * V + v)].result(kinds[static_cast<std::size_t>(v)]));
    }
  }
  // This row reads the per-column buckets, and where it meets the total columns it reads overall,
  // which covers all accepted rows.
  if (totalRow) {
    const long long row = outRows - 1;
    for (long long c = 0; c < outCols; ++c) at(row, c).role = CellRole::Total;
    at(row, 0).value = std::string("Grand Total");
    for (long long c = 0; c < Cn; ++c)
      for (long long v = 0; v < V; ++v)
        measured(
            at(row, labelCols + c * V + v), v,
            byCol[static_cast<std::size_t>(c * V + v)].result(kinds[static_cast<std::size_t>(v)]));
    for (long long v = 0; v < totalCols; ++v)
      measured(at(row, labelCols + Cn * V + v), v,
               overall[static_cast<std::size_t>(v)].result(kinds[static_cast<std::size_t>(v)]));
  }
  return R::done(std::move(grid));
}

}  // namespace tavro::pivot
