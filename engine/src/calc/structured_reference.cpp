// Structured references: a table's columns and row sections by name.
#include <algorithm>

#include "calc/engine_impl.hpp"
#include "tavro/coerce.hpp"
#include "tavro/text_case.hpp"

namespace tavro::calc {

namespace {

// The match of the table search: the sheet it was found on, its whole rectangle including header
// row, and whether its last row holds totals.
struct FoundTable {
  std::uint32_t sid = 0;
  model::Range range;
  bool showTotals = false;
};

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Removes one pair of brackets at most, and only when both ends have one. "[Q1]:[Q3]" therefore
// becomes "Q1]:[Q3", the form in which resolveStructured recognises a column span.
std::string_view stripBrackets(std::string_view s) {
  s = trimmed(s);
  if (s.size() >= 2 && s.front() == '[' && s.back() == ']') s = s.substr(1, s.size() - 2);
  return s;
}

// Parts of the text between the outer brackets, split at commas outside inner brackets.
std::vector<std::string_view> splitSpec(std::string_view spec) {
  // The parts are views into `spec`, so its text must outlive them. An empty `spec` still yields
  // one empty part, which the caller skips.
  std::vector<std::string_view> parts;
  int depth = 0;
  std::size_t from = 0;
  for (std::size_t i = 0; i < spec.size(); ++i) {
    if (spec[i] == '[')
      ++depth;
    else if (spec[i] == ']')
      --depth;
    else if (spec[i] == ',' && depth == 0) {
      parts.push_back(stripBrackets(spec.substr(from, i - from)));
      from = i + 1;
    }
  }
  parts.push_back(stripBrackets(spec.substr(from)));
  return parts;
}

}  // namespace

// Resolves in three steps: find the table, turn the parts of `spec` into absolute rows and column
// offsets, then return a reference to that area. A single cell of the formula's own row is
// returned as its value instead. Unknown tables, unknown columns and empty areas end in an error
// value.
Value CalculationEngine::Impl::resolveStructured(CellContext& ctx, std::string_view tableName,
                                                 std::string_view spec) {
  // The text between the outer brackets.
  if (spec.size() >= 2 && spec.front() == '[' && spec.back() == ']')
    spec = spec.substr(1, spec.size() - 2);
  std::optional<FoundTable> table;
  const std::string wanted = toUpperText(tableName);
  // The first match in tab order wins. sheetOf is dereferenced directly, so `tabOrder` must list
  // only sheets that are present.
  for (std::uint32_t sid : tabOrder) {
    if (table) break;
    for (const model::JsonValue& t : sheetOf(sid)->features->tables) {
      const model::JsonValue* r = t.get("range");
      if (!r) continue;
      const model::Range range = model::normalizeRange(*r);
      bool match = false;
      if (!tableName.empty()) {
        const model::JsonValue* name = t.get("name");
        match = name && name->isString() && toUpperText(name->asString()) == wanted;
      } else {
        // Without a table name, the reference means the table that contains the formula's own
        // cell, header and totals rows included.
        match = sid == ctx.sid() && range.contains(ctx.row(), ctx.col());
      }
      if (!match) continue;
      const model::JsonValue* totals = t.get("showTotals");
      table = FoundTable{sid, range, totals && totals->isTrue()};
      break;
    }
  }
  if (!table) return makeError(tableName.empty() ? ErrorCode::Ref : ErrorCode::Name);

  const model::Range& tr = table->range;
  // The first row of the range is taken as the header. A table on rows 4 to 10 with totals has its
  // data on rows 5 to 9; without totals, on 5 to 10.
  const int dataFirst = tr.minRow + 1;
  const int dataLast = table->showTotals ? tr.maxRow - 1 : tr.maxRow;
  const int width = tr.maxCol - tr.minCol + 1;
  std::vector<std::string> headers;
  for (int c = tr.minCol; c <= tr.maxCol; ++c) {
    const model::Cell* cell = cellAt(table->sid, tr.minRow, c);
    std::string text = cell && !storedBlank(*cell) ? toText(storedValue(*cell)) : std::string();
    text = std::string(trimmed(text));
    // A blank header is addressed by its position counted from 1, so a blank third column answers
    // to "Column3".
    if (text.empty()) text = "Column" + std::to_string(c - tr.minCol + 1);
    headers.push_back(toUpperText(text));
  }
  // Both sides are trimmed and upper-cased, so case and outer blanks do not matter. Of duplicate
  // headers the leftmost is found; -1 means no such column.
  const auto columnOf = [&](std::string_view name) -> int {
    const std::string up = toUpperText(trimmed(name));
    for (int i = 0; i < width; ++i)
      if (headers[std::size_t(i)] == up) return i;
    return -1;
  };

  std::optional<std::pair<int, int>> rows;  // absolute rows
  std::optional<std::pair<int, int>> cols;  // offsets
  bool thisRow = false;
  // Widens `rows` to the smallest span covering both the old rows and the new ones: headers on row
  // 4 plus data on 5 to 9 give 4 to 9. An empty section, such as the data of a table with only a
  // header, adds nothing.
  const auto addRows = [&](int a, int b) {
    if (a > b) return;
    rows = rows ? std::pair<int, int>{std::min(rows->first, a), std::max(rows->second, b)}
                : std::pair<int, int>{a, b};
  };
  bool anyRowPart = false;
  for (std::string_view part : splitSpec(spec)) {
    if (part.empty()) continue;
    if (part.front() == '@') {
      thisRow = true;
      // Handles "@", "@Price" and "@[Unit Price]" alike; a bare "@" picks the row and leaves the
      // columns open.
      std::string_view rest = stripBrackets(part.substr(1));
      if (!rest.empty()) {
        const int c = columnOf(rest);
        if (c < 0) return makeError(ErrorCode::Ref);
        cols = {c, c};
      }
      continue;
    }
    const std::string up = toUpperText(part);
    if (up == "#ALL") {
      anyRowPart = true;
      addRows(tr.minRow, tr.maxRow);
    } else if (up == "#DATA") {
      anyRowPart = true;
      addRows(dataFirst, dataLast);
    } else if (up == "#HEADERS") {
      anyRowPart = true;
      addRows(tr.minRow, tr.minRow);
    } else if (up == "#TOTALS") {
      anyRowPart = true;
      if (!table->showTotals) return makeError(ErrorCode::Ref);
      addRows(tr.maxRow, tr.maxRow);
    } else if (up == "#THIS ROW") {
      thisRow = true;
    } else if (std::size_t span = part.find("]:["); span != std::string_view::npos) {
      // For "Q1]:[Q3" the separator is found at 2, leaving "Q1" before it and "Q3" from position
      // 5. The ends may come in either order.
      const int a = columnOf(part.substr(0, span));
      const int b = columnOf(part.substr(span + 3));
      if (a < 0 || b < 0) return makeError(ErrorCode::Ref);
      cols = {std::min(a, b), std::max(a, b)};
    } else {
      const int c = columnOf(part);
      if (c < 0) return makeError(ErrorCode::Ref);
      cols = {c, c};
    }
  }
  // The formula's row replaces any sections collected above, and it must be a data row on the
  // table's own sheet.
  if (thisRow) {
    if (ctx.sid() != table->sid || ctx.row() < dataFirst || ctx.row() > dataLast)
      return makeError(ErrorCode::Value);
    rows = {ctx.row(), ctx.row()};
  } else if (!anyRowPart) {
    addRows(dataFirst, dataLast);
  }
  // Still unset when the sections asked for hold no rows, as with the data of a header-only table.
  if (!rows) return makeError(ErrorCode::Ref);
  if (!cols) cols = {0, width - 1};
  // One column on one row is a single cell, so it is read through the context like an ordinary
  // cell read.
  if (thisRow && cols->first == cols->second)
    return ctx.readCell(table->sid, ctx.row(), tr.minCol + cols->first);
  RangeRef ref;
  ref.start = CellPoint{rows->first, tr.minCol + cols->first};
  ref.end = CellPoint{rows->second, tr.minCol + cols->second};
  ref.sheet = slots[table->sid].name;
  return Value(ref);
}

}  // namespace tavro::calc
