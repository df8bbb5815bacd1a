// Sheet limits shared by the command families.
import { MAX_COLS, MAX_ROWS, type RangeRecord } from '../../engine/workbook-model';

export function inSheet(row: number, col: number): boolean {
  return Number.isInteger(row) && Number.isInteger(col) && row >= 0 && col >= 0 && row < MAX_ROWS && col < MAX_COLS;
}

export function rangeInSheet(range: RangeRecord): boolean {
  return (
    inSheet(range.minRow, range.minCol) &&
    inSheet(range.maxRow, range.maxCol) &&
    range.minRow <= range.maxRow &&
    range.minCol <= range.maxCol
  );
}

export function rangeArea(range: RangeRecord): number {
  return (range.maxRow - range.minRow + 1) * (range.maxCol - range.minCol + 1);
}
