#pragma once
// Small helpers shared by the table operations.

#include <string>
#include <string_view>

#include "tavro/model/json_value.hpp"
#include "tavro/model/range.hpp"

namespace tavro::model::tables {

std::string_view trim(std::string_view s);
bool sameName(std::string_view a, std::string_view b);
// Letters, digits and "_" only, not starting with a digit, at most 80 characters.
std::string cleanTableName(std::string_view base);
// Trimmed header with "]" replaced (it would end a structured reference).
std::string cleanHeader(std::string_view text, int columnNumber);
Range rangeOf(const JsonValue& table);
std::string nameOf(const JsonValue& table);
std::string idOf(const JsonValue& table);
bool totalsShown(const JsonValue& table);
// SUBTOTAL code of a totals function; 0 for "none" and unknown names.
int subtotalCode(std::string_view function);
// Offset keys of a record ("0", "1", ...), with their values.
bool offsetKey(std::string_view key, int& offset);

}  // namespace tavro::model::tables
