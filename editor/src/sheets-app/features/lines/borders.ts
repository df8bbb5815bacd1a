// Border patches: which part of a range gets which side. Each patch is one style call over a
// rectangle, never a call per cell: edges of the range border go to its edge cells, inside
// edges to the cells on either side of each inner line.
import type { RangeRecord } from '../../../engine/workbook-model';

export interface BorderValue {
  color: string;
  width: number;
  style: 'solid' | 'dashed' | 'dotted' | 'double';
}

export const DEFAULT_BORDER: BorderValue = { color: '#69756f', width: 1, style: 'solid' };

export type BorderAction = 'none' | 'all' | 'outside' | 'inside' | 'top' | 'bottom' | 'left' | 'right';

// An edge left out is not touched; null removes it.
export interface BorderEdges {
  top?: BorderValue | null;
  bottom?: BorderValue | null;
  left?: BorderValue | null;
  right?: BorderValue | null;
  insideHorizontal?: BorderValue | null;
  insideVertical?: BorderValue | null;
}

export interface BorderPatch {
  range: RangeRecord;
  patch: Record<string, BorderValue | null>;
}

export function edgesForAction(action: BorderAction, pen: BorderValue = DEFAULT_BORDER): BorderEdges {
  switch (action) {
    case 'none':
      return { top: null, bottom: null, left: null, right: null, insideHorizontal: null, insideVertical: null };
    case 'all':
      return { top: pen, bottom: pen, left: pen, right: pen, insideHorizontal: pen, insideVertical: pen };
    case 'outside':
      return { top: pen, bottom: pen, left: pen, right: pen };
    case 'inside':
      return { insideHorizontal: pen, insideVertical: pen };
    default:
      return { [action]: pen };
  }
}

export function borderPatches(range: RangeRecord, edges: BorderEdges): BorderPatch[] {
  const { minRow, maxRow, minCol, maxCol } = range;
  const out: BorderPatch[] = [];
  const add = (r: RangeRecord, key: string, value: BorderValue | null | undefined): void => {
    if (value === undefined || r.minRow > r.maxRow || r.minCol > r.maxCol) return;
    out.push({ range: r, patch: { [key]: value ? { ...value } : null } });
  };
  add({ minRow, maxRow: minRow, minCol, maxCol }, 'borderTop', edges.top);
  add({ minRow: maxRow, maxRow, minCol, maxCol }, 'borderBottom', edges.bottom);
  add({ minRow, maxRow, minCol, maxCol: minCol }, 'borderLeft', edges.left);
  add({ minRow, maxRow, minCol: maxCol, maxCol }, 'borderRight', edges.right);
  // An inner line is drawn from both sides, so neither cell contradicts the other.
  add({ minRow: minRow + 1, maxRow, minCol, maxCol }, 'borderTop', edges.insideHorizontal);
  add({ minRow, maxRow: maxRow - 1, minCol, maxCol }, 'borderBottom', edges.insideHorizontal);
  add({ minRow, maxRow, minCol: minCol + 1, maxCol }, 'borderLeft', edges.insideVertical);
  add({ minRow, maxRow, minCol, maxCol: maxCol - 1 }, 'borderRight', edges.insideVertical);
  return out;
}

// An older colour-only text reads as a solid 1-px border of that colour.
export function readBorder(value: unknown): BorderValue | null {
  if (typeof value === 'string') return /^#[0-9a-f]{6}$/i.test(value) ? { color: value.toLowerCase(), width: 1, style: 'solid' } : null;
  if (!value || typeof value !== 'object') return null;
  const record = value as Record<string, unknown>;
  const color = typeof record['color'] === 'string' && /^#[0-9a-f]{6}$/i.test(record['color']) ? record['color'].toLowerCase() : DEFAULT_BORDER.color;
  const width = typeof record['width'] === 'number' ? Math.max(1, Math.min(4, Math.round(record['width']))) : 1;
  const style = ['solid', 'dashed', 'dotted', 'double'].includes(String(record['style'])) ? (record['style'] as BorderValue['style']) : 'solid';
  return { color, width, style };
}
