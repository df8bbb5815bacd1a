/*
 * Computes the count, sum and average of a selection that may consist of several ranges. Formula
 * cells are evaluated through the engine, while other cells are read from the model according to
 * their kind. One range outside the sheet refuses the whole request, whatever was gathered before
 * it.
 */
#include "tavro/ranges/selection_stats.hpp"

#include <cmath>

#include "range_support.hpp"

namespace tavro::ranges {

Outcome<SelectionStats> selectionStats(const model::WorkbookModel& model,
                                       calc::CalculationEngine& engine,
                                       const SelectionStatsRequest& request) {
  using R = Outcome<SelectionStats>;
  const model::Sheet* sheet = model.sheetById(request.sheet);
  if (!sheet) return R::refused(std::string(kNoSheet));
  SelectionStats stats;
  for (std::size_t i = 0; i < request.ranges.size(); ++i) {
    const model::Range& range = request.ranges[i];
    if (!rangeInsideSheet(range)) return R::refused(std::string(kOutsideSheet));
    // Only stored cells are visited, so a whole-sheet selection costs what the sheet holds.
    sheet->cells.forEachInRange(range, [&](int row, int col, const model::Cell& cell) {
      // A cell inside an earlier range was already taken, so overlaps count once: with rows 0-4
      // and 3-6 of one column, the second range adds only rows 5 and 6.
      for (std::size_t j = 0; j < i; ++j)
        if (request.ranges[j].contains(row, col)) return;
      const auto number = [&](double d) {
        ++stats.count;
        // NaN and infinity raise count but stay out of numbers and sum, as one of them would spoil
        // the average.
        if (!std::isfinite(d)) return;
        ++stats.numbers;
        stats.sum += d;
      };
      if (cell.formula) {
        const Value v = engine.evaluateCell(request.sheet, row, col);
        if (const double* d = std::get_if<double>(&v)) {
          number(*d);
        } else if (const std::string* s = std::get_if<std::string>(&v)) {
          // An empty text result is not counted, matching the rule for stored text below.
          if (!s->empty()) ++stats.count;
        } else if (!std::holds_alternative<Blank>(v) && !std::holds_alternative<Omitted>(v)) {
          ++stats.count;
        }
        return;
      }
      switch (cell.kind) {
        case model::ValueKind::Number:
          number(cell.number());
          break;
        case model::ValueKind::Text: {
          const model::CellView view = model.cellView(request.sheet, row, col);
          if (view.text && !view.text->empty()) ++stats.count;
          break;
        }
        case model::ValueKind::True:
        case model::ValueKind::False:
        case model::ValueKind::Rich:
          ++stats.count;
          break;
        case model::ValueKind::None:
        case model::ValueKind::Null:
          break;
      }
    });
  }
  // With no finite number the division is skipped and average keeps its initial value.
  if (stats.numbers > 0) stats.average = stats.sum / static_cast<double>(stats.numbers);
  return R::done(stats);
}

}  // namespace tavro::ranges
