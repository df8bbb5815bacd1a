// Named operations on defined names.
#include "tavro/boundary/command_table.hpp"
#include "tavro/ranges/name_use.hpp"

TAVRO_COMMAND(definedNameInUse, tavro::ranges::definedNameInUse);
