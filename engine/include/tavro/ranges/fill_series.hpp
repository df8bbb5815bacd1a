// Filling a range from a source block inside it: series of dates, numbers, list entries and
// numbered or dated texts are continued; anything else is repeated, formulas shifted.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/described.hpp"
#include "tavro/model/json_value.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/outcome.hpp"

namespace tavro::ranges {

inline constexpr long long kMaxFillCells = 100000;
inline constexpr std::string_view kFillLimit = "Fill is limited to 100,000 cells per operation.";
inline constexpr std::string_view kFillOutOfRange = "Fill series exceeds supported values.";
inline constexpr std::string_view kFillSpillChild = "Cannot fill a spill child cell.";
inline constexpr std::size_t kMaxCustomLists = 100;
inline constexpr std::size_t kMaxListEntries = 100;

enum class SeriesKind { Copy, Date, Number, List, Text };

struct CustomList {
  std::string name;
  std::vector<std::string> entries;
};

struct FillRequest {
  std::string sheet;
  model::Range source;
  model::Range target;            // contains the source; the fill may grow in any direction
  std::vector<CustomList> lists;  // the user's lists, in their stored order
  bool series = true;             // false copies the source (Fill Down, Right, Up, Left)
};

struct FillCell {
  int row = 0;
  int col = 0;
  model::JsonValue value;  // null for none
  std::string formula;     // "" for none
};

struct FillPlan {
  SeriesKind series = SeriesKind::Copy;
  model::Range range;
  std::vector<FillCell> cells;  // the target cells outside the source, row by row
};

// A series found in a list of source values, continued at any offset from the first value.
class Series {
 public:
  virtual ~Series() = default;
  // The value at `offset` from the first source value; nothing when it cannot be produced.
  [[nodiscard]] virtual std::optional<model::JsonValue> at(long long offset) const = 0;
};

// Lists tried after the user's: weekday and month names of the three interface languages.
const std::vector<CustomList>& builtInLists();

// Detection of each kind over the source values (null for an empty cell).
std::unique_ptr<Series> detectNumberSeries(const std::vector<model::JsonValue>& values);
std::unique_ptr<Series> detectSerialDates(const std::vector<model::JsonValue>& values);
std::unique_ptr<Series> detectListSeries(const std::vector<model::JsonValue>& values,
                                         const std::vector<CustomList>& userLists);
std::unique_ptr<Series> detectTextSeries(const std::vector<model::JsonValue>& values);

Outcome<FillPlan> previewFill(const model::WorkbookModel& model, const FillRequest& request);
Outcome<FillPlan> applyFill(model::WorkbookModel& model, calc::CalculationEngine& engine,
                            const FillRequest& request);

}  // namespace tavro::ranges

namespace tavro {

template <>
struct EnumNames<ranges::SeriesKind> {
  using K = ranges::SeriesKind;
  static constexpr std::array names{
      std::pair{K::Copy, std::string_view("copy")}, std::pair{K::Date, std::string_view("date")},
      std::pair{K::Number, std::string_view("number")},
      std::pair{K::List, std::string_view("list")}, std::pair{K::Text, std::string_view("text")}};
};

template <>
struct Described<ranges::CustomList> {
  static constexpr auto fields = std::make_tuple(field("name", &ranges::CustomList::name),
                                                 field("entries", &ranges::CustomList::entries));
};

template <>
struct Described<ranges::FillRequest> {
  using R = ranges::FillRequest;
  static constexpr auto fields =
      std::make_tuple(field("sheet", &R::sheet), field("source", &R::source),
                      field("target", &R::target), field("lists", &R::lists),
                      field("series", &R::series));
};

template <>
struct Described<ranges::FillCell> {
  using C = ranges::FillCell;
  static constexpr auto fields =
      std::make_tuple(field("row", &C::row), field("col", &C::col), field("value", &C::value),
                      field("formula", &C::formula));
};

template <>
struct Described<ranges::FillPlan> {
  using P = ranges::FillPlan;
  static constexpr auto fields = std::make_tuple(
      field("series", &P::series), field("range", &P::range), field("cells", &P::cells));
};

}  // namespace tavro
