// Cell references inside a formula being typed: found for colouring and outlining, and the
// places where a pointer-picked reference may be inserted. Only reads text.
import type { RangeRecord } from '../../engine/workbook-model';

export const REF_PALETTE = ['#2676dc', '#d04d8a', '#138f67', '#b66a12', '#8057cc', '#c64b42', '#167e9f', '#697c11'] as const;

export interface FormulaRef {
  start: number;
  end: number;
  text: string;
  // Upper-cased, without "$", sheet part included: equal keys share a colour.
  key: string;
  sheet: string | null;
  threeD: boolean;
  range: RangeRecord;
  color: string;
}

export function colLetters(col: number): string {
  let letters = '';
  for (let c = col + 1; c > 0; c = Math.floor((c - 1) / 26)) letters = String.fromCharCode(65 + ((c - 1) % 26)) + letters;
  return letters;
}

export function cellRef(row: number, col: number): string {
  return `${colLetters(col)}${row + 1}`;
}

function lettersToCol(letters: string): number {
  let n = 0;
  for (const ch of letters.toUpperCase()) n = n * 26 + (ch.charCodeAt(0) - 64);
  return n - 1;
}

const NAME_CHAR = /[A-Za-z0-9_.]/;
const SHEET = String.raw`(?:[A-Za-z_][A-Za-z0-9_.]*|'(?:[^']|'')+')`;
const CELL = String.raw`\$?[A-Za-z]{1,3}\$?[1-9][0-9]{0,6}`;
const REF = new RegExp(String.raw`^(?:(${SHEET}(?::${SHEET})?)!)?(${CELL})(?::(${CELL}))?`);
const CELL_PARTS = /^\$?([A-Za-z]{1,3})\$?([0-9]+)$/;

function parseCell(text: string): { row: number; col: number } | null {
  const m = CELL_PARTS.exec(text);
  if (!m || !m[1] || !m[2]) return null;
  const col = lettersToCol(m[1]);
  const row = Number(m[2]) - 1;
  if (col > 16383 || row > 1048575) return null;
  return { row, col };
}

function unquote(sheet: string): string {
  return sheet.startsWith("'") ? sheet.slice(1, -1).replace(/''/g, "'") : sheet;
}

// The references of a formula text, in order, each coloured by its distinct key.
export function scanRefs(text: string): FormulaRef[] {
  if (!/^\s*=/.test(text)) return [];
  const refs: FormulaRef[] = [];
  const colours = new Map<string, string>();
  let inString = false;
  for (let i = text.indexOf('=') + 1; i < text.length; i++) {
    const ch = text[i] ?? '';
    if (ch === '"') {
      // A doubled quote inside a string is a quote.
      if (inString && text[i + 1] === '"') i++;
      else inString = !inString;
      continue;
    }
    if (inString) continue;
    const prev = text[i - 1] ?? '';
    if (NAME_CHAR.test(prev) || prev === '$') continue;
    const m = REF.exec(text.slice(i));
    if (!m) continue;
    const after = text[i + m[0].length] ?? '';
    if (NAME_CHAR.test(after) || after === '(') {
      i += m[0].length - 1;
      continue;
    }
    const first = parseCell(m[2] ?? '');
    const second = m[3] ? parseCell(m[3]) : first;
    if (!first || !second) continue;
    const sheetPart = m[1] ?? null;
    const key = m[0].replace(/\$/g, '').toUpperCase();
    let color = colours.get(key);
    if (!color) {
      color = REF_PALETTE[colours.size % REF_PALETTE.length] ?? REF_PALETTE[0];
      colours.set(key, color);
    }
    refs.push({
      start: i,
      end: i + m[0].length,
      text: m[0],
      key,
      sheet: sheetPart ? unquote(sheetPart.split(':')[0] ?? '') : null,
      threeD: sheetPart !== null && /^(?:[^':]+|'(?:[^']|'')+'):/.test(sheetPart),
      range: {
        minRow: Math.min(first.row, second.row),
        maxRow: Math.max(first.row, second.row),
        minCol: Math.min(first.col, second.col),
        maxCol: Math.max(first.col, second.col),
      },
      color,
    });
    i += m[0].length - 1;
  }
  return refs;
}

// Text pieces for the mirror layer: plain runs and coloured references.
export function fragments(text: string): { text: string; color: string | null }[] {
  const out: { text: string; color: string | null }[] = [];
  let at = 0;
  for (const ref of scanRefs(text)) {
    if (ref.start > at) out.push({ text: text.slice(at, ref.start), color: null });
    out.push({ text: ref.text, color: ref.color });
    at = ref.end;
  }
  if (at < text.length) out.push({ text: text.slice(at), color: null });
  return out;
}

export function insideString(text: string, caret: number): boolean {
  let inString = false;
  for (let i = 0; i < caret && i < text.length; i++) if (text[i] === '"') inString = !inString;
  return inString;
}

const AFTER_OK = [')', ',', ';', ':', '+', '-', '*', '/', '^', '&', '=', '<', '>'];
const BEFORE_OK = ['=', '(', ',', ';', ':', '+', '-', '*', '/', '^', '&', '<', '>', '!'];

// Whether a pointer press on the grid may insert a reference at the caret.
export function canPickReference(text: string, selectionStart: number, selectionEnd: number): boolean {
  if (!/^\s*=/.test(text) || selectionStart !== selectionEnd) return false;
  const caret = selectionStart <= text.indexOf('=') ? text.length : selectionStart;
  if (insideString(text, caret)) return false;
  const after = text.slice(caret).trimStart();
  if (after !== '' && !AFTER_OK.includes(after[0] ?? '')) return false;
  const before = text.slice(0, caret).trimEnd();
  return BEFORE_OK.includes(before.at(-1) ?? '');
}

export interface PickState {
  // The text with the pick's insertion removed, and where it goes.
  base: string;
  at: number;
}

// Starts a pick: where the reference goes (the end when the caret is at or before the "=").
export function startPick(text: string, caret: number): PickState {
  const at = caret <= text.indexOf('=') ? text.length : caret;
  return { base: text, at };
}

// The text and caret with the picked range inserted (relative, no sheet name).
export function applyPick(pick: PickState, range: RangeRecord): { text: string; caret: number } {
  const single = range.minRow === range.maxRow && range.minCol === range.maxCol;
  const ref = single ? cellRef(range.minRow, range.minCol) : `${cellRef(range.minRow, range.minCol)}:${cellRef(range.maxRow, range.maxCol)}`;
  return { text: pick.base.slice(0, pick.at) + ref + pick.base.slice(pick.at), caret: pick.at + ref.length };
}
