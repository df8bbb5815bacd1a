// Named Data-tab tools: delete empty rows, remove duplicates, text to columns, transpose.
#include "tavro/boundary/command_table.hpp"
#include "tavro/ranges/row_tools.hpp"
#include "tavro/ranges/transpose_range.hpp"

TAVRO_COMMAND(deleteEmptyRows, tavro::ranges::deleteEmptyRows);
TAVRO_COMMAND(removeDuplicateRows, tavro::ranges::removeDuplicateRows);
TAVRO_COMMAND(previewTextToColumns, tavro::ranges::previewTextToColumns);
TAVRO_COMMAND(textToColumns, tavro::ranges::textToColumns);
TAVRO_COMMAND(transposeRange, tavro::ranges::transposeRange);
