// Icon criteria of filters: a row passes when its cell shows the criterion's icon, as the
// sheet's conditional formats give it.
#pragma once

#include <string_view>
#include <vector>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/model/json_value.hpp"
#include "tavro/model/range.hpp"
#include "tavro/value.hpp"

namespace tavro::ranges {

// One flag per row of `column` (a one-column range): the cell shows the icon named by
// `criterion` ({iconSet: preset key or exchange name, iconId: band}).
std::vector<char> iconsPass(calc::CalculationEngine& engine, std::string_view sheetId,
                            const model::Range& column, const std::vector<Value>& values,
                            const model::JsonValue& criterion);

}  // namespace tavro::ranges
