// Row heights and column widths for a span of lines, with their hidden marks.
#include <algorithm>

#include "tavro/model/workbook_model.hpp"
#include "tavro/view/viewport.hpp"

namespace tavro::view {

std::optional<LineSizes> readLineSizes(const model::WorkbookModel& model, std::string_view sheetId,
                                       LineAxis axis, int first, int count) {
  const model::Sheet* sheet = model.sheetById(sheetId);
  if (!sheet || count <= 0) return std::nullopt;
  const bool rows = axis == LineAxis::Rows;
  const int limit = rows ? model::MAX_ROWS : model::MAX_COLS;
  const long long from = std::max(0, first);
  // The sum is made in 64 bits, since first + count could overflow an int.
  const long long to = std::min<long long>(limit, static_cast<long long>(first) + count);
  if (from >= to) return std::nullopt;
  const model::SheetFeatures& f = *sheet->features;

  LineSizes out;
  out.first = static_cast<int>(from);
  const auto n = static_cast<std::size_t>(to - from);
  // Every line starts at the default size; stored sizes then overwrite it.
  out.sizes.assign(n, rows ? model::DEFAULT_ROW_HEIGHT : model::DEFAULT_COL_WIDTH);
  out.hidden.assign(n, 0);
  const auto inSpan = [&](int k) { return k >= from && k < to; };
  // A short span looks its lines up; a long one walks the stored entries.
  const auto fillSizes = [&](const model::OrderedIndexMap<double>& sizes) {
    // For 100 lines and 5000 stored sizes this does 100 lookups; for 5000 lines and 10 sizes the
    // other branch visits 10 entries.
    if (n <= sizes.size()) {
      for (std::size_t i = 0; i < n; ++i)
        if (const double* v = sizes.find(static_cast<int>(from) + static_cast<int>(i)))
          out.sizes[i] = *v;
    } else {
      for (const auto& [k, v] : sizes.entries())
        if (inSpan(k)) out.sizes[std::size_t(k - from)] = v;
    }
  };
  // Bits are combined, so a row both hidden and filtered carries both marks.
  const auto mark = [&](const model::OrderedIndexSet& set, std::uint8_t bit) {
    if (n <= set.size()) {
      for (std::size_t i = 0; i < n; ++i)
        if (set.contains(static_cast<int>(from) + static_cast<int>(i))) out.hidden[i] |= bit;
    } else {
      set.forEach([&](int k) {
        if (inSpan(k)) out.hidden[std::size_t(k - from)] |= bit;
      });
    }
  };
  fillSizes(rows ? f.rowHeights : f.colWidths);
  mark(rows ? f.hiddenRows : f.hiddenCols, kLineHidden);
  if (rows) mark(f.filteredRows, kLineFiltered);
  return out;
}

}  // namespace tavro::view
