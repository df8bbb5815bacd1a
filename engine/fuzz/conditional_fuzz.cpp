// Feeds arbitrary workbook documents with conditional-format rules to the grid's read: rules
// from files must never crash the evaluation, and every effect stays inside its bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tavro/calc/calculation_engine.hpp"
#include "tavro/model/workbook_model.hpp"
#include "tavro/view/viewport.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tavro::model::WorkbookModel model;
  if (!model.load(text).ok) return 0;
  tavro::calc::CalculationEngine engine(&model);
  tavro::view::ViewportReader reader;
  for (const std::string& sheet : model.sheetIds()) {
    const auto* read = reader.read(engine, sheet, tavro::model::Range{0, 40, 0, 12});
    if (!read) continue;
    if (!read->conditional.empty() && read->conditional.size() != read->kinds.size()) std::abort();
    for (const std::uint32_t entry : read->conditional) {
      if (entry > read->effects.size()) std::abort();
      if (entry == 0) continue;
      const auto& e = read->effects[entry - 1];
      if (e.iconSet > std::size(tavro::view::kIconPresets)) std::abort();
      if (e.iconSet && e.icon >= tavro::view::kIconPresets[e.iconSet - 1].bands) std::abort();
      if (e.bar && !(e.barFrom >= 0 && e.barTo <= 1 && e.barFrom <= e.barTo)) std::abort();
    }
  }
  return 0;
}
