// Named range operations: copy and paste, fill, data validation and formulas at a cell.
#include "tavro/boundary/command_table.hpp"
#include "tavro/ranges/block_paste.hpp"
#include "tavro/ranges/fill_series.hpp"
#include "tavro/ranges/fill_steps.hpp"
#include "tavro/ranges/formula_at.hpp"
#include "tavro/ranges/rule_cut.hpp"
#include "tavro/ranges/validation_check.hpp"

namespace tavro::ranges {
namespace {

// The built-in fill lists as the Custom Lists dialog shows them.
std::vector<CustomList> builtInFillLists(const model::WorkbookModel&, const NoArgs&) {
  return builtInLists();
}

}  // namespace
}  // namespace tavro::ranges

TAVRO_COMMAND(copyBlock, tavro::ranges::copyBlock);
TAVRO_COMMAND(pasteBlock, tavro::ranges::pasteBlock);
TAVRO_COMMAND(pasteText, tavro::ranges::pasteText);
TAVRO_COMMAND(previewFill, tavro::ranges::previewFill);
TAVRO_COMMAND(applyFill, tavro::ranges::applyFill);
TAVRO_COMMAND(checkValidation, tavro::ranges::checkValidation);
TAVRO_COMMAND(validationListItems, tavro::ranges::validationListItems);
TAVRO_COMMAND(formulaAt, tavro::ranges::formulaAt);
TAVRO_COMMAND(fillSteps, tavro::ranges::fillSteps);
TAVRO_COMMAND(builtInFillLists, tavro::ranges::builtInFillLists);
TAVRO_COMMAND(clearConditionalFormats, tavro::ranges::clearConditionalFormats);
TAVRO_COMMAND(clearDataValidation, tavro::ranges::clearDataValidation);
TAVRO_COMMAND(applyDataValidation, tavro::ranges::applyDataValidation);
TAVRO_COMMAND(validationSourceItems, tavro::ranges::validationSourceItems);
