// The block of data around a cell or a column: grown while a neighbouring row or column holds
// something, like the region a person sees bounded by empty rows and columns. Worked out from
// one viewport read of a window around the selection.
import { CELL_FLAG, type ViewportRead } from '../../../engine/viewport';
import { MAX_COLS, MAX_ROWS, type RangeRecord } from '../../../engine/workbook-model';

export const WINDOW_COLS = 26;
export const WINDOW_ROWS_ABOVE = 200;
export const WINDOW_ROWS_BELOW = 3000;

export function regionWindow(range: RangeRecord, growRows: boolean): RangeRecord {
  return {
    minRow: growRows ? Math.max(0, range.minRow - WINDOW_ROWS_ABOVE) : range.minRow,
    maxRow: growRows ? Math.min(MAX_ROWS - 1, range.maxRow + WINDOW_ROWS_BELOW) : range.maxRow,
    minCol: Math.max(0, range.minCol - WINDOW_COLS),
    maxCol: Math.min(MAX_COLS - 1, range.maxCol + WINDOW_COLS),
  };
}

export function filled(read: ViewportRead, row: number, col: number): boolean {
  const r = read.range;
  if (row < r.minRow || row > r.maxRow || col < r.minCol || col > r.maxCol) return false;
  const i = (row - r.minRow) * read.cols + (col - r.minCol);
  return (read.kinds[i] ?? 0) !== 0 || ((read.flags[i] ?? 0) & CELL_FLAG.FORMULA) !== 0;
}

// Grows `start` inside the read window: columns only, or rows and columns.
export function growRegion(read: ViewportRead, start: RangeRecord, growRows: boolean): RangeRecord {
  const out = { ...start };
  const w = read.range;
  const colHas = (col: number): boolean => {
    for (let row = out.minRow; row <= out.maxRow; row++) if (filled(read, row, col)) return true;
    return false;
  };
  const rowHas = (row: number): boolean => {
    for (let col = Math.max(w.minCol, out.minCol - 1); col <= Math.min(w.maxCol, out.maxCol + 1); col++) if (filled(read, row, col)) return true;
    return false;
  };
  let grown = true;
  while (grown) {
    grown = false;
    if (out.minCol > w.minCol && colHas(out.minCol - 1)) {
      out.minCol--;
      grown = true;
    }
    if (out.maxCol < w.maxCol && colHas(out.maxCol + 1)) {
      out.maxCol++;
      grown = true;
    }
    if (growRows && out.minRow > w.minRow && rowHas(out.minRow - 1)) {
      out.minRow--;
      grown = true;
    }
    if (growRows && out.maxRow < w.maxRow && rowHas(out.maxRow + 1)) {
      out.maxRow++;
      grown = true;
    }
  }
  return out;
}
