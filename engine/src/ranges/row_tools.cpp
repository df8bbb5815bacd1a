/*
 * Deletes empty or repeated rows of a range, and splits a column of text into several columns.
 * Both row tools go through runRowTool, which checks the request, narrows it with scanArea, asks a
 * chooser for a true-or-false mark per row and lets removeRows act on the marks. Splitting
 * collects its rows in rowsToSplit, shared by the preview and the real run; the real run tests
 * every target before it writes the first cell. Calculated values are read where stored cells
 * alone would miss spilled results, and the engine is invalidated after changes.
 */
#include "tavro/ranges/row_tools.hpp"

#include <algorithm>
#include <unordered_set>

#include "range_support.hpp"
#include "tavro/coerce.hpp"

namespace tavro::ranges {

namespace {

using model::Range;

bool spansWholeRows(const Range& r) {
  return r.minCol == 0 && r.maxCol == model::MAX_COLS - 1;
}

// The part of the range that can hold anything: rows end at the sheet's last used row, and a
// selection of whole rows is compared across the used columns.
std::optional<Range> scanArea(const model::WorkbookModel& model, const std::string& sheetId,
                              const Range& range) {
  // A selection of whole rows 0-999 on a sheet used up to row 20 and column 5 becomes rows 0-20
  // and columns 0-5. A range that starts below the last used row gives nothing, and runRowTool
  // then finishes without a change.
  const Range used = model.usedRange(sheetId);
  Range area = range;
  area.maxRow = std::min(area.maxRow, used.maxRow);
  if (spansWholeRows(range)) area.maxCol = std::max(0, used.maxCol);
  if (area.minRow > area.maxRow || area.minCol > area.maxCol) return std::nullopt;
  return area;
}

// Rows of the area (from its first row) with a value, a formula, a spilled value or a comment,
// or inside a merged range, table or Pivot Table output.
std::vector<bool> occupiedRows(const model::WorkbookModel& model, calc::CalculationEngine& engine,
                               const std::string& sheetId, const model::Sheet& sheet,
                               const Range& area) {
  const auto height = static_cast<std::size_t>(area.maxRow - area.minRow + 1);
  const auto width = static_cast<std::size_t>(area.maxCol - area.minCol + 1);
  std::vector<bool> occupied(height, false);
  sheet.cells.forEachInRange(area, [&](int row, int, const model::Cell& cell) {
    if (cell.formula ||
        (cell.kind != model::ValueKind::None && cell.kind != model::ValueKind::Null))
      occupied[static_cast<std::size_t>(row - area.minRow)] = true;
  });
  const std::vector<Value> values = calculatedValues(model, engine, sheetId, area);
  // Values come row by row, so i / width is the row: with a width of 3, entry 7 belongs to row 2,
  // counted from 0. This pass finds spilled values, which have no stored cell content of their
  // own.
  for (std::size_t i = 0; i < values.size(); ++i)
    if (!std::holds_alternative<Blank>(values[i])) occupied[i / width] = true;
  for (const model::JsonValue& c : sheet.features->comments) {
    const model::JsonValue* row = c.get("row");
    const model::JsonValue* col = c.get("col");
    if (row && col && row->isFiniteNumber() && col->isFiniteNumber() &&
        area.contains(static_cast<int>(row->asNumber()), static_cast<int>(col->asNumber())))
      occupied[static_cast<std::size_t>(static_cast<int>(row->asNumber()) - area.minRow)] = true;
  }
  for (const Range& s : structuredAreas(sheet, true)) {
    if (!model::rangesOverlap(s, area)) continue;
    // The overlap is cut to the area so that the index stays inside the vector.
    for (int r = std::max(s.minRow, area.minRow); r <= std::min(s.maxRow, area.maxRow); ++r)
      occupied[static_cast<std::size_t>(r - area.minRow)] = true;
  }
  return occupied;
}

// Removes the marked rows: whole sheet rows in blocks from the bottom up, or inside the range
// by moving the kept rows up and clearing the freed rows at its bottom.
Outcome<RowToolResult> removeRows(model::WorkbookModel& model, calc::CalculationEngine& engine,
                                  const std::string& sheetId, const Range& range, const Range& area,
                                  const std::vector<bool>& remove) {
  using R = Outcome<RowToolResult>;
  RowToolResult result;
  result.removed = static_cast<int>(std::count(remove.begin(), remove.end(), true));
  if (result.removed == 0) return R::done(result);
  if (spansWholeRows(range)) {
    result.wholeRows = true;
    // Neighbouring marked rows go as one block. Working upwards keeps the remaining indexes right:
    // with rows 10-14 and marks on 11, 12 and 14, row 14 goes first, then 11-12. In the other
    // order, row 14 would already have moved to 12.
    for (int i = static_cast<int>(remove.size()) - 1; i >= 0;) {
      if (!remove[static_cast<std::size_t>(i)]) {
        --i;
        continue;
      }
      int start = i;
      while (start > 0 && remove[static_cast<std::size_t>(start - 1)]) --start;
      model.deleteRows(sheetId, area.minRow + start, i - start + 1);
      i = start - 1;
    }
    engine.invalidateAll();
    return R::done(result);
  }
  const model::Sheet* sheet = model.sheetById(sheetId);
  // Cells outside the range's columns stay put here, so a merge or Pivot Table output that
  // overlaps the block is refused instead of being torn by the reordering. Tables do not cause a
  // refusal.
  const Range block{area.minRow, area.maxRow, range.minCol, range.maxCol};
  for (const Range& s : structuredAreas(*sheet, false))
    if (model::rangesOverlap(s, block)) return R::refused(std::string(kRowToolStructured));
  std::vector<int> order;
  order.reserve(remove.size());
  // The kept rows keep their order and the removed ones follow. Rows 10-13 with marks on 11 and 13
  // give the order 10, 12, 11, 13, which leaves rows 12-13 to clear.
  for (std::size_t i = 0; i < remove.size(); ++i)
    if (!remove[i]) order.push_back(area.minRow + static_cast<int>(i));
  for (std::size_t i = 0; i < remove.size(); ++i)
    if (remove[i]) order.push_back(area.minRow + static_cast<int>(i));
  model.permuteRows(sheetId, block, order);
  // Correct only after the reordering, which has put the removed rows at the bottom of the area.
  const Range freed{area.maxRow - result.removed + 1, area.maxRow, range.minCol, range.maxCol};
  model.clearRange(sheetId, freed, false);
  // Comments of the freed rows went with their rows; they belong to removed content.
  for (const model::JsonValue& c : std::vector<model::JsonValue>(sheet->features->comments)) {
    // The loop walks a copy of the comments because removing one changes the sheet's list.
    const model::JsonValue* row = c.get("row");
    const model::JsonValue* col = c.get("col");
    const model::JsonValue* id = c.get("id");
    if (row && col && id && id->isString() && row->isFiniteNumber() && col->isFiniteNumber() &&
        freed.contains(static_cast<int>(row->asNumber()), static_cast<int>(col->asNumber())))
      model.removeComment(sheetId, id->asString());
  }
  engine.invalidateAll();
  return R::done(result);
}

// The first letter keeps kinds apart: number 1 is "n1", text "1" is "s1" and TRUE is "b1". Text is
// compared exactly, so "a" and "A" differ.
std::string valueKey(const Value& v) {
  if (const double* d = std::get_if<double>(&v)) return "n" + numberToText(*d);
  if (const bool* b = std::get_if<bool>(&v)) return *b ? "b1" : "b0";
  if (const std::string* s = std::get_if<std::string>(&v)) return "s" + *s;
  if (std::holds_alternative<Error>(v))
    return "e" + std::string(errorCodeText(std::get<Error>(v).code));
  return "_";
}

}  // namespace

namespace {

// Which rows of the scanned part of the range go: true to remove.
using RowChoice = std::vector<bool> (*)(const model::WorkbookModel&, calc::CalculationEngine&,
                                        const std::string&, const model::Sheet&, const Range&);

std::vector<bool> emptyRows(const model::WorkbookModel& model, calc::CalculationEngine& engine,
                            const std::string& sheetId, const model::Sheet& sheet,
                            const Range& area) {
  std::vector<bool> remove = occupiedRows(model, engine, sheetId, sheet, area);
  remove.flip();
  return remove;
}

// A row whose list of calculated values equals an earlier row's.
std::vector<bool> duplicateRows(const model::WorkbookModel& model, calc::CalculationEngine& engine,
                                const std::string& sheetId, const model::Sheet&,
                                const Range& area) {
  const auto width = static_cast<std::size_t>(area.maxCol - area.minCol + 1);
  const std::vector<Value> values = calculatedValues(model, engine, sheetId, area);
  std::vector<bool> remove(values.size() / width, false);
  std::unordered_set<std::string> seen;
  for (std::size_t r = 0; r < remove.size(); ++r) {
    std::string key;
    for (std::size_t c = 0; c < width; ++c) {
      key += valueKey(values[r * width + c]);
      // The separator keeps neighbouring values from running together: without it the rows "a",
      // "sb" and "as", "b" would both give "sassb".
      key += '\x1f';
    }
    // The insert fails for a key already seen, so the first of several equal rows stays. Blank
    // rows equal one another too, and those after the first are marked.
    remove[r] = !seen.insert(std::move(key)).second;
  }
  return remove;
}

Outcome<RowToolResult> runRowTool(model::WorkbookModel& model, calc::CalculationEngine& engine,
                                  const RowToolRequest& request, RowChoice choose) {
  using R = Outcome<RowToolResult>;
  const model::Sheet* sheet = model.sheetById(request.sheet);
  if (!sheet) return R::refused(std::string(kNoSheet));
  if (!rangeInsideSheet(request.range)) return R::refused(std::string(kOutsideSheet));
  // On a protected sheet "editCells" is refused outright, while "deleteRows" passes when the
  // protection's allow list grants it, so whole rows can go where part of a row cannot.
  if (auto refusal =
          protectionRefusal(*sheet, spansWholeRows(request.range) ? "deleteRows" : "editCells"))
    return R::refused(*refusal);
  const auto area = scanArea(model, request.sheet, request.range);
  if (!area) return R::done(RowToolResult{});
  // The marks are worked out before anything changes and count from the area's first row, so
  // removeRows must get this same area.
  const std::vector<bool> remove = choose(model, engine, request.sheet, *sheet, *area);
  return removeRows(model, engine, request.sheet, request.range, *area, remove);
}

}  // namespace

Outcome<RowToolResult> deleteEmptyRows(model::WorkbookModel& model, calc::CalculationEngine& engine,
                                       const RowToolRequest& request) {
  return runRowTool(model, engine, request, emptyRows);
}

Outcome<RowToolResult> removeDuplicateRows(model::WorkbookModel& model,
                                           calc::CalculationEngine& engine,
                                           const RowToolRequest& request) {
  return runRowTool(model, engine, request, duplicateRows);
}

// An empty delimiter becomes a comma, which also makes sure the loops advance. "a,,b" gives "a",
// "", "b", or "a", "b" when delimiters are merged. A delimiter at either end still gives an empty
// part, merged or not, and empty text gives one empty part.
std::vector<std::string> splitTextParts(std::string_view text, std::string_view delimiter,
                                        bool mergeDelimiters) {
  const std::string_view d = delimiter.empty() ? std::string_view(",") : delimiter;
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = text.find(d, from);
    if (at == std::string_view::npos) {
      parts.emplace_back(text.substr(from));
      break;
    }
    parts.emplace_back(text.substr(from, at - from));
    from = at + d.size();
    if (mergeDelimiters)
      while (text.substr(from, d.size()) == d) from += d.size();
  }
  return parts;
}

namespace {

struct SplitRow {
  int row = 0;
  std::vector<std::string> parts;
};

// The rows to split: refused when the first column holds a formula or a spilled value.
Outcome<std::vector<SplitRow>> rowsToSplit(const model::WorkbookModel& model,
                                           calc::CalculationEngine* engine,
                                           const TextToColumnsRequest& request, std::size_t limit) {
  using R = Outcome<std::vector<SplitRow>>;
  // The engine may be null, as in the preview; the check for spilled values is then left out.
  const model::Sheet* sheet = model.sheetById(request.sheet);
  if (!sheet) return R::refused(std::string(kNoSheet));
  if (!rangeInsideSheet(request.range)) return R::refused(std::string(kOutsideSheet));
  const int col = request.range.minCol;
  const int last = std::min(request.range.maxRow, model.usedRange(request.sheet).maxRow);
  std::vector<SplitRow> out;
  if (last < request.range.minRow) return R::done(std::move(out));
  const Range column{request.range.minRow, last, col, col};
  bool formula = false;
  // Marks the rows that store a value themselves, so that a calculated value in an unmarked row
  // can be recognised as spilled.
  std::vector<bool> stored(static_cast<std::size_t>(last - request.range.minRow + 1), false);
  sheet->cells.forEachInRange(column, [&](int row, int, const model::Cell& cell) {
    // Set before the limit is looked at, so a formula further down still refuses a preview that
    // already has its rows.
    if (cell.formula) formula = true;
    if (cell.kind != model::ValueKind::None && cell.kind != model::ValueKind::Null)
      stored[static_cast<std::size_t>(row - column.minRow)] = true;
    if (cell.kind != model::ValueKind::Text || cell.formula || out.size() >= limit) return;
    auto parts = splitTextParts(model.pools().texts.text(cell.ref()), request.delimiter,
                                request.mergeDelimiters);
    out.push_back(SplitRow{row, std::move(parts)});
  });
  if (formula) return R::refused(std::string(kSplitNeedsText));
  if (engine) {
    const std::vector<Value> shown = calculatedValues(model, *engine, request.sheet, column);
    for (std::size_t i = 0; i < shown.size(); ++i)
      if (!stored[i] && !std::holds_alternative<Blank>(shown[i]))
        return R::refused(std::string(kSplitNeedsText));
  }
  return R::done(std::move(out));
}

}  // namespace

Outcome<TextSplitPreview> previewTextToColumns(const model::WorkbookModel& model,
                                               const TextToColumnsRequest& request) {
  using R = Outcome<TextSplitPreview>;
  // The preview takes up to 6 rows and, unlike the real run, keeps those that come out as a single
  // part.
  auto rows = rowsToSplit(model, nullptr, request, 6);
  if (!rows.ok()) return R::refused(rows.refusal);
  TextSplitPreview out;
  for (SplitRow& r : *rows.value) out.rows.push_back(std::move(r.parts));
  return R::done(std::move(out));
}

Outcome<TextToColumnsResult> textToColumns(model::WorkbookModel& model,
                                           calc::CalculationEngine& engine,
                                           const TextToColumnsRequest& request) {
  using R = Outcome<TextToColumnsResult>;
  const model::Sheet* sheet = model.sheetById(request.sheet);
  if (!sheet) return R::refused(std::string(kNoSheet));
  if (auto refusal = protectionRefusal(*sheet, "editCells")) return R::refused(*refusal);
  auto found = rowsToSplit(model, &engine, request, static_cast<std::size_t>(model::MAX_ROWS));
  if (!found.ok()) return R::refused(found.refusal);
  std::vector<SplitRow>& rows = *found.value;
  // Rows without the delimiter have a single part and are left untouched, so they cannot cause a
  // refusal either.
  rows.erase(std::remove_if(rows.begin(), rows.end(),
                            [](const SplitRow& r) { return r.parts.size() < 2; }),
             rows.end());
  TextToColumnsResult result;
  const int col = request.range.minCol;
  const std::vector<Range> structured = structuredAreas(*sheet, true);
  for (const SplitRow& r : rows) {
    const auto parts = static_cast<long long>(r.parts.size());
    if (col + parts - 1 >= model::MAX_COLS) return R::refused(std::string(kSplitOutside));
    result.parts = std::max(result.parts, static_cast<int>(parts));
    // Three parts from column 2 fill columns 2-4: part 0 replaces the source text, and right
    // covers columns 3-4, the cells that must be free.
    const Range right{r.row, r.row, col + 1, col + static_cast<int>(parts) - 1};
    for (const Range& s : structured)
      if (model::rangesOverlap(s, right)) return R::refused(std::string(kSplitOverwrite));
    bool filled = false;
    sheet->cells.forEachInRange(right, [&](int, int, const model::Cell& cell) {
      if (cell.formula ||
          (cell.kind != model::ValueKind::None && cell.kind != model::ValueKind::Null))
        filled = true;
    });
    // Read only when no stored content was found; this reveals a spilled value in a cell that
    // stores nothing.
    if (!filled)
      for (const Value& v : calculatedValues(model, engine, request.sheet, right))
        filled = filled || !std::holds_alternative<Blank>(v);
    if (filled) return R::refused(std::string(kSplitOverwrite));
  }
  for (const SplitRow& r : rows) {
    for (std::size_t i = 0; i < r.parts.size(); ++i) {
      const int c = col + static_cast<int>(i);
      const std::string& part = r.parts[i];
      // A part that looks like a formula stays the text it was.
      if (!part.empty() && part.front() == '=') {
        model::JsonObject cell;
        // The part is written as a stored value under "v", and the cell's present style is passed
        // along under "s".
        cell.set("v", model::JsonValue(part));
        if (const model::CellView view = model.cellView(request.sheet, r.row, c); view.style)
          cell.set("s", model::JsonValue(*view.style));
        model.setCellObject(request.sheet, r.row, c, model::JsonValue(std::move(cell)));
      } else {
        model.setRaw(request.sheet, r.row, c, model::JsonValue(part));
      }
    }
  }
  // The count leaves out rows that had nothing to split. When it is 0 no cell was written, so the
  // engine's results still hold.
  result.rows = static_cast<int>(rows.size());
  if (result.rows > 0) engine.invalidateAll();
  return R::done(result);
}

}  // namespace tavro::ranges
