// Sorting the rows of a range by up to three columns of calculated values. Rows move whole
// inside the range's columns: values, formulas (relative references follow the row), styles
// and comments.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/described.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/outcome.hpp"
#include "tavro/ranges/collation.hpp"

namespace tavro::ranges {

// A sort column: `column` is absolute, `offset` counts from the range's first column; exactly
// one of them is given.
struct SortLevel {
  std::optional<int> column;
  std::optional<int> offset;
  bool descending = false;
};

struct SortRequest {
  std::string sheet;
  model::Range range;
  std::vector<SortLevel> levels;  // 1 to 3, compared in turn
  bool hasHeader = false;         // the first row stays in place
  // Largest range sorted at once; unset is kMaxSortCells, 0 lifts the limit (native callers).
  std::optional<double> maxCells;
  // The interface language ("hr", "sl"): texts sort by its alphabet. Unset: the default order.
  std::optional<std::string> locale;
};

struct SortResult {
  model::Range sorted;  // the rows that were ordered (without the header)
  int rowsMoved = 0;    // rows that changed place
};

inline constexpr long long kMaxSortCells = 100000;
inline constexpr std::string_view kSortNeedsRows = "Select at least two rows to sort.";
inline constexpr std::string_view kSortTooLarge =
    "Sort is limited to 100,000 cells per operation .";
inline constexpr std::string_view kSortMerged = "Unmerge cells before sorting.";
inline constexpr std::string_view kSortBadLevels =
    "Choose one to three sort columns inside the range.";

// The order of the range's data rows (row numbers, first to last) after a stable sort by the
// levels; no refusal checks. Kinds sort numbers, texts, logicals, errors (descending turns
// that round) and blanks always last. Exposed for the filter panel's sort and for tests.
std::vector<int> sortedRowOrder(const model::WorkbookModel& model, calc::CalculationEngine& engine,
                                const std::string& sheetId, const model::Range& rows,
                                const std::vector<int>& columns,
                                const std::vector<bool>& descending,
                                Collation collation = Collation::Default);

Outcome<SortResult> sortRange(model::WorkbookModel& model, calc::CalculationEngine& engine,
                              const SortRequest& request);

}  // namespace tavro::ranges

namespace tavro {

template <>
struct Described<ranges::SortLevel> {
  static constexpr auto fields = std::make_tuple(
      field("column", &ranges::SortLevel::column), field("offset", &ranges::SortLevel::offset),
      field("descending", &ranges::SortLevel::descending));
};

template <>
struct Described<ranges::SortRequest> {
  static constexpr auto fields = std::make_tuple(
      field("sheet", &ranges::SortRequest::sheet), field("range", &ranges::SortRequest::range),
      field("levels", &ranges::SortRequest::levels),
      field("hasHeader", &ranges::SortRequest::hasHeader),
      field("maxCells", &ranges::SortRequest::maxCells),
      field("locale", &ranges::SortRequest::locale));
};

template <>
struct Described<ranges::SortResult> {
  static constexpr auto fields =
      std::make_tuple(field("sorted", &ranges::SortResult::sorted),
                      field("rowsMoved", &ranges::SortResult::rowsMoved));
};

}  // namespace tavro
