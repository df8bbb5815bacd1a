// Number format codes of both file formats against the model's named formats: a code the
// model can show by name maps to that name (with its decimals and currency symbol); any other
// code is kept in the style as `formatCode`, shown by the nearest name, and written back as it
// came.
#pragma once

#include <string>
#include <string_view>

#include "tavro/model/json_value.hpp"
#include "workbook_builder.hpp"

namespace tavro::formats::detail {

struct MappedFormat {
  std::string numFormat;       // empty: general
  int decimals = -1;           // -1: not set
  std::string currencySymbol;  // currency formats only
  bool symbolBefore = false;
  std::string keptCode;  // the code itself when the name does not show it exactly
};

// An Office Open XML format code ("#,##0.00", "dd/mm/yyyy", "0%").
MappedFormat mapFormatCode(std::string_view code);
// Built-in format ids of Office Open XML, which files use without writing their codes.
std::string_view builtinFormatCode(int id);
// Sets numFormat, decimals, currency keys and formatCode of a style record.
void applyMappedFormat(const MappedFormat& format, tavro::model::JsonObject& style);

// A cell's style record for the kind of value it holds: a text always shows as text, a date
// or time without a named format gets one, and a formula's computed value is never forced to
// text.
tavro::model::JsonObject styleForValue(tavro::model::JsonObject style, ValueHint hint,
                                       bool formula);

// The format code to write for a style record: its kept `formatCode` while the named format
// still matches it, else the code of the named format; empty for general.
std::string exportFormatCode(const tavro::model::JsonValue& style);

}  // namespace tavro::formats::detail
