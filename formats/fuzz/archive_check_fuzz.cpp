// Any bytes, under each format: the check must answer without crashing or reading out of bounds.
#include <cstddef>
#include <cstdint>
#include <span>

#include "tavro/formats/archive_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  for (const char* format : {"ods", "xlsx", "tcalc"}) {
    (void)tavro::formats::checkWorkbookArchive(bytes, format);
  }
  return 0;
}
