// Reading the pivots and pivot controls of a sheet from the model's records.
import type { JsonRecord, RangeRecord, WorkbookModel } from '../../../engine/workbook-model';
import type { PivotFieldFilter, PivotLayout, PivotValueField } from '../../../engine/commands/pivots';

export interface PivotRecord {
  id: string;
  name: string;
  sourceSheetId: string;
  sourceRange: RangeRecord;
  destination: { row: number; col: number };
  layout: PivotLayout;
  outputRange: RangeRecord | null;
}

export interface PivotControlRecord {
  id: string;
  type: 'slicer' | 'timeline';
  pivotIds: string[];
  field: number;
  caption: string;
  level: 'days' | 'months' | 'quarters' | 'years';
  selected: string[];
  start: string;
  end: string;
  anchor: { row: number; col: number; offsetX: number; offsetY: number };
  width: number;
  height: number;
}

const num = (v: unknown, fallback = 0): number => (typeof v === 'number' && Number.isFinite(v) ? v : fallback);
const nums = (v: unknown): number[] => (Array.isArray(v) ? v.filter((x): x is number => typeof x === 'number') : []);
const texts = (v: unknown): string[] => (Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : []);

function rangeOf(v: unknown): RangeRecord | null {
  if (!v || typeof v !== 'object') return null;
  const r = v as JsonRecord;
  return { minRow: num(r['minRow']), maxRow: num(r['maxRow']), minCol: num(r['minCol']), maxCol: num(r['maxCol']) };
}

export function pivotOf(raw: JsonRecord): PivotRecord {
  const dest = (raw['destination'] ?? {}) as JsonRecord;
  const values: PivotValueField[] = Array.isArray(raw['values'])
    ? (raw['values'] as JsonRecord[]).map((v) => ({ field: num(v['field']), aggregate: (String(v['aggregate'] ?? 'sum') as PivotValueField['aggregate']) }))
    : [];
  const filters = Array.isArray(raw['filters'])
    ? (raw['filters'] as JsonRecord[]).map((f): PivotFieldFilter => {
        const filter: PivotFieldFilter = { field: num(f['field']), allowed: texts(f['allowed']) };
        if (typeof f['from'] === 'string') filter.from = f['from'];
        if (typeof f['to'] === 'string') filter.to = f['to'];
        return filter;
      })
    : [];
  return {
    id: String(raw['id'] ?? ''),
    name: String(raw['name'] ?? ''),
    sourceSheetId: String(raw['sourceSheetId'] ?? ''),
    sourceRange: rangeOf(raw['sourceRange']) ?? { minRow: 0, maxRow: 0, minCol: 0, maxCol: 0 },
    destination: { row: num(dest['row']), col: num(dest['col']) },
    layout: { rows: nums(raw['rows']), columns: nums(raw['columns']), values, filters, showGrandTotals: raw['showGrandTotals'] !== false },
    outputRange: rangeOf(raw['outputRange']),
  };
}

export function controlOf(raw: JsonRecord): PivotControlRecord {
  const anchor = (raw['anchor'] ?? {}) as JsonRecord;
  const level = String(raw['level'] ?? 'months');
  return {
    id: String(raw['id'] ?? ''),
    type: raw['type'] === 'timeline' ? 'timeline' : 'slicer',
    pivotIds: texts(raw['pivotIds']),
    field: num(raw['field']),
    caption: String(raw['caption'] ?? ''),
    level: (['days', 'months', 'quarters', 'years'].includes(level) ? level : 'months') as PivotControlRecord['level'],
    selected: texts(raw['selected']),
    start: String(raw['start'] ?? ''),
    end: String(raw['end'] ?? ''),
    anchor: { row: num(anchor['row']), col: num(anchor['col']), offsetX: num(anchor['offsetX']), offsetY: num(anchor['offsetY']) },
    width: num(raw['width'], 190),
    height: num(raw['height'], 240),
  };
}

export function sheetPivots(model: WorkbookModel, sheet: string): PivotRecord[] {
  const list = model.sheetById(sheet)?.['pivots'];
  return Array.isArray(list) ? (list as JsonRecord[]).map(pivotOf) : [];
}

export function sheetControls(model: WorkbookModel, sheet: string): PivotControlRecord[] {
  const list = model.sheetById(sheet)?.['pivotControls'];
  return Array.isArray(list) ? (list as JsonRecord[]).map(controlOf) : [];
}

const inside = (r: RangeRecord, row: number, col: number): boolean => row >= r.minRow && row <= r.maxRow && col >= r.minCol && col <= r.maxCol;

// The pivot whose output holds the cell, if any.
export function pivotAt(model: WorkbookModel, sheet: string, row: number, col: number): PivotRecord | null {
  return sheetPivots(model, sheet).find((p) => p.outputRange && inside(p.outputRange, row, col)) ?? null;
}

// The pivot at the cell, else the sheet's first.
export function pivotAtOrFirst(model: WorkbookModel, sheet: string, row: number, col: number): PivotRecord | null {
  return pivotAt(model, sheet, row, col) ?? sheetPivots(model, sheet)[0] ?? null;
}

export function sameSource(a: PivotRecord, b: PivotRecord): boolean {
  const r = a.sourceRange;
  const s = b.sourceRange;
  return a.sourceSheetId === b.sourceSheetId && r.minRow === s.minRow && r.maxRow === s.maxRow && r.minCol === s.minCol && r.maxCol === s.maxCol;
}
