// Named operations on the selection: its status-bar figures, and moving or copying it by
// dragging its outline.
#include "tavro/boundary/command_table.hpp"
#include "tavro/ranges/move_block.hpp"
#include "tavro/ranges/selection_stats.hpp"

TAVRO_COMMAND(selectionStats, tavro::ranges::selectionStats);
TAVRO_COMMAND(moveBlock, tavro::ranges::moveBlock);
