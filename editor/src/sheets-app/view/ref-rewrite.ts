// Rewriting one reference of a formula being typed when its coloured outline is dragged: moved
// by a cell offset, or resized from one corner. The sheet part and every "$" marker are kept.
import { MAX_COLS, MAX_ROWS } from '../../engine/workbook-model';
import type { Corner } from '../grid/drag-geometry';
import { colLetters } from './formula-refs';

interface RefCell {
  row: number;
  col: number;
  rowAbs: boolean;
  colAbs: boolean;
}

interface ParsedRef {
  // "Sheet1!" or "'My sheet'!", or "".
  sheet: string;
  first: RefCell;
  second: RefCell | null;
}

const CELL = /^(\$?)([A-Za-z]{1,3})(\$?)([1-9][0-9]{0,6})$/;

function parseCell(text: string): RefCell | null {
  const m = CELL.exec(text);
  if (!m) return null;
  let col = 0;
  for (const ch of (m[2] ?? '').toUpperCase()) col = col * 26 + (ch.charCodeAt(0) - 64);
  const row = Number(m[4]) - 1;
  if (col - 1 >= MAX_COLS || row >= MAX_ROWS) return null;
  return { row, col: col - 1, colAbs: m[1] === '$', rowAbs: m[3] === '$' };
}

// A reference as scanned from the formula ("A1", "$B$2:C3", "'Q 1'!A1:B2").
export function parseRef(token: string): ParsedRef | null {
  const bang = token.lastIndexOf('!');
  const sheet = bang >= 0 ? token.slice(0, bang + 1) : '';
  const cells = (bang >= 0 ? token.slice(bang + 1) : token).split(':');
  if (cells.length > 2) return null;
  const first = parseCell(cells[0] ?? '');
  const second = cells.length === 2 ? parseCell(cells[1] ?? '') : null;
  if (!first || (cells.length === 2 && !second)) return null;
  return { sheet, first, second };
}

function cellText(cell: RefCell): string {
  return `${cell.colAbs ? '$' : ''}${colLetters(cell.col)}${cell.rowAbs ? '$' : ''}${cell.row + 1}`;
}

function refText(sheet: string, first: RefCell, second: RefCell | null): string {
  if (!second || (first.row === second.row && first.col === second.col)) return `${sheet}${cellText(first)}`;
  return `${sheet}${cellText(first)}:${cellText(second)}`;
}

// The reference moved by whole cells; the range keeps its size and stays on the sheet.
export function translateToken(token: string, rows: number, cols: number): string | null {
  const ref = parseRef(token);
  if (!ref) return null;
  const second = ref.second ?? ref.first;
  const top = Math.min(ref.first.row, second.row);
  const bottom = Math.max(ref.first.row, second.row);
  const left = Math.min(ref.first.col, second.col);
  const right = Math.max(ref.first.col, second.col);
  const dr = Math.max(-top, Math.min(MAX_ROWS - 1 - bottom, rows));
  const dc = Math.max(-left, Math.min(MAX_COLS - 1 - right, cols));
  const move = (cell: RefCell): RefCell => ({ ...cell, row: cell.row + dr, col: cell.col + dc });
  return ref.second ? refText(ref.sheet, move(ref.first), move(ref.second)) : refText(ref.sheet, move(ref.first), null);
}

// The reference with the dragged corner's row and column at (row, col) and the opposite corner
// fixed. Each "$" marker stays with the edge it belonged to, also when the dragged edge crosses
// the fixed one; a single cell is written as one reference.
export function resizeToken(token: string, corner: Corner, row: number, col: number): string | null {
  const ref = parseRef(token);
  if (!ref) return null;
  const a = ref.first;
  const b = ref.second ?? ref.first;
  // The edges with their markers: top/bottom rows, left/right columns.
  let top = a.row <= b.row ? { at: a.row, abs: a.rowAbs } : { at: b.row, abs: b.rowAbs };
  let bottom = a.row <= b.row ? { at: b.row, abs: b.rowAbs } : { at: a.row, abs: a.rowAbs };
  let left = a.col <= b.col ? { at: a.col, abs: a.colAbs } : { at: b.col, abs: b.colAbs };
  let right = a.col <= b.col ? { at: b.col, abs: b.colAbs } : { at: a.col, abs: a.colAbs };
  const r = Math.max(0, Math.min(MAX_ROWS - 1, row));
  const c = Math.max(0, Math.min(MAX_COLS - 1, col));
  if (corner === 'topLeft' || corner === 'topRight') top = { ...top, at: r };
  else bottom = { ...bottom, at: r };
  if (corner === 'topLeft' || corner === 'bottomLeft') left = { ...left, at: c };
  else right = { ...right, at: c };
  // A dragged edge past the fixed one: the edges swap places, each keeping its marker.
  if (top.at > bottom.at) [top, bottom] = [bottom, top];
  if (left.at > right.at) [left, right] = [right, left];
  const first: RefCell = { row: top.at, col: left.at, rowAbs: top.abs, colAbs: left.abs };
  const second: RefCell = { row: bottom.at, col: right.at, rowAbs: bottom.abs, colAbs: right.abs };
  return refText(ref.sheet, first, second);
}
