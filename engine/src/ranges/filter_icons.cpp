/*
 * Runs the sheet's conditional formats over one column and flags the rows whose icon matches the
 * criterion's band and, when one is named, its icon set.
 */
#include "filter_icons.hpp"

#include "tavro/view/conditional_format.hpp"

namespace tavro::ranges {

std::vector<char> iconsPass(calc::CalculationEngine& engine, std::string_view sheetId,
                            const model::Range& column, const std::vector<Value>& values,
                            const model::JsonValue& criterion) {
  std::vector<char> out(values.size(), 0);
  const model::JsonValue* set = criterion.get("iconSet");
  const model::JsonValue* id = criterion.get("iconId");
  if (!id) id = criterion.get("icon");
  // Without a numeric icon id no flag is set, so evaluateFilters hides every row this criterion
  // judges.
  if (!id || !id->isFiniteNumber()) return out;
  const int band = static_cast<int>(id->asNumber());
  const int preset = set && set->isString() ? view::iconPresetOf(set->asString()) : -1;
  view::ConditionalEvaluator evaluator;
  const std::vector<view::ConditionalEffect> effects =
      evaluator.evaluate(engine, sheetId, column, values);
  for (std::size_t i = 0; i < effects.size() && i < out.size(); ++i) {
    const view::ConditionalEffect& e = effects[i];
    // iconSet is 0 for no icon and otherwise one more than the preset; a preset of -1 accepts any
    // set.
    out[i] = e.iconSet != 0 && (preset < 0 || e.iconSet - 1 == preset) && e.icon == band;
  }
  return out;
}

}  // namespace tavro::ranges
