// Planning and writing a fill: the series (or the repeated source) decides every target cell
// before anything is written, so a fill is complete or not done.
#include <cmath>

#include "stop_rule_trial.hpp"
#include "tavro/ranges/block_paste.hpp"
#include "tavro/ranges/fill_series.hpp"
#include "tavro/ranges/formula_at.hpp"
#include "tavro/ranges/validation_check.hpp"
#include "tavro/reference_rewrite.hpp"

namespace tavro::ranges {

namespace {

using model::JsonObject;
using model::JsonValue;
using model::Range;

// One source cell, read before anything is written. A non-empty `formula` takes precedence over
// `value`, and `present` stays false for a position with no stored cell.
struct Template {
  JsonValue value;
  std::string formula;
  JsonObject style;
  bool present = false;
};

// `templateOf` runs in step with `plan.cells`: entry i names the source cell that planned cell i
// repeats. applyFill relies on this to find the style, so both must grow together.
struct Plan {
  FillPlan plan;
  std::vector<Template> templates;  // the source, row by row
  std::vector<int> templateOf;      // per planned cell
};

// The % operator keeps the sign of `a`, and cells above or left of the source have negative
// offsets. For -1 and 3 it gives -1, then 2 after adding 3, which is the last source row.
long long floorMod(long long a, long long n) {
  return ((a % n) + n) % n;
}

// Only these three named formats count as dates; any other format leaves the number a plain
// number.
bool dateFormatted(const JsonObject& style) {
  const JsonValue* f = style.find("numFormat");
  if (!f || !f->isString()) return false;
  const std::string& s = f->asString();
  return s == "shortDate" || s == "longDate" || s == "date";
}

// Shared by preview and apply so that both see the same cells. It only reads the model.
Outcome<Plan> planFill(const model::WorkbookModel& model, const FillRequest& request) {
  using R = Outcome<Plan>;
  const model::Sheet* sheet = model.sheetById(request.sheet);
  if (!sheet) return R::refused(std::string(kUnknownSheet));
  const Range& s = request.source;
  const Range& t = request.target;
  // Reversed ranges are refused, not normalized. The source is not held against the sheet here
  // because it must lie within the target, which is checked below.
  if (s.minRow > s.maxRow || s.minCol > s.maxCol || t.minRow > t.maxRow || t.minCol > t.maxCol ||
      !model::insideSheet(t.minRow, t.minCol) || !model::insideSheet(t.maxRow, t.maxCol))
    return R::refused("The range is outside the sheet.");
  // Tested before any template or cell is built, which bounds the memory a request can take.
  if (t.cellCount() > kMaxFillCells) return R::refused(std::string(kFillLimit));
  if (!(t.contains(s.minRow, s.minCol) && t.contains(s.maxRow, s.maxCol)))
    return R::refused("The fill must contain its source.");
  if (request.lists.size() > kMaxCustomLists) return R::refused("Too many custom lists.");

  Plan out;
  const int h = s.maxRow - s.minRow + 1;
  const int w = s.maxCol - s.minCol + 1;
  out.templates.resize(static_cast<std::size_t>(h) * static_cast<std::size_t>(w));
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      const auto record = model.getCell(request.sheet, s.minRow + r, s.minCol + c);
      // An empty source position keeps its slot with default contents, so the indexing by row and
      // column holds.
      if (!record) continue;
      Template& tp = out.templates[static_cast<std::size_t>(r) * w + c];
      tp.present = true;
      if (const JsonValue* v = record->get("v")) tp.value = *v;
      if (const JsonValue* f = record->get("f"); f && f->isString()) tp.formula = f->asString();
      if (const JsonValue* st = record->get("s"); st && st->isObject()) tp.style = st->asObject();
    }

  // A series runs along one line only: a single column extended within itself, or a single row. A
  // two-row source in one column with a target two columns wide repeats its cells instead.
  const bool vertical = w == 1 && t.minCol == s.minCol && t.maxCol == s.maxCol;
  const bool horizontal = h == 1 && t.minRow == s.minRow && t.maxRow == s.maxRow;
  std::unique_ptr<Series> series;
  if ((vertical || horizontal) && request.series) {
    std::vector<JsonValue> values;
    bool datesOnly = true;
    for (const Template& tp : out.templates) {
      // A formula cell is passed on as null, so its last result is not mistaken for a typed
      // constant.
      values.push_back(tp.formula.empty() ? tp.value : JsonValue(nullptr));
      datesOnly = datesOnly && tp.formula.empty() && tp.value.isNumber() &&
                  tp.value.asNumber() == std::trunc(tp.value.asNumber()) && dateFormatted(tp.style);
    }
    // The order decides. Dates are whole numbers with a date format, so they must be tried before
    // plain numbers, and custom lists come before general text patterns. A detector that finds
    // nothing leaves `series` null, and if all do, the source is repeated.
    if (datesOnly && (series = detectSerialDates(values)))
      out.plan.series = SeriesKind::Date;
    else if ((series = detectNumberSeries(values)))
      out.plan.series = SeriesKind::Number;
    else if ((series = detectListSeries(values, request.lists)))
      out.plan.series = SeriesKind::List;
    else if ((series = detectTextSeries(values)))
      out.plan.series = SeriesKind::Text;
  }

  out.plan.range = t;
  for (int row = t.minRow; row <= t.maxRow; ++row) {
    for (int col = t.minCol; col <= t.maxCol; ++col) {
      // Source cells never enter the plan, so the fill does not rewrite them.
      if (s.contains(row, col)) continue;
      // Offsets count from the source's top-left corner. With source rows 4 to 6, row 3 has dr =
      // -1 and tr = 2, so filling upwards begins with row 6.
      const long long dr = row - s.minRow, dc = col - s.minCol;
      const int tr = static_cast<int>(floorMod(dr, h)), tc = static_cast<int>(floorMod(dc, w));
      const int ti = tr * w + tc;
      const Template& tp = out.templates[static_cast<std::size_t>(ti)];
      FillCell cell;
      cell.row = row;
      cell.col = col;
      if (series) {
        // Position 0 is the first source cell and negative positions lie before it, so one series
        // serves both directions. A single value out of range refuses the whole fill.
        auto v = series->at(vertical ? dr : dc);
        if (!v) return R::refused(std::string(kFillOutOfRange));
        cell.value = std::move(*v);
      } else if (!tp.formula.empty()) {
        // The shift is the distance from the repeated source cell, not from the source's corner.
        // With source rows 4 and 5, row 9 has tr = 1, so its formula moves by 9 - 5 = 4 rows.
        cell.formula =
            shiftFormulaForCopy(tp.formula, row - (s.minRow + tr), col - (s.minCol + tc));
      } else {
        cell.value = tp.value;
      }
      out.plan.cells.push_back(std::move(cell));
      out.templateOf.push_back(ti);
    }
  }
  return R::done(std::move(out));
}

}  // namespace

// Protection, spilled cells and stop rules are not looked at here, so a fill that previews well
// can still be refused by applyFill.
Outcome<FillPlan> previewFill(const model::WorkbookModel& model, const FillRequest& request) {
  auto planned = planFill(model, request);
  if (!planned.ok()) return Outcome<FillPlan>::refused(planned.refusal);
  return Outcome<FillPlan>::done(std::move(planned.value->plan));
}

// Plans, checks and builds all the writes before the block is written, so each refusal up to that
// point comes before the final write.
Outcome<FillPlan> applyFill(model::WorkbookModel& model, calc::CalculationEngine& engine,
                            const FillRequest& request) {
  using R = Outcome<FillPlan>;
  auto planned = planFill(model, request);
  if (!planned.ok()) return R::refused(planned.refusal);
  Plan& p = *planned.value;
  // No null test is needed, since planFill has already refused an unknown sheet.
  const model::Sheet* sheet = model.sheetById(request.sheet);
  if (sheet->features->isProtected) return R::refused(std::string(kSheetProtected));

  std::vector<model::WorkbookModel::CellWrite> writes;
  writes.reserve(p.plan.cells.size());
  for (std::size_t i = 0; i < p.plan.cells.size(); ++i) {
    const FillCell& c = p.plan.cells[i];
    // The cell that holds a spilling formula has offsets 0 and 0 and may be overwritten. The
    // others show part of its result, and meeting one refuses the whole fill.
    if (auto spill = engine.spillInfoAt(request.sheet, c.row, c.col);
        spill && (spill->rowOffset != 0 || spill->colOffset != 0))
      return R::refused(std::string(kFillSpillChild));
    const Template& tp = p.templates[static_cast<std::size_t>(p.templateOf[i])];
    model::WorkbookModel::CellWrite w;
    w.row = c.row;
    w.col = c.col;
    w.styleOp = model::WorkbookModel::CellWrite::StyleOp::Replace;
    // The style comes from the source cell even when a series computes the value. The pointer
    // leads into `p.templates`, so that vector must stay unchanged until the block is written.
    w.style = tp.present && !tp.style.empty() ? &tp.style : nullptr;
    // A null value matches none of these branches and leaves the write without formula, number or
    // text, which is how an empty source cell is repeated.
    if (!c.formula.empty()) {
      w.formula = c.formula;
    } else if (c.value.isNumber()) {
      w.kind = model::ValueKind::Number;
      w.number = c.value.asNumber();
    } else if (c.value.isString()) {
      w.kind = model::ValueKind::Text;
      w.text = c.value.asString();
    } else if (c.value.isBool()) {
      w.kind = c.value.asBool() ? model::ValueKind::True : model::ValueKind::False;
    }
    writes.push_back(std::move(w));
  }
  // A "stop" rule judges the value each filled cell would show, not a formula's text.
  if (auto why =
          stopRuleTrial(model, request.sheet, writes,
                        [&] { return model.writeBlock(request.sheet, writes, p.plan.range); });
      !why.empty())
    return R::refused(why);
  // The trial was handed this same write as a callback; the block is written here only once it
  // gave no reason to refuse.
  if (!model.writeBlock(request.sheet, writes, p.plan.range))
    return R::refused("The fill could not be applied.");
  // The engine is separate from the model, so it is told of the new contents after the write has
  // succeeded. The range must be read before the next line moves the plan out.
  engine.invalidateRange(request.sheet, p.plan.range);
  return R::done(std::move(p.plan));
}

}  // namespace tavro::ranges
