/*
 * Moves the row or column numbers held by sheet features when lines are inserted or deleted. Areas
 * and cells are reduced to their numbers on the edited axis, moved, and put back with the other
 * axis unchanged. An empty result tells the caller that the item is gone.
 */
#include "model/line_edit.hpp"

#include <algorithm>
#include <cmath>

namespace tavro::model {

std::optional<int> LineEdit::line(std::int64_t value) const {
  const auto moved = transformLine(value, index, count, deleting);
  if (!moved || *moved >= limit() || *moved < 0) return std::nullopt;
  return static_cast<int>(*moved);
}

int LineEdit::anchorLine(std::int64_t value) const {
  std::int64_t next = value;
  if (!deleting) {
    if (value >= index) next = value + count;
  } else if (value >= index) {
    next = value <= std::int64_t{index} + count - 1 ? index : value - count;
  }
  return static_cast<int>(std::clamp<std::int64_t>(next, 0, limit() - 1));
}

std::optional<std::pair<int, int>> LineEdit::span(int start, int end) const {
  const auto next = transformInterval({start, end}, index, count, deleting);
  if (!next || next->lo >= limit()) return std::nullopt;
  // Without this test, one-line spans that the deletion never reached would be dropped too.
  const bool touched = deleting && end >= index && start <= std::int64_t{index} + count - 1;
  if (touched && next->hi <= next->lo) return std::nullopt;
  return std::pair<int, int>{static_cast<int>(next->lo),
                             static_cast<int>(std::min<std::int64_t>(next->hi, limit() - 1))};
}

std::optional<Range> LineEdit::area(const Range& r) const {
  const auto s = rows() ? span(r.minRow, r.maxRow) : span(r.minCol, r.maxCol);
  if (!s) return std::nullopt;
  Range out = r;
  if (rows()) {
    out.minRow = s->first;
    out.maxRow = s->second;
  } else {
    out.minCol = s->first;
    out.maxCol = s->second;
  }
  return out;
}

std::optional<std::pair<int, int>> LineEdit::cell(int row, int col) const {
  const auto moved = line(rows() ? row : col);
  if (!moved) return std::nullopt;
  return rows() ? std::pair<int, int>{*moved, col} : std::pair<int, int>{row, *moved};
}

int intField(const JsonValue* v, int fallback) {
  if (!v || !v->isFiniteNumber()) return fallback;
  // The clamp comes before the cast because converting a double outside int's range is undefined:
  // 3.9 gives 3, 1e12 gives 2147483647.
  return static_cast<int>(std::clamp(std::trunc(v->asNumber()), -2147483648.0, 2147483647.0));
}

std::optional<Range> rangeField(const JsonValue& record, std::string_view key) {
  const JsonValue* v = record.get(key);
  if (!v || !v->isObject()) return std::nullopt;
  return normalizeRange(*v);
}

// A missing or unreadable range returns true, as there is nothing to remove.
bool shiftRangeField(JsonValue& record, std::string_view key, const LineEdit& edit) {
  const auto r = rangeField(record, key);
  if (!r) return true;
  const auto next = edit.area(*r);
  if (!next) return false;
  if (*next != *r) record.asObject().set(key, rangeToJson(*next));
  return true;
}

}  // namespace tavro::model
