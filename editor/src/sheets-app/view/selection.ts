// The selection is view state: it never enters the model and never makes a history entry of its
// own; entries only remember it so that undo can put it back.
import { MAX_COLS, MAX_ROWS, type RangeRecord } from '../../engine/workbook-model';

export interface CellPosition {
  row: number;
  col: number;
}

export interface Selection {
  sheetId: string;
  active: CellPosition;
  // The main range.
  range: RangeRecord;
  // Where Shift-extension starts; the active cell when absent.
  anchor?: CellPosition;
  // Further ranges added with Ctrl or Cmd.
  extra?: RangeRecord[];
}

export function cellSelection(sheetId: string, row = 0, col = 0): Selection {
  return { sheetId, active: { row, col }, range: { minRow: row, maxRow: row, minCol: col, maxCol: col } };
}

export function copySelection(selection: Selection): Selection {
  const copy: Selection = { sheetId: selection.sheetId, active: { ...selection.active }, range: { ...selection.range } };
  if (selection.anchor) copy.anchor = { ...selection.anchor };
  if (selection.extra && selection.extra.length > 0) copy.extra = selection.extra.map((range) => ({ ...range }));
  return copy;
}

export function clampCell(row: number, col: number): CellPosition {
  return {
    row: Math.max(0, Math.min(MAX_ROWS - 1, Math.floor(row) || 0)),
    col: Math.max(0, Math.min(MAX_COLS - 1, Math.floor(col) || 0)),
  };
}

export function rangeOf(a: CellPosition, b: CellPosition): RangeRecord {
  return {
    minRow: Math.min(a.row, b.row),
    maxRow: Math.max(a.row, b.row),
    minCol: Math.min(a.col, b.col),
    maxCol: Math.max(a.col, b.col),
  };
}

export function inRange(range: RangeRecord, row: number, col: number): boolean {
  return row >= range.minRow && row <= range.maxRow && col >= range.minCol && col <= range.maxCol;
}

export function rangesMeet(a: RangeRecord, b: RangeRecord): boolean {
  return a.minRow <= b.maxRow && b.minRow <= a.maxRow && a.minCol <= b.maxCol && b.minCol <= a.maxCol;
}

// A range grown until no merged range sticks out of it.
export function withMerges(range: RangeRecord, merges: readonly RangeRecord[]): RangeRecord {
  const out = { ...range };
  let grown = true;
  while (grown) {
    grown = false;
    for (const merge of merges) {
      if (!rangesMeet(out, merge)) continue;
      if (merge.minRow < out.minRow || merge.maxRow > out.maxRow || merge.minCol < out.minCol || merge.maxCol > out.maxCol) {
        out.minRow = Math.min(out.minRow, merge.minRow);
        out.maxRow = Math.max(out.maxRow, merge.maxRow);
        out.minCol = Math.min(out.minCol, merge.minCol);
        out.maxCol = Math.max(out.maxCol, merge.maxCol);
        grown = true;
      }
    }
  }
  return out;
}

export function mergeAt(merges: readonly RangeRecord[], row: number, col: number): RangeRecord | null {
  return merges.find((merge) => inRange(merge, row, col)) ?? null;
}

// All selected ranges: the main one, then the extra ones, without duplicates.
export function selectedRanges(selection: Selection): RangeRecord[] {
  const out: RangeRecord[] = [];
  const seen = new Set<string>();
  for (const range of [selection.range, ...(selection.extra ?? [])]) {
    const key = `${range.minRow}:${range.maxRow}:${range.minCol}:${range.maxCol}`;
    if (seen.has(key)) continue;
    seen.add(key);
    out.push(range);
  }
  return out;
}

export function inSelection(selection: Selection, row: number, col: number): boolean {
  return selectedRanges(selection).some((range) => inRange(range, row, col));
}

export interface SelectOptions {
  extend?: boolean;
  add?: boolean;
  merges?: readonly RangeRecord[];
}

// Selecting a cell: a plain press collapses to the cell (its merged range when merged); extending
// runs from the anchor to the cell with the anchor kept; adding keeps the old ranges as extras.
export function selectCell(selection: Selection, row: number, col: number, options: SelectOptions = {}): Selection {
  const target = clampCell(row, col);
  const merges = options.merges ?? [];
  if (options.extend) {
    const anchor = selection.anchor ?? selection.active;
    const next = copySelection(selection);
    next.range = withMerges(rangeOf(anchor, target), merges);
    next.anchor = { ...anchor };
    return next;
  }
  const merge = mergeAt(merges, target.row, target.col);
  const range = merge ? { ...merge } : rangeOf(target, target);
  const active = merge ? { row: merge.minRow, col: merge.minCol } : target;
  const next: Selection = { sheetId: selection.sheetId, active, range, anchor: { ...active } };
  if (options.add) next.extra = selectedRanges(selection).map((r) => ({ ...r }));
  return next;
}

// A drag: the range runs from the drag's anchor to the cell under the pointer; the active cell
// stays at the anchor.
export function dragTo(selection: Selection, row: number, col: number, merges: readonly RangeRecord[] = []): Selection {
  const anchor = selection.anchor ?? selection.active;
  const next = copySelection(selection);
  next.range = withMerges(rangeOf(anchor, clampCell(row, col)), merges);
  return next;
}

export function selectColumns(selection: Selection, col: number, options: { extend?: boolean; add?: boolean } = {}): Selection {
  const anchor = options.extend ? (selection.anchor ?? selection.active) : { row: selection.active.row, col };
  const c = clampCell(0, col).col;
  const range = { minRow: 0, maxRow: MAX_ROWS - 1, minCol: Math.min(anchor.col, c), maxCol: Math.max(anchor.col, c) };
  const active = options.extend ? { ...selection.active } : { row: options.add ? 0 : selection.active.row, col: c };
  const next: Selection = { sheetId: selection.sheetId, active, range, anchor: { ...anchor } };
  if (options.add) next.extra = selectedRanges(selection);
  return next;
}

export function selectRows(selection: Selection, row: number, options: { extend?: boolean; add?: boolean } = {}): Selection {
  const anchor = options.extend ? (selection.anchor ?? selection.active) : { row, col: selection.active.col };
  const r = clampCell(row, 0).row;
  const range = { minRow: Math.min(anchor.row, r), maxRow: Math.max(anchor.row, r), minCol: 0, maxCol: MAX_COLS - 1 };
  const active = options.extend ? { ...selection.active } : { row: r, col: options.add ? 0 : selection.active.col };
  const next: Selection = { sheetId: selection.sheetId, active, range, anchor: { ...anchor } };
  if (options.add) next.extra = selectedRanges(selection);
  return next;
}

export function selectAll(selection: Selection): Selection {
  return {
    sheetId: selection.sheetId,
    active: { ...selection.active },
    range: { minRow: 0, maxRow: MAX_ROWS - 1, minCol: 0, maxCol: MAX_COLS - 1 },
    anchor: { ...selection.active },
  };
}

// Range labels of the name box and the status bar.
export function rangeLabel(range: RangeRecord, cellRef: (row: number, col: number) => string, colLetters: (col: number) => string): string {
  const allRows = range.minRow === 0 && range.maxRow === MAX_ROWS - 1;
  const allCols = range.minCol === 0 && range.maxCol === MAX_COLS - 1;
  if (allRows && allCols) return 'All cells';
  if (allRows) return `${colLetters(range.minCol)}:${colLetters(range.maxCol)}`;
  if (allCols) return `${range.minRow + 1}:${range.maxRow + 1}`;
  if (range.minRow === range.maxRow && range.minCol === range.maxCol) return cellRef(range.minRow, range.minCol);
  return `${cellRef(range.minRow, range.minCol)}:${cellRef(range.maxRow, range.maxCol)}`;
}
