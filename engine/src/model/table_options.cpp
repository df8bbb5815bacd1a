// A table's look and filter: style, banded rows, filter buttons and criteria.
#include <array>

#include "model/table_support.hpp"
#include "tavro/model/workbook_model.hpp"

namespace tavro::model {

using namespace tables;

// Works on a copy of the table and stores it only after the whole patch has passed, so one unknown
// key, wrong type or unknown style returns false and leaves the stored table as it was.
bool WorkbookModel::setTableOptions(std::string_view sheetId, std::string_view id,
                                    const JsonObject& patch) {
  ChangeScope recording(*this);
  JsonValue table = tableById(sheetId, id);
  if (table.isNull()) return false;
  static constexpr std::array<std::string_view, 4> kStyles{"green", "blue", "orange", "gray"};
  for (const auto& m : patch.members()) {
    if (m.key == "style") {
      if (!m.value.isString()) return false;
      bool known = false;
      for (std::string_view s : kStyles) known = known || m.value.asString() == s;
      if (!known) return false;
    } else if (m.key == "bandedRows" || m.key == "showFilter") {
      if (!m.value.isBool()) return false;
    } else if (m.key == "criteria") {
      if (!m.value.isObject()) return false;
    } else {
      return false;
    }
    table.asObject().set(m.key, m.value);
  }
  // Runs after the loop, so hidden filter buttons clear the criteria even when the same patch sets
  // them, in whichever order the keys come.
  if (const JsonValue* f = table.get("showFilter"); f && f->isBool() && !f->asBool())
    table.asObject().set("criteria", JsonObject{});
  if (!storeTable(sheetId, table)) return false;
  touch();
  return true;
}

}  // namespace tavro::model
