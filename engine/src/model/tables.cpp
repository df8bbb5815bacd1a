// Tables: names, lookup, creation, renames, removal, linked charts, moves.
#include <algorithm>
#include <set>

#include "model/table_support.hpp"
#include "tavro/coerce.hpp"
#include "tavro/model/ids.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/reference_rewrite.hpp"
#include "tavro/text_case.hpp"

namespace tavro::model {

using namespace tables;

// Gives a cell's value as plain text for header and name comparisons. Kinds without a case of
// their own give an empty string, so callers treat them like blank cells.
std::string WorkbookModel::cellValueText(std::string_view sheetId, int row, int col) const {
  const CellView v = cellView(sheetId, row, col);
  switch (v.kind) {
    case ValueKind::Number:
      return numberToText(v.number);
    case ValueKind::Text:
      return v.text ? *v.text : std::string();
    case ValueKind::True:
      return "TRUE";
    case ValueKind::False:
      return "FALSE";
    case ValueKind::Rich: {
      // For a rich cell the value is taken from "v" in the full record; anything there other than
      // a string or number counts as empty.
      const auto cell = getCell(sheetId, row, col);
      const JsonValue* value = cell ? cell->get("v") : nullptr;
      if (value && value->isString()) return value->asString();
      if (value && value->isNumber()) return numberToText(value->asNumber());
      return std::string();
    }
    default:
      return std::string();
  }
}

// Replaces the cell's record with one holding at most its "s" entry, so value and formula go
// together. A cell that doesn't exist is left alone, and an empty style object is dropped rather
// than stored.
void WorkbookModel::clearKeepingStyle(std::string_view sheetId, int row, int col) {
  const auto cell = getCell(sheetId, row, col);
  if (!cell) return;
  const JsonValue* style = cell->get("s");
  JsonObject keep;
  if (style && style->isObject() && !style->asObject().empty()) keep.set("s", *style);
  setCellObject(sheetId, row, col, keep);
}

// The name is cleaned before the lookup, so the text tested is the text that will be stored.
// Numbering starts at 2: if "Sales" is taken the next try is "Sales2", then "Sales3". Because
// tableByName ignores case, an existing "sales" also blocks "Sales".
std::string WorkbookModel::uniqueTableName(std::string_view base) const {
  std::string name = cleanTableName(base);
  if (name.empty()) name = "Table";
  const auto taken = [&](std::string_view candidate) { return tableByName(candidate).has_value(); };
  if (!taken(name)) return name;
  for (int n = 2;; ++n) {
    std::string candidate = name + std::to_string(n);
    if (candidate.size() > 80) candidate.resize(80);
    if (!taken(candidate)) return candidate;
  }
}

// Searches the whole workbook, since table names are unique across sheets and not just within one.
// The first match in sheet order is returned.
std::optional<WorkbookModel::TableLocation> WorkbookModel::tableByName(
    std::string_view name) const {
  for (const auto& s : state_.sheets)
    for (const auto& t : s->features->tables)
      if (sameName(nameOf(t), name)) return TableLocation{s->id, t};
  return std::nullopt;
}

// Returns the table by value, or a JSON null when the sheet or id is unknown. Callers test
// isNull(), and changes to the result reach the workbook only when passed back through storeTable.
JsonValue WorkbookModel::tableById(std::string_view sheetId, std::string_view id) const {
  const Sheet* s = sheetById(sheetId);
  if (!s) return nullptr;
  for (const auto& t : s->features->tables)
    if (idOf(t) == id) return t;
  return nullptr;
}

// The whole range counts, header and totals rows included. Stopping at the first hit is enough
// because addTable and moveTableBetweenSheets refuse overlapping ranges.
JsonValue WorkbookModel::tableAt(std::string_view sheetId, int row, int col) const {
  const Sheet* s = sheetById(sheetId);
  if (!s) return nullptr;
  for (const auto& t : s->features->tables)
    if (rangeOf(t).contains(row, col)) return t;
  return nullptr;
}

// Position i in the result belongs to sheet column minCol + i. A blank header is reported by its
// 1-based place: in a table starting at column 2, a blank header in column 3 reads as "Column2".
// Cells are only read here; ensureTableHeaders is what writes such names into the sheet.
std::vector<std::string> WorkbookModel::tableHeaderNames(std::string_view sheetId,
                                                         const JsonValue& table) const {
  const Range r = rangeOf(table);
  std::vector<std::string> names;
  for (int c = r.minCol; c <= r.maxCol; ++c) {
    std::string text(trim(cellValueText(sheetId, r.minRow, c)));
    names.push_back(text.empty() ? "Column" + std::to_string(c - r.minCol + 1) : text);
  }
  return names;
}

// The result is zero-based from the table's left edge, not a sheet column, and -1 means no match.
// If two headers differ only in case, the leftmost wins.
int WorkbookModel::tableColumnOffset(std::string_view sheetId, const JsonValue& table,
                                     std::string_view columnName) const {
  const auto names = tableHeaderNames(sheetId, table);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (sameName(names[i], trim(columnName))) return static_cast<int>(i);
  return -1;
}

// The first row is taken as the header. Rows 0 to 5 with totals shown give data rows 1 to 4; rows
// 0 to 1 with totals leave 1 to 0, which is reported as no data range.
std::optional<Range> WorkbookModel::tableDataRange(const JsonValue& table) {
  Range r = rangeOf(table);
  r.minRow += 1;
  if (totalsShown(table)) r.maxRow -= 1;
  if (r.maxRow < r.minRow) return std::nullopt;
  return r;
}

Range WorkbookModel::tableChartRange(const JsonValue& table) {
  Range r = rangeOf(table);
  // Unlike tableDataRange this keeps the header row. The row test stops a one-row range from
  // shrinking to nothing.
  if (totalsShown(table) && r.maxRow > r.minRow) r.maxRow -= 1;
  return r;
}

// Replaces the stored table that has the same id; it never adds one, so an unknown id returns
// false.
bool WorkbookModel::storeTable(std::string_view sheetId, const JsonValue& table) {
  const Sheet* s = sheetById(sheetId);
  if (!s) return false;
  const std::string id = idOf(table);
  for (std::size_t i = 0; i < s->features->tables.size(); ++i) {
    if (idOf(s->features->tables[i]) != id) continue;
    // An identical table counts as success but skips the edit and noteSheet, so storing without a
    // change does not mark the sheet.
    if (s->features->tables[i] == table) return true;
    editFeatures(*editSheet(sheetId)).tables[i] = table;
    noteSheet(sheetId, SheetTables);
    return true;
  }
  return false;
}

JsonValue WorkbookModel::addTable(std::string_view sheetId, const Range& range,
                                  const JsonValue& options) {
  ChangeScope recording(*this);
  const Sheet* s = sheetById(sheetId);
  // A table needs a header and at least one row under it: rows 3 to 3 are refused, rows 3 to 4
  // accepted. These checks come before any edit, so a refusal leaves the workbook as it was.
  if (!s || range.maxRow - range.minRow < 1 || range.minRow < 0 || range.minCol < 0 ||
      range.maxCol < range.minCol || !insideSheet(range.maxRow, range.maxCol))
    return nullptr;
  for (const auto& t : s->features->tables)
    if (rangesOverlap(rangeOf(t), range)) return nullptr;
  // The default name counts tables on all sheets, so with two present it is "Table3". After
  // removals that name can still be in use, and uniqueTableName then moves on to "Table32".
  std::size_t count = 0;
  for (const auto& sheet : state_.sheets) count += sheet->features->tables.size();
  const JsonValue* requested = options.get("name");
  const std::string base = requested && requested->isString() ? requested->asString()
                                                              : "Table" + std::to_string(count + 1);
  const JsonValue* style = options.get("style");
  JsonObject t;
  const std::string id = uid("table");
  t.set("id", id);
  t.set("name", uniqueTableName(base));
  t.set("range", rangeToJson(range));
  t.set("style", style && !style->isNull() ? *style : JsonValue("green"));
  t.set("showHeader", true);
  // Banding and the filter are on unless the option is explicitly false; leaving the option out
  // means true.
  t.set("bandedRows", !(options.get("bandedRows") && options.get("bandedRows")->isFalse()));
  t.set("showFilter", !(options.get("showFilter") && options.get("showFilter")->isFalse()));
  t.set("criteria", JsonObject{});
  t.set("showTotals", false);
  t.set("totals", JsonObject{});
  t.set("calculatedColumns", JsonObject{});
  editFeatures(*editSheet(sheetId)).tables.emplace_back(std::move(t));
  noteSheet(sheetId, SheetTables);
  // The table must already be in the list, because this call finds it by id.
  ensureTableHeaders(sheetId, id);
  touch();
  return tableById(sheetId, id);
}

// Makes each header cell non-blank and distinct, working left to right and comparing only with
// names already settled. Headers "Qty", "qty" and a blank become "Qty", "qty_2" and "Column3". The
// final names are returned in column order, or an empty list if the table is missing.
std::vector<std::string> WorkbookModel::ensureTableHeaders(std::string_view sheetId,
                                                           std::string_view id) {
  ChangeScope recording(*this);
  const JsonValue table = tableById(sheetId, id);
  std::vector<std::string> names;
  if (table.isNull()) return names;
  const Range r = rangeOf(table);
  for (int c = r.minCol; c <= r.maxCol; ++c) {
    const std::string current = cellValueText(sheetId, r.minRow, c);
    const std::string base = cleanHeader(current, c - r.minCol + 1);
    std::string name = base;
    const auto used = [&](const std::string& candidate) {
      return std::any_of(names.begin(), names.end(),
                         [&](const std::string& n) { return sameName(n, candidate); });
    };
    for (int n = 2; used(name); ++n) name = base + "_" + std::to_string(n);
    // Writing only on a difference leaves good headers untouched, so a numeric header such as 2020
    // stays a number instead of turning into text.
    if (name != current) setRaw(sheetId, r.minRow, c, JsonValue(name));
    names.push_back(std::move(name));
  }
  return names;
}

// Changes the name and then every place this method can find it in formulas: cells, calculated
// columns of all tables and named formulas. It returns false for a missing table, an empty cleaned
// name or a name held by another table. Asking for the current name succeeds without any work.
bool WorkbookModel::renameTable(std::string_view sheetId, std::string_view id,
                                std::string_view newName) {
  ChangeScope recording(*this);
  JsonValue table = tableById(sheetId, id);
  const std::string name = cleanTableName(newName);
  if (table.isNull() || name.empty()) return false;
  const std::string old = nameOf(table);
  if (name == old) return true;
  // The id test lets a table change only the case of its name: for "sales" to "Sales" the lookup
  // finds the table itself.
  if (auto other = tableByName(name); other && idOf(other->table) != id) return false;
  const auto rename = [&](std::string_view f) -> std::optional<std::string> {
    std::string next = renameTableReferences(f, old, name);
    // An empty result tells the callers that the formula needs no update.
    if (next == f) return std::nullopt;
    return next;
  };
  for (std::size_t i = 0; i < state_.sheets.size(); ++i) {
    rewriteSheetFormulas(i, rename);
    const std::string sid = state_.sheets[i]->id;
    // The list is copied because storeTable replaces entries in the live one during the loop.
    const std::vector<JsonValue> list = state_.sheets[i]->features->tables;
    for (JsonValue t : list) {
      JsonValue* columns = t.asObject().find("calculatedColumns");
      if (!columns || !columns->isObject()) continue;
      bool changed = false;
      for (const auto& m : columns->asObject().members()) {
        const JsonValue* f = m.value.get("formula");
        if (!f || !f->isString()) continue;
        if (auto next = rename(f->asString())) {
          JsonValue entry = m.value;
          entry.asObject().set("formula", std::move(*next));
          columns->asObject().set(m.key, std::move(entry));
          changed = true;
        }
      }
      if (changed) storeTable(sid, t);
    }
  }
  rewriteNamedFormulas([&](std::string_view f, const std::string&) { return rename(f); });
  // The loop may have stored new calculated column formulas in this same table. Setting the name
  // on the copy read at the start would put the old formulas back.
  table = tableById(sheetId, id);
  table.asObject().set("name", name);
  storeTable(sheetId, table);
  // Only the id is passed, so the new name has to be stored first.
  applyTableTotals(sheetId, id);
  touch();
  return true;
}

// Here col is a sheet column, not an offset. The return value is the header really written, which
// can differ from newName after cleaning and numbering; no value means the table is missing or the
// column lies outside it.
std::optional<std::string> WorkbookModel::renameTableColumn(std::string_view sheetId,
                                                            std::string_view id, int col,
                                                            std::string_view newName) {
  ChangeScope recording(*this);
  JsonValue table = tableById(sheetId, id);
  if (table.isNull()) return std::nullopt;
  const Range r = rangeOf(table);
  if (col < r.minCol || col > r.maxCol) return std::nullopt;
  // Must be read before setRaw below, since the old header, needed to find references, comes from
  // this list.
  const auto headers = tableHeaderNames(sheetId, table);
  const std::size_t offset = static_cast<std::size_t>(col - r.minCol);
  const std::string base = cleanHeader(newName, col - r.minCol + 1);
  std::string header = base;
  const auto used = [&](const std::string& candidate) {
    for (std::size_t i = 0; i < headers.size(); ++i)
      if (i != offset && sameName(headers[i], candidate)) return true;
    return false;
  };
  // The column's own header is left out of the test, so changing only its case adds no suffix.
  // With headers "Qty" and "Price", renaming "Price" to "qty" gives "qty_2".
  for (int n = 2; used(header); ++n) header = base + "_" + std::to_string(n);
  const std::string old = headers[offset];
  const std::string tableName = nameOf(table);
  // Written before the comparison with the old name on purpose of order: a blank header is known
  // as, say, "Column2" without the cell holding that text, and this line puts it there even when
  // the name is unchanged.
  setRaw(sheetId, r.minRow, col, JsonValue(header));
  if (header == old) return header;
  const auto data = tableDataRange(table);
  for (std::size_t i = 0; i < state_.sheets.size(); ++i) {
    const bool ownSheet = state_.sheets[i]->id == sheetId;
    // The row-local form only counts inside this table's data rows; rewrite cell by cell there.
    const Sheet& sheet = *state_.sheets[i];
    // Positions are gathered first and edited afterwards, so the cell store is not changed while
    // forEach walks it. Rich cells are included because their formula can sit in the record's "f"
    // entry.
    std::vector<std::pair<int, int>> cells;
    sheet.cells.forEach([&](int row, int c, const Cell& cell) {
      if (cell.formula || cell.kind == ValueKind::Rich) cells.emplace_back(row, c);
    });
    for (const auto& [row, c] : cells) {
      const auto record = getCell(state_.sheets[i]->id, row, c);
      const JsonValue* f = record ? record->get("f") : nullptr;
      if (!f || !f->isString()) continue;
      const bool local = ownSheet && data && data->contains(row, c);
      std::string next =
          renameStructuredColumnReferences(f->asString(), tableName, old, header, local);
      if (next == f->asString()) continue;
      JsonValue updated = *record;
      updated.asObject().set("f", std::move(next));
      setCellObject(state_.sheets[i]->id, row, c, updated);
    }
  }
  table = tableById(sheetId, id);
  if (JsonValue* columns = table.asObject().find("calculatedColumns");
      columns && columns->isObject()) {
    JsonObject out;
    for (const auto& m : columns->asObject().members()) {
      JsonValue entry = m.value;
      // The last argument is true because these formulas belong to the table's own rows, where a
      // reference without the table name means this table.
      if (const JsonValue* f = entry.get("formula"); f && f->isString())
        entry.asObject().set("formula", renameStructuredColumnReferences(f->asString(), tableName,
                                                                         old, header, true));
      out.set(m.key, std::move(entry));
    }
    *columns = std::move(out);
    storeTable(sheetId, table);
  }
  applyTableTotals(sheetId, id);
  touch();
  return header;
}

// Points each linked chart, on whatever sheet it sits, at the table's current chart range. A chart
// is linked only if both its table id and its source sheet id match. With detach the table link is
// erased but the range stays, so the chart keeps its last source. True means the table exists,
// even if no chart was linked.
bool WorkbookModel::syncTableCharts(std::string_view sheetId, std::string_view id, bool detach) {
  ChangeScope recording(*this);
  const JsonValue table = tableById(sheetId, id);
  if (table.isNull()) return false;
  const JsonValue source = rangeToJson(tableChartRange(table));
  for (std::size_t i = 0; i < state_.sheets.size(); ++i) {
    const auto& charts = state_.sheets[i]->features->charts;
    std::vector<JsonValue> next = charts;
    bool changed = false;
    for (JsonValue& c : next) {
      const JsonValue* tid = c.get("sourceTableId");
      const JsonValue* sid = c.get("sourceSheetId");
      if (!tid || !tid->isString() || tid->asString() != id) continue;
      if (!sid || !sid->isString() || sid->asString() != sheetId) continue;
      c.asObject().set("sourceRange", source);
      if (detach) c.asObject().erase("sourceTableId");
      changed = true;
    }
    // Sheets without a linked chart are neither edited nor marked.
    if (!changed) continue;
    const std::string holder = state_.sheets[i]->id;
    editFeatures(*editSheet(holder)).charts = std::move(next);
    noteSheet(holder, SheetCharts);
  }
  return true;
}

bool WorkbookModel::removeTable(std::string_view sheetId, std::string_view id) {
  ChangeScope recording(*this);
  if (tableById(sheetId, id).isNull()) return false;
  // Has to run before the erase, because syncTableCharts looks the table up to work out the final
  // range. Cell contents are not touched by the removal.
  syncTableCharts(sheetId, id, true);
  auto& list = editFeatures(*editSheet(sheetId)).tables;
  std::erase_if(list, [&](const JsonValue& t) { return idOf(t) == id; });
  touch();
  noteSheet(sheetId, SheetTables);
  return true;
}

// Looks through cell formulas, calculated columns and named formulas, and stops at the first
// mention. canTransposeTable relies on it to refuse tables that formulas point to.
bool WorkbookModel::tableReferencedByFormula(const JsonValue& table) const {
  const std::string name = nameOf(table);
  if (name.empty()) return false;
  for (const auto& s : state_.sheets) {
    bool found = false;
    s->cells.forEach([&](int, int, const Cell& c) {
      // The walk can't be left early from inside the callback, so after a hit the remaining calls
      // return at once and keep found from being overwritten.
      if (found) return;
      if (c.formula) {
        // The stored formula number is one more than its pool index, which leaves 0 free to mean
        // no formula.
        found = formulaMentionsTable(pools_->formulas.text(c.formula - 1), name);
      } else if (c.kind == ValueKind::Rich) {
        const JsonValue* f = pools_->rich[c.payload].get("f");
        found = f && f->isString() && formulaMentionsTable(f->asString(), name);
      }
    });
    if (found) return true;
    for (const auto& t : s->features->tables)
      if (const JsonValue* cols = t.get("calculatedColumns"); cols && cols->isObject())
        for (const auto& m : cols->asObject().members())
          if (const JsonValue* f = m.value.get("formula");
              f && f->isString() && formulaMentionsTable(f->asString(), name))
            return true;
  }
  for (const auto& n : *state_.namedRanges)
    if (const JsonValue* f = n.get("formula");
        f && f->isString() && formulaMentionsTable(f->asString(), name))
      return true;
  return false;
}

// Moves the table record only; the cells are not moved here. The destination needs at least two
// rows and must not overlap another table.
bool WorkbookModel::moveTableBetweenSheets(std::string_view sourceSheetId,
                                           std::string_view destSheetId, std::string_view id,
                                           const Range& newRange) {
  ChangeScope recording(*this);
  JsonValue table = tableById(sourceSheetId, id);
  const Sheet* dest = sheetById(destSheetId);
  if (table.isNull() || !dest || newRange.maxRow - newRange.minRow < 1 ||
      !insideSheet(newRange.maxRow, newRange.maxCol))
    return false;
  // The table's own id is skipped, so a move on the same sheet may overlap its old place.
  for (const auto& t : dest->features->tables)
    if (idOf(t) != id && rangesOverlap(rangeOf(t), newRange)) return false;
  // Calculated columns hold sheet row numbers, which must shift with the header. Moving the header
  // from row 4 to row 10 gives a delta of 6, so a sourceRow of 5 becomes 11 and an exception at
  // row 7 becomes 13.
  const int delta = newRange.minRow - rangeOf(table).minRow;
  table.asObject().set("range", rangeToJson(newRange));
  if (JsonValue* cols = table.asObject().find("calculatedColumns"); cols && cols->isObject()) {
    JsonObject out;
    for (const auto& m : cols->asObject().members()) {
      JsonValue entry = m.value;
      if (entry.isObject()) {
        if (const JsonValue* src = entry.get("sourceRow"); src && src->isFiniteNumber())
          entry.asObject().set("sourceRow", src->asNumber() + delta);
        JsonArray exceptions;
        if (const JsonValue* ex = entry.get("exceptions"); ex && ex->isArray())
          for (const auto& x : ex->asArray())
            if (x.isFiniteNumber()) exceptions.emplace_back(x.asNumber() + delta);
        // The list is rebuilt, so entries that are not finite numbers drop out, and an object
        // entry that had no exceptions gets an empty array.
        entry.asObject().set("exceptions", std::move(exceptions));
      }
      out.set(m.key, std::move(entry));
    }
    *cols = std::move(out);
  }
  // On the same sheet the table keeps its place in the list; on another sheet it is removed from
  // the source and appended to the destination, and both sheets are marked.
  if (sourceSheetId == destSheetId) {
    storeTable(sourceSheetId, table);
  } else {
    std::erase_if(editFeatures(*editSheet(sourceSheetId)).tables,
                  [&](const JsonValue& t) { return idOf(t) == id; });
    editFeatures(*editSheet(destSheetId)).tables.push_back(std::move(table));
    noteSheet(sourceSheetId, SheetTables);
    noteSheet(destSheetId, SheetTables);
  }
  touch();
  return true;
}

// The first column turns into the header row, so its cells must meet the header rules: no
// formulas, no blanks and no repeats. "Item", "North", "north" fails at the third cell because
// case is ignored. Shown totals, calculated columns, filter criteria and formulas naming the table
// also rule it out, as they depend on the present layout.
bool WorkbookModel::canTransposeTable(std::string_view sheetId, std::string_view id) const {
  const JsonValue table = tableById(sheetId, id);
  if (table.isNull() || totalsShown(table)) return false;
  const auto nonEmpty = [&](const char* key) {
    const JsonValue* v = table.get(key);
    return v && v->isObject() && !v->asObject().empty();
  };
  if (nonEmpty("calculatedColumns") || nonEmpty("criteria") || tableReferencedByFormula(table))
    return false;
  const Range r = rangeOf(table);
  std::set<std::string> seen;
  for (int row = r.minRow; row <= r.maxRow; ++row) {
    const CellView v = cellView(sheetId, row, r.minCol);
    if (v.formula) return false;
    const std::string text(trim(cellValueText(sheetId, row, r.minCol)));
    if (text.empty() || !seen.insert(toLowerText(text)).second) return false;
  }
  return true;
}

bool WorkbookModel::transposeTableBetweenSheets(std::string_view sourceSheetId,
                                                std::string_view destSheetId, std::string_view id,
                                                const Range& newRange) {
  ChangeScope recording(*this);
  // The check reads cells through the stored range, so it must come before the move replaces that
  // range.
  if (!canTransposeTable(sourceSheetId, id)) return false;
  if (!moveTableBetweenSheets(sourceSheetId, destSheetId, id, newRange)) return false;
  JsonValue table = tableById(destSheetId, id);
  // These entries describe the old columns and would be applied to the wrong ones afterwards.
  // Totals can still be present here, since the check above looks only at whether they are shown.
  table.asObject().set("criteria", JsonObject{});
  table.asObject().set("totals", JsonObject{});
  table.asObject().set("calculatedColumns", JsonObject{});
  storeTable(destSheetId, table);
  return true;
}

}  // namespace tavro::model
