// The office envelope: the suite's own clipboard record, JSON in UTF-8 and Base64. It carries
// the copied cells with their formulas and styles; other programs get the displayed values as
// plain text and HTML instead. Everything read back is untrusted: sizes are capped and the
// cells are cleaned as a workbook file's cells are when it is loaded.
import { base64Bytes, bytesBase64 } from '../../../platform/base64-chunks';
import type { BlockCell, CellScalar, CopiedBlock } from '../../../engine/commands/range-edits';
import type { RangeRecord } from '../../../engine/workbook-model';

export const OFFICE_TYPE = 'application/x-tavro-office';
// Chromium carries custom types only in this "web" form through the async clipboard.
export const WEB_OFFICE_TYPE = `web ${OFFICE_TYPE}`;
export const ENVELOPE_ATTRIBUTE = 'data-tavro-office-clipboard';
export const ENVELOPE_KIND = 'tavro-office-clipboard';
export const EDITOR_VERSION = '0.74.0-WIP';
// 100,000 cells of moderate size fit well within this; anything larger is not ours.
export const MAX_ENVELOPE_CHARS = 64 * 1024 * 1024;
export const MAX_BLOCK_CELLS = 100000;
const MAX_TEXT = 32767;
const MAX_FORMULA = 8192;
const ITEM_TYPES = new Set(['table', 'chart', 'shape', 'image', 'text', 'objects']);

export interface EnvelopeItem {
  type: string;
  id: string;
  name: string;
  data: Record<string, unknown>;
  style: Record<string, unknown>;
  geometry: Record<string, unknown>;
  accessibility: Record<string, unknown>;
  native: Record<string, unknown>;
}

export interface OfficeEnvelope {
  kind: typeof ENVELOPE_KIND;
  version: 1;
  createdAt: string;
  source: { app: string; version: string };
  items: EnvelopeItem[];
  metadata: Record<string, unknown>;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function text(value: unknown, max = 256): string {
  return typeof value === 'string' ? value.slice(0, max) : '';
}

export function createEnvelope(items: EnvelopeItem[], metadata: Record<string, unknown> = {}, now = new Date()): OfficeEnvelope {
  return {
    kind: ENVELOPE_KIND,
    version: 1,
    createdAt: now.toISOString(),
    source: { app: 'sheets', version: EDITOR_VERSION },
    items,
    metadata,
  };
}

export function normalizeItem(raw: unknown): EnvelopeItem | null {
  if (!isRecord(raw) || typeof raw['type'] !== 'string' || !ITEM_TYPES.has(raw['type'])) return null;
  const part = (key: string): Record<string, unknown> => (isRecord(raw[key]) ? (raw[key] as Record<string, unknown>) : {});
  return {
    type: raw['type'],
    id: text(raw['id']),
    name: text(raw['name']),
    data: part('data'),
    style: part('style'),
    geometry: part('geometry'),
    accessibility: part('accessibility'),
    native: part('native'),
  };
}

export function encodeEnvelope(envelope: OfficeEnvelope): string {
  return bytesBase64(new TextEncoder().encode(JSON.stringify(envelope)));
}

// An envelope given as its Base64 text or as JSON text; null for anything else, for the wrong
// kind or version, and for text beyond the size cap.
export function decodeEnvelope(input: unknown): OfficeEnvelope | null {
  let raw: unknown = input;
  if (typeof input === 'string') {
    const trimmed = input.trim();
    if (trimmed === '' || trimmed.length > MAX_ENVELOPE_CHARS) return null;
    try {
      raw = trimmed.startsWith('{') ? JSON.parse(trimmed) : JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(base64Bytes(trimmed)));
    } catch {
      return null;
    }
  }
  if (!isRecord(raw) || raw['kind'] !== ENVELOPE_KIND || raw['version'] !== 1) return null;
  const items = Array.isArray(raw['items']) ? raw['items'].map(normalizeItem).filter((item): item is EnvelopeItem => item !== null) : [];
  const source = isRecord(raw['source']) ? raw['source'] : {};
  return {
    kind: ENVELOPE_KIND,
    version: 1,
    createdAt: text(raw['createdAt'], 64),
    source: { app: text(source['app'], 64), version: text(source['version'], 64) },
    items,
    metadata: isRecord(raw['metadata']) ? raw['metadata'] : {},
  };
}

// The embedded envelope of an HTML fragment, read from an inert document (DOMParser never runs
// scripts or loads anything); null when there is none.
export function envelopeFromHtml(html: string, parser: DOMParser): OfficeEnvelope | null {
  if (!html.includes(ENVELOPE_ATTRIBUTE) || html.length > MAX_ENVELOPE_CHARS) return null;
  const doc = parser.parseFromString(html, 'text/html');
  const holder = doc.querySelector(`[${ENVELOPE_ATTRIBUTE}]`);
  return holder ? decodeEnvelope(holder.getAttribute(ENVELOPE_ATTRIBUTE) ?? '') : null;
}

export function envelopeFromClipboard(read: { office?: string; html?: string }, parser: DOMParser | null): OfficeEnvelope | null {
  if (read.office) {
    const direct = decodeEnvelope(read.office);
    if (direct) return direct;
  }
  return read.html && parser ? envelopeFromHtml(read.html, parser) : null;
}

function scalar(value: unknown): CellScalar {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value === 'string') return value.slice(0, MAX_TEXT);
  if (typeof value === 'boolean') return value;
  return null;
}

const STYLE_KEY = /^[A-Za-z][A-Za-z0-9]{0,47}$/;

// A style as a loaded file may hold one: named keys with scalar values or one level of records
// of scalars (borders); anything else is dropped.
function cleanStyle(raw: unknown, depth = 0): Record<string, unknown> | null {
  if (!isRecord(raw)) return null;
  const out: Record<string, unknown> = {};
  let count = 0;
  for (const [key, value] of Object.entries(raw)) {
    if (!STYLE_KEY.test(key) || ++count > 64) continue;
    if (typeof value === 'string') out[key] = value.slice(0, 256);
    else if (typeof value === 'number' && Number.isFinite(value)) out[key] = value;
    else if (typeof value === 'boolean') out[key] = value;
    else if (depth === 0) {
      const nested = cleanStyle(value, 1);
      if (nested && Object.keys(nested).length > 0) out[key] = nested;
    }
  }
  return out;
}

function cleanRange(raw: unknown): RangeRecord | null {
  if (!isRecord(raw)) return null;
  const n = (key: string): number => (typeof raw[key] === 'number' && Number.isInteger(raw[key]) ? (raw[key] as number) : -1);
  const range = { minRow: n('minRow'), maxRow: n('maxRow'), minCol: n('minCol'), maxCol: n('maxCol') };
  if (range.minRow < 0 || range.minCol < 0 || range.maxRow < range.minRow || range.maxCol < range.minCol) return null;
  if (range.maxRow >= 1048576 || range.maxCol >= 16384) return null;
  return range;
}

export interface BlockSource {
  sheetName: string;
  rangeLabel: string;
  // Displayed texts row by row, for other programs.
  shownRows: string[][];
}

// One table item holding the whole copied block.
export function tableItemFromBlock(block: CopiedBlock, source: BlockSource): EnvelopeItem {
  const rows = block.range.maxRow - block.range.minRow + 1;
  const columns = block.range.maxCol - block.range.minCol + 1;
  return {
    type: 'table',
    id: `${block.sheet}:${source.rangeLabel}`,
    name: `${source.sheetName} ${source.rangeLabel}`,
    data: {
      matrix: source.shownRows,
      rows,
      columns,
      sourceRange: block.range,
      cells: block.cells.map((c) => ({ row: c.row, col: c.col, value: c.value, formula: c.formula, style: c.style, shown: c.shown, stored: c.stored })),
      styles: block.styles,
      merges: block.merges,
      colWidths: block.colWidths,
    },
    style: {},
    geometry: {},
    accessibility: {},
    native: { sheetId: block.sheet, range: block.range, cut: block.cut },
  };
}

// The copied block carried by an envelope's first table item, cleaned; null when it holds none
// or more than the paste limit. A block read from the clipboard is never a cut.
export function blockFromEnvelope(envelope: OfficeEnvelope): CopiedBlock | null {
  return blocksFromEnvelope(envelope)?.[0] ?? null;
}

// Every table item's block (several for a copy of several ranges); null when any is unusable
// or all of them together exceed the paste limit.
export function blocksFromEnvelope(envelope: OfficeEnvelope): CopiedBlock[] | null {
  const blocks: CopiedBlock[] = [];
  let cells = 0;
  for (const item of envelope.items) {
    if (item.type !== 'table') continue;
    const block = blockFromItem(item);
    if (!block) return null;
    cells += (block.range.maxRow - block.range.minRow + 1) * (block.range.maxCol - block.range.minCol + 1);
    if (cells > MAX_BLOCK_CELLS) return null;
    blocks.push(block);
  }
  return blocks.length > 0 ? blocks : null;
}

function blockFromItem(item: EnvelopeItem): CopiedBlock | null {
  const data = item.data;
  const sourceRange = cleanRange(data['sourceRange']);
  const rows = Number(data['rows']);
  const columns = Number(data['columns']);
  if (!sourceRange || !Number.isInteger(rows) || !Number.isInteger(columns) || rows < 1 || columns < 1 || rows * columns > MAX_BLOCK_CELLS) return null;
  const range = { ...sourceRange, maxRow: sourceRange.minRow + rows - 1, maxCol: sourceRange.minCol + columns - 1 };
  if (range.maxRow >= 1048576 || range.maxCol >= 16384) return null;
  const rawStyles = Array.isArray(data['styles']) ? data['styles'].slice(0, MAX_BLOCK_CELLS) : [];
  const styles = rawStyles.map((s) => cleanStyle(s) ?? {});
  const cells: BlockCell[] = [];
  const seen = new Set<number>();
  for (const raw of Array.isArray(data['cells']) ? data['cells'] : []) {
    if (!isRecord(raw) || cells.length >= MAX_BLOCK_CELLS) continue;
    const row = raw['row'];
    const col = raw['col'];
    if (typeof row !== 'number' || typeof col !== 'number' || !Number.isInteger(row) || !Number.isInteger(col)) continue;
    if (row < 0 || col < 0 || row >= rows || col >= columns || seen.has(row * columns + col)) continue;
    seen.add(row * columns + col);
    const formula = typeof raw['formula'] === 'string' && raw['formula'].startsWith('=') && raw['formula'].length <= MAX_FORMULA ? raw['formula'] : '';
    const style = typeof raw['style'] === 'number' && Number.isInteger(raw['style']) && raw['style'] >= 0 && raw['style'] < styles.length ? raw['style'] : -1;
    cells.push({ row, col, value: scalar(raw['value']), formula, style, shown: scalar(raw['shown']), stored: raw['stored'] !== false });
  }
  cells.sort((a, b) => a.row - b.row || a.col - b.col);
  const merges = (Array.isArray(data['merges']) ? data['merges'] : [])
    .map(cleanRange)
    .filter((m): m is RangeRecord => m !== null && m.minRow >= range.minRow && m.maxRow <= range.maxRow && m.minCol >= range.minCol && m.maxCol <= range.maxCol);
  const widths = (Array.isArray(data['colWidths']) ? data['colWidths'] : [])
    .slice(0, columns)
    .map((w) => (typeof w === 'number' && Number.isFinite(w) && w >= 0 && w <= 2000 ? w : 96));
  const sheet = typeof item.native['sheetId'] === 'string' ? item.native['sheetId'].slice(0, 128) : '';
  return { sheet, range, cut: false, cells, styles, merges, colWidths: widths, conditionalFormats: [], dataValidations: [], text: '', shownText: '' };
}
