// The checks of the table dialog, in the order the user meets them; each answers the text shown
// inside the dialog, or null.
import { MAX_ROWS, type RangeRecord } from '../../../engine/workbook-model';

export const MAX_TABLE_CELLS = 100000;
const NAME = /^[\p{L}_][\p{L}\p{N}_]{0,79}$/u;

export type TableProblem = 'rows' | 'size' | 'name' | 'duplicate' | 'room' | 'overlap' | 'structured' | 'headerFormula';

export interface TableRequest {
  range: RangeRecord;
  name: string;
  hasHeaders: boolean;
  showTotals: boolean;
  // Editing an existing table (its range is fixed).
  editing: boolean;
}

export interface TableSurroundings {
  // Names of the other tables of the workbook.
  otherNames: readonly string[];
  // Ranges of the other tables of the sheet, totals rows included.
  otherTables: readonly RangeRecord[];
  // Merged ranges, Pivot Table outputs, sparklines and spilled arrays of the sheet.
  structured: readonly RangeRecord[];
  // The last row the sheet's cells or objects reach (-1 for none).
  lastUsedRow: number;
  headerHasFormula: boolean;
}

const meets = (a: RangeRecord, b: RangeRecord): boolean => a.minRow <= b.maxRow && b.minRow <= a.maxRow && a.minCol <= b.maxCol && b.minCol <= a.maxCol;

export function tableProblem(request: TableRequest, around: TableSurroundings): TableProblem | null {
  const r = request.range;
  const rows = r.maxRow - r.minRow + 1;
  if (rows < 1 || r.maxCol < r.minCol || ((request.hasHeaders || request.editing) && rows < 2)) return 'rows';
  if (rows * (r.maxCol - r.minCol + 1) > MAX_TABLE_CELLS) return 'size';
  if (!NAME.test(request.name.trim())) return 'name';
  const lower = request.name.trim().toLocaleLowerCase();
  if (around.otherNames.some((n) => n.toLocaleLowerCase() === lower)) return 'duplicate';
  const inserted = !request.hasHeaders && !request.editing;
  // The table as it will stand: an inserted header row pushes it down; a totals row adds one.
  const final: RangeRecord = { ...r, maxRow: r.maxRow + (inserted ? 1 : 0) + (request.showTotals ? 1 : 0) };
  if (final.maxRow >= MAX_ROWS || (inserted && around.lastUsedRow >= MAX_ROWS - 1)) return 'room';
  if (around.otherTables.some((t) => meets(t, final))) return 'overlap';
  if (around.structured.some((s) => meets(s, r))) return 'structured';
  if (!inserted && !request.editing && around.headerHasFormula) return 'headerFormula';
  return null;
}
