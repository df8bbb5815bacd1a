#pragma once
// One insertion or deletion of rows or columns, applied to the coordinates that sheet features
// hold.

#include <cstdint>
#include <optional>

#include "tavro/model/json_value.hpp"
#include "tavro/model/range.hpp"
#include "tavro/reference_rewrite.hpp"

namespace tavro::model {

struct LineEdit {
  LineAxis axis = LineAxis::Row;
  int index = 0;
  int count = 1;
  bool deleting = false;

  [[nodiscard]] bool rows() const { return axis == LineAxis::Row; }
  [[nodiscard]] int limit() const { return rows() ? MAX_ROWS : MAX_COLS; }
  // The line transform; nothing for a deleted line or one pushed past the sheet's end.
  [[nodiscard]] std::optional<int> line(std::int64_t value) const;
  // A line of an anchor: a deleted one lands on `index`; clamped to the sheet.
  [[nodiscard]] int anchorLine(std::int64_t value) const;
  // The merge rule for stored areas: nothing when the area goes (or, on deletion, shrinks to a
  // single line on this axis). Ends pushed past the sheet's end are clipped to it.
  [[nodiscard]] std::optional<Range> area(const Range& r) const;
  // The same for a 1-D span start..end.
  [[nodiscard]] std::optional<std::pair<int, int>> span(int start, int end) const;
  // A cell {row, col}: its line on this axis.
  [[nodiscard]] std::optional<std::pair<int, int>> cell(int row, int col) const;
};

// Helpers over JSON records.
std::optional<Range> rangeField(const JsonValue& record, std::string_view key);
// A range record on a field after the edit; false when it goes.
bool shiftRangeField(JsonValue& record, std::string_view key, const LineEdit& edit);
int intField(const JsonValue* v, int fallback = 0);

}  // namespace tavro::model
