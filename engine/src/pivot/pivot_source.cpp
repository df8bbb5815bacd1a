/*
 * Reads worksheet cells into columns for aggregation, one entry per data row and in row order, so
 * entries at the same index in columns read from the same rows belong to the same source row.
 * dataRows picks the one-column range below the header, and both readers stream its calculated
 * values slice by slice. Field columns swap each value for an id from an interner that lives for
 * one read, so ids of two columns cannot be compared. Header texts are read separately and line up
 * with the zero-based field numbers.
 */
#include "pivot/pivot_source.hpp"

#include <algorithm>
#include <cmath>

#include "ranges/range_support.hpp"
#include "tavro/address.hpp"
#include "tavro/bit_cast.hpp"
#include "tavro/coerce.hpp"
#include "tavro/pivot/pivot_values.hpp"
#include "tavro/ranges/display_text.hpp"

namespace tavro::pivot {

namespace {

// Source columns are read in slices, so a million rows never sit in memory as values at once.
constexpr int kSliceRows = 1 << 16;

// Range ends are inclusive, hence the -1: rows 1 to 100000 are visited as 1 to 65536, then 65537
// to 100000.
template <class F>
void forEachSlice(const model::WorkbookModel& model, calc::CalculationEngine& engine,
                  const std::string& sheetId, const model::Range& column, F&& visit) {
  for (int from = column.minRow; from <= column.maxRow; from += kSliceRows) {
    const model::Range slice{from, std::min(column.maxRow, from + kSliceRows - 1), column.minCol,
                             column.maxCol};
    for (const Value& v : ranges::calculatedValues(model, engine, sheetId, slice)) visit(v);
  }
}

}  // namespace

// A new id is the size of distinct_ before the value is appended, so each id is also the index of
// its value there. The value must be appended whenever an id is handed out.
std::uint32_t ValueInterner::intern(const Value& raw) {
  const auto next = static_cast<std::uint32_t>(distinct_.size());
  if (const double* d = std::get_if<double>(&raw)) {
    // Numbers are matched by bit pattern, and -0.0 and 0.0 differ in bits though they compare
    // equal. Folding them keeps zero a single value.
    const double n = *d == 0 ? 0.0 : *d;
    auto [it, added] = numbers_.try_emplace(bitCast<std::uint64_t>(n), next);
    if (added) distinct_.emplace_back(n);
    return it->second;
  }
  if (const bool* b = std::get_if<bool>(&raw)) {
    std::uint32_t& slot = bools_[*b ? 1 : 0];
    if (slot == UINT32_MAX) {
      slot = next;
      distinct_.emplace_back(*b);
    }
    return slot;
  }
  // Numbers and booleans have returned by now, so fieldValue leaves a string here, and blank and
  // whitespace-only cells share the empty one. Text "1" and number 1 keep separate ids.
  const Value v = fieldValue(raw);
  const std::string& text = std::get<std::string>(v);
  if (auto it = texts_.find(std::string_view(text)); it != texts_.end()) return it->second;
  texts_.emplace(text, next);
  distinct_.push_back(v);
  return next;
}

// With source rows 5 to 20 and limit 3, the result is rows 6 to 8. Limit 0 gives 6 to 5, an
// inverted range that the readers treat as empty.
model::Range dataRows(const model::Range& source, int field, int limit) {
  const int col = source.minCol + field;
  int last = source.maxRow;
  if (limit >= 0) last = std::min(last, source.minRow + limit);
  return model::Range{source.minRow + 1, last, col, col};
}

std::string numFormatAt(const model::WorkbookModel& model, const std::string& sheetId, int row,
                        int col) {
  const model::CellView view = model.cellView(sheetId, row, col);
  if (!view.style) return {};
  const model::JsonValue* f = view.style->find("numFormat");
  return f && f->isString() ? f->asString() : std::string();
}

// The number format of the column's first formatted cell among its first 50.
std::string firstNumFormat(const model::WorkbookModel& model, const std::string& sheetId,
                           const model::Range& column) {
  // A column whose first format sits below the fiftieth row counts as unformatted.
  for (int row = column.minRow; row <= std::min(column.maxRow, column.minRow + 49); ++row)
    if (std::string f = numFormatAt(model, sheetId, row, column.minCol); !f.empty()) return f;
  return {};
}

FieldColumn readFieldColumn(const model::WorkbookModel& model, calc::CalculationEngine& engine,
                            const std::string& sheetId, const model::Range& column) {
  FieldColumn out;
  // Must precede the reserve, where a negative row count would become a huge size_t.
  if (column.minRow > column.maxRow) return out;
  out.ids.reserve(static_cast<std::size_t>(column.maxRow - column.minRow + 1));
  ValueInterner interner;
  forEachSlice(model, engine, sheetId, column,
               [&](const Value& v) { out.ids.push_back(interner.intern(v)); });
  out.distinct = interner.distinct();
  out.numFormat = firstNumFormat(model, sheetId, column);
  return out;
}

MeasureColumn readMeasureColumn(const model::WorkbookModel& model, calc::CalculationEngine& engine,
                                const std::string& sheetId, const model::Range& column) {
  MeasureColumn out;
  if (column.minRow > column.maxRow) return out;
  const auto rows = static_cast<std::size_t>(column.maxRow - column.minRow + 1);
  out.numbers.reserve(rows);
  out.nonBlank.reserve(rows);
  // Both vectors grow together: 12 gives 12 and 1, the text "abc" gives NaN and 1, a blank gives
  // NaN and 0.
  forEachSlice(model, engine, sheetId, column, [&](const Value& v) {
    const bool filled = isNonBlank(v);
    const auto n = filled ? measureNumber(v) : std::nullopt;
    out.numbers.push_back(n ? *n : std::nan(""));
    out.nonBlank.push_back(filled ? 1 : 0);
  });
  out.numFormat = firstNumFormat(model, sheetId, column);
  return out;
}

std::vector<std::string> fieldNames(const model::WorkbookModel& model,
                                    calc::CalculationEngine& engine, const std::string& sheetId,
                                    const model::Range& source) {
  const model::Range header{source.minRow, source.minRow, source.minCol, source.maxCol};
  const std::vector<Value> values = ranges::calculatedValues(model, engine, sheetId, header);
  ranges::DisplayText display;
  std::vector<std::string> names;
  for (int c = source.minCol; c <= source.maxCol; ++c) {
    const Value& v = values[static_cast<std::size_t>(c - source.minCol)];
    std::string name =
        std::string(trimText(display(v, model.cellView(sheetId, source.minRow, c).style)));
    // The letters come from the sheet column, not from the field's position in the source.
    if (name.empty()) name = indexToColLetters(c);
    names.push_back(std::move(name));
  }
  return names;
}

}  // namespace tavro::pivot
