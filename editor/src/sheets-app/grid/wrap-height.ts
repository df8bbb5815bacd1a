// The height a wrapped cell's text needs: lines (words wrapped to the cell's width less 10 px)
// × font size × 1.15 + 6, within the row limits. Sizes are sheet units (unzoomed).
import { MAX_ROW_HEIGHT } from '../../engine/workbook-model';
import { wrapLines } from './text-layout';

export const MIN_WRAPPED_HEIGHT = 16;

export function wrappedHeight(text: string, width: number, fontSize: number, measure: (text: string) => number): number {
  const lines = text === '' ? 1 : wrapLines(text, Math.max(1, width - 10), measure).length;
  return Math.max(MIN_WRAPPED_HEIGHT, Math.min(MAX_ROW_HEIGHT, Math.ceil(lines * fontSize * 1.15 + 6)));
}
