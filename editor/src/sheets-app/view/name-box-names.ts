// Defined names in the name box: the name shown for the selected range, and the range a typed
// name goes to. Names compare without regard to case; a name scoped to the current sheet wins
// over a workbook name of the same spelling.
import type { RangeRecord } from '../../engine/workbook-model';

export interface RangeName {
  name: string;
  sheetId: string;
  range: RangeRecord;
  sheetScoped: boolean;
}

function isRange(value: unknown): value is RangeRecord {
  return typeof value === 'object' && value !== null && ['minRow', 'maxRow', 'minCol', 'maxCol'].every((k) => typeof Reflect.get(value, k) === 'number');
}

// The names with a range that are visible from the sheet, sheet-scoped ones first.
export function visibleRangeNames(records: readonly Record<string, unknown>[], sheetId: string): RangeName[] {
  const out: RangeName[] = [];
  for (const r of records) {
    if (typeof r['name'] !== 'string' || typeof r['sheetId'] !== 'string' || !isRange(r['range'])) continue;
    const sheetScoped = r['scope'] === 'worksheet';
    if (sheetScoped && r['scopeSheetId'] !== sheetId) continue;
    out.push({ name: r['name'], sheetId: r['sheetId'], range: r['range'], sheetScoped });
  }
  return out.sort((a, b) => Number(b.sheetScoped) - Number(a.sheetScoped));
}

export function nameForRange(names: readonly RangeName[], sheetId: string, range: RangeRecord): string | null {
  const hit = names.find(
    (n) => n.sheetId === sheetId && n.range.minRow === range.minRow && n.range.maxRow === range.maxRow && n.range.minCol === range.minCol && n.range.maxCol === range.maxCol,
  );
  return hit?.name ?? null;
}

export function findRangeName(names: readonly RangeName[], text: string): RangeName | null {
  const key = text.trim().toLowerCase();
  return key === '' ? null : (names.find((n) => n.name.toLowerCase() === key) ?? null);
}

// The names of the current model for one sheet, read again after a change.
export class NameBoxNames {
  #cached: { model: object; revision: number; sheet: string; list: RangeName[] } | null = null;

  list(session: { model: { namedRanges: Record<string, unknown>[] }; revision: number }, sheetId: string): RangeName[] {
    const cached = this.#cached;
    if (cached && cached.model === session.model && cached.revision === session.revision && cached.sheet === sheetId) return cached.list;
    const list = visibleRangeNames(session.model.namedRanges, sheetId);
    this.#cached = { model: session.model, revision: session.revision, sheet: sheetId, list };
    return list;
  }
}
