// The height a wrapped cell's text needs: lines (words wrapped to the cell's width less 10 px)
// × font size × 1.15 + 6, within the row limits. Sizes are sheet units (unzoomed).
import { MAX_ROW_HEIGHT } from '../../engine/workbook-model';
import type { CellStyleRecord } from '../../engine/viewport';
import { fontOf, fontSizeOf, wrapLines } from './text-layout';

export const MIN_WRAPPED_HEIGHT = 16;

export function wrappedHeight(text: string, width: number, fontSize: number, measure: (text: string) => number): number {
  const lines = text === '' ? 1 : wrapLines(text, Math.max(1, width - 10), measure).length;
  return Math.max(MIN_WRAPPED_HEIGHT, Math.min(MAX_ROW_HEIGHT, Math.ceil(lines * fontSize * 1.15 + 6)));
}

// A measuring function over one offscreen canvas (its font set only when it changes).
export function canvasMeasure(doc: Document): ((font: string, text: string) => number) | null {
  const ctx = doc.createElement('canvas').getContext('2d');
  if (!ctx) return null;
  return (font, text) => {
    if (ctx.font !== font) ctx.font = font;
    return ctx.measureText(text).width;
  };
}

// How tall a wrapped cell's row must become for the text, or undefined when it need not grow
// (the cell does not wrap, or the row is tall enough).
export function rowGrowth(
  text: string,
  cell: { style: CellStyleRecord | null; width: number; rowHeight: number },
  measure: ((font: string, text: string) => number) | null,
): number | undefined {
  if (!cell.style?.wrap || !measure) return undefined;
  const font = fontOf(cell.style, 1);
  const need = wrappedHeight(text, cell.width, fontSizeOf(cell.style), (t) => measure(font, t));
  return need > cell.rowHeight ? need : undefined;
}
