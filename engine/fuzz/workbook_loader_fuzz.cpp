// Feeds arbitrary text to the workbook loader: it must never crash, whatever it accepts must
// write out and load back to the same text, and the quick reader must agree with the library's
// (a leading byte-order mark sends a text to the library).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tavro/model/json_text.hpp"
#include "tavro/model/workbook_model.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tavro::model::WorkbookModel model;
  const auto result = model.load(text);
  if (!text.starts_with('\xEF')) {
    tavro::model::WorkbookModel library;
    if (library.load("\xEF\xBB\xBF" + std::string(text)).ok != result.ok) std::abort();
  }
  const auto quick = tavro::model::parseJson(text);
  const auto reference = tavro::model::parseJsonWithLibrary(text);
  if (quick.has_value() != reference.has_value()) std::abort();
  if (quick && tavro::model::writeJson(*quick, false) != tavro::model::writeJson(*reference, false))
    std::abort();
  if (!result.ok) return 0;
  const std::string once = model.serialize(false);
  tavro::model::WorkbookModel again;
  if (!again.load(once).ok || again.serialize(false) != once) std::abort();
  return 0;
}
