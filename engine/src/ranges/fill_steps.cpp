/*
 * Continues a series along each row or column of a range, starting from the number in the line's
 * first cell. fillSteps checks the request, then walks each line: next() computes a value from the
 * start and the value before it, and beyond() ends the line at the stop value. The walk merely
 * collects writes, so a refusal on a later line leaves earlier lines unwritten. After the walk the
 * whole batch goes to stopRuleTrial, then into one writeBlock, and the range is invalidated in the
 * engine last, once the new values are in the model.
 */
#include "tavro/ranges/fill_steps.hpp"

#include <algorithm>
#include <cmath>

#include "stop_rule_trial.hpp"
#include "tavro/dates.hpp"
#include "tavro/ranges/block_paste.hpp"

namespace tavro::ranges {

namespace {

using CellWrite = model::WorkbookModel::CellWrite;

const long long kEpoch = serialFromCivil(1899, 12, 30);
constexpr double kMaxSerial = 2958465;

// 1899-12-30 (serial 0) was a Saturday.
bool weekend(long long serial) {
  // The second modulo lifts negative remainders: serial -1 gives -1, then 6, a Friday. 0 is
  // Saturday and 1 is Sunday.
  const long long d = ((serial % 7) + 7) % 7;
  return d == 0 || d == 1;
}

double addMonths(double serial, long long months) {
  const CivilDate c = civilFromSerial(kEpoch + static_cast<long long>(std::floor(serial)));
  const long long total = c.year * 12 + (c.month - 1) + months;
  // Integer division truncates toward zero, so negative totals are rounded down by hand: -1 gives
  // year -1 and month 12.
  const long long year = total >= 0 ? total / 12 : -((-total + 11) / 12);
  const int month = static_cast<int>(total - year * 12) + 1;
  // A day the target month lacks becomes its last day: 31 August plus 1 month gives 30 September.
  const int day = std::min(c.day, daysInMonth(year, month));
  return static_cast<double>(serialFromCivil(year, month, day) - kEpoch) +
         (serial - std::floor(serial));
}

// The value `i` steps after `first` (`v` is the one before it), or nothing when the series
// leaves what a cell can hold. Months count from the first date, so 31 January keeps its month
// ends (29 February, 31 March).
std::optional<double> next(double first, double v, long long i, const StepFillRequest& r) {
  double out = v;
  switch (r.kind) {
    case StepKind::Linear:
      // Multiplying from the first value keeps rounding errors from adding up along the line.
      out = first + static_cast<double>(i) * r.step;
      break;
    case StepKind::Growth:
      out = v * r.step;
      break;
    case StepKind::Date: {
      const long long whole = static_cast<long long>(std::llround(r.step));
      switch (r.unit) {
        case DateUnit::Day:
          out = v + static_cast<double>(whole);
          break;
        case DateUnit::Weekday: {
          long long s = static_cast<long long>(std::floor(v));
          const long long dir = whole >= 0 ? 1 : -1;
          // Each counted step lands on a weekday: from Friday serial 6, one step goes to 7, skips
          // 7 and 8, and stops at Monday 9. A step of 0 leaves the date alone, even on a weekend.
          for (long long n = 0; n < std::llabs(whole); ++n) {
            s += dir;
            while (weekend(s)) s += dir;
          }
          out = static_cast<double>(s) + (v - std::floor(v));
          break;
        }
        case DateUnit::Month:
          out = addMonths(first, i * whole);
          break;
        case DateUnit::Year:
          out = addMonths(first, i * whole * 12);
          break;
      }
      // These bounds apply to dates alone; numbers need only be finite, which catches a growth
      // series that overflows.
      if (out < 1 || out > kMaxSerial) return std::nullopt;
      break;
    }
  }
  if (!std::isfinite(out)) return std::nullopt;
  return out;
}

bool beyond(double v, const StepFillRequest& r) {
  if (!r.stop) return false;
  // The direction is that of the series: a shrinking growth or negative step runs down.
  const bool down = r.kind == StepKind::Growth ? (r.step < 1) : (r.step < 0);
  // The comparison is strict, so a value equal to the stop is still written: 1, 3, 5 with stop 5
  // keeps the 5.
  return down ? v < *r.stop : v > *r.stop;
}

}  // namespace

Outcome<StepFillResult> fillSteps(model::WorkbookModel& model, calc::CalculationEngine& engine,
                                  const StepFillRequest& request) {
  using R = Outcome<StepFillResult>;
  const model::Sheet* sheet = model.sheetById(request.sheet);
  if (!sheet) return R::refused(std::string(kUnknownSheet));
  const model::Range& range = request.range;
  if (range.minRow > range.maxRow || range.minCol > range.maxCol ||
      !model::insideSheet(range.minRow, range.minCol) ||
      !model::insideSheet(range.maxRow, range.maxCol))
    return R::refused("The range is outside the sheet.");
  if (range.cellCount() > kMaxFillCells) return R::refused(std::string(kFillLimit));
  // A NaN stop would make both comparisons in beyond() false, and the series would never end at
  // it.
  if (!std::isfinite(request.step) || (request.stop && !std::isfinite(*request.stop)))
    return R::refused("Enter a number for the step and the stop value.");
  if (sheet->features->isProtected) return R::refused(std::string(kSheetProtected));

  const int lines =
      request.byRows ? range.maxRow - range.minRow + 1 : range.maxCol - range.minCol + 1;
  const int length =
      request.byRows ? range.maxCol - range.minCol + 1 : range.maxRow - range.minRow + 1;
  // One style per line, sized here and not resized later, because the writes hold pointers into
  // it.
  std::vector<model::JsonObject> styles(static_cast<std::size_t>(lines));
  std::vector<CellWrite> writes;
  writes.reserve(static_cast<std::size_t>(range.cellCount()));
  for (int line = 0; line < lines; ++line) {
    const int row0 = request.byRows ? range.minRow + line : range.minRow;
    const int col0 = request.byRows ? range.minCol : range.minCol + line;
    const auto first = model.getCell(request.sheet, row0, col0);
    const model::JsonValue* v = first ? first->get("v") : nullptr;
    const model::JsonValue* f = first ? first->get("f") : nullptr;
    if (!v || !v->isNumber() || (f && f->isString()))
      return R::refused(std::string(kStepNeedsNumber));
    if (const model::JsonValue* s = first->get("s"); s && s->isObject())
      styles[static_cast<std::size_t>(line)] = s->asObject();
    const double start = v->asNumber();
    double value = start;
    for (int i = 1; i < length; ++i) {
      const auto n = next(start, value, i, request);
      if (!n) return R::refused(std::string(kFillOutOfRange));
      // Ends this line alone; the lines after it still run.
      if (beyond(*n, request)) break;
      value = *n;
      CellWrite w;
      w.row = request.byRows ? row0 : row0 + i;
      w.col = request.byRows ? col0 + i : col0;
      // A non-zero offset means the cell shows part of a spill anchored elsewhere; the anchor
      // itself has offset 0, 0 and may be overwritten.
      if (auto spill = engine.spillInfoAt(request.sheet, w.row, w.col);
          spill && (spill->rowOffset != 0 || spill->colOffset != 0))
        return R::refused(std::string(kFillSpillChild));
      w.kind = model::ValueKind::Number;
      w.number = value;
      w.styleOp = CellWrite::StyleOp::Replace;
      w.style = styles[static_cast<std::size_t>(line)].empty()
                    ? nullptr
                    : &styles[static_cast<std::size_t>(line)];
      writes.push_back(std::move(w));
    }
  }
  const auto apply = [&] { return model.writeBlock(request.sheet, writes, range); };
  if (auto why = stopRuleTrial(model, request.sheet, writes, apply); !why.empty())
    return R::refused(why);
  if (!apply()) return R::refused("The fill could not be applied.");
  engine.invalidateRange(request.sheet, range);
  return R::done(StepFillResult{range, static_cast<long long>(writes.size())});
}

}  // namespace tavro::ranges
