// Field readers shared by the chart records: vocabulary picks, fonts, axis limits and the
// design keys that worksheet and embedded charts have in common.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tavro/model/json_value.hpp"

namespace tavro::charts::detail {

using model::JsonArray;
using model::JsonObject;
using model::JsonValue;

inline constexpr std::size_t kMaxSeriesEntries = 32;

bool inList(const JsonValue* v, const std::vector<std::string_view>& list);
std::string pick(const JsonValue* v, const std::vector<std::string_view>& list,
                 std::string_view fallback);
std::string fontFamily(const JsonValue* v, std::string_view fallback);
JsonValue finiteOrNull(const JsonValue* v);
JsonValue positiveOrNull(const JsonValue* v);
const JsonArray* arrayField(const JsonValue& raw, std::string_view key);
JsonObject pointLabelOverrides(const JsonValue* v);
double styleIdOf(const JsonValue* v);

// A finite number rounded and clamped, else the fallback.
double roundedClamp(const JsonValue* v, double lo, double hi, double fallback);
// Per-series lists shared by both records (at most 32 entries each).
JsonArray seriesTypesOf(const JsonValue& raw);
JsonArray secondaryAxisSeriesOf(const JsonValue& raw);
JsonArray trendlineTypesOf(const JsonValue& raw);

// The axis label and axis title font keys; both families fall back to `labelFontFamily`.
void setAxisFontKeys(JsonObject& c, const JsonValue& raw);
// Title, label, legend and frame styling.
void setDesignKeys(JsonObject& c, const JsonValue& raw);

// JavaScript's String(value) for numbers, and the text of a cell value (blank for null).
std::string numberText(double n);
std::string valueText(const JsonValue& v);

}  // namespace tavro::charts::detail
