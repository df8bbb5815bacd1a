// The what-if tools: goal seek, the solver and data tables, each one call over a copy of the
// workbook.
#include "tavro/analysis/what_if.hpp"
#include "tavro/boundary/command_table.hpp"

TAVRO_COMMAND(goalSeekCells, tavro::analysis::goalSeekCells);
TAVRO_COMMAND(solveCells, tavro::analysis::solveCells);
TAVRO_COMMAND(dataTableCells, tavro::analysis::dataTableCells);
