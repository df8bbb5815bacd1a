// The range of a stored rule record, and what is left of a range around a hole.
import type { JsonRecord, RangeRecord } from '../../engine/workbook-model';

// The record's range when it has four integer bounds, else null.
export function ruleRange(rule: JsonRecord): RangeRecord | null {
  const r = rule['range'];
  if (!r || typeof r !== 'object' || Array.isArray(r)) return null;
  const n = (k: string): number => (typeof r[k] === 'number' ? (r[k] as number) : NaN);
  const range = { minRow: n('minRow'), maxRow: n('maxRow'), minCol: n('minCol'), maxCol: n('maxCol') };
  return Object.values(range).every(Number.isInteger) ? range : null;
}

// What is left of `r` outside `hole`: r itself when they do not meet, else up to four rectangles.
export function cutAround(r: RangeRecord, hole: RangeRecord): RangeRecord[] {
  const cut = { minRow: Math.max(r.minRow, hole.minRow), maxRow: Math.min(r.maxRow, hole.maxRow), minCol: Math.max(r.minCol, hole.minCol), maxCol: Math.min(r.maxCol, hole.maxCol) };
  if (cut.minRow > cut.maxRow || cut.minCol > cut.maxCol) return [r];
  const out: RangeRecord[] = [];
  if (r.minRow < cut.minRow) out.push({ ...r, maxRow: cut.minRow - 1 });
  if (cut.maxRow < r.maxRow) out.push({ ...r, minRow: cut.maxRow + 1 });
  if (r.minCol < cut.minCol) out.push({ minRow: cut.minRow, maxRow: cut.maxRow, minCol: r.minCol, maxCol: cut.minCol - 1 });
  if (cut.maxCol < r.maxCol) out.push({ minRow: cut.minRow, maxRow: cut.maxRow, minCol: cut.maxCol + 1, maxCol: r.maxCol });
  return out;
}
