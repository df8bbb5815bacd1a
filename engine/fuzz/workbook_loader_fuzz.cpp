// Feeds arbitrary text to the workbook loader: it must never crash, and whatever it accepts
// must write out and load back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavro/model/workbook_model.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tavro::model::WorkbookModel model;
  const auto result = model.load(text);
  if (!result.ok) return 0;
  const std::string once = model.serialize(false);
  tavro::model::WorkbookModel again;
  if (!again.load(once).ok || again.serialize(false) != once) std::abort();
  return 0;
}
