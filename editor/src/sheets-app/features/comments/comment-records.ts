// The comments of a sheet as the editor reads them: open (unresolved) ones only, one per cell
// (the first stored wins), with texts and authors kept as plain strings.
import type { JsonRecord } from '../../../engine/workbook-model';

export const MAX_COMMENT_TEXT = 10000;

export interface CommentRecord {
  id: string;
  row: number;
  col: number;
  text: string;
  author: string;
  updatedAt: string;
}

function stringOf(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

function indexOf(value: unknown): number {
  return typeof value === 'number' && Number.isInteger(value) && value >= 0 ? value : -1;
}

export function openComments(sheet: JsonRecord | null | undefined): CommentRecord[] {
  const list = sheet?.['comments'];
  if (!Array.isArray(list)) return [];
  const seen = new Set<string>();
  const open: CommentRecord[] = [];
  for (const item of list) {
    if (!item || typeof item !== 'object' || Array.isArray(item)) continue;
    const record = item as JsonRecord;
    const row = indexOf(record['row']);
    const col = indexOf(record['col']);
    if (row < 0 || col < 0 || record['resolved'] === true) continue;
    const key = `${row}:${col}`;
    if (seen.has(key)) continue;
    seen.add(key);
    open.push({
      id: stringOf(record['id']),
      row,
      col,
      text: stringOf(record['text']),
      author: stringOf(record['author']),
      updatedAt: stringOf(record['updatedAt']) || stringOf(record['createdAt']),
    });
  }
  return open.sort((a, b) => a.row - b.row || a.col - b.col);
}

export function commentAt(comments: readonly CommentRecord[], row: number, col: number): CommentRecord | null {
  return comments.find((c) => c.row === row && c.col === col) ?? null;
}

// Where the hover card goes: 8 px right of the cell, or left of it when there is no room, and
// kept 6 px inside the viewport.
export function cardPosition(
  cell: { x: number; y: number; w: number; h: number },
  card: { w: number; h: number },
  view: { w: number; h: number },
): { x: number; y: number } {
  const margin = 6;
  let x = cell.x + cell.w + 8;
  if (x + card.w > view.w - margin) x = cell.x - 8 - card.w;
  x = Math.max(margin, Math.min(x, view.w - margin - card.w));
  const y = Math.max(margin, Math.min(cell.y, view.h - margin - card.h));
  return { x, y };
}

// Whether a point (in the cell's own pixels) is on the corner marker: its triangle plus 2 px.
export function onMarker(cell: { x: number; y: number; w: number; h: number }, px: number, py: number, size: number): boolean {
  const dx = cell.x + cell.w - px;
  const dy = py - cell.y;
  return dx >= -2 && dy >= -2 && dx <= size + 2 && dy <= size + 2 && dx + dy <= size + 4;
}
