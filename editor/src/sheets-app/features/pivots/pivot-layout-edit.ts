// Placing fields in the builder's four areas. Rows, Columns and Filters hold a field once and
// exclude each other; Values may hold a field several times.
import type { PivotAggregate, PivotLayout } from '../../../engine/commands/pivots';

export type PivotArea = 'rows' | 'columns' | 'values' | 'filters';
export const AREAS: readonly PivotArea[] = ['filters', 'columns', 'rows', 'values'];
export const AGGREGATES: readonly PivotAggregate[] = ['sum', 'count', 'average', 'min', 'max'];

// What a drag carries: the field, where it comes from and, for a value chip, its aggregate.
export interface FieldDrag {
  kind: 'tavro-pivot-field';
  field: number;
  from: PivotArea | 'list';
  index: number;
  aggregate?: PivotAggregate | undefined;
}

export const DRAG_TYPE = 'application/x-tavro-pivot-field';

// A drag record read back from the data transfer, which any page may fill: checked field by field.
export function readDrag(text: string, fieldCount: number): FieldDrag | null {
  let raw: unknown;
  try {
    raw = JSON.parse(text);
  } catch {
    return null;
  }
  if (!raw || typeof raw !== 'object') return null;
  const r = raw as Record<string, unknown>;
  const field = r['field'];
  const index = r['index'];
  const from = r['from'];
  if (r['kind'] !== 'tavro-pivot-field' || typeof field !== 'number' || !Number.isInteger(field) || field < 0 || field >= fieldCount) return null;
  if (from !== 'list' && !AREAS.includes(from as PivotArea)) return null;
  const aggregate = AGGREGATES.includes(r['aggregate'] as PivotAggregate) ? (r['aggregate'] as PivotAggregate) : undefined;
  return { kind: 'tavro-pivot-field', field, from: from as FieldDrag['from'], index: typeof index === 'number' && Number.isInteger(index) ? index : -1, aggregate };
}

function copy(layout: PivotLayout): PivotLayout {
  return {
    rows: [...layout.rows],
    columns: [...layout.columns],
    values: layout.values.map((v) => ({ ...v })),
    filters: layout.filters.map((f) => ({ ...f, allowed: [...f.allowed] })),
    showGrandTotals: layout.showGrandTotals,
  };
}

const at = (length: number, index: number | undefined): number => (index === undefined || index < 0 || index > length ? length : index);

// Adds the field to the area before `index` (at the end when absent).
export function placeField(layout: PivotLayout, field: number, area: PivotArea, numeric: boolean, index?: number, aggregate?: PivotAggregate | undefined): PivotLayout {
  const next = copy(layout);
  if (area === 'values') {
    next.values.splice(at(next.values.length, index), 0, { field, aggregate: aggregate ?? (numeric ? 'sum' : 'count') });
    return next;
  }
  const was = { rows: next.rows.indexOf(field), columns: next.columns.indexOf(field), filters: next.filters.findIndex((f) => f.field === field) };
  // Inserting before a chip of the same area that comes after the field's old place.
  let target = index;
  if (target !== undefined && target >= 0 && was[area] >= 0 && was[area] < target) target -= 1;
  const previousFilter = next.filters.find((f) => f.field === field);
  next.rows = next.rows.filter((f) => f !== field);
  next.columns = next.columns.filter((f) => f !== field);
  next.filters = next.filters.filter((f) => f.field !== field);
  if (area === 'filters') next.filters.splice(at(next.filters.length, target), 0, { field, allowed: previousFilter && was.filters >= 0 ? previousFilter.allowed : [] });
  else next[area].splice(at(next[area].length, target), 0, field);
  return next;
}

export function removeAt(layout: PivotLayout, area: PivotArea, index: number): PivotLayout {
  const next = copy(layout);
  if (area === 'values') next.values.splice(index, 1);
  else if (area === 'filters') next.filters.splice(index, 1);
  else next[area].splice(index, 1);
  return next;
}

// Moves a chip within its area by one place (-1 up, +1 down).
export function moveWithin(layout: PivotLayout, area: PivotArea, index: number, step: -1 | 1): PivotLayout {
  const next = copy(layout);
  const list: unknown[] = area === 'values' ? next.values : area === 'filters' ? next.filters : next[area];
  const to = index + step;
  if (to < 0 || to >= list.length) return next;
  const [item] = list.splice(index, 1);
  list.splice(to, 0, item);
  return next;
}

// A drop of a dragged field onto an area, before the chip at `index` (-1: at the end). A value
// chip dragged within Values moves; dragged elsewhere it keeps its aggregate in Values only.
export function dropField(layout: PivotLayout, drag: FieldDrag, area: PivotArea, index: number, numeric: boolean): PivotLayout {
  if (drag.from === 'values' && area === 'values') {
    const next = removeAt(layout, 'values', drag.index);
    const target = index >= 0 && drag.index < index ? index - 1 : index;
    return placeField(next, drag.field, 'values', numeric, target, drag.aggregate);
  }
  const base = drag.from === 'values' && drag.index >= 0 ? removeAt(layout, 'values', drag.index) : layout;
  return placeField(base, drag.field, area, numeric, index, area === 'values' ? drag.aggregate : undefined);
}

export function setAggregate(layout: PivotLayout, index: number, aggregate: PivotAggregate): PivotLayout {
  const next = copy(layout);
  const value = next.values[index];
  if (value) value.aggregate = aggregate;
  return next;
}

export function setFilterAllowed(layout: PivotLayout, index: number, allowed: string[]): PivotLayout {
  const next = copy(layout);
  const filter = next.filters[index];
  if (filter) filter.allowed = allowed;
  return next;
}

// A new pivot: the first field in Rows and the first numeric field (else the second) summed;
// a numeric field that holds dates is passed over when another numeric field exists.
export function startingLayout(numeric: readonly boolean[], dates: readonly boolean[] = []): PivotLayout {
  const plain = numeric.findIndex((n, i) => n && !dates[i]);
  const first = plain >= 0 ? plain : numeric.findIndex((n) => n);
  const value = first >= 0 ? first : Math.min(1, numeric.length - 1);
  return { rows: [0], columns: [], values: [{ field: value, aggregate: 'sum' }], filters: [], showGrandTotals: true };
}
