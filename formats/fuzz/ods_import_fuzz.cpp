// Any archive bytes as an OpenDocument spreadsheet: the import must answer without crashing,
// reading out of bounds or growing without bound.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tavro/formats/spreadsheet_import.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)tavro::formats::importSpreadsheet(bytes, tavro::formats::SpreadsheetKind::Ods, "Fuzz");
  return 0;
}
