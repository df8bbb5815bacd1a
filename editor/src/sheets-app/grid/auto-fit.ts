// Fitting columns and rows to their contents (a double-click on a header boundary), from one
// viewport read of the line's used cells. Sizes are sheet units (unzoomed).
import { CELL_FLAG, cellText, type CellStyleRecord, type ViewportRead } from '../../engine/viewport';
import { MAX_COLS, MAX_ROWS, MAX_ROW_HEIGHT, type RangeRecord } from '../../engine/workbook-model';
import type { Axis } from './axis';
import { MAX_COL_WIDTH, MIN_COL_WIDTH, MIN_ROW_HEIGHT } from '../session/line-sizes';
import { fontOf, fontSizeOf } from './text-layout';
import { wrappedHeight } from './wrap-height';

export const MAX_FIT_COLS = 512;
export const MAX_FIT_ROWS = 2048;
const FIT_BASE_WIDTH = 96;

export interface FitContext {
  style(id: number): CellStyleRecord | null;
  // Width of a text in a canvas font.
  measure(font: string, text: string): number;
}

function each(read: ViewportRead, visit: (text: string, style: CellStyleRecord | null, row: number, col: number) => void, context: FitContext): void {
  for (let i = 0; i < read.rows * read.cols; i++) {
    const from = read.textOffsets[i] ?? 0;
    const to = read.textOffsets[i + 1] ?? 0;
    if (to <= from) continue;
    const flags = read.flags[i] ?? 0;
    if (flags & (CELL_FLAG.MERGE_ANCHOR | CELL_FLAG.MERGE_COVERED)) continue;
    const id = read.styles[i] ?? 0;
    visit(cellText(read, i), id ? context.style(id) : null, read.range.minRow + Math.floor(i / read.cols), read.range.minCol + (i % read.cols));
  }
}

// The width of one column: its widest displayed line + 12, never below 96, within 28..480.
// Merged cells are left out.
export function fitColumnWidth(read: ViewportRead, context: FitContext): number {
  let widest = FIT_BASE_WIDTH;
  each(
    read,
    (text, style) => {
      const font = fontOf(style, 1);
      for (const line of text.split(/\r?\n/)) widest = Math.max(widest, context.measure(font, line) + 12);
    },
    context,
  );
  return Math.min(MAX_COL_WIDTH, Math.max(MIN_COL_WIDTH, Math.ceil(widest)));
}

// The height of one row: the tallest cell's lines × font size × 1.15 + 6, wrapped cells broken
// to their column width − 10; within 16..546.
export function fitRowHeight(read: ViewportRead, widthOf: (col: number) => number, context: FitContext): number {
  let tallest = MIN_ROW_HEIGHT;
  each(
    read,
    (text, style, _row, col) => {
      const size = fontSizeOf(style);
      const font = fontOf(style, 1);
      const need = style?.wrap ? wrappedHeight(text, widthOf(col), size, (t) => context.measure(font, t)) : text.split(/\r?\n/).length * size * 1.15 + 6;
      tallest = Math.max(tallest, need);
    },
    context,
  );
  return Math.min(MAX_ROW_HEIGHT, Math.max(MIN_ROW_HEIGHT, Math.round(tallest * 100) / 100));
}

export interface FitSource extends FitContext {
  selected: readonly RangeRecord[];
  lines: Axis;
  cols: Axis;
  used: RangeRecord;
  // One viewport read of a rectangle of the sheet.
  read(range: RangeRecord): ViewportRead | null;
}

// The fitted sizes of the line double-clicked, or of every selected whole line it lies in.
export function autoFitSizes(axis: 'row' | 'col', index: number, source: FitSource): [number, number][] {
  const limit = axis === 'col' ? MAX_FIT_COLS : MAX_FIT_ROWS;
  const targets = [index];
  for (const r of source.selected) {
    const whole = axis === 'col' ? r.minRow === 0 && r.maxRow === MAX_ROWS - 1 : r.minCol === 0 && r.maxCol === MAX_COLS - 1;
    const [a, b] = axis === 'col' ? [r.minCol, r.maxCol] : [r.minRow, r.maxRow];
    if (!whole || index < a || index > b) continue;
    for (let i = a; i <= b && targets.length < limit; i++) if (i !== index && !source.lines.hidden(i)) targets.push(i);
  }
  const sizes: [number, number][] = [];
  for (const i of targets) {
    const used = source.used;
    const read = source.read(axis === 'col' ? { minRow: 0, maxRow: used.maxRow, minCol: i, maxCol: i } : { minRow: i, maxRow: i, minCol: 0, maxCol: used.maxCol });
    if (!read) continue;
    sizes.push([i, axis === 'col' ? fitColumnWidth(read, source) : fitRowHeight(read, (c) => source.cols.size(c), source)]);
  }
  return sizes;
}
