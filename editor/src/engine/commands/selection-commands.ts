// Operations of the core on the selection: its status-bar figures, and moving or copying it by
// dragging its outline. The records mirror engine/include/tavro/ranges/selection_stats.hpp and
// move_block.hpp.
import type { RangeRecord } from '../workbook-model';

export interface SelectionStatsArgs {
  sheet: string;
  // May overlap; each cell counts once. Only stored cells are visited.
  ranges: RangeRecord[];
}

export interface SelectionStats {
  // Cells with a non-empty value (formula results included).
  count: number;
  // Of them, finite numbers, their sum and average (0 without numbers).
  numbers: number;
  sum: number;
  average: number;
}

export interface MoveBlockArgs {
  sheet: string;
  range: RangeRecord;
  // The destination's top-left.
  row: number;
  col: number;
  copy?: boolean;
}

export interface MoveBlockResult {
  range: RangeRecord;
  moved: boolean;
}

declare module '../core-commands' {
  interface CoreCommands {
    selectionStats: { args: SelectionStatsArgs; result: SelectionStats };
    moveBlock: { args: MoveBlockArgs; result: MoveBlockResult };
  }
}
