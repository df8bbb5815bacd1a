// The sheet's filtered rows written from a typed list (filters over many rows skip the JSON).
#include "tavro/model/workbook_model.hpp"

namespace tavro::model {

bool WorkbookModel::setFilteredRowList(std::string_view sheetId, const std::vector<int>& rows) {
  const Sheet* sheet = sheetById(sheetId);
  if (!sheet) return false;
  OrderedIndexSet next;
  for (int r : rows)
    if (r >= 0 && r < MAX_ROWS) next.insert(r);
  if (next == sheet->features->filteredRows) return true;
  editFeatures(*editSheet(sheetId)).filteredRows = std::move(next);
  noteSheet(sheetId, SheetHidden);
  touch();
  return true;
}

}  // namespace tavro::model
