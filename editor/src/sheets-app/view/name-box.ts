// The name box's text read as one cell or two cells joined by ":" ("$" signs allowed).
import { MAX_COLS, MAX_ROWS, type RangeRecord } from '../../engine/workbook-model';

const CELL = /^\$?([A-Za-z]{1,3})\$?([0-9]{1,7})$/;

function readCell(text: string): { row: number; col: number } | null {
  const m = CELL.exec(text.trim());
  if (!m || !m[1] || !m[2]) return null;
  const col = [...m[1].toUpperCase()].reduce((n, ch) => n * 26 + ch.charCodeAt(0) - 64, 0) - 1;
  const row = Number(m[2]) - 1;
  return row >= 0 && row < MAX_ROWS && col < MAX_COLS ? { row, col } : null;
}

// The range and the cell to make active, or null for anything else.
export function parseNameBox(text: string): { range: RangeRecord; active: { row: number; col: number } } | null {
  const parts = text.split(':');
  if (parts.length > 2 || parts.some((p) => p.trim() === '')) return null;
  const first = readCell(parts[0] ?? '');
  const second = parts.length === 2 ? readCell(parts[1] ?? '') : first;
  if (!first || !second) return null;
  return {
    range: {
      minRow: Math.min(first.row, second.row),
      maxRow: Math.max(first.row, second.row),
      minCol: Math.min(first.col, second.col),
      maxCol: Math.max(first.col, second.col),
    },
    active: first,
  };
}
