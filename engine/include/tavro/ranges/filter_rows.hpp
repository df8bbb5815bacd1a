// Filtering: which data rows the criteria of a sheet's filter sources hide, judged on
// calculated values, and the value list a filter panel shows for one column.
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

// A place whose criteria filter rows: the sheet's auto-filter ("autoFilter", no table id) or a
// table showing its header and filter buttons ("table").
struct FilterSource {
  std::string kind;
  std::string tableId;
  model::Range range;  // header row first
  std::optional<model::Range> dataRows;
  model::JsonValue criteria;  // column index (absolute, as text) → criterion
};

// A criterion that could not be judged and lets every row pass (kept in the answers for
// criterion kinds a file may carry that this core does not know).
struct FilterUnknown {
  std::string kind;
  std::string tableId;
  int column = 0;
  std::string type;
};

struct FilterQuery {
  std::string sheet;
  // Today as days since 1899-12-30, for the date criteria; unset is today's UTC date.
  std::optional<double> today;
  // Only these rows changed (after an edit): when every criterion judges a row by itself, only
  // they are evaluated again and the other rows keep their state. Criteria that depend on the
  // whole column (top/bottom, above/below average) evaluate everything.
  std::optional<model::Range> changedRows;
  // The interface language: "equal" compares texts by its alphabet ("hr", "sl": č is not c).
  std::optional<std::string> locale;
};

struct FilterEvaluation {
  std::vector<int> hiddenRows;  // ascending
  std::vector<FilterUnknown> unknown;
  // The rows evaluated when only changed rows were (hiddenRows lies inside them).
  std::optional<model::Range> window;
};

struct FilterApplied {
  int hiddenRows = 0;
  std::vector<FilterUnknown> unknown;
};

std::vector<FilterSource> filterSources(const model::WorkbookModel& model,
                                        std::string_view sheetId);

// What a criterion needs to know about its whole column: the average of the numbers and the
// top/bottom threshold (unset when the column has no numbers).
struct ColumnContext {
  std::optional<double> average;
  std::optional<double> threshold;
};
ColumnContext columnContext(const model::JsonValue& criterion, const std::vector<Value>& column);
// Does one criterion let a calculated value pass? `numFormat` and `style` are the cell's.
bool criterionPasses(const model::JsonValue& criterion, const Value& value,
                     const ColumnContext& context, double today, std::string_view numFormat = {},
                     const model::JsonObject* style = nullptr,
                     Collation collation = Collation::Default);
// Today's UTC date as days since 1899-12-30.
double todaySerial();

Outcome<FilterEvaluation> evaluateFilters(const model::WorkbookModel& model,
                                          calc::CalculationEngine& engine,
                                          const FilterQuery& query);
// Evaluates and writes the sheet's filtered rows (replacing the previous set).
Outcome<FilterApplied> applyFilters(model::WorkbookModel& model, calc::CalculationEngine& engine,
                                    const FilterQuery& query);

// The filter panel's list for one column of a source.
struct FilterValuesQuery {
  std::string sheet;
  std::string tableId;  // empty: the sheet's auto-filter
  int column = 0;       // absolute
  // The interface language: the list is in its alphabetical order.
  std::optional<std::string> locale;
};
struct FilterValueItem {
  std::string key;
  std::string label;
  int count = 0;
  bool checked = true;
};
struct FilterValueList {
  std::vector<FilterValueItem> items;
  int rows = 0;  // data rows looked at
};
inline constexpr std::size_t kMaxFilterValues = 1000;
inline constexpr std::string_view kTooManyFilterValues =
    "This column has more than 1,000 unique values; the value filter cannot list them yet.";
inline constexpr std::string_view kNoFilterSource = "There is no filter here.";
Outcome<FilterValueList> filterValues(const model::WorkbookModel& model,
                                      calc::CalculationEngine& engine,
                                      const FilterValuesQuery& query);

// Value keys as the criteria store them: "blank:", "number:1.5", "boolean:1", "string:text".
std::string filterValueKey(const Value& v);
std::string filterValueLabel(const Value& v);

}  // namespace tavro::ranges

namespace tavro {

template <>
struct Described<ranges::FilterSource> {
  static constexpr auto fields = std::make_tuple(
      field("kind", &ranges::FilterSource::kind), field("tableId", &ranges::FilterSource::tableId),
      field("range", &ranges::FilterSource::range),
      field("dataRows", &ranges::FilterSource::dataRows),
      field("criteria", &ranges::FilterSource::criteria));
};
template <>
struct Described<ranges::FilterUnknown> {
  static constexpr auto fields = std::make_tuple(field("kind", &ranges::FilterUnknown::kind),
                                                 field("tableId", &ranges::FilterUnknown::tableId),
                                                 field("column", &ranges::FilterUnknown::column),
                                                 field("type", &ranges::FilterUnknown::type));
};
template <>
struct Described<ranges::FilterQuery> {
  static constexpr auto fields = std::make_tuple(
      field("sheet", &ranges::FilterQuery::sheet), field("today", &ranges::FilterQuery::today),
      field("changedRows", &ranges::FilterQuery::changedRows));
};
template <>
struct Described<ranges::FilterEvaluation> {
  static constexpr auto fields =
      std::make_tuple(field("hiddenRows", &ranges::FilterEvaluation::hiddenRows),
                      field("unknown", &ranges::FilterEvaluation::unknown),
                      field("window", &ranges::FilterEvaluation::window));
};
template <>
struct Described<ranges::FilterApplied> {
  static constexpr auto fields =
      std::make_tuple(field("hiddenRows", &ranges::FilterApplied::hiddenRows),
                      field("unknown", &ranges::FilterApplied::unknown));
};
template <>
struct Described<ranges::FilterValuesQuery> {
  static constexpr auto fields =
      std::make_tuple(field("sheet", &ranges::FilterValuesQuery::sheet),
                      field("tableId", &ranges::FilterValuesQuery::tableId),
                      field("column", &ranges::FilterValuesQuery::column),
                      field("locale", &ranges::FilterValuesQuery::locale));
};
template <>
struct Described<ranges::FilterValueItem> {
  static constexpr auto fields = std::make_tuple(
      field("key", &ranges::FilterValueItem::key), field("label", &ranges::FilterValueItem::label),
      field("count", &ranges::FilterValueItem::count),
      field("checked", &ranges::FilterValueItem::checked));
};
template <>
struct Described<ranges::FilterValueList> {
  static constexpr auto fields = std::make_tuple(field("items", &ranges::FilterValueList::items),
                                                 field("rows", &ranges::FilterValueList::rows));
};

}  // namespace tavro
