#include <algorithm>
#include <unordered_map>

#include "tavro/coerce.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/raw_input.hpp"

namespace tavro::model {

namespace {

bool emptyValue(const JsonValue* v) {
  return !v || v->isNull() || (v->isString() && v->asString().empty());
}

bool truthyField(const JsonValue* v) {
  if (!v || v->isNull()) return false;
  if (v->isBool()) return v->asBool();
  if (v->isNumber()) return v->asNumber() != 0 && v->asNumber() == v->asNumber();
  if (v->isString()) return !v->asString().empty();
  return true;
}

// A record without formula, value and style is not stored.
bool isEmptyRecord(const JsonValue& cell) {
  return !truthyField(cell.get("f")) && emptyValue(cell.get("v")) && !truthyField(cell.get("s"));
}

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

}  // namespace

JsonValue rawInputRecord(const JsonValue& raw) {
  const RawInput input = parseRawInput(toValue(raw));
  JsonObject o;
  if (input.kind == RawInput::Kind::Formula) {
    o.set("f", input.formula);
  } else if (input.kind == RawInput::Kind::Stored) {
    o.set("v", fromValue(input.value));
    if (!input.inferredNumFormat.empty()) o.set("inferredNumFormat", std::string(input.inferredNumFormat));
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
  if (!insideSheet(row, col) || !sheetById(sheetId)) return false;
  if (!cell.isObject() || isEmptyRecord(cell)) {
    editSheet(sheetId)->cells.erase(row, col);
  } else {
    auto encoded = encodeCell(cell);
    if (!encoded) return false;
    editSheet(sheetId)->cells.put(row, col, *encoded);
  }
  touch();
  return true;
}

bool WorkbookModel::setRaw(std::string_view sheetId, int row, int col, const JsonValue& raw) {
  if (!insideSheet(row, col) || !sheetById(sheetId)) return false;
  const std::optional<JsonValue> old = getCell(sheetId, row, col);
  const JsonValue* oldStyle = old ? old->get("s") : nullptr;
  if (oldStyle && !oldStyle->isObject()) oldStyle = nullptr;
  const JsonValue* numFormat = oldStyle ? oldStyle->get("numFormat") : nullptr;
  const bool textFormat = numFormat && numFormat->isString() && numFormat->asString() == "text";

  JsonObject next;
  std::string_view inferred;
  if (textFormat) {
    if (raw.isString() && !raw.asString().empty()) next.set("v", raw.asString());
    else if (raw.isNumber()) next.set("v", numberToText(raw.asNumber()));
    else if (raw.isBool()) next.set("v", raw.asBool() ? "true" : "false");
  } else {
    const RawInput input = parseRawInput(toValue(raw));
    if (input.kind == RawInput::Kind::Formula) {
      next.set("f", input.formula);
    } else if (input.kind == RawInput::Kind::Stored) {
      next.set("v", fromValue(input.value));
      inferred = input.inferredNumFormat;
    }
  }
  if (next.empty()) {
    if (oldStyle) {
      JsonObject styleOnly;
      styleOnly.set("s", *oldStyle);
      return setCellObject(sheetId, row, col, styleOnly);
    }
    editSheet(sheetId)->cells.erase(row, col);
    touch();
    return true;
  }
  JsonObject style = oldStyle ? oldStyle->asObject() : JsonObject{};
  if (!inferred.empty()) {
    const JsonValue* fmt = style.find("numFormat");
    if (!fmt || !fmt->isString() || fmt->asString().empty() || fmt->asString() == "general")
      style.set("numFormat", std::string(inferred));
  }
  if (oldStyle || !style.empty()) next.set("s", std::move(style));
  return setCellObject(sheetId, row, col, next);
}

std::vector<WorkbookModel::ClearedCell> WorkbookModel::clearRange(std::string_view sheetId,
                                                                 const Range& range, bool all) {
  std::vector<ClearedCell> removed;
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet) return removed;
  sheet->cells.forEachInRange(range, [&](int row, int col, const Cell& c) {
    removed.push_back(ClearedCell{row, col, cellRecord(c)});
  });
  if (removed.empty()) return removed;
  std::sort(removed.begin(), removed.end(), [](const ClearedCell& a, const ClearedCell& b) {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  });
  Sheet* target = editSheet(sheetId);
  for (const auto& r : removed) {
    const JsonValue* style = r.cell.get("s");
    if (!all && style && truthyField(style)) {
      JsonObject keep;
      keep.set("s", *style);
      target->cells.put(r.row, r.col, *encodeCell(keep));
    } else {
      target->cells.erase(r.row, r.col);
    }
  }
  touch();
  return removed;
}

StyleResult WorkbookModel::applyStyle(std::string_view sheetId, const Range& range,
                                      const JsonObject& patch) {
  StyleResult result;
  if (range.cellCount() > kMaxStyledCells) {
    result.failure = std::string(kTooManyStyledCells);
    return result;
  }
  if (!sheetById(sheetId)) return result;
  Sheet* sheet = editSheet(sheetId);
  const auto merged = [&](const JsonObject* base) {
    JsonObject s = base ? *base : JsonObject{};
    for (const auto& m : patch.members()) s.set(m.key, m.value);
    std::vector<std::string> drop;
    for (const auto& m : s.members())
      if (emptyValue(&m.value)) drop.push_back(m.key);
    for (const auto& k : drop) s.erase(k);
    return s;
  };
  std::unordered_map<std::uint32_t, std::uint32_t> restyled;  // old style id -> new
  for (int row = range.minRow; row <= range.maxRow; ++row) {
    for (int col = range.minCol; col <= range.maxCol; ++col) {
      const Cell* existing = sheet->cells.find(row, col);
      if (existing && existing->kind == ValueKind::Rich) {
        JsonValue record = cellRecord(*existing);
        const JsonValue* s = record.get("s");
        JsonObject next = merged(s && s->isObject() ? &s->asObject() : nullptr);
        if (next.empty()) record.asObject().erase("s");
        else record.asObject().set("s", std::move(next));
        sheet->cells.put(row, col, *encodeCell(record));
        ++result.written;
        continue;
      }
      Cell cell = existing ? *existing : Cell{};
      auto it = restyled.find(cell.style);
      if (it == restyled.end()) {
        JsonObject next = merged(cell.style ? &pools_->styles.style(cell.style) : nullptr);
        it = restyled.emplace(cell.style, next.empty() ? 0 : pools_->styles.intern(next)).first;
      }
      const std::uint32_t newStyle = it->second;
      // Keep the record's key order; a style that appears goes last, one that goes is dropped.
      if (cell.style == 0 && newStyle != 0) {
        int shift = 0;
        while (shift < 6 && ((cell.layout >> shift) & 3)) shift += 2;
        cell.layout = static_cast<KeyLayout>(cell.layout | (3 << shift));
      } else if (cell.style != 0 && newStyle == 0) {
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
      ++result.written;
    }
  }
  touch();
  return result;
}

Range WorkbookModel::usedRange(std::string_view sheetId) const {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet || sheet->cells.size() == 0) return Range{};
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
