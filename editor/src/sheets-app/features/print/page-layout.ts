// The page layout record of a sheet as the editor reads and edits it, and the texts of its
// fields (print areas, repeated rows and columns) read back into records.
import { MAX_COLS, MAX_ROWS, type RangeRecord } from '../../../engine/workbook-model';
import { cellRef, colLetters } from '../../view/formula-refs';
import { parseNameBox } from '../../view/name-box';

export type Orientation = 'portrait' | 'landscape';
export type PaperSize = 'A4' | 'A3' | 'A5' | 'Letter' | 'Legal';
export type PageOrder = 'downThenOver' | 'overThenDown';

export interface Margins {
  left: number;
  right: number;
  top: number;
  bottom: number;
  header: number;
  footer: number;
}

export interface HeaderFooter {
  left: string;
  center: string;
  right: string;
}

export interface LineSpan {
  start: number;
  end: number;
}

export interface PageLayout {
  orientation: Orientation;
  paperSize: PaperSize;
  margins: Margins;
  scale: number;
  fitToPage: boolean;
  fitToWidth: number;
  fitToHeight: number;
  printAreas: RangeRecord[];
  repeatRows: LineSpan | null;
  repeatCols: LineSpan | null;
  printGridlines: boolean;
  printHeadings: boolean;
  centerHorizontal: boolean;
  centerVertical: boolean;
  pageOrder: PageOrder;
  header: HeaderFooter;
  footer: HeaderFooter;
  rowBreaks: number[];
  colBreaks: number[];
}

export const PAPER_SIZES: readonly PaperSize[] = ['A4', 'A3', 'A5', 'Letter', 'Legal'];

// Width and height in inches, portrait.
export const PAPER_INCHES: Readonly<Record<PaperSize, readonly [number, number]>> = {
  A4: [8.2677, 11.6929],
  A3: [11.6929, 16.5354],
  A5: [5.8268, 8.2677],
  Letter: [8.5, 11],
  Legal: [8.5, 14],
};

export const MARGIN_PRESETS = {
  normal: { left: 0.7, right: 0.7, top: 0.75, bottom: 0.75, header: 0.3, footer: 0.3 },
  wide: { left: 1, right: 1, top: 1, bottom: 1, header: 0.5, footer: 0.5 },
  narrow: { left: 0.25, right: 0.25, top: 0.75, bottom: 0.75, header: 0.3, footer: 0.3 },
} as const satisfies Record<string, Margins>;

const num = (v: unknown, fallback: number): number => (typeof v === 'number' && Number.isFinite(v) ? v : fallback);
const rec = (v: unknown): Record<string, unknown> => (typeof v === 'object' && v !== null ? (v as Record<string, unknown>) : {});

function span(v: unknown): LineSpan | null {
  const r = rec(v);
  return typeof r['start'] === 'number' ? { start: r['start'], end: num(r['end'], r['start']) } : null;
}

function band(v: unknown): HeaderFooter {
  const r = rec(v);
  const text = (k: string): string => (typeof r[k] === 'string' ? (r[k] as string) : '');
  return { left: text('left'), center: text('center'), right: text('right') };
}

// The stored record (already normalised by the model) read into a typed one.
export function readLayout(sheet: Record<string, unknown> | null): PageLayout {
  const p = rec(sheet?.['pageLayout']);
  const m = rec(p['margins']);
  const paper = PAPER_SIZES.includes(p['paperSize'] as PaperSize) ? (p['paperSize'] as PaperSize) : 'A4';
  const areas = Array.isArray(p['printAreas']) ? (p['printAreas'] as RangeRecord[]) : [];
  const list = (v: unknown): number[] => (Array.isArray(v) ? v.filter((n): n is number => typeof n === 'number') : []);
  return {
    orientation: p['orientation'] === 'landscape' ? 'landscape' : 'portrait',
    paperSize: paper,
    margins: {
      left: num(m['left'], 0.7),
      right: num(m['right'], 0.7),
      top: num(m['top'], 0.75),
      bottom: num(m['bottom'], 0.75),
      header: num(m['header'], 0.3),
      footer: num(m['footer'], 0.3),
    },
    scale: num(p['scale'], 100),
    fitToPage: p['fitToPage'] === true,
    fitToWidth: num(p['fitToWidth'], 1),
    fitToHeight: num(p['fitToHeight'], 0),
    printAreas: areas.map((a) => ({ minRow: a.minRow, maxRow: a.maxRow, minCol: a.minCol, maxCol: a.maxCol })),
    repeatRows: span(p['repeatRows']),
    repeatCols: span(p['repeatCols']),
    printGridlines: p['printGridlines'] === true,
    printHeadings: p['printHeadings'] === true,
    centerHorizontal: p['centerHorizontal'] === true,
    centerVertical: p['centerVertical'] === true,
    pageOrder: p['pageOrder'] === 'overThenDown' ? 'overThenDown' : 'downThenOver',
    header: band(p['header']),
    footer: band(p['footer']),
    rowBreaks: list(p['rowBreaks']),
    colBreaks: list(p['colBreaks']),
  };
}

// Paper size in inches with the orientation applied.
export function paperOf(layout: Pick<PageLayout, 'paperSize' | 'orientation'>): { width: number; height: number } {
  const [w, h] = PAPER_INCHES[layout.paperSize];
  return layout.orientation === 'landscape' ? { width: h, height: w } : { width: w, height: h };
}

// Which margin leaves no room, or null when the content keeps some width and height.
export function crampedMargin(layout: Pick<PageLayout, 'paperSize' | 'orientation' | 'margins'>): keyof Margins | null {
  const paper = paperOf(layout);
  const m = layout.margins;
  if (m.left + m.right >= paper.width) return 'left';
  if (m.top + m.bottom >= paper.height) return 'top';
  return null;
}

export function rangeText(range: RangeRecord): string {
  const first = cellRef(range.minRow, range.minCol);
  return range.minRow === range.maxRow && range.minCol === range.maxCol ? first : `${first}:${cellRef(range.maxRow, range.maxCol)}`;
}

// "A1:H40, J1:M20" (commas or semicolons); null when any part is not a range; at most 32.
export function parseAreas(text: string): RangeRecord[] | null {
  const parts = text
    .split(/[;,]/)
    .map((p) => p.trim())
    .filter(Boolean);
  const out: RangeRecord[] = [];
  for (const part of parts) {
    const parsed = parseNameBox(part);
    if (!parsed) return null;
    out.push(parsed.range);
  }
  return out.length > 32 ? null : out;
}

// "1:2" or "$1:$2" (one-based), "" for none; null when invalid.
export function parseRepeatRows(text: string): LineSpan | null | 'none' {
  const s = text.trim();
  if (!s) return 'none';
  const m = /^\$?(\d{1,7})(?::\$?(\d{1,7}))?$/.exec(s);
  if (!m?.[1]) return null;
  const a = Number(m[1]) - 1;
  const b = Number(m[2] ?? m[1]) - 1;
  if (a < 0 || b < 0 || a >= MAX_ROWS || b >= MAX_ROWS) return null;
  return { start: Math.min(a, b), end: Math.max(a, b) };
}

function colIndex(letters: string): number {
  return [...letters.toUpperCase()].reduce((n, ch) => n * 26 + ch.charCodeAt(0) - 64, 0) - 1;
}

// "A:B" or "$A:$B", "" for none; null when invalid.
export function parseRepeatCols(text: string): LineSpan | null | 'none' {
  const s = text.trim();
  if (!s) return 'none';
  const m = /^\$?([A-Za-z]{1,3})(?::\$?([A-Za-z]{1,3}))?$/.exec(s);
  if (!m?.[1]) return null;
  const a = colIndex(m[1]);
  const b = colIndex(m[2] ?? m[1]);
  if (a >= MAX_COLS || b >= MAX_COLS) return null;
  return { start: Math.min(a, b), end: Math.max(a, b) };
}

export function repeatRowsText(s: LineSpan | null): string {
  return s ? `$${s.start + 1}:$${s.end + 1}` : '';
}

export function repeatColsText(s: LineSpan | null): string {
  return s ? `$${colLetters(s.start)}:$${colLetters(s.end)}` : '';
}
