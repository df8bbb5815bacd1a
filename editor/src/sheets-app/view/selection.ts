// The selection is view state: it never enters the model and never makes a history entry of its
// own; entries only remember it so that undo can put it back.
import type { RangeRecord } from '../../engine/workbook-model';

export interface CellPosition {
  row: number;
  col: number;
}

export interface Selection {
  sheetId: string;
  active: CellPosition;
  range: RangeRecord;
}

export function cellSelection(sheetId: string, row = 0, col = 0): Selection {
  return { sheetId, active: { row, col }, range: { minRow: row, maxRow: row, minCol: col, maxCol: col } };
}

export function copySelection(selection: Selection): Selection {
  return { sheetId: selection.sheetId, active: { ...selection.active }, range: { ...selection.range } };
}
