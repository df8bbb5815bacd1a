// Cell formatting over ranges: the formatting state a selection shows on the ribbon, and the
// default styles of whole rows and columns.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "tavro/described.hpp"
#include "tavro/model/json_value.hpp"
#include "tavro/model/range.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/outcome.hpp"

namespace tavro::ranges {

struct FormatStateRequest {
  std::string sheet;
  std::vector<model::Range> ranges;
  int row = 0;  // the active cell
  int col = 0;
};

// Toggles are "on", "off" or "mixed"; choices are the shared value ("" for the default) or
// "mixed". Stored cells are compared, and the default of empty positions when a range has any.
struct FormatState {
  std::string bold = "off";
  std::string italic = "off";
  std::string underline = "off";
  std::string strike = "off";
  std::string wrap = "off";
  std::string align;
  std::string valign;
  std::string numFormat;
  model::JsonValue active;  // the active cell's style as shown (its own or its line's)
};

struct LineStyleRequest {
  std::string sheet;
  std::string axis;  // "row" or "col"
  int first = 0;
  int last = 0;
  model::JsonValue patch;
};

struct LineStyleResult {
  long long written = 0;  // stored cells restyled
};

FormatState formatState(const model::WorkbookModel& model, const FormatStateRequest& request);
Outcome<LineStyleResult> applyLineStyle(model::WorkbookModel& model,
                                        const LineStyleRequest& request);

}  // namespace tavro::ranges

namespace tavro {

template <>
struct Described<ranges::FormatStateRequest> {
  using R = ranges::FormatStateRequest;
  static constexpr auto fields =
      std::make_tuple(field("sheet", &R::sheet), field("ranges", &R::ranges), field("row", &R::row),
                      field("col", &R::col));
};

template <>
struct Described<ranges::FormatState> {
  using R = ranges::FormatState;
  static constexpr auto fields = std::make_tuple(
      field("bold", &R::bold), field("italic", &R::italic), field("underline", &R::underline),
      field("strike", &R::strike), field("wrap", &R::wrap), field("align", &R::align),
      field("valign", &R::valign), field("numFormat", &R::numFormat), field("active", &R::active));
};

template <>
struct Described<ranges::LineStyleRequest> {
  using R = ranges::LineStyleRequest;
  static constexpr auto fields =
      std::make_tuple(field("sheet", &R::sheet), field("axis", &R::axis), field("first", &R::first),
                      field("last", &R::last), field("patch", &R::patch));
};

template <>
struct Described<ranges::LineStyleResult> {
  using R = ranges::LineStyleResult;
  static constexpr auto fields = std::make_tuple(field("written", &R::written));
};

}  // namespace tavro
