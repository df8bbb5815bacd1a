// Page splitting for the print preview, printing and the page-break overlay.
#include "tavro/boundary/command_table.hpp"
#include "tavro/ranges/print_pages.hpp"

TAVRO_COMMAND(printPages, tavro::ranges::printPages);
