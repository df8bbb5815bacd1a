// "Stop" validation rules judged on what a paste or fill would produce: the change is tried on
// the workbook, its cells evaluated by a fresh calculation engine, and the workbook put back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tavro/model/workbook_model.hpp"

namespace tavro::ranges {

// The refusal message of the first written cell a "stop" rule refuses, "" when none does.
// `apply` performs the whole change and answers false when it could not; the workbook is
// restored afterwards either way. Nothing is tried when no stop rule meets a written cell.
std::string stopRuleTrial(model::WorkbookModel& model, const std::string& sheetId,
                          const std::vector<model::WorkbookModel::CellWrite>& writes,
                          const std::function<bool()>& apply);

}  // namespace tavro::ranges
