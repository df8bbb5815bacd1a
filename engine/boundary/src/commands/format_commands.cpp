// Named formatting operations: the ribbon's formatting state, whole-line styles, Change Case.
#include "tavro/boundary/command_table.hpp"
#include "tavro/ranges/cell_formats.hpp"
#include "tavro/ranges/change_case.hpp"

TAVRO_COMMAND(formatState, tavro::ranges::formatState);
TAVRO_COMMAND(applyLineStyle, tavro::ranges::applyLineStyle);
TAVRO_COMMAND(changeCase, tavro::ranges::changeCase);
