// Normalisation of the records a sheet holds, shared by the loader and the model's operations.
// Each returns the record in the key order the document writes, or nullopt when it is dropped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavro/model/json_value.hpp"

namespace tavro::document {

using model::JsonValue;

JsonValue normalizeAnchor(const JsonValue* anchor);
JsonValue normalizeObjectRecord(const JsonValue& raw);
std::optional<JsonValue> normalizeCommentRecord(const JsonValue& raw);
std::optional<JsonValue> normalizeChartPlacement(const JsonValue& raw,
                                                 std::string_view holdingSheetId);
std::optional<JsonValue> normalizeTableRecord(const JsonValue& raw);
std::optional<JsonValue> normalizeSparklineGroup(const JsonValue& raw,
                                                 std::string_view holdingSheetId);
std::optional<JsonValue> normalizePivotRecord(const JsonValue& raw,
                                              std::string_view holdingSheetId);
std::optional<JsonValue> normalizePivotControl(const JsonValue& raw);
std::optional<JsonValue> normalizeOutlineGroup(const JsonValue& raw, bool rows);
std::optional<JsonValue> normalizeRangeRule(const JsonValue& raw);
JsonValue normalizeSolverModel(const JsonValue* raw);
// Drops invalid scenarios and everything after the 32nd; `dropped` tells whether any went.
std::vector<JsonValue> normalizeScenarios(const JsonValue* raw, bool* dropped = nullptr);

}  // namespace tavro::document
