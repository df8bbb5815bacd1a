// Criteria as the step editor holds them: the fields of one criterion, read into a condition
// record, filled back from one, captured from the live selection, and combined with ALL, ANY
// or NOT into a step's condition.
import { formatA1 } from '../validation/a1';
import type { ConditionBridge } from '../validation/conditions';
import { canonicalStyleKey } from '../validation/style-match';
import { record, type Rec } from './model';

export const CRITERION_TYPES = [
  ['formula', 'Formula u ćeliji'],
  ['formulaResult', 'Rezultat formule'],
  ['value', 'Vrijednost ćelije'],
  ['rangeValues', 'Vrijednosti raspona'],
  ['style', 'Oblikovanje ćelije'],
  ['selection', 'Odabir ćelije/raspona'],
  ['sheetExists', 'Postojanje lista'],
  ['sheetCount', 'Broj listova'],
  ['chartExists', 'Postojanje grafikona'],
  ['tableExists', 'Postojanje tablice'],
  ['namedRangeExists', 'Imenovani raspon'],
] as const;

export type CriterionType = (typeof CRITERION_TYPES)[number][0];
export type Logic = 'single' | 'all' | 'any' | 'not';

export const STYLE_PROPERTIES = ['bold', 'italic', 'underline', 'strike', 'fontFamily', 'fontSize', 'textColor', 'fillColor', 'align', 'valign', 'wrap', 'numFormat', 'decimals', 'borderTop', 'borderRight', 'borderBottom', 'borderLeft'] as const;

export interface CriterionFields {
  type: CriterionType;
  sheet: string;
  cell: string;
  range: string;
  accept: string;
  ignoreAbsolute: boolean;
  separatorInsensitive: boolean;
  expected: string;
  tolerance: string;
  evaluated: boolean;
  styleProps: string[];
  styleJson: string;
  name: string;
  count: string;
  chartType: string;
  title: string;
  negate: boolean;
}

export function blankFields(type: CriterionType = 'value'): CriterionFields {
  return { type, sheet: '', cell: 'A1', range: 'A1', accept: '', ignoreAbsolute: true, separatorInsensitive: true, expected: '', tolerance: '', evaluated: true, styleProps: ['bold'], styleJson: '{}', name: '', count: '1', chartType: '', title: '', negate: false };
}

export class CriterionError extends Error {
  override readonly name = 'CriterionError';
}

const TYPE_LABELS: ReadonlyMap<string, string> = new Map(CRITERION_TYPES);
export const typeLabel = (type: string): string => TYPE_LABELS.get(type) ?? type;

// Typed expectations: empty stays empty text, true/false/null and plain numbers are read as
// such, then JSON, then the text as typed.
export function looseValue(raw: string): unknown {
  const t = raw.trim();
  if (raw === '') return '';
  if (t === 'true') return true;
  if (t === 'false') return false;
  if (t === 'null') return null;
  if (/^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(t)) return Number(t);
  try {
    return JSON.parse(t) as unknown;
  } catch {
    return raw;
  }
}

export function looseText(value: unknown): string {
  if (value === undefined) return '';
  if (typeof value === 'string') return value;
  return JSON.stringify(value);
}

function jsonOrNull(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return null;
  }
}

function tolerance(raw: string): number | null {
  const n = Number(raw.trim().replace(',', '.'));
  return raw.trim() !== '' && Number.isFinite(n) && n > 0 ? n : null;
}

export function readCriterion(f: CriterionFields, activeSheet: string): Rec {
  const sheet = f.sheet.trim() || activeSheet;
  const cell = f.cell.trim() || 'A1';
  const range = f.range.trim() || 'A1';
  const tol = tolerance(f.tolerance);
  const withTolerance = (c: Rec): Rec => (tol === null ? c : { ...c, tolerance: tol });
  switch (f.type) {
    case 'formula': {
      const accept = f.accept
        .split(/\r?\n/)
        .map((line) => line.trim())
        .filter((line) => line !== '');
      if (accept.length === 0) throw new CriterionError('Unesite barem jednu prihvatljivu formulu.');
      return { type: 'formula', sheet, cell, accept, ignoreAbsoluteMarkers: f.ignoreAbsolute, separatorInsensitive: f.separatorInsensitive };
    }
    case 'formulaResult':
      return withTolerance({ type: 'formulaResult', sheet, cell, expected: looseValue(f.expected) });
    case 'value':
      return { type: 'value', sheet, cell, equals: looseValue(f.expected) };
    case 'rangeValues': {
      const matrix = jsonOrNull(f.expected);
      if (!Array.isArray(matrix)) throw new CriterionError('Očekivane vrijednosti raspona moraju biti ispravan JSON niz.');
      return withTolerance({ type: 'rangeValues', sheet, range, expected: matrix, evaluated: f.evaluated });
    }
    case 'style': {
      const style = jsonOrNull(f.styleJson);
      if (!record(style)) throw new CriterionError('Nije moguće pročitati snimljeno oblikovanje.');
      return { type: 'style', sheet, cell, style };
    }
    case 'selection':
      return { type: 'selection', sheet, range };
    case 'sheetExists':
      return { type: 'sheetExists', sheet };
    case 'sheetCount':
      return { type: 'sheetCount', equals: Math.max(1, Math.round(Number(f.count.trim().replace(',', '.'))) || 1) };
    case 'chartExists': {
      const c: Rec = { type: 'chartExists', sheet };
      if (f.chartType.trim()) c['chartType'] = f.chartType.trim();
      if (f.title.trim()) c['title'] = f.title.trim();
      return c;
    }
    case 'tableExists': {
      const c: Rec = { type: 'tableExists', sheet };
      if (f.name.trim()) c['name'] = f.name.trim();
      return c;
    }
    case 'namedRangeExists':
      return { type: 'namedRangeExists', name: f.name.trim() };
  }
}

const KNOWN = new Set<string>(CRITERION_TYPES.map(([type]) => type));
const ALIAS: Readonly<Record<string, CriterionType>> = { cellValue: 'value', cellResult: 'formulaResult', result: 'formulaResult', cellFormula: 'formula', cellStyle: 'style' };

// The fields that show an atomic condition (a negated one unwrapped, with `negate` ticked).
export function fieldsOf(condition: unknown): CriterionFields {
  let c = record(condition) ?? {};
  let negate = false;
  if (c['type'] === 'not' && record(c['condition'])) {
    c = record(c['condition']) ?? {};
    negate = true;
  }
  const raw = String(c['type'] ?? '');
  const type = (KNOWN.has(raw) ? raw : ALIAS[raw] ?? 'value') as CriterionType;
  const f = blankFields(type);
  f.negate = negate;
  f.sheet = typeof c['sheet'] === 'string' ? c['sheet'] : '';
  if (typeof c['cell'] === 'string') f.cell = c['cell'];
  if (typeof c['range'] === 'string') f.range = c['range'];
  if (Array.isArray(c['accept'])) f.accept = c['accept'].map(String).join('\n');
  else if (type === 'formula') f.accept = looseText(c['equals'] ?? c['expected']);
  if (type === 'formula') {
    f.ignoreAbsolute = c['ignoreAbsoluteMarkers'] === true;
    f.separatorInsensitive = c['separatorInsensitive'] !== false;
  }
  if (type === 'value') f.expected = looseText(c['equals']);
  if (type === 'formulaResult') f.expected = looseText('equals' in c ? c['equals'] : c['expected']);
  if (type === 'rangeValues') {
    f.expected = JSON.stringify(c['expected'] ?? [], null, 2);
    f.evaluated = c['evaluated'] !== false;
  }
  if (typeof c['tolerance'] === 'number' && c['tolerance'] > 0) f.tolerance = String(c['tolerance']);
  if (type === 'style') {
    const style = record(c['style'] ?? c['equals']) ?? {};
    f.styleJson = JSON.stringify(style, null, 2);
    f.styleProps = Object.keys(style).map(canonicalStyleKey);
  }
  if (type === 'sheetExists') f.sheet = String(c['sheet'] ?? c['name'] ?? '');
  if (type === 'sheetCount') f.count = String(c['equals'] ?? c['expected'] ?? 1);
  if (type === 'chartExists') {
    f.chartType = typeof c['chartType'] === 'string' ? c['chartType'] : '';
    f.title = typeof c['title'] === 'string' ? c['title'] : '';
  }
  if (type === 'tableExists' || type === 'namedRangeExists') f.name = typeof c['name'] === 'string' ? c['name'] : '';
  return f;
}

// The step's condition from the logic and the criteria under edit.
export function buildCondition(logic: Logic, fields: CriterionFields, parts: readonly Rec[], activeSheet: string): Rec {
  if (logic === 'all' || logic === 'any') {
    const name = logic.toUpperCase();
    if (parts.length === 0) throw new CriterionError(`Za ${name} dodajte barem dva kriterija u grupu.`);
    if (parts.length === 1) throw new CriterionError(`${name} treba imati barem dva kriterija.`);
    return { type: logic, conditions: structuredClone(parts as Rec[]) };
  }
  const atom = readCriterion(fields, activeSheet);
  return logic === 'not' ? { type: 'not', condition: atom } : atom;
}

// A group part: the criterion in the fields, negated alone when asked.
export function partOf(fields: CriterionFields, activeSheet: string): Rec {
  const atom = readCriterion(fields, activeSheet);
  return fields.negate ? { type: 'not', condition: atom } : atom;
}

export function partLabel(part: Rec, position: number): string {
  const negated = part['type'] === 'not';
  const c = negated ? (record(part['condition']) ?? {}) : part;
  const type = String(c['type'] ?? '');
  const sheet = String(c['sheet'] ?? '');
  let where = '';
  if (type === 'namedRangeExists') where = String(c['name'] ?? '');
  else if (type === 'sheetCount') where = String(c['equals'] ?? '');
  else if (type === 'sheetExists') where = sheet;
  else if (typeof c['range'] === 'string') where = `${sheet}!${c['range']}`;
  else if (typeof c['cell'] === 'string') where = `${sheet}!${c['cell']}`;
  else where = sheet;
  return `${position}. ${negated ? 'NOT · ' : ''}${typeLabel(type)} · ${where}`;
}

export interface CaptureBridge extends ConditionBridge {
  readonly workbook?: unknown;
}

function rangeText(r: { minRow: number; maxRow: number; minCol: number; maxCol: number }): string {
  const a = formatA1(r.minRow, r.minCol);
  const b = formatA1(r.maxRow, r.maxCol);
  return a === b ? a : `${a}:${b}`;
}

function defaultStyleValue(key: string): unknown {
  if (['bold', 'italic', 'underline', 'strike', 'wrap'].includes(key)) return false;
  if (key === 'fontSize') return 11;
  if (key === 'numFormat') return 'general';
  return undefined;
}

// Fills the fields from the live workbook; returns the status message. Nothing changes when it
// fails.
export function capture(bridge: CaptureBridge, input: CriterionFields): { fields: CriterionFields; message: string } {
  let selection;
  try {
    selection = bridge.selection();
  } catch {
    selection = null;
  }
  if (!selection || !selection.range || !selection.activeCell) throw new CriterionError('Calculate odabir nije dostupan.');
  const f: CriterionFields = { ...input, styleProps: [...input.styleProps] };
  const sheet = selection.sheetName || bridge.activeSheetName;
  const cell = formatA1(selection.activeCell.row, selection.activeCell.col);
  const range = rangeText(selection.range);
  f.sheet = sheet;
  f.cell = cell;
  f.range = range;
  const { row, col } = selection.activeCell;
  switch (f.type) {
    case 'formula': {
      const formula = bridge.cell(sheet, row, col)?.f;
      if (typeof formula !== 'string' || formula === '') throw new CriterionError(`Ćelija ${cell} trenutačno nema formulu.`);
      const text = formula.startsWith('=') ? formula : `=${formula}`;
      const lines = f.accept.split(/\r?\n/).filter((line) => line.trim() !== '');
      if (!lines.some((line) => line.trim() === text)) lines.push(text);
      f.accept = lines.join('\n');
      break;
    }
    case 'formulaResult':
      f.expected = looseText(bridge.value(sheet, row, col));
      break;
    case 'value':
      f.expected = looseText(bridge.cell(sheet, row, col)?.v ?? '');
      break;
    case 'rangeValues': {
      const r = selection.range;
      if ((r.maxRow - r.minRow + 1) * (r.maxCol - r.minCol + 1) > 10000) throw new CriterionError('Raspon je prevelik za snimanje.');
      const rows: unknown[][] = [];
      for (let y = r.minRow; y <= r.maxRow; y++) {
        const line: unknown[] = [];
        for (let x = r.minCol; x <= r.maxCol; x++) line.push(f.evaluated ? bridge.value(sheet, y, x) : (bridge.cell(sheet, y, x)?.v ?? ''));
        rows.push(line);
      }
      f.expected = JSON.stringify(rows, null, 2);
      break;
    }
    case 'style': {
      const raw = record(bridge.cell(sheet, row, col)?.s) ?? {};
      const canonical: Rec = {};
      for (const [key, value] of Object.entries(raw)) canonical[canonicalStyleKey(key)] = value;
      const style: Rec = {};
      for (const key of f.styleProps) {
        const value = key in canonical ? canonical[key] : defaultStyleValue(key);
        if (value !== undefined) style[key] = value;
      }
      f.styleJson = JSON.stringify(style, null, 2);
      break;
    }
    case 'selection':
      break;
    case 'sheetExists':
      break;
    case 'sheetCount':
      f.count = String(Math.max(1, bridge.sheetNames().length));
      break;
    case 'chartExists': {
      const chart = bridge.charts(sheet)[0];
      if (!chart) throw new CriterionError('Na aktivnom listu nema grafikona koji se može snimiti.');
      f.chartType = chart.type;
      f.title = chart.title;
      break;
    }
    case 'tableExists': {
      const table = bridge.tables(sheet)[0];
      if (!table) throw new CriterionError('Na aktivnom listu nema tablice koja se može snimiti.');
      f.name = table.name;
      break;
    }
    case 'namedRangeExists': {
      const name = bridge.namedRanges()[0];
      if (!name) throw new CriterionError('Radna knjiga nema imenovani raspon koji se može snimiti.');
      f.name = name;
      break;
    }
  }
  const where = f.type === 'rangeValues' || f.type === 'selection' ? range : cell;
  return { fields: f, message: `Snimljeno trenutno stanje: ${sheet}!${where}.` };
}

