// Fitting columns and rows to their contents (a double-click on a header boundary), from one
// viewport read of the line's used cells. Sizes are sheet units (unzoomed).
import { CELL_FLAG, cellText, type CellStyleRecord, type ViewportRead } from '../../engine/viewport';
import { MAX_ROW_HEIGHT } from '../../engine/workbook-model';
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
