// Where a press lands on the outline of a selection or of a coloured formula reference, and
// where a dragged range goes. Pure arithmetic on viewport rectangles and cell offsets.
import { MAX_COLS, MAX_ROWS, type RangeRecord } from '../../engine/workbook-model';
import type { Rect } from './layout';

// Within `margin` px of the rectangle's outline, inside or outside it.
export function onOutline(rect: Rect, x: number, y: number, margin: number): boolean {
  const inOuter = x >= rect.x - margin && x <= rect.x + rect.w + margin && y >= rect.y - margin && y <= rect.y + rect.h + margin;
  if (!inOuter) return false;
  const inInner = x > rect.x + margin && x < rect.x + rect.w - margin && y > rect.y + margin && y < rect.y + rect.h - margin;
  return !inInner;
}

export type Corner = 'topLeft' | 'topRight' | 'bottomLeft' | 'bottomRight';

export interface OutlineHit {
  index: number;
  mode: 'move' | 'resize';
  corner: Corner | null;
}

const CORNER_REACH = 7;
const EDGE_REACH = 6;

// The outlined range a press takes hold of: a corner within 7 px (the nearest of all corners)
// resizes; otherwise a stroke within 6 px moves. Corners of every range come before any edge.
export function outlineHit(rects: readonly Rect[], x: number, y: number): OutlineHit | null {
  let best: { index: number; corner: Corner; distance: number } | null = null;
  for (const [index, rect] of rects.entries()) {
    const corners: [Corner, number, number][] = [
      ['topLeft', rect.x, rect.y],
      ['topRight', rect.x + rect.w, rect.y],
      ['bottomLeft', rect.x, rect.y + rect.h],
      ['bottomRight', rect.x + rect.w, rect.y + rect.h],
    ];
    for (const [corner, cx, cy] of corners) {
      if (Math.abs(x - cx) > CORNER_REACH || Math.abs(y - cy) > CORNER_REACH) continue;
      const distance = Math.hypot(x - cx, y - cy);
      if (!best || distance < best.distance) best = { index, corner, distance };
    }
  }
  if (best) return { index: best.index, mode: 'resize', corner: best.corner };
  const index = rects.findIndex((rect) => onOutline(rect, x, y, EDGE_REACH));
  return index >= 0 ? { index, mode: 'move', corner: null } : null;
}

// A range shifted by a cell offset, kept whole inside the sheet.
export function shiftRange(range: RangeRecord, rows: number, cols: number): RangeRecord {
  const height = range.maxRow - range.minRow;
  const width = range.maxCol - range.minCol;
  const minRow = Math.max(0, Math.min(MAX_ROWS - 1 - height, range.minRow + rows));
  const minCol = Math.max(0, Math.min(MAX_COLS - 1 - width, range.minCol + cols));
  return { minRow, maxRow: minRow + height, minCol, maxCol: minCol + width };
}
