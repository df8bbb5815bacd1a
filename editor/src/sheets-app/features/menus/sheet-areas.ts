// Rectangles a sheet's summary lists: merges, tables, Pivot Table outputs. Refusals over
// structured ranges read them from here.
import type { RangeRecord } from '../../../engine/workbook-model';

// The ranges of a list in the sheet record: the items themselves, or one field of each.
export function sheetAreas(sheet: Record<string, unknown> | null, key: string, field: string | null = null): RangeRecord[] {
  const list = sheet?.[key];
  if (!Array.isArray(list)) return [];
  const out: RangeRecord[] = [];
  for (const item of list as unknown[]) {
    const value = field ? (item as Record<string, unknown> | null)?.[field] : item;
    if (value && typeof value === 'object' && typeof (value as RangeRecord).minRow === 'number') out.push(value as RangeRecord);
  }
  return out;
}
