// Named formatting operations: the ribbon's formatting state and whole-line styles.
#include "tavro/boundary/command_table.hpp"
#include "tavro/ranges/cell_formats.hpp"

TAVRO_COMMAND(formatState, tavro::ranges::formatState);
TAVRO_COMMAND(applyLineStyle, tavro::ranges::applyLineStyle);
