// The "+" / "−" boxes of row and column groups in the headers: where they are, painting them
// and finding the one under the pointer. A box sits at its group's first line.
import type { GridLayout } from './layout';
import type { GridTheme } from './theme';

export interface LineGroup {
  id: string;
  start: number;
  end: number;
  collapsed: boolean;
}

export interface GroupBox {
  id: string;
  collapsed: boolean;
  x: number;
  y: number;
}

export const GROUP_BOX = 12;

function asGroup(value: unknown): LineGroup | null {
  if (typeof value !== 'object' || value === null) return null;
  const id = Reflect.get(value, 'id');
  const start = Reflect.get(value, 'start');
  const end = Reflect.get(value, 'end');
  if (typeof id !== 'string' || typeof start !== 'number' || typeof end !== 'number') return null;
  return { id, start, end, collapsed: Reflect.get(value, 'collapsed') === true };
}

export function readGroups(value: unknown): LineGroup[] {
  return Array.isArray(value) ? value.map(asGroup).filter((g): g is LineGroup => g !== null) : [];
}

// Boxes of the groups whose first line shows along a header of the given length.
export function groupBoxes(groups: readonly LineGroup[], axis: 'row' | 'col', layout: GridLayout, length: number): GroupBox[] {
  const out: GroupBox[] = [];
  for (const g of groups) {
    const at = axis === 'col' ? layout.x(g.start) : layout.y(g.start);
    // A scrolled line under the frozen strip is not shown.
    const frozen = axis === 'col' ? layout.freezeCols : layout.freezeRows;
    const frozenSize = axis === 'col' ? layout.frozenWidth : layout.frozenHeight;
    if (g.start >= frozen && at < frozenSize) continue;
    if (at + 3 > length) continue;
    out.push(axis === 'col' ? { id: g.id, collapsed: g.collapsed, x: at + 3, y: 3 } : { id: g.id, collapsed: g.collapsed, x: 3, y: at + 3 });
  }
  return out;
}

export function groupBoxAt(boxes: readonly GroupBox[], x: number, y: number): GroupBox | null {
  return boxes.find((b) => x >= b.x && x <= b.x + GROUP_BOX && y >= b.y && y <= b.y + GROUP_BOX) ?? null;
}

export function paintGroupBoxes(ctx: CanvasRenderingContext2D, boxes: readonly GroupBox[], theme: GridTheme): void {
  if (boxes.length === 0) return;
  ctx.save();
  ctx.font = '11px Inter, Segoe UI, Arial, sans-serif';
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.lineWidth = 1;
  for (const b of boxes) {
    ctx.fillStyle = theme.panel;
    ctx.fillRect(b.x, b.y, GROUP_BOX, GROUP_BOX);
    ctx.strokeStyle = theme.lineStrong;
    ctx.strokeRect(Math.floor(b.x) + 0.5, Math.floor(b.y) + 0.5, GROUP_BOX - 1, GROUP_BOX - 1);
    ctx.fillStyle = theme.text;
    ctx.fillText(b.collapsed ? '+' : '−', b.x + GROUP_BOX / 2, b.y + GROUP_BOX / 2 + 0.5);
  }
  ctx.restore();
}
