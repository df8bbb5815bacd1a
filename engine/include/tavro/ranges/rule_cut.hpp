// Rule lists cut around ranges: clearing conditional formats or validation from a selection, and
// a new validation rule replacing what covered its range. A rule's range loses the cut cells and
// becomes up to four rectangles per cut; formulas written for the old top-left are shifted to
// each piece's own.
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

inline constexpr std::size_t kMaxSheetRules = 200;

// What is left of `r` outside `hole`: r itself when they do not meet, else up to four
// rectangles (the rows above and below across r's width, then the parts left and right).
std::vector<model::Range> cutAround(const model::Range& r, const model::Range& hole);

enum class RuleFamily { Conditional, Validation };

// The rules with every hole cut out of their ranges. Pieces of a cut rule lose their id (the
// model gives new ones); rules the holes miss are kept as they are.
std::vector<model::JsonValue> cutRules(const std::vector<model::JsonValue>& rules,
                                       const std::vector<model::Range>& holes, RuleFamily family);

struct RuleCut {
  std::string sheet;
  std::vector<model::Range> ranges;
};

struct ValidationApply {
  std::string sheet;
  model::Range range;
  model::JsonValue rule;  // the new rule's fields; its range is `range`
};

struct RuleCount {
  int rules = 0;  // rules on the sheet afterwards
};

Outcome<RuleCount> clearConditionalFormats(model::WorkbookModel& model, const RuleCut& cut);
Outcome<RuleCount> clearDataValidation(model::WorkbookModel& model, const RuleCut& cut);
Outcome<RuleCount> applyDataValidation(model::WorkbookModel& model, const ValidationApply& apply);

}  // namespace tavro::ranges

namespace tavro {

template <>
struct Described<ranges::RuleCut> {
  using C = ranges::RuleCut;
  static constexpr auto fields =
      std::make_tuple(field("sheet", &C::sheet), field("ranges", &C::ranges));
};

template <>
struct Described<ranges::ValidationApply> {
  using A = ranges::ValidationApply;
  static constexpr auto fields = std::make_tuple(
      field("sheet", &A::sheet), field("range", &A::range), field("rule", &A::rule));
};

template <>
struct Described<ranges::RuleCount> {
  static constexpr auto fields = std::make_tuple(field("rules", &ranges::RuleCount::rules));
};

}  // namespace tavro
