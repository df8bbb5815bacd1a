/*
 * Cuts a sheet into printed pages. printPages finds the sheet, works out the used range when no
 * print areas are set, and answers from a small cache or hands over to computePages. That turns
 * the page layout into row and column sizes for each area, settles one scale for the whole sheet,
 * and pairs the row cuts with the column cuts to list the pages. cutAxis does the cutting for a
 * single axis and serves both the search for a fitting scale and the final pages, so the two
 * agree.
 */
#include "tavro/ranges/print_pages.hpp"

#include "tavro/model/record_fields.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace tavro::ranges {

namespace {

using model::flagAt;
using model::JsonValue;
using model::numberAt;
using model::Range;
using model::SheetFeatures;
using model::textAt;

// {start, end} of repeated titles, or nothing.
std::optional<std::pair<int, int>> titleSpan(const JsonValue& layout, const char* key) {
  // A missing end repeats the single start line: {start: 2} gives {2, 2}. A missing or negative
  // start, or an end before it, means no titles.
  const JsonValue* span = layout.get(key);
  if (!span || !span->isObject()) return std::nullopt;
  const double start = numberAt(span, "start", -1);
  const double end = numberAt(span, "end", start);
  if (start < 0 || end < start) return std::nullopt;
  return std::pair{static_cast<int>(start), static_cast<int>(end)};
}

// Sizes of lines [first, last] from the stored sizes and hidden sets; hidden lines are 0.
std::vector<double> lineSizes(const model::OrderedIndexMap<double>& stored, double fallback,
                              const model::OrderedIndexSet& hidden,
                              const model::OrderedIndexSet* filtered, int first, int last) {
  // Needs first <= last. Hidden and filtered lines are cleared after the stored sizes are filled
  // in, so a hidden row with a stored height still takes no room.
  std::vector<double> sizes(static_cast<std::size_t>(last - first + 1), fallback);
  for (const auto& [index, size] : stored.entries())
    if (index >= first && index <= last) sizes[static_cast<std::size_t>(index - first)] = size;
  const auto clear = [&](int index) {
    if (index >= first && index <= last) sizes[static_cast<std::size_t>(index - first)] = 0;
  };
  hidden.forEach(clear);
  if (filtered) filtered->forEach(clear);
  return sizes;
}

double lineSize(const model::OrderedIndexMap<double>& stored, double fallback, int index) {
  const double* v = stored.find(index);
  return v ? *v : fallback;
}

// The last line reached from `from` by `extent` pixels (an object's far edge).
int reach(const model::OrderedIndexMap<double>& stored, double fallback, int from, double extent,
          int limit) {
  int at = std::clamp(from, 0, limit - 1);
  double left = extent;
  while (at < limit - 1) {
    left -= lineSize(stored, fallback, at);
    if (left <= 0) break;
    ++at;
  }
  return at;
}

std::vector<int> breakList(const JsonValue& layout, const char* key) {
  std::vector<int> out;
  if (const JsonValue* list = layout.get(key); list && list->isArray())
    for (const auto& b : list->asArray())
      if (b.isFiniteNumber()) out.push_back(static_cast<int>(b.asNumber()));
  return out;
}

struct AreaAxes {
  AxisSpec rows;
  AxisSpec cols;
};

// The entry holds on to the features object, so its address cannot be reused by another one while
// the entry lives, and printPages can recognise it by comparing pointers.
struct Cached {
  std::shared_ptr<const SheetFeatures> features;
  Range used;
  PrintGrid grid;
};

// A handful of sheets are previewed at once at most; the oldest entry goes first.
std::vector<Cached>& cache() {
  static std::vector<Cached> entries;
  return entries;
}

constexpr std::size_t kCacheEntries = 6;

// A limit of 0 leaves that axis unchecked. An overflowing line counts as not fitting, so the
// search goes on to smaller scales even if the page count is already low enough.
bool fits(const std::vector<AreaAxes>& areas, double scale, int widthLimit, int heightLimit) {
  for (const AreaAxes& a : areas) {
    if (widthLimit > 0) {
      const AxisCut cut = cutAxis(a.cols, scale);
      if (cut.overflow || cut.tooMany || static_cast<int>(cut.starts.size()) > widthLimit)
        return false;
    }
    if (heightLimit > 0) {
      const AxisCut cut = cutAxis(a.rows, scale);
      if (cut.overflow || cut.tooMany || static_cast<int>(cut.starts.size()) > heightLimit)
        return false;
    }
  }
  return true;
}

Outcome<PrintGrid> computePages(const model::Sheet& sheet, const Range& used) {
  const SheetFeatures& f = *sheet.features;
  const JsonValue layout = f.pageLayout.isObject() ? f.pageLayout : model::defaultPageLayout();
  PrintGrid grid;
  if (const JsonValue* list = layout.get("printAreas"); list && list->isArray())
    for (const auto& a : list->asArray())
      if (a.isObject()) grid.areas.push_back(model::normalizeRange(a));
  if (grid.areas.empty()) grid.areas.push_back(used);
  long long cells = 0;
  for (const Range& r : grid.areas) cells += r.cellCount();
  if (cells > kMaxPrintCells) return Outcome<PrintGrid>::refused(std::string(kPrintTooLarge));

  auto [paperW, paperH] = paperInches(textAt(&layout, "paperSize"));
  if (textAt(&layout, "orientation") == "landscape") std::swap(paperW, paperH);
  const JsonValue* m = layout.get("margins");
  grid.paperWidth = paperW * kPrintDpi;
  grid.paperHeight = paperH * kPrintDpi;
  // On portrait Letter with the default margins, 8.5 - 0.7 - 0.7 leaves 7.1 inches across, and 11
  // - 0.75 - 0.75 leaves 9.5 down.
  grid.contentWidth = (paperW - numberAt(m, "left", 0.7) - numberAt(m, "right", 0.7)) * kPrintDpi;
  grid.contentHeight =
      (paperH - numberAt(m, "top", 0.75) - numberAt(m, "bottom", 0.75)) * kPrintDpi;
  if (grid.contentWidth <= 0 || grid.contentHeight <= 0)
    return Outcome<PrintGrid>::refused(std::string(kPrintMarginsNoRoom));

  const bool headings = flagAt(&layout, "printHeadings", false);
  const bool fitOn = flagAt(&layout, "fitToPage", false);
  // Zero means no limit. With fitting on and no limits stored, the pages are one wide and as many
  // tall as needed.
  const int widthLimit = fitOn ? static_cast<int>(numberAt(&layout, "fitToWidth", 1)) : 0;
  const int heightLimit = fitOn ? static_cast<int>(numberAt(&layout, "fitToHeight", 0)) : 0;
  grid.fitted = widthLimit > 0 || heightLimit > 0;
  const auto repeatRows = titleSpan(layout, "repeatRows");
  const auto repeatCols = titleSpan(layout, "repeatCols");
  // Manual breaks are dropped on an axis with a page limit, as they would force pages that no
  // scale could remove.
  const std::vector<int> rowBreaks =
      heightLimit > 0 ? std::vector<int>{} : breakList(layout, "rowBreaks");
  const std::vector<int> colBreaks =
      widthLimit > 0 ? std::vector<int>{} : breakList(layout, "colBreaks");
  grid.rowBreaks = rowBreaks;
  grid.colBreaks = colBreaks;

  const auto spanSize = [](const std::vector<double>& sizes) {
    double total = 0;
    for (double s : sizes) total += s;
    return total;
  };
  std::vector<AreaAxes> axes;
  for (const Range& r : grid.areas) {
    AreaAxes a;
    a.rows.sizes = lineSizes(f.rowHeights, model::DEFAULT_ROW_HEIGHT, f.hiddenRows, &f.filteredRows,
                             r.minRow, r.maxRow);
    a.cols.sizes =
        lineSizes(f.colWidths, model::DEFAULT_COL_WIDTH, f.hiddenCols, nullptr, r.minCol, r.maxCol);
    a.rows.firstIndex = r.minRow;
    a.cols.firstIndex = r.minCol;
    a.rows.available = grid.contentHeight;
    a.cols.available = grid.contentWidth;
    // The strip of column headings takes height from the rows, and the row headings take width
    // from the columns, which is why the two constants look crossed.
    a.rows.heading = headings ? kColHeadingHeight : 0;
    a.cols.heading = headings ? kRowHeadingWidth : 0;
    if (repeatRows) {
      a.rows.titleLast = repeatRows->second;
      a.rows.titles = spanSize(lineSizes(f.rowHeights, model::DEFAULT_ROW_HEIGHT, f.hiddenRows,
                                         &f.filteredRows, repeatRows->first, repeatRows->second));
    }
    if (repeatCols) {
      a.cols.titleLast = repeatCols->second;
      a.cols.titles = spanSize(lineSizes(f.colWidths, model::DEFAULT_COL_WIDTH, f.hiddenCols,
                                         nullptr, repeatCols->first, repeatCols->second));
    }
    a.rows.breaks.assign(a.rows.sizes.size(), false);
    a.cols.breaks.assign(a.cols.sizes.size(), false);
    // A break on the area's first row is left out because a page starts there anyway. For an area
    // from row 10, a break at 15 marks entry 5.
    for (int b : rowBreaks)
      if (b > r.minRow && b <= r.maxRow)
        a.rows.breaks[static_cast<std::size_t>(b - r.minRow)] = true;
    for (int b : colBreaks)
      if (b > r.minCol && b <= r.maxCol)
        a.cols.breaks[static_cast<std::size_t>(b - r.minCol)] = true;
    axes.push_back(std::move(a));
  }

  double scale = std::clamp(numberAt(&layout, "scale", 100), 10.0, 400.0) / 100.0;
  if (grid.fitted) {
    // If the largest scale fits there is nothing to search. If the smallest does not, it is used
    // anyway, and the pages may exceed the limit unless a later check refuses them.
    if (fits(axes, 4, widthLimit, heightLimit)) {
      scale = 4;
    } else if (!fits(axes, 0.1, widthLimit, heightLimit)) {
      scale = 0.1;
    } else {
      double lo = 0.1, hi = 4;
      // lo always fits and hi never does, so ending on lo gives a scale known to fit. The first
      // mid is 2.05, and 22 halvings shrink the gap of 3.9 to under 0.000001.
      for (int step = 0; step < 22; ++step) {
        const double mid = (lo + hi) / 2;
        (fits(axes, mid, widthLimit, heightLimit) ? lo : hi) = mid;
      }
      scale = lo;
    }
  }
  grid.scale = scale;

  const bool overThenDown = textAt(&layout, "pageOrder") == "overThenDown";
  for (std::size_t ai = 0; ai < axes.size(); ++ai) {
    const AxisCut rows = cutAxis(axes[ai].rows, scale);
    const AxisCut cols = cutAxis(axes[ai].cols, scale);
    // Overflow refuses the print on an axis with a page limit; on a free axis it is let through.
    if ((heightLimit > 0 && rows.overflow) || (widthLimit > 0 && cols.overflow))
      return Outcome<PrintGrid>::refused(std::string(kPrintNoRoom));
    if (rows.tooMany || cols.tooMany ||
        grid.pages.size() + rows.starts.size() * cols.starts.size() >
            static_cast<std::size_t>(kMaxSheetPages))
      return Outcome<PrintGrid>::refused(std::string(kPrintTooManyPages));
    const Range& r = grid.areas[ai];
    const auto page = [&](std::size_t ri, std::size_t ci) {
      PrintPage p;
      p.area = static_cast<int>(ai);
      p.rowStart = r.minRow + rows.starts[ri];
      // A page runs to the line before the next start, and the last one to the area's end. Rows
      // 10-17 with starts {0, 5} give 10-14 and 15-17. Hidden lines therefore belong to a page as
      // well.
      p.rowEnd = ri + 1 < rows.starts.size() ? r.minRow + rows.starts[ri + 1] - 1 : r.maxRow;
      p.colStart = r.minCol + cols.starts[ci];
      p.colEnd = ci + 1 < cols.starts.size() ? r.minCol + cols.starts[ci + 1] - 1 : r.maxCol;
      // The same test as in cutAxis, which reserved room for the titles: they repeat on pages that
      // start after the title span, not on the page that holds the title rows themselves.
      p.titleRows = repeatRows && p.rowStart > repeatRows->second;
      p.titleCols = repeatCols && p.colStart > repeatCols->second;
      grid.pages.push_back(p);
    };
    if (overThenDown) {
      for (std::size_t ri = 0; ri < rows.starts.size(); ++ri)
        for (std::size_t ci = 0; ci < cols.starts.size(); ++ci) page(ri, ci);
    } else {
      for (std::size_t ci = 0; ci < cols.starts.size(); ++ci)
        for (std::size_t ri = 0; ri < rows.starts.size(); ++ri) page(ri, ci);
    }
  }
  return Outcome<PrintGrid>::done(std::move(grid));
}

}  // namespace

// Portrait width and height in inches; computePages swaps them for landscape. An unknown name gets
// the A4 size.
std::pair<double, double> paperInches(std::string_view paperSize) {
  if (paperSize == "A3") return {11.6929, 16.5354};
  if (paperSize == "A5") return {5.8268, 8.2677};
  if (paperSize == "Letter") return {8.5, 11};
  if (paperSize == "Legal") return {8.5, 14};
  return {8.2677, 11.6929};
}

AxisCut cutAxis(const AxisSpec& axis, double scale) {
  AxisCut cut;
  // Capacity is in unscaled pixels, so a scale of 0.5 doubles it, and headings and titles shrink
  // with the lines. The scale must be above 0. The small addition keeps rounding from pushing off
  // a line that fits exactly. With 100 pixels available at scale 1, three lines of 40 give starts
  // {0, 2}: 80 fits, 120 does not.
  const double capacity = axis.available / scale + 1e-7;
  const std::size_t n = axis.sizes.size();
  double used = 0;
  bool empty = true;
  bool pendingBreak = false;
  const auto startPage = [&](std::size_t at) {
    cut.starts.push_back(static_cast<int>(at));
    used = axis.heading;
    if (axis.titleLast >= 0 && axis.firstIndex + static_cast<int>(at) > axis.titleLast)
      used += axis.titles;
    if (used > capacity) cut.overflow = true;
    empty = true;
    pendingBreak = false;
  };
  startPage(0);
  for (std::size_t i = 0; i < n; ++i) {
    const double size = axis.sizes[i];
    const bool breakHere = pendingBreak || (i < axis.breaks.size() && axis.breaks[i]);
    if (size <= 0) {
      // A hidden line keeps its break for the next shown one.
      pendingBreak = breakHere && !empty;
      continue;
    }
    // A page takes at least one shown line before it can end, so a line bigger than the page is
    // placed alone and flagged instead of causing empty pages.
    if (!empty && (breakHere || used + size > capacity)) {
      if (static_cast<int>(cut.starts.size()) >= kMaxPagesPerAxis) {
        cut.tooMany = true;
        return cut;
      }
      startPage(i);
    }
    if (used + size > capacity) cut.overflow = true;
    used += size;
    empty = false;
    pendingBreak = false;
  }
  return cut;
}

Range printableUsedRange(const model::WorkbookModel& model, const model::Sheet& sheet) {
  const SheetFeatures& f = *sheet.features;
  // With no cells, the first item found must replace r; merging with the default Range{} would
  // stretch the result to cover that range too.
  bool any = sheet.cells.size() != 0;
  Range r = any ? model.usedRange(sheet.id) : Range{};
  const auto widen = [&](int minRow, int minCol, int maxRow, int maxCol) {
    if (!any) {
      r = Range{minRow, maxRow, minCol, maxCol};
      any = true;
      return;
    }
    r.minRow = std::min(r.minRow, minRow);
    r.minCol = std::min(r.minCol, minCol);
    r.maxRow = std::max(r.maxRow, maxRow);
    r.maxCol = std::max(r.maxCol, maxCol);
  };
  const auto placed = [&](const JsonValue& item, double defaultWidth, double defaultHeight) {
    const JsonValue* anchor = item.get("anchor");
    if (!anchor || !anchor->isObject()) return;
    const int row =
        std::clamp(static_cast<int>(numberAt(anchor, "row", 0)), 0, model::MAX_ROWS - 1);
    const int col =
        std::clamp(static_cast<int>(numberAt(anchor, "col", 0)), 0, model::MAX_COLS - 1);
    const double w =
        std::max(0.0, numberAt(anchor, "offsetX", 0)) + numberAt(&item, "width", defaultWidth);
    const double h =
        std::max(0.0, numberAt(anchor, "offsetY", 0)) + numberAt(&item, "height", defaultHeight);
    widen(row, col, reach(f.rowHeights, model::DEFAULT_ROW_HEIGHT, row, h, model::MAX_ROWS),
          reach(f.colWidths, model::DEFAULT_COL_WIDTH, col, w, model::MAX_COLS));
  };
  for (const auto& c : f.charts) placed(c, 440, 280);
  for (const auto& o : f.objects) placed(o, 180, 100);
  for (const auto& g : f.sparklines) {
    const JsonValue* items = g.get("items");
    if (!items || !items->isArray()) continue;
    for (const auto& item : items->asArray()) {
      const JsonValue* loc = item.get("location");
      if (!loc || !loc->isObject()) continue;
      const int row = static_cast<int>(numberAt(loc, "row", 0));
      const int col = static_cast<int>(numberAt(loc, "col", 0));
      if (model::insideSheet(row, col)) widen(row, col, row, col);
    }
  }
  return r;
}

Outcome<PrintGrid> printPages(const model::WorkbookModel& model, const PrintPagesRequest& request) {
  const model::Sheet* sheet = model.sheetById(request.sheet);
  if (!sheet) return Outcome<PrintGrid>::refused(std::string(kPrintNoSheet));
  const std::shared_ptr<const SheetFeatures>& features = sheet->features;
  const JsonValue* areas =
      features->pageLayout.isObject() ? features->pageLayout.get("printAreas") : nullptr;
  const bool byUsedRange = !areas || !areas->isArray() || areas->asArray().empty();
  // Without print areas the pages follow the cells; with them, only the sheet's features.
  const Range used = byUsedRange ? printableUsedRange(model, *sheet) : Range{};
  auto& entries = cache();
  for (const Cached& c : entries)
    if (c.features == features && c.used == used) return Outcome<PrintGrid>::done(c.grid);
  Outcome<PrintGrid> result = computePages(*sheet, used);
  // Refusals are not stored. A hit does not change the order, so the entry dropped is the one
  // stored longest ago, not the least used.
  if (result.ok()) {
    if (entries.size() >= kCacheEntries) entries.erase(entries.begin());
    entries.push_back(Cached{features, used, *result.value});
  }
  return result;
}

}  // namespace tavro::ranges
