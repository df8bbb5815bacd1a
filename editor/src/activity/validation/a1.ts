// A1 addresses as activities write them: letters then digits, each optionally after "$", any
// case. Zero-based results; a column or row below 1 is refused.
export interface A1Cell {
  row: number;
  col: number;
}

export interface A1Range {
  minRow: number;
  maxRow: number;
  minCol: number;
  maxCol: number;
}

const ADDRESS = /^\$?([A-Z]{1,3})\$?(\d+)$/;

export function parseA1(text: unknown): A1Cell | null {
  if (typeof text !== 'string') return null;
  const m = ADDRESS.exec(text.trim().toUpperCase());
  if (!m || !m[1] || !m[2]) return null;
  let col = 0;
  for (const ch of m[1]) col = col * 26 + (ch.charCodeAt(0) - 64);
  const row = Number(m[2]);
  if (!Number.isSafeInteger(row) || row < 1 || col < 1) return null;
  return { row: row - 1, col: col - 1 };
}

export function formatA1(row: number, col: number): string {
  let letters = '';
  for (let n = col + 1; n > 0; n = Math.floor((n - 1) / 26)) letters = String.fromCharCode(65 + ((n - 1) % 26)) + letters;
  return `${letters}${row + 1}`;
}

export function parseRange(text: unknown): A1Range | null {
  if (typeof text !== 'string') return null;
  const parts = text.split(':');
  const first = parseA1(parts[0]);
  const second = parts.length > 1 ? parseA1(parts[1]) : first;
  if (!first || !second) return null;
  return {
    minRow: Math.min(first.row, second.row),
    maxRow: Math.max(first.row, second.row),
    minCol: Math.min(first.col, second.col),
    maxCol: Math.max(first.col, second.col),
  };
}
