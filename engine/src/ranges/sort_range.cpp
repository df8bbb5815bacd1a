#include "tavro/ranges/sort_range.hpp"

#include <algorithm>
#include <numeric>

#include "range_support.hpp"
#include "tavro/ranges/collation.hpp"

namespace tavro::ranges {

namespace {

struct Column {
  std::vector<CollationKey> keys;
  bool descending = false;
};

Column keysOf(const model::WorkbookModel& model, calc::CalculationEngine& engine,
              const std::string& sheetId, const model::Range& rows, int col, bool descending) {
  const std::vector<Value> values =
      calculatedValues(model, engine, sheetId, {rows.minRow, rows.maxRow, col, col});
  // A number is compared as text only against a text, so its text is made only when a column
  // holds something other than numbers.
  const bool mixed =
      std::any_of(values.begin(), values.end(), [](const Value& v) { return !isNumber(v); });
  Column out;
  out.descending = descending;
  out.keys.reserve(values.size());
  for (const Value& v : values) out.keys.push_back(collationKey(v, mixed));
  return out;
}

}  // namespace

std::vector<int> sortedRowOrder(const model::WorkbookModel& model, calc::CalculationEngine& engine,
                                const std::string& sheetId, const model::Range& rows,
                                const std::vector<int>& columns,
                                const std::vector<bool>& descending) {
  std::vector<Column> levels;
  for (std::size_t i = 0; i < columns.size(); ++i)
    levels.push_back(
        keysOf(model, engine, sheetId, rows, columns[i], i < descending.size() && descending[i]));
  std::vector<int> order(static_cast<std::size_t>(rows.maxRow - rows.minRow + 1));
  std::iota(order.begin(), order.end(), 0);
  if (levels.size() == 1 && std::all_of(levels[0].keys.begin(), levels[0].keys.end(),
                                        [](const CollationKey& k) { return k.isNumber; })) {
    // All numbers: sort (number, row) pairs in place, which keeps equal numbers in row order
    // as a stable sort would, without reading the keys through the order at every comparison.
    std::vector<std::pair<double, int>> n(order.size());
    const bool down = levels[0].descending;
    for (std::size_t i = 0; i < n.size(); ++i)
      n[i] = {down ? -levels[0].keys[i].number : levels[0].keys[i].number, static_cast<int>(i)};
    std::sort(n.begin(), n.end());
    for (std::size_t i = 0; i < n.size(); ++i) order[i] = n[i].second;
  } else {
    // Descending turns the comparison round; equal rows keep their order either way.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      for (const Column& level : levels) {
        const int c = compareKeys(level.keys[static_cast<std::size_t>(a)],
                                  level.keys[static_cast<std::size_t>(b)]);
        if (c != 0) return level.descending ? c > 0 : c < 0;
      }
      return false;
    });
  }
  for (int& i : order) i += rows.minRow;
  return order;
}

Outcome<SortResult> sortRange(model::WorkbookModel& model, calc::CalculationEngine& engine,
                              const SortRequest& request) {
  using R = Outcome<SortResult>;
  const model::Sheet* sheet = model.sheetById(request.sheet);
  if (!sheet) return R::refused(std::string(kNoSheet));
  if (auto refusal = protectionRefusal(*sheet, "sort")) return R::refused(*refusal);
  const model::Range& range = request.range;
  if (!rangeInsideSheet(range)) return R::refused(std::string(kOutsideSheet));
  if (range.maxRow == range.minRow) return R::refused(std::string(kSortNeedsRows));
  const double limit = request.maxCells.value_or(static_cast<double>(kMaxSortCells));
  if (limit > 0 && static_cast<double>(range.cellCount()) > limit)
    return R::refused(std::string(kSortTooLarge));
  model::Range rows = range;
  if (request.hasHeader) ++rows.minRow;
  for (const model::Range& m : sheet->features->merges)
    if (model::rangesOverlap(m, rows)) return R::refused(std::string(kSortMerged));
  if (request.levels.empty() || request.levels.size() > 3)
    return R::refused(std::string(kSortBadLevels));
  std::vector<int> columns;
  std::vector<bool> descending;
  for (const SortLevel& level : request.levels) {
    if (level.column.has_value() == level.offset.has_value())
      return R::refused(std::string(kSortBadLevels));
    const long long col =
        level.column ? *level.column : static_cast<long long>(range.minCol) + *level.offset;
    if (col < range.minCol || col > range.maxCol) return R::refused(std::string(kSortBadLevels));
    columns.push_back(static_cast<int>(col));
    descending.push_back(level.descending);
  }
  SortResult result{rows, 0};
  if (rows.minRow > rows.maxRow) return R::done(result);

  const std::vector<int> order =
      sortedRowOrder(model, engine, request.sheet, rows, columns, descending);
  for (std::size_t i = 0; i < order.size(); ++i)
    if (order[i] != rows.minRow + static_cast<int>(i)) ++result.rowsMoved;
  if (result.rowsMoved == 0) return R::done(result);
  model.permuteRows(request.sheet, rows, order);
  engine.invalidateRange(request.sheet, rows);
  return R::done(result);
}

}  // namespace tavro::ranges
