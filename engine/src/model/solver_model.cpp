/*
 * Stores a sheet's solver model as given, or clears it with null; other kinds of value are
 * refused.
 */
#include "tavro/model/workbook_model.hpp"

namespace tavro::model {

bool WorkbookModel::setSolverModel(std::string_view sheetId, const JsonValue& solverModel) {
  if (!sheetById(sheetId) || !(solverModel.isObject() || solverModel.isNull())) return false;
  editFeatures(*editSheet(sheetId)).solverModel = solverModel;
  touch();
  noteSheet(sheetId, SheetOther);
  return true;
}

}  // namespace tavro::model
