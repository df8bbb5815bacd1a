// Named range operations: sorting, filtering, find and replace.
#include "tavro/boundary/command_table.hpp"
#include "tavro/ranges/filter_rows.hpp"
#include "tavro/ranges/find_replace.hpp"
#include "tavro/ranges/sort_range.hpp"

namespace tavro::ranges {
namespace {

// Wraps the single sheet text, because command arguments are decoded into a described record and
// not into a bare string.
struct SheetQuery {
  std::string sheet;
};

// Adapts filterSources, which takes the sheet directly, to the model-and-record shape that
// typedCommand can call. A missing "sheet" key passes on the empty text.
std::vector<FilterSource> filterSourcesOf(const model::WorkbookModel& model, const SheetQuery& q) {
  return filterSources(model, q.sheet);
}

}  // namespace
}  // namespace tavro::ranges

template <>
struct tavro::Described<tavro::ranges::SheetQuery> {
  static constexpr auto fields = std::make_tuple(field("sheet", &ranges::SheetQuery::sheet));
};

TAVRO_COMMAND(sortRange, tavro::ranges::sortRange);
// Registered under the name of the wrapped function, without the wrapper's "Of".
TAVRO_COMMAND(filterSources, tavro::ranges::filterSourcesOf);
TAVRO_COMMAND(evaluateFilters, tavro::ranges::evaluateFilters);
TAVRO_COMMAND(applyFilters, tavro::ranges::applyFilters);
TAVRO_COMMAND(filterValues, tavro::ranges::filterValues);
TAVRO_COMMAND(findNext, tavro::ranges::findNext);
TAVRO_COMMAND(findAll, tavro::ranges::findAll);
TAVRO_COMMAND(replaceOne, tavro::ranges::replaceOne);
TAVRO_COMMAND(replaceAll, tavro::ranges::replaceAll);
