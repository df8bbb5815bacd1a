// The condition language: one condition record checked against the open workbook through the
// editor bridge. Cell-level conditions read single cells; workbook-level ones ask the bridge
// narrow questions (sheet names, charts, tables, names) instead of copying the workbook.
import { formatA1, parseA1, parseRange, type A1Range } from './a1';
import { equalValue, normalizeFormula, numberOf, type ValueOptions } from './compare';
import { canonicalStyleSpec, styleMatch } from './style-match';

export const MAX_ROWS = 1048576;
export const MAX_COLS = 16384;
// A range condition reads every cell it names; past this it is refused rather than freezing the page.
export const MAX_RANGE_CELLS = 10000;

export type Condition = Record<string, unknown>;

export interface ConditionResult {
  ok: boolean;
  actual: unknown;
  expected: unknown;
  reason: string;
}

export interface CellRecordLike {
  v?: unknown;
  f?: unknown;
  s?: unknown;
}

export interface SelectionLike {
  range: A1Range;
  activeCell: { row: number; col: number };
  sheetName: string;
}

// What the evaluator needs from the editor.
export interface ConditionBridge {
  cell(sheetName: string | null, row: number, col: number): CellRecordLike | null;
  value(sheetName: string | null, row: number, col: number): unknown;
  selection(): SelectionLike;
  readonly activeSheetName: string;
  sheetNames(): string[];
  charts(sheetName: string | null): { id: string; type: string; title: string }[];
  tables(sheetName: string | null): { id: string; name: string }[];
  namedRanges(): string[];
}

const pass = (actual: unknown, expected: unknown): ConditionResult => ({ ok: true, actual, expected, reason: '' });
const fail = (reason: string, actual: unknown = null, expected: unknown = null): ConditionResult => ({ ok: false, actual, expected, reason });

function options(c: Condition): ValueOptions {
  const out: ValueOptions = {};
  if (typeof c['tolerance'] === 'number') out.tolerance = c['tolerance'];
  if (c['trim'] === false) out.trim = false;
  if (c['caseSensitive'] === true) out.caseSensitive = true;
  if (c['decimalComma'] === true) out.decimalComma = true;
  return out;
}

function sheetOf(c: Condition): string | null {
  const sheet = c['sheet'];
  return typeof sheet === 'string' && sheet.trim() !== '' ? sheet : null;
}

function clampRange(range: A1Range): A1Range | null {
  if (range.minRow >= MAX_ROWS || range.minCol >= MAX_COLS) return null;
  return { minRow: range.minRow, maxRow: Math.min(range.maxRow, MAX_ROWS - 1), minCol: range.minCol, maxCol: Math.min(range.maxCol, MAX_COLS - 1) };
}

function cells(range: A1Range): number {
  return (range.maxRow - range.minRow + 1) * (range.maxCol - range.minCol + 1);
}

// The expectation of a range as rows.
export function expectedMatrix(expected: unknown, range: A1Range): unknown[][] {
  if (!Array.isArray(expected)) return [];
  if (expected.length > 0 && Array.isArray(expected[0])) return expected.map((row) => (Array.isArray(row) ? row : [row]));
  if (range.minCol === range.maxCol) return expected.map((item) => [item]);
  return [expected];
}

function storedValue(record: CellRecordLike | null): unknown {
  return record?.v === undefined || record.v === null ? '' : record.v;
}

const COMPOSITE = new Set(['all', 'any', 'not']);

export function validateCondition(condition: unknown, bridge: ConditionBridge): ConditionResult {
  if (!condition || typeof condition !== 'object' || Array.isArray(condition)) return fail('missing_condition_type');
  const c = condition as Condition;
  const type = typeof c['type'] === 'string' ? c['type'].trim() : '';
  if (!type) return fail('missing_condition_type');
  if (COMPOSITE.has(type)) return composite(type, c, bridge);
  const sheet = sheetOf(c);
  switch (type) {
    case 'cellValue':
    case 'value': {
      if (!('equals' in c)) return fail('missing_expected_value');
      const at = parseA1(c['cell']);
      const expected = c['equals'];
      if (!at) return fail('value_mismatch', null, expected);
      const actual = c['evaluated'] === true ? bridge.value(sheet, at.row, at.col) : storedValue(bridge.cell(sheet, at.row, at.col));
      return equalValue(actual, expected, options(c)) ? pass(actual, expected) : fail('value_mismatch', actual, expected);
    }
    case 'cellResult':
    case 'result':
    case 'formulaResult': {
      if (!('equals' in c) && !('expected' in c)) return fail('missing_expected_result');
      const expected = 'equals' in c ? c['equals'] : c['expected'];
      const at = parseA1(c['cell']);
      if (!at) return fail('result_mismatch', null, expected);
      const actual = bridge.value(sheet, at.row, at.col);
      return equalValue(actual, expected, options(c)) ? pass(actual, expected) : fail('result_mismatch', actual, expected);
    }
    case 'cellFormula':
    case 'formula': {
      const accept = Array.isArray(c['accept']) ? c['accept'] : [c['equals'] ?? c['expected']];
      const formulaOptions = { ignoreAbsoluteMarkers: c['ignoreAbsoluteMarkers'] === true, separatorInsensitive: c['separatorInsensitive'] !== false };
      const accepted = accept.filter((f): f is string => typeof f === 'string' && f.trim() !== '');
      const at = parseA1(c['cell']);
      const record = at ? bridge.cell(sheet, at.row, at.col) : null;
      // Stored formulas may keep the spaces typed before "=".
      const raw = typeof record?.f === 'string' ? record.f.trim() : '';
      const actual = raw === '' ? '' : raw.startsWith('=') ? raw : `=${raw}`;
      const mine = normalizeFormula(actual, formulaOptions);
      const ok = actual !== '' && accepted.some((f) => normalizeFormula(f, formulaOptions) === mine);
      return ok ? pass(actual, accepted) : fail('formula_mismatch', actual, accepted);
    }
    case 'rangeValues': {
      const parsed = parseRange(c['range']);
      const range = parsed ? clampRange(parsed) : null;
      if (!range || cells(range) > MAX_RANGE_CELLS) return fail('invalid_range');
      const matrix = expectedMatrix(c['expected'], range);
      const evaluated = c['evaluated'] !== false;
      const actual: unknown[][] = [];
      let ok = true;
      for (let r = range.minRow; r <= range.maxRow; r++) {
        const row: unknown[] = [];
        for (let col = range.minCol; col <= range.maxCol; col++) {
          const value = evaluated ? bridge.value(sheet, r, col) : storedValue(bridge.cell(sheet, r, col));
          row.push(value);
          const want = matrix[r - range.minRow];
          const i = col - range.minCol;
          if (!want || i >= want.length || !equalValue(value, want[i], options(c))) ok = false;
        }
        actual.push(row);
      }
      return ok ? pass(actual, matrix) : fail('range_mismatch', actual, matrix);
    }
    case 'cellStyle':
    case 'style': {
      const expected = c['style'] ?? c['equals'];
      if (!expected || typeof expected !== 'object' || Array.isArray(expected) || Object.keys(expected).length === 0) return fail('empty_style_condition');
      const at = parseA1(c['cell']);
      const style = at ? (bridge.cell(sheet, at.row, at.col)?.s ?? {}) : {};
      return at && styleMatch(style, expected) ? pass(style, canonicalStyleSpec(expected)) : fail('style_mismatch', style, canonicalStyleSpec(expected));
    }
    case 'selection':
      return selectionCondition(c, bridge);
    default:
      return workbookCondition(type, c, bridge);
  }
}

function composite(type: string, c: Condition, bridge: ConditionBridge): ConditionResult {
  if (type === 'not') {
    const inner = c['condition'];
    const innerType = inner && typeof inner === 'object' ? (inner as Condition)['type'] : undefined;
    if (typeof innerType !== 'string' || innerType.trim() === '') return fail('missing_not_condition');
    const result = validateCondition(inner, bridge);
    return result.ok ? fail('not_failed', result, false) : pass(result, false);
  }
  const list = Array.isArray(c['conditions']) ? c['conditions'] : [];
  if (list.length === 0) return fail(type === 'all' ? 'empty_all_condition' : 'empty_any_condition', []);
  // Every child is evaluated, so the log shows each one's result.
  const results = list.map((child) => validateCondition(child, bridge));
  const ok = type === 'all' ? results.every((r) => r.ok) : results.some((r) => r.ok);
  return ok ? pass(results, true) : fail(type === 'all' ? 'all_failed' : 'any_failed', results, true);
}

function selectionCondition(c: Condition, bridge: ConditionBridge): ConditionResult {
  const hasSheet = typeof c['sheet'] === 'string' && c['sheet'].trim() !== '';
  const hasCell = c['cell'] !== undefined && c['cell'] !== null && c['cell'] !== '';
  const hasRange = c['range'] !== undefined && c['range'] !== null && c['range'] !== '';
  if (!hasSheet && !hasCell && !hasRange) return fail('empty_selection_condition');
  const range = hasRange ? parseRange(c['range']) : null;
  if (hasRange && !range) return fail('invalid_selection_range');
  const cell = hasCell ? parseA1(c['cell']) : null;
  if (hasCell && !cell) return fail('invalid_selection_cell');
  const now = bridge.selection();
  const ok =
    (!hasSheet || String(c['sheet']).trim().toLowerCase() === now.sheetName.toLowerCase()) &&
    (!cell || (cell.row === now.activeCell.row && cell.col === now.activeCell.col)) &&
    (!range ||
      (range.minRow === now.range.minRow && range.maxRow === now.range.maxRow && range.minCol === now.range.minCol && range.maxCol === now.range.maxCol));
  return ok ? pass(now, true) : fail('selection_mismatch', now, true);
}

function workbookCondition(type: string, c: Condition, bridge: ConditionBridge): ConditionResult {
  const o = options(c);
  switch (type) {
    case 'sheetExists': {
      const name = typeof c['sheet'] === 'string' && c['sheet'].trim() ? c['sheet'] : typeof c['name'] === 'string' ? c['name'] : '';
      if (!name.trim()) return fail('missing_sheet_name');
      const exists = safe(() => bridge.sheetNames(), []).some((s) => s.toLowerCase() === name.trim().toLowerCase());
      const wanted = c['exists'] !== false;
      return exists === wanted ? pass(exists, wanted) : fail('sheet_exists_mismatch', exists, wanted);
    }
    case 'sheetCount': {
      const raw = 'equals' in c ? c['equals'] : c['expected'];
      const n = numberOf(raw);
      if (n === null || !Number.isInteger(n) || n < 0) return fail('invalid_sheet_count', null, raw);
      const count = safe(() => bridge.sheetNames(), []).length;
      return count === n ? pass(count, n) : fail('sheet_count_mismatch', count, n);
    }
    case 'chartExists': {
      const wantType = typeof c['chartType'] === 'string' ? c['chartType'].toLowerCase() : '';
      const wantTitle = c['title'];
      const found = safe(() => bridge.charts(sheetOf(c)), []).find(
        (chart) => (!wantType || chart.type.toLowerCase() === wantType) && (wantTitle === undefined || equalValue(chart.title, wantTitle, o)),
      );
      return found ? pass(found, true) : fail('chart_not_found', null, true);
    }
    case 'tableExists': {
      const name = c['name'];
      const found = safe(() => bridge.tables(sheetOf(c)), []).find((table) => name === undefined || name === '' || equalValue(table.name, name, o));
      return found ? pass(found, true) : fail('table_not_found', null, true);
    }
    case 'namedRangeExists': {
      const name = typeof c['name'] === 'string' ? c['name'].trim().toLowerCase() : '';
      const found = name ? safe(() => bridge.namedRanges(), []).find((n) => n.toLowerCase() === name) : undefined;
      return found ? pass({ name: found }, true) : fail('named_range_not_found', null, true);
    }
    default:
      return fail('unsupported_condition_type');
  }
}

// A workbook-level question that fails reads as an empty workbook.
function safe<T>(read: () => T, fallback: T): T {
  try {
    return read();
  } catch {
    return fallback;
  }
}

const CELL_TYPES = new Set(['cellValue', 'value', 'cellResult', 'result', 'formulaResult', 'cellFormula', 'formula', 'cellStyle', 'style', 'selection']);

export interface ConditionArea {
  sheet: string;
  range: A1Range;
}

// The rectangles a condition looks at (ranges stay rectangles, never enumerated).
export function conditionAreas(condition: unknown): ConditionArea[] {
  if (!condition || typeof condition !== 'object' || Array.isArray(condition)) return [];
  const c = condition as Condition;
  const type = typeof c['type'] === 'string' ? c['type'].trim() : '';
  if (type === 'all' || type === 'any') return (Array.isArray(c['conditions']) ? c['conditions'] : []).flatMap(conditionAreas);
  if (type === 'not') return conditionAreas(c['condition']);
  const sheet = typeof c['sheet'] === 'string' ? c['sheet'] : '';
  if (CELL_TYPES.has(type)) {
    const at = parseA1(c['cell']);
    return at ? [{ sheet, range: { minRow: at.row, maxRow: at.row, minCol: at.col, maxCol: at.col } }] : [];
  }
  if (type === 'rangeValues') {
    const parsed = parseRange(c['range']);
    const range = parsed ? clampRange(parsed) : null;
    return range ? [{ sheet, range }] : [];
  }
  return [];
}

export function conditionCells(condition: unknown): { sheet: string; row: number; col: number }[] {
  const out: { sheet: string; row: number; col: number }[] = [];
  for (const area of conditionAreas(condition)) {
    if (cells(area.range) > MAX_RANGE_CELLS) continue;
    for (let row = area.range.minRow; row <= area.range.maxRow; row++)
      for (let col = area.range.minCol; col <= area.range.maxCol; col++) out.push({ sheet: area.sheet, row, col });
  }
  return out;
}

export interface MutationLike {
  sheetName?: unknown;
  activeCell?: { row?: unknown; col?: unknown } | null;
  range?: { minRow?: unknown; maxRow?: unknown; minCol?: unknown; maxCol?: unknown } | null;
}

export function mutationRelevant(condition: unknown, mutation: MutationLike | null | undefined): boolean {
  const areas = conditionAreas(condition);
  if (areas.length === 0) return true;
  const sheetName = typeof mutation?.sheetName === 'string' ? mutation.sheetName.toLowerCase() : '';
  const r = mutation?.range;
  const bounds = r ? [r.minRow, r.maxRow, r.minCol, r.maxCol].map((v) => (typeof v === 'number' && Number.isFinite(v) ? v : null)) : [];
  const changed: A1Range | null =
    bounds.length === 4 && bounds.every((v) => v !== null)
      ? { minRow: bounds[0] as number, maxRow: bounds[1] as number, minCol: bounds[2] as number, maxCol: bounds[3] as number }
      : null;
  const active = mutation?.activeCell;
  return areas.some((area) => {
    if (area.sheet !== '' && area.sheet.toLowerCase() !== sheetName) return false;
    if (changed) return area.range.minRow <= changed.maxRow && changed.minRow <= area.range.maxRow && area.range.minCol <= changed.maxCol && changed.minCol <= area.range.maxCol;
    const row = typeof active?.row === 'number' ? active.row : -1;
    const col = typeof active?.col === 'number' ? active.col : -1;
    return row >= area.range.minRow && row <= area.range.maxRow && col >= area.range.minCol && col <= area.range.maxCol;
  });
}

export { formatA1 };
