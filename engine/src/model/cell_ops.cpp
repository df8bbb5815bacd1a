/*
 * Reads and changes the cells of a sheet one at a time or by range, translating between JSON
 * records and the compact cells in the store. Typed input enters through setRaw, which parses it,
 * joins it with the cell's old style and passes the record to setCellObject to be encoded and
 * stored. Clearing and restyling work on ranges: they list the positions first and then edit the
 * sheet. A write that changes cells calls touch and tells noteCells which area and which parts
 * (values, formulas, styles) are affected. An unknown sheet id gives an empty or false result and
 * changes nothing.
 */
#include <algorithm>
#include <unordered_map>

#include "tavro/coerce.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/raw_input.hpp"

namespace tavro::model {

namespace {

// Missing, null and the empty text count as empty; 0 and false are real values.
bool emptyValue(const JsonValue* v) {
  return !v || v->isNull() || (v->isString() && v->asString().empty());
}

// Follows JavaScript's idea of truth: 0, NaN and the empty text are false, while an object is true
// even without keys. A record whose style is {} is therefore not an empty record.
bool truthyField(const JsonValue* v) {
  if (!v || v->isNull()) return false;
  if (v->isBool()) return v->asBool();
  // The comparison with itself fails only for NaN.
  if (v->isNumber()) return v->asNumber() != 0 && v->asNumber() == v->asNumber();
  if (v->isString()) return !v->asString().empty();
  return true;
}

// A record without formula, value and style is not stored.
bool isEmptyRecord(const JsonValue& cell) {
  return !truthyField(cell.get("f")) && emptyValue(cell.get("v")) && !truthyField(cell.get("s"));
}

// Errors become their text and a blank becomes null. The way back through toValue yields a text
// for such an error, not an error value.
JsonValue fromValue(const Value& v) {
  if (const double* d = std::get_if<double>(&v)) return *d;
  if (const bool* b = std::get_if<bool>(&v)) return *b;
  if (const std::string* s = std::get_if<std::string>(&v)) return *s;
  if (std::holds_alternative<Error>(v)) return std::string(errorText(v));
  return nullptr;
}

Value toValue(const JsonValue& v) {
  if (v.isNumber()) return v.asNumber();
  if (v.isBool()) return v.asBool();
  if (v.isString()) return v.asString();
  return Blank{};
}

// What a cell's change touches: its value (any change of the record, since a record without
// value still reads differently from no record), its formula, its style.
std::uint8_t cellChangeParts(const Cell* before, const Cell* after) {
  if (!before && !after) return 0;
  if (before && after && *before == *after) return 0;
  // A rich cell's payload is only an index into the pool and its formula and style are inside the
  // record, so its fields cannot be compared and all parts count as changed.
  const bool rich =
      (before && before->kind == ValueKind::Rich) || (after && after->kind == ValueKind::Rich);
  const std::uint32_t fa = before ? before->formula : 0;
  const std::uint32_t fb = after ? after->formula : 0;
  const std::uint32_t sa = before ? before->style : 0;
  const std::uint32_t sb = after ? after->style : 0;
  std::uint8_t parts = 0;
  if (rich || fa != fb) parts |= CellFormulas;
  if (rich || sa != sb) parts |= CellStyles;
  if (rich || !before || !after || before->kind != after->kind || before->payload != after->payload)
    parts |= CellValues;
  // Only a pure style change is reported without CellValues. If just the key order differs, no
  // part was set above and the result is CellValues.
  return parts == CellStyles ? parts : static_cast<std::uint8_t>(parts | CellValues);
}

}  // namespace

// Null means that the input holds nothing to store. The inferred number format is returned beside
// the value, not inside a style as setRaw does it.
JsonValue rawInputRecord(const JsonValue& raw) {
  const RawInput input = parseRawInput(toValue(raw));
  JsonObject o;
  if (input.kind == RawInput::Kind::Formula) {
    o.set("f", input.formula);
  } else if (input.kind == RawInput::Kind::Stored) {
    o.set("v", fromValue(input.value));
    if (!input.inferredNumFormat.empty())
      o.set("inferredNumFormat", std::string(input.inferredNumFormat));
  } else {
    return nullptr;
  }
  return o;
}

std::optional<JsonValue> WorkbookModel::getCell(std::string_view sheetId, int row, int col) const {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet) return std::nullopt;
  const Cell* c = sheet->cells.find(row, col);
  if (!c) return std::nullopt;
  return cellRecord(*c);
}

// Gives pointers into the pools instead of building a record as getCell does. For a rich cell only
// the kind is filled in, because its contents are in the record; a missing cell gives the default
// view.
CellView WorkbookModel::cellView(std::string_view sheetId, int row, int col) const {
  CellView view;
  const Sheet* sheet = sheetById(sheetId);
  const Cell* c = sheet ? sheet->cells.find(row, col) : nullptr;
  if (!c) return view;
  view.kind = c->kind;
  if (c->kind == ValueKind::Number) view.number = c->number();
  if (c->kind == ValueKind::Text) view.text = &pools_->texts.text(c->ref());
  if (c->formula) view.formula = &pools_->formulas.text(c->formula - 1);
  if (c->style) view.style = &pools_->styles.style(c->style);
  return view;
}

bool WorkbookModel::setCellObject(std::string_view sheetId, int row, int col,
                                  const JsonValue& cell) {
  const Sheet* current = sheetById(sheetId);
  if (!insideSheet(row, col) || !current) return false;
  const Cell* old = current->cells.find(row, col);
  // Copied before the edit, since the stored cell may be overwritten or erased. Afterwards old
  // itself is only tested for null.
  const Cell before = old ? *old : Cell{};
  std::optional<Cell> after;
  // Anything that is not an object, and any record without formula, value and style, erases the
  // cell.
  if (cell.isObject() && !isEmptyRecord(cell)) {
    after = encodeCell(cell);
    if (!after) return false;
    editSheet(sheetId)->cells.put(row, col, *after);
  } else if (old) {
    editSheet(sheetId)->cells.erase(row, col);
  }
  // Reached even if nothing was stored before or after; the parts are then 0.
  touch();
  noteCells(sheetId, Range{row, row, col, col},
            cellChangeParts(old ? &before : nullptr, after ? &*after : nullptr));
  return true;
}

bool WorkbookModel::setRaw(std::string_view sheetId, int row, int col, const JsonValue& raw) {
  if (!insideSheet(row, col) || !sheetById(sheetId)) return false;
  // A copy of the record: the style and format pointers below point into it and so stay usable
  // while the sheet is edited.
  const std::optional<JsonValue> old = getCell(sheetId, row, col);
  const JsonValue* oldStyle = old ? old->get("s") : nullptr;
  if (oldStyle && !oldStyle->isObject()) oldStyle = nullptr;
  const JsonValue* numFormat = oldStyle ? oldStyle->get("numFormat") : nullptr;
  const bool textFormat = numFormat && numFormat->isString() && numFormat->asString() == "text";

  JsonObject next;
  std::string_view inferred;
  // Cells in text format take input literally, so "=A1" is stored as that text and not as a
  // formula. Null and the empty text set nothing and lead to the clearing branch below.
  if (textFormat) {
    if (raw.isString() && !raw.asString().empty())
      next.set("v", raw.asString());
    else if (raw.isNumber())
      next.set("v", numberToText(raw.asNumber()));
    else if (raw.isBool())
      next.set("v", raw.asBool() ? "true" : "false");
  } else {
    const RawInput input = parseRawInput(toValue(raw));
    if (input.kind == RawInput::Kind::Formula) {
      next.set("f", input.formula);
    } else if (input.kind == RawInput::Kind::Stored) {
      next.set("v", fromValue(input.value));
      inferred = input.inferredNumFormat;
    }
  }
  // Input without content clears the cell but keeps its style, as a record with only s.
  if (next.empty()) {
    if (oldStyle) {
      JsonObject styleOnly;
      styleOnly.set("s", *oldStyle);
      return setCellObject(sheetId, row, col, styleOnly);
    }
    if (old) {
      // f points into the copied record, so it can still be tested after the erase. Styles need no
      // report here, as this branch has no old style.
      const JsonValue* f = old->get("f");
      editSheet(sheetId)->cells.erase(row, col);
      noteCells(sheetId, Range{row, row, col, col},
                static_cast<std::uint8_t>(CellValues | (f && truthyField(f) ? CellFormulas : 0)));
    }
    touch();
    return true;
  }
  JsonObject style = oldStyle ? oldStyle->asObject() : JsonObject{};
  // An inferred format only fills a gap: it replaces a missing, empty or "general" numFormat,
  // while a cell that has "0.00" keeps it.
  if (!inferred.empty()) {
    const JsonValue* fmt = style.find("numFormat");
    if (!fmt || !fmt->isString() || fmt->asString().empty() || fmt->asString() == "general")
      style.set("numFormat", std::string(inferred));
  }
  if (oldStyle || !style.empty()) next.set("s", std::move(style));
  return setCellObject(sheetId, row, col, next);
}

// Returns the removed cells as full records from before the change, sorted by row and then column.
// With all false the styles survive.
std::vector<WorkbookModel::ClearedCell> WorkbookModel::clearRange(std::string_view sheetId,
                                                                  const Range& range, bool all) {
  std::vector<ClearedCell> removed;
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet) return removed;
  sheet->cells.forEachInRange(range, [&](int row, int col, const Cell& c) {
    removed.push_back(ClearedCell{row, col, cellRecord(c)});
  });
  // Nothing stored in the range means no edit and no change report.
  if (removed.empty()) return removed;
  std::sort(removed.begin(), removed.end(), [](const ClearedCell& a, const ClearedCell& b) {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  });
  Sheet* target = editSheet(sheetId);
  std::uint8_t parts = 0;
  // Grows to the box around the cells really found, which may be smaller than range: cells at row
  // 2, column 5 and row 4, column 1 give rows 2 to 4 and columns 1 to 5.
  Range written{removed.front().row, removed.front().row, removed.front().col, removed.front().col};
  for (const auto& r : removed) {
    const JsonValue* style = r.cell.get("s");
    const JsonValue* formula = r.cell.get("f");
    written.minRow = std::min(written.minRow, r.row);
    written.maxRow = std::max(written.maxRow, r.row);
    written.minCol = std::min(written.minCol, r.col);
    written.maxCol = std::max(written.maxCol, r.col);
    parts |= CellValues;
    if (formula && truthyField(formula)) parts |= CellFormulas;
    if (!all && style && truthyField(style)) {
      JsonObject keep;
      keep.set("s", *style);
      // encodeCell fails only for something that is not an object, so the result can be used
      // directly.
      target->cells.put(r.row, r.col, *encodeCell(keep));
    } else {
      // Style loss is reported only if the cell had a style; the branch above keeps it.
      if (style && truthyField(style)) parts |= CellStyles;
      target->cells.erase(r.row, r.col);
    }
  }
  touch();
  noteCells(sheetId, written, parts);
  return removed;
}

StyleResult WorkbookModel::applyStyle(std::string_view sheetId, const Range& range,
                                      const JsonObject& patch) {
  StyleResult result;
  // Tested before the position list is reserved, because that list has an entry for each cell of
  // the range, stored or not.
  if (range.cellCount() > kMaxStyledCells) {
    result.failure = std::string(kTooManyStyledCells);
    return result;
  }
  if (!sheetById(sheetId)) return result;
  std::vector<std::pair<int, int>> positions;
  positions.reserve(static_cast<std::size_t>(range.cellCount()));
  for (int row = range.minRow; row <= range.maxRow; ++row)
    for (int col = range.minCol; col <= range.maxCol; ++col) positions.emplace_back(row, col);
  bool madeRecords = false;
  result.written = restylePositions(*editSheet(sheetId), positions, patch, madeRecords);
  touch();
  // Cells that came into being through the style also count as a value change.
  noteCells(sheetId, range, static_cast<std::uint8_t>(CellStyles | (madeRecords ? CellValues : 0)));
  return result;
}

// Applies the patch to each position and returns how many cells were written. madeRecords is only
// ever set to true here, so the caller has to start it at false.
long long WorkbookModel::restylePositions(Sheet& target,
                                          const std::vector<std::pair<int, int>>& positions,
                                          const JsonObject& patch, bool& madeRecords) {
  Sheet* sheet = &target;
  long long written = 0;
  const auto merged = [&](const JsonObject* base) {
    JsonObject s = base ? *base : JsonObject{};
    for (const auto& m : patch.members()) s.set(m.key, m.value);
    // A null or empty text in the patch removes the key: {bold: true, color: "red"} with bold null
    // leaves {color: "red"}. Keys are collected first, as erasing while walking the members would
    // disturb the walk.
    std::vector<std::string> drop;
    for (const auto& m : s.members())
      if (emptyValue(&m.value)) drop.push_back(m.key);
    for (const auto& k : drop) s.erase(k);
    return s;
  };
  // The patch is the same for the whole call, so the result depends on the base style alone and
  // each base is merged and interned once.
  std::unordered_map<std::uint32_t, std::uint32_t> restyled;  // old style id -> new
  for (const auto& [row, col] : positions) {
    {
      const Cell* existing = sheet->cells.find(row, col);
      // A record made where there was none reads differently (as the empty text, not 0).
      if (!existing) madeRecords = true;
      if (existing && existing->kind == ValueKind::Rich) {
        // Rich cells bypass the cache, since their style is inside the record and not in
        // cell.style.
        JsonValue record = cellRecord(*existing);
        const JsonValue* s = record.get("s");
        JsonObject next = merged(s && s->isObject() ? &s->asObject() : nullptr);
        if (next.empty())
          record.asObject().erase("s");
        else
          record.asObject().set("s", std::move(next));
        sheet->cells.put(row, col, *encodeCell(record));
        ++written;
        continue;
      }
      Cell cell = existing ? *existing : Cell{};
      // A cell without a style of its own starts from its row's or column's default.
      const std::uint32_t base = cell.style ? cell.style : lineStyleAt(*sheet->features, row, col);
      auto it = restyled.find(base);
      if (it == restyled.end()) {
        JsonObject next = merged(base ? &pools_->styles.style(base) : nullptr);
        it = restyled.emplace(base, next.empty() ? 0 : pools_->styles.intern(next)).first;
      }
      const std::uint32_t newStyle = it->second;
      // Keep the record's key order; a style that appears goes last, one that goes is dropped.
      if (cell.style == 0 && newStyle != 0) {
        // Takes the first free slot: value only (1) becomes 1 + (3 << 2) = 13. This also happens
        // when the style came from the row or column default, as the cell had no slot for it.
        int shift = 0;
        while (shift < 6 && ((cell.layout >> shift) & 3)) shift += 2;
        cell.layout = static_cast<KeyLayout>(cell.layout | (3 << shift));
      } else if (cell.style != 0 && newStyle == 0) {
        // Closes the gap left by the style: value, style, formula (1 + 12 + 32 = 45) becomes
        // value, formula (1 + 8 = 9).
        KeyLayout kept = 0;
        int out = 0;
        for (int shift = 0; shift < 6; shift += 2) {
          const int code = (cell.layout >> shift) & 3;
          if (code && code != 3) {
            kept = static_cast<KeyLayout>(kept | (code << out));
            out += 2;
          }
        }
        cell.layout = kept;
      }
      cell.style = newStyle;
      sheet->cells.put(row, col, cell);
      ++written;
    }
  }
  return written;
}

// Covers all stored cells, including those that have only a style. An empty or unknown sheet gives
// a default Range.
Range WorkbookModel::usedRange(std::string_view sheetId) const {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet || sheet->cells.size() == 0) return Range{};
  // Starts with minimum above maximum so that the first cell sets all four bounds, which needs at
  // least one cell. Cells at row 3, column 2 and row 7, column 0 give rows 3 to 7 and columns 0 to
  // 2.
  Range r{MAX_ROWS, 0, MAX_COLS, 0};
  sheet->cells.forEach([&](int row, int col, const Cell&) {
    r.minRow = std::min(r.minRow, row);
    r.maxRow = std::max(r.maxRow, row);
    r.minCol = std::min(r.minCol, col);
    r.maxCol = std::max(r.maxCol, col);
  });
  return r;
}

}  // namespace tavro::model
