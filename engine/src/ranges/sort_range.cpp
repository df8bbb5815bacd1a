#include "tavro/ranges/sort_range.hpp"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "range_support.hpp"
#include "tavro/ranges/collation.hpp"

namespace tavro::ranges {

namespace {

struct Column {
  std::vector<CollationKey> keys;
  // The column's numbers when every row holds one; keys then stay empty for a lone level.
  std::vector<double> numbers;
  bool allNumbers = false;
  bool descending = false;
};

// How a row of the key column is read: from the cell store, or through the engine.
enum class Source : std::uint8_t { Engine, Number, Stored };

Column keysOf(const model::WorkbookModel& model, calc::CalculationEngine& engine,
              const std::string& sheetId, const model::Range& rows, int col, bool descending,
              bool keysForNumbers, Collation collation) {
  const auto count = static_cast<std::size_t>(rows.maxRow - rows.minRow + 1);
  Column out;
  out.descending = descending;
  out.numbers.resize(count);
  // Cells without a formula hold their value: read it in place. Formulas, rich records and
  // empty positions (which may show a spilled value) go to the engine.
  std::vector<Source> source(count, Source::Engine);
  std::vector<const model::Cell*> stored;
  const model::Sheet* sheet = model.sheetById(sheetId);
  if (sheet) {
    stored.assign(count, nullptr);
    sheet->cells.forEachInRange({rows.minRow, rows.maxRow, col, col},
                                [&](int row, int, const model::Cell& cell) {
                                  if (cell.formula) return;
                                  const auto i = static_cast<std::size_t>(row - rows.minRow);
                                  switch (cell.kind) {
                                    case model::ValueKind::Number:
                                      out.numbers[i] = cell.number();
                                      source[i] = Source::Number;
                                      break;
                                    case model::ValueKind::Text:
                                    case model::ValueKind::True:
                                    case model::ValueKind::False:
                                    case model::ValueKind::None:
                                    case model::ValueKind::Null:
                                      source[i] = Source::Stored;
                                      stored[i] = &cell;
                                      break;
                                    default:
                                      break;
                                  }
                                });
  }
  // Engine reads go by runs of rows, so a column of formulas is still one range read.
  std::vector<Value> computed;  // by row, made only when the engine has rows to read
  for (std::size_t i = 0; i < count;) {
    if (source[i] != Source::Engine) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < count && source[end] == Source::Engine) ++end;
    const int first = rows.minRow + static_cast<int>(i);
    std::vector<Value> run = calculatedValues(
        model, engine, sheetId, {first, first + static_cast<int>(end - i) - 1, col, col});
    if (computed.empty()) computed.resize(count);
    std::move(run.begin(), run.end(), computed.begin() + static_cast<std::ptrdiff_t>(i));
    i = end;
  }
  // A number is compared as text only against a text, so its text is made only when a column
  // holds something other than numbers.
  bool mixed = false;
  for (std::size_t i = 0; i < count && !mixed; ++i) {
    if (source[i] == Source::Stored) mixed = true;
    if (source[i] == Source::Engine) {
      if (const double* d = std::get_if<double>(&computed[i]))
        out.numbers[i] = *d;
      else
        mixed = true;
    }
  }
  out.allNumbers = !mixed;
  if (out.allNumbers && !keysForNumbers) return out;
  out.keys.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    switch (source[i]) {
      case Source::Number:
        out.keys.push_back(collationKey(Value(out.numbers[i]), mixed, collation));
        break;
      case Source::Engine:
        out.keys.push_back(collationKey(computed[i], mixed, collation));
        break;
      case Source::Stored: {
        const model::Cell& cell = *stored[i];
        if (cell.kind == model::ValueKind::Text)
          out.keys.push_back(
              collationKey(Value(model.pools().texts.text(cell.ref())), mixed, collation));
        else if (cell.kind == model::ValueKind::True || cell.kind == model::ValueKind::False)
          out.keys.push_back(
              collationKey(Value(cell.kind == model::ValueKind::True), mixed, collation));
        else
          out.keys.push_back(collationKey(Value(Blank{}), mixed, collation));
        break;
      }
    }
  }
  return out;
}

}  // namespace

std::vector<int> sortedRowOrder(const model::WorkbookModel& model, calc::CalculationEngine& engine,
                                const std::string& sheetId, const model::Range& rows,
                                const std::vector<int>& columns,
                                const std::vector<bool>& descending, Collation collation) {
  std::vector<Column> levels;
  for (std::size_t i = 0; i < columns.size(); ++i)
    levels.push_back(keysOf(model, engine, sheetId, rows, columns[i],
                            i < descending.size() && descending[i], columns.size() > 1, collation));
  std::vector<int> order(static_cast<std::size_t>(rows.maxRow - rows.minRow + 1));
  std::iota(order.begin(), order.end(), 0);
  if (levels.size() == 1 && levels[0].allNumbers) {
    // All numbers: sort (number, row) pairs in place, which keeps equal numbers in row order
    // as a stable sort would, without reading the keys through the order at every comparison.
    std::vector<std::pair<double, int>> n(order.size());
    const bool down = levels[0].descending;
    const std::vector<double>& numbers = levels[0].numbers;
    for (std::size_t i = 0; i < n.size(); ++i)
      n[i] = {down ? -numbers[i] : numbers[i], static_cast<int>(i)};
    std::sort(n.begin(), n.end());
    for (std::size_t i = 0; i < n.size(); ++i) order[i] = n[i].second;
  } else {
    // Descending turns the comparison round, except that blanks stay last; equal rows keep
    // their order either way.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      for (const Column& level : levels) {
        const CollationKey& ka = level.keys[static_cast<std::size_t>(a)];
        const CollationKey& kb = level.keys[static_cast<std::size_t>(b)];
        const bool blankA = ka.rank == ValueRank::Blank;
        const bool blankB = kb.rank == ValueRank::Blank;
        if (blankA != blankB) return blankB;
        const int c = compareKeys(ka, kb);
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
      sortedRowOrder(model, engine, request.sheet, rows, columns, descending,
                     collationFor(request.locale.value_or(std::string())));
  for (std::size_t i = 0; i < order.size(); ++i)
    if (order[i] != rows.minRow + static_cast<int>(i)) ++result.rowsMoved;
  if (result.rowsMoved == 0) return R::done(result);
  model.permuteRows(request.sheet, rows, order);
  engine.invalidateRange(request.sheet, rows);
  return R::done(result);
}

}  // namespace tavro::ranges
