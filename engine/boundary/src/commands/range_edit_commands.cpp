// Named range operations: copy and paste, fill, data validation and formulas at a cell.
#include "tavro/boundary/command_table.hpp"
#include "tavro/ranges/block_paste.hpp"
#include "tavro/ranges/fill_series.hpp"
#include "tavro/ranges/formula_at.hpp"
#include "tavro/ranges/rule_cut.hpp"
#include "tavro/ranges/validation_check.hpp"

TAVRO_COMMAND(copyBlock, tavro::ranges::copyBlock);
TAVRO_COMMAND(pasteBlock, tavro::ranges::pasteBlock);
TAVRO_COMMAND(pasteText, tavro::ranges::pasteText);
TAVRO_COMMAND(previewFill, tavro::ranges::previewFill);
TAVRO_COMMAND(applyFill, tavro::ranges::applyFill);
TAVRO_COMMAND(checkValidation, tavro::ranges::checkValidation);
TAVRO_COMMAND(validationListItems, tavro::ranges::validationListItems);
TAVRO_COMMAND(formulaAt, tavro::ranges::formulaAt);
TAVRO_COMMAND(clearConditionalFormats, tavro::ranges::clearConditionalFormats);
TAVRO_COMMAND(clearDataValidation, tavro::ranges::clearDataValidation);
TAVRO_COMMAND(applyDataValidation, tavro::ranges::applyDataValidation);
TAVRO_COMMAND(validationSourceItems, tavro::ranges::validationSourceItems);
