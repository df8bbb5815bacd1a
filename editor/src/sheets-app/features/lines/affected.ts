// Which rows or columns a command on the selection affects: those of the main range, except
// that a selection of whole columns affects only the active cell's row (and whole rows only the
// active cell's column).
import { MAX_COLS, MAX_ROWS } from '../../../engine/workbook-model';
import type { Selection } from '../../view/selection';

export function affectedLines(selection: Selection, axis: 'row' | 'col'): { start: number; end: number } {
  const r = selection.range;
  if (axis === 'row') {
    if (r.minRow === 0 && r.maxRow === MAX_ROWS - 1) return { start: selection.active.row, end: selection.active.row };
    return { start: r.minRow, end: r.maxRow };
  }
  if (r.minCol === 0 && r.maxCol === MAX_COLS - 1) return { start: selection.active.col, end: selection.active.col };
  return { start: r.minCol, end: r.maxCol };
}

export function wholeColumns(selection: Selection): boolean {
  return selection.range.minRow === 0 && selection.range.maxRow === MAX_ROWS - 1;
}

export function wholeRows(selection: Selection): boolean {
  return selection.range.minCol === 0 && selection.range.maxCol === MAX_COLS - 1;
}
