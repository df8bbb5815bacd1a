// Tables: totals rows, calculated columns and growth.
#include <algorithm>
#include <cmath>
#include <set>

#include "model/table_support.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/reference_rewrite.hpp"

namespace tavro::model {

using namespace tables;

namespace {

// The formula a calculated column holds in `row`.
std::string templateAt(const JsonValue& entry, int row, int firstData) {
  const JsonValue* f = entry.get("formula");
  const JsonValue* src = entry.get("sourceRow");
  // The template is written for sourceRow and shifted by the difference, like a copy down the
  // column: source 5 and row 9 shift by 4, so =B6*2 becomes =B10*2. Without a usable sourceRow the
  // first data row is taken as the source.
  const int source = src && src->isFiniteNumber() ? static_cast<int>(src->asNumber()) : firstData;
  return shiftFormulaForCopy(f && f->isString() ? f->asString() : std::string(), row - source, 0);
}

bool overlapsOther(const Sheet& sheet, std::string_view id, const Range& r) {
  for (const auto& t : sheet.features->tables)
    if (idOf(t) != id && rangesOverlap(rangeOf(t), r)) return true;
  return false;
}

}  // namespace

JsonValue WorkbookModel::defaultTableTotals(std::string_view sheetId, std::string_view id) const {
  const JsonValue table = tableById(sheetId, id);
  if (table.isNull()) return nullptr;
  const Range r = rangeOf(table);
  const auto data = tableDataRange(table);
  JsonObject totals;
  for (int c = r.minCol; c <= r.maxCol; ++c) {
    // Totals are keyed by offset from the first column, so columns 3 to 5 use keys 0 to 2 and a
    // moved table needs no new keys.
    const std::string key = std::to_string(c - r.minCol);
    if (c == r.minCol) {
      totals.set(key, makeObject({{"function", "none"}, {"label", "Total"}}));
      continue;
    }
    bool numbers = false;
    // One finite number that is not a formula's result is enough for a sum, and the scan stops
    // there. Without data rows the loop does not run and the function is none.
    for (int row = data ? data->minRow : 1; data && row <= data->maxRow && !numbers; ++row) {
      const CellView v = cellView(sheetId, row, c);
      numbers = !v.formula && v.kind == ValueKind::Number && std::isfinite(v.number);
    }
    totals.set(key, makeObject({{"function", numbers ? "sum" : "none"}}));
  }
  return totals;
}

// Writes the totals row from the stored table, so callers store their changes first. In each
// column a label wins over a function, and a column with neither is cleared. Without a totals row
// it returns false and writes nothing.
bool WorkbookModel::applyTableTotals(std::string_view sheetId, std::string_view id) {
  ChangeScope recording(*this);
  const JsonValue table = tableById(sheetId, id);
  if (table.isNull() || !totalsShown(table)) return false;
  const Range r = rangeOf(table);
  const auto headers = tableHeaderNames(sheetId, table);
  const JsonValue* totals = table.get("totals");
  const std::string name = nameOf(table);
  for (int c = r.minCol; c <= r.maxCol; ++c) {
    const JsonValue* entry = totals ? totals->get(std::to_string(c - r.minCol)) : nullptr;
    const JsonValue* label = entry ? entry->get("label") : nullptr;
    const JsonValue* function = entry ? entry->get("function") : nullptr;
    const int code = function && function->isString() ? subtotalCode(function->asString()) : 0;
    if (label && label->isString() && !label->asString().empty()) {
      setRaw(sheetId, r.maxRow, c, *label);
    } else if (code) {
      // For a table Sales with a column Amount and code 9 this builds =SUBTOTAL(9,Sales[Amount]).
      // The headers are indexed by the same offset, so there has to be one for each column.
      const std::string formula = "=SUBTOTAL(" + std::to_string(code) + "," + name + "[" +
                                  headers[static_cast<std::size_t>(c - r.minCol)] + "])";
      const auto cell = getCell(sheetId, r.maxRow, c);
      JsonObject next;
      next.set("f", formula);
      // The cell is replaced by a new object, so the style has to be carried over by hand.
      if (const JsonValue* s = cell ? cell->get("s") : nullptr; s && s->isObject())
        next.set("s", *s);
      setCellObject(sheetId, r.maxRow, c, next);
    } else {
      clearKeepingStyle(sheetId, r.maxRow, c);
    }
  }
  return true;
}

// Showing takes over the row below the table, hiding gives it back, and showing what is already
// shown refreshes the row. Hiding a row that is not shown leaves the table alone but still returns
// true.
bool WorkbookModel::setTableTotals(std::string_view sheetId, std::string_view id, bool show,
                                   const JsonValue& totals) {
  ChangeScope recording(*this);
  JsonValue table = tableById(sheetId, id);
  const Sheet* sheet = sheetById(sheetId);
  if (table.isNull() || !sheet) return false;
  Range r = rangeOf(table);
  const bool shown = totalsShown(table);
  if (show && !shown) {
    const int below = r.maxRow + 1;
    if (below >= MAX_ROWS) return false;
    Range row{below, below, r.minCol, r.maxCol};
    if (overlapsOther(*sheet, id, row)) return false;
    for (int c = r.minCol; c <= r.maxCol; ++c) {
      const auto cell = getCell(sheetId, below, c);
      if (!cell) continue;
      const JsonValue* f = cell->get("f");
      const JsonValue* v = cell->get("v");
      // A cell blocks the row when it has a formula or a value; one that has just a style does
      // not.
      if ((f && f->isString() && !f->asString().empty()) ||
          (v && !v->isNull() && !(v->isString() && v->asString().empty())))
        return false;
    }
    r.maxRow = below;
    table.asObject().set("range", rangeToJson(r));
    table.asObject().set("showTotals", true);
    table.asObject().set("totals", JsonObject{});
    // This first store is needed because defaultTableTotals reads the table back by id and must
    // see the new range and totals flag; the second adds the totals for applyTableTotals to read.
    storeTable(sheetId, table);
    table.asObject().set("totals", totals.isObject() ? totals : defaultTableTotals(sheetId, id));
    storeTable(sheetId, table);
    applyTableTotals(sheetId, id);
    syncTableCharts(sheetId, id);
  } else if (!show && shown) {
    // The row is cleared while maxRow still names it; after the range shrinks it no longer belongs
    // to the table. The totals settings are dropped as well, so showing again starts from the
    // defaults unless new ones are passed.
    for (int c = r.minCol; c <= r.maxCol; ++c) clearKeepingStyle(sheetId, r.maxRow, c);
    r.maxRow -= 1;
    table.asObject().set("range", rangeToJson(r));
    table.asObject().set("showTotals", false);
    table.asObject().set("totals", JsonObject{});
    storeTable(sheetId, table);
    syncTableCharts(sheetId, id);
  } else if (show) {
    if (totals.isObject()) table.asObject().set("totals", totals);
    storeTable(sheetId, table);
    applyTableTotals(sheetId, id);
  }
  touch();
  return true;
}

bool WorkbookModel::setCalculatedColumnFormula(std::string_view sheetId, std::string_view id,
                                               int col, std::string_view formula, int sourceRow) {
  ChangeScope recording(*this);
  JsonValue table = tableById(sheetId, id);
  if (table.isNull() || formula.empty() || formula.front() != '=') return false;
  const Range r = rangeOf(table);
  const auto data = tableDataRange(table);
  if (col < r.minCol || col > r.maxCol || !data || sourceRow < data->minRow ||
      sourceRow > data->maxRow)
    return false;
  JsonValue* columns = table.asObject().find("calculatedColumns");
  if (!columns || !columns->isObject()) {
    table.asObject().set("calculatedColumns", JsonObject{});
    columns = table.asObject().find("calculatedColumns");
  }
  // A new entry starts without exceptions, so the refill covers all data rows of the column,
  // former exceptions included.
  columns->asObject().set(
      std::to_string(col - r.minCol),
      makeObject({{"formula", formula}, {"sourceRow", sourceRow}, {"exceptions", JsonArray{}}}));
  storeTable(sheetId, table);
  refillCalculatedColumns(sheetId, id);
  touch();
  return true;
}

bool WorkbookModel::refillCalculatedColumns(std::string_view sheetId, std::string_view id) {
  ChangeScope recording(*this);
  JsonValue table = tableById(sheetId, id);
  if (table.isNull()) return false;
  const Range r = rangeOf(table);
  const auto data = tableDataRange(table);
  JsonValue* columns = table.asObject().find("calculatedColumns");
  if (data && columns && columns->isObject()) {
    JsonObject cleaned;
    for (const auto& m : columns->asObject().members()) {
      int offset = 0;
      // Keys that are no offset within the table and entries that are no object are kept as they
      // are, without filling anything.
      if (!offsetKey(m.key, offset) || offset > r.maxCol - r.minCol || !m.value.isObject()) {
        cleaned.set(m.key, m.value);
        continue;
      }
      JsonValue entry = m.value;
      const JsonValue* src = entry.get("sourceRow");
      // After rows were deleted the source can lie outside the data: source 12 with data rows 5 to
      // 9 becomes 9. It is written back before templateAt reads it below.
      const int source =
          src && src->isFiniteNumber()
              ? std::clamp(static_cast<int>(src->asNumber()), data->minRow, data->maxRow)
              : data->minRow;
      entry.asObject().set("sourceRow", source);
      std::set<int> exceptions;
      if (const JsonValue* ex = entry.get("exceptions"); ex && ex->isArray())
        for (const auto& x : ex->asArray())
          if (x.isFiniteNumber() && x.asNumber() >= data->minRow && x.asNumber() <= data->maxRow)
            exceptions.insert(static_cast<int>(x.asNumber()));
      JsonArray list;
      for (int x : exceptions) list.emplace_back(x);
      entry.asObject().set("exceptions", std::move(list));
      const int col = r.minCol + offset;
      for (int row = data->minRow; row <= data->maxRow; ++row) {
        if (exceptions.count(row)) continue;
        const std::string formula = templateAt(entry, row, data->minRow);
        const auto cell = getCell(sheetId, row, col);
        const JsonValue* f = cell ? cell->get("f") : nullptr;
        // A cell that already has this formula and no stored value is left alone, which avoids
        // needless writes; with a value it is rewritten, since the new object has just the formula
        // and style.
        if (f && f->isString() && f->asString() == formula && cell->get("v") == nullptr) continue;
        JsonObject next;
        next.set("f", formula);
        if (const JsonValue* s = cell ? cell->get("s") : nullptr; s && s->isObject())
          next.set("s", *s);
        setCellObject(sheetId, row, col, next);
      }
      cleaned.set(m.key, std::move(entry));
    }
    *columns = std::move(cleaned);
    storeTable(sheetId, table);
  }
  // Runs for tables without calculated columns too, so a refill also brings the totals row up to
  // date. Its false for a missing totals row is no failure here.
  applyTableTotals(sheetId, id);
  return true;
}

bool WorkbookModel::setCalculatedColumnException(std::string_view sheetId, std::string_view id,
                                                 int col, int row, const JsonValue& raw) {
  ChangeScope recording(*this);
  JsonValue table = tableById(sheetId, id);
  if (table.isNull()) return false;
  const Range r = rangeOf(table);
  const auto data = tableDataRange(table);
  JsonValue* columns = table.asObject().find("calculatedColumns");
  const std::string key = std::to_string(col - r.minCol);
  JsonValue* entry = columns && columns->isObject() ? columns->asObject().find(key) : nullptr;
  if (!data || !data->contains(row, col) || !entry || !entry->isObject()) return false;
  // Entering exactly the column's own formula for that row ends the exception; other input starts
  // or keeps one. The comparison is by text, so an extra space makes an exception.
  const std::string expected = templateAt(*entry, row, data->minRow);
  const bool matches = raw.isString() && raw.asString() == expected;
  std::set<int> exceptions;
  if (const JsonValue* ex = entry->get("exceptions"); ex && ex->isArray())
    for (const auto& x : ex->asArray())
      if (x.isFiniteNumber() && x.asNumber() >= data->minRow && x.asNumber() <= data->maxRow)
        exceptions.insert(static_cast<int>(x.asNumber()));
  if (matches)
    exceptions.erase(row);
  else
    exceptions.insert(row);
  JsonArray list;
  for (int x : exceptions) list.emplace_back(x);
  entry->asObject().set("exceptions", std::move(list));
  storeTable(sheetId, table);
  setRaw(sheetId, row, col, raw);
  applyTableTotals(sheetId, id);
  touch();
  return true;
}

int WorkbookModel::resetCalculatedColumnExceptions(std::string_view sheetId, std::string_view id,
                                                   std::optional<int> col) {
  ChangeScope recording(*this);
  JsonValue table = tableById(sheetId, id);
  if (table.isNull()) return 0;
  const Range r = rangeOf(table);
  JsonValue* columns = table.asObject().find("calculatedColumns");
  if (!columns || !columns->isObject()) return 0;
  int cleared = 0;
  JsonObject next;
  for (const auto& m : columns->asObject().members()) {
    JsonValue entry = m.value;
    int offset = 0;
    // Without col all columns with a valid offset key are chosen; with it, the one at that
    // absolute column.
    const bool chosen = offsetKey(m.key, offset) && (!col || *col == r.minCol + offset);
    if (chosen && entry.isObject()) {
      if (const JsonValue* ex = entry.get("exceptions"); ex && ex->isArray())
        cleared += static_cast<int>(ex->asArray().size());
      entry.asObject().set("exceptions", JsonArray{});
    }
    next.set(m.key, std::move(entry));
  }
  if (!cleared) return 0;
  *columns = std::move(next);
  storeTable(sheetId, table);
  // With the lists empty, the refill writes the template over the former exceptions.
  refillCalculatedColumns(sheetId, id);
  touch();
  return cleared;
}

JsonValue WorkbookModel::calculatedColumnExceptionCells(std::string_view sheetId,
                                                        std::string_view id) const {
  const JsonValue table = tableById(sheetId, id);
  JsonArray out;
  if (table.isNull()) return out;
  const Range r = rangeOf(table);
  struct Item {
    int row, col, offset;
  };
  std::vector<Item> items;
  if (const JsonValue* columns = table.get("calculatedColumns"); columns && columns->isObject())
    for (const auto& m : columns->asObject().members()) {
      int offset = 0;
      if (!offsetKey(m.key, offset)) continue;
      if (const JsonValue* ex = m.value.get("exceptions"); ex && ex->isArray())
        for (const auto& x : ex->asArray())
          if (x.isFiniteNumber())
            items.push_back(Item{static_cast<int>(x.asNumber()), r.minCol + offset, offset});
    }
  // Ordered by row, then column: (7,3), (5,4), (5,2) come out as (5,2), (5,4), (7,3).
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  });
  for (const Item& i : items)
    out.emplace_back(makeObject({{"row", i.row}, {"col", i.col}, {"offset", i.offset}}));
  return out;
}

void WorkbookModel::refreshSheetTables(std::string_view sheetId) {
  ChangeScope recording(*this);
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet) return;
  // The ids are gathered first because the refill stores tables of this sheet, which could break a
  // loop over the live list. shiftCells relies on this function after moving lines.
  std::vector<std::string> ids;
  for (const auto& t : sheet->features->tables) ids.push_back(idOf(t));
  for (const auto& id : ids) {
    refillCalculatedColumns(sheetId, id);
    syncTableCharts(sheetId, id);
  }
}

JsonValue WorkbookModel::expandTableForNewRow(std::string_view sheetId, int row, int col) {
  ChangeScope recording(*this);
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet || row >= MAX_ROWS) return nullptr;
  for (const auto& t : sheet->features->tables) {
    Range r = rangeOf(t);
    // The new row must touch the table's last row and lie within its columns: a table over rows 3
    // to 8 grows for row 9. One with a totals row is passed over, as that row is in the way.
    if (totalsShown(t) || row != r.maxRow + 1 || col < r.minCol || col > r.maxCol) continue;
    const std::string id = idOf(t);
    r.maxRow = row;
    if (overlapsOther(*sheet, id, r)) return nullptr;
    JsonValue table = t;
    table.asObject().set("range", rangeToJson(r));
    table.asObject().set("criteria", JsonObject{});
    storeTable(sheetId, table);
    // The refill reads the grown range and so writes the calculated formulas into the new row.
    refillCalculatedColumns(sheetId, id);
    syncTableCharts(sheetId, id);
    touch();
    return tableById(sheetId, id);
  }
  return nullptr;
}

JsonValue WorkbookModel::expandTableForNewColumn(std::string_view sheetId, int row, int col) {
  ChangeScope recording(*this);
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet || col >= MAX_COLS) return nullptr;
  for (const auto& t : sheet->features->tables) {
    Range r = rangeOf(t);
    const auto data = tableDataRange(t);
    // A cell beside the totals row does not grow the table; without data rows just the header row
    // counts.
    const int lastData = data ? data->maxRow : r.minRow;
    if (col != r.maxCol + 1 || row < r.minRow || row > lastData) continue;
    const std::string id = idOf(t);
    r.maxCol = col;
    if (overlapsOther(*sheet, id, r)) return nullptr;
    for (int y = r.minRow; y <= r.maxRow; ++y) {
      // The cell at row is the entry that causes the growth, so it alone may be filled; the header
      // and totals rows are checked like the others.
      if (y == row) continue;
      const auto cell = getCell(sheetId, y, col);
      const JsonValue* f = cell ? cell->get("f") : nullptr;
      const JsonValue* v = cell ? cell->get("v") : nullptr;
      if ((f && f->isString() && !f->asString().empty()) ||
          (v && !v->isNull() && !(v->isString() && v->asString().empty())))
        return nullptr;
    }
    JsonValue table = t;
    table.asObject().set("range", rangeToJson(r));
    table.asObject().set("criteria", JsonObject{});
    if (totalsShown(t)) {
      JsonValue* totals = table.asObject().find("totals");
      if (!totals || !totals->isObject()) {
        table.asObject().set("totals", JsonObject{});
        totals = table.asObject().find("totals");
      }
      // With function none and no label, the refill below clears the new column's totals cell.
      totals->asObject().set(std::to_string(col - r.minCol), makeObject({{"function", "none"}}));
    }
    storeTable(sheetId, table);
    // Headers come before the refill, because the totals formulas it writes use the header names.
    ensureTableHeaders(sheetId, id);
    refillCalculatedColumns(sheetId, id);
    syncTableCharts(sheetId, id);
    touch();
    return tableById(sheetId, id);
  }
  return nullptr;
}

// No cells are shifted: the totals move into the free row below and their old row becomes data.
// With range rows 2 to 10 the range becomes 2 to 11 and the result is 10, the new data row; -1
// means nothing was changed.
int WorkbookModel::insertTableDataRowBeforeTotals(std::string_view sheetId, std::string_view id) {
  ChangeScope recording(*this);
  JsonValue table = tableById(sheetId, id);
  const Sheet* sheet = sheetById(sheetId);
  if (table.isNull() || !sheet || !totalsShown(table)) return -1;
  Range r = rangeOf(table);
  const int below = r.maxRow + 1;
  if (below >= MAX_ROWS) return -1;
  if (overlapsOther(*sheet, id, Range{below, below, r.minCol, r.maxCol})) return -1;
  for (int c = r.minCol; c <= r.maxCol; ++c) {
    const auto cell = getCell(sheetId, below, c);
    const JsonValue* f = cell ? cell->get("f") : nullptr;
    const JsonValue* v = cell ? cell->get("v") : nullptr;
    if ((f && f->isString() && !f->asString().empty()) ||
        (v && !v->isNull() && !(v->isString() && v->asString().empty())))
      return -1;
  }
  const int oldTotals = r.maxRow;
  // The old labels and formulas must go before that row counts as data; the refill then fills in
  // calculated columns and writes the totals one row lower.
  for (int c = r.minCol; c <= r.maxCol; ++c) clearKeepingStyle(sheetId, oldTotals, c);
  r.maxRow = below;
  table.asObject().set("range", rangeToJson(r));
  table.asObject().set("criteria", JsonObject{});
  storeTable(sheetId, table);
  refillCalculatedColumns(sheetId, id);
  syncTableCharts(sheetId, id);
  touch();
  return oldTotals;
}

}  // namespace tavro::model
