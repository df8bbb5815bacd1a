// Sparkline values: one viewport read per group over the box holding every item's source,
// kept until a change set touches that box (any cell change when a source is calculated).
import type { ChangeSet } from '../../../engine/core-commands';
import { CELL_FLAG, CELL_KIND, type Viewport, type ViewportRead } from '../../../engine/viewport';
import type { JsonRecord, RangeRecord } from '../../../engine/workbook-model';

export interface SparklineItem {
  row: number;
  col: number;
  sheet: string;
  range: RangeRecord;
}

export interface SparklineGroup {
  id: string;
  record: JsonRecord;
  items: SparklineItem[];
}

interface Held {
  key: string;
  sheet: string;
  box: RangeRecord;
  read: ViewportRead | null;
  formulas: boolean;
}

function rangeOf(v: unknown): RangeRecord | null {
  if (typeof v !== 'object' || v === null) return null;
  const r = v as Record<string, unknown>;
  return ['minRow', 'maxRow', 'minCol', 'maxCol'].every((k) => typeof r[k] === 'number') ? (r as unknown as RangeRecord) : null;
}

export function groupsOf(sheetRecord: JsonRecord | null, sheet: string): SparklineGroup[] {
  const list = sheetRecord?.['sparklines'];
  if (!Array.isArray(list)) return [];
  const out: SparklineGroup[] = [];
  for (const g of list as JsonRecord[]) {
    const items: SparklineItem[] = [];
    for (const item of Array.isArray(g['items']) ? (g['items'] as JsonRecord[]) : []) {
      const loc = item['location'] as JsonRecord | undefined;
      const range = rangeOf(item['sourceRange']);
      if (!loc || !range || typeof loc['row'] !== 'number' || typeof loc['col'] !== 'number') continue;
      items.push({ row: loc['row'], col: loc['col'], sheet: typeof item['sourceSheetId'] === 'string' && item['sourceSheetId'] ? item['sourceSheetId'] : sheet, range });
    }
    out.push({ id: String(g['id']), record: g, items });
  }
  return out;
}

function overlaps(a: RangeRecord, b: RangeRecord): boolean {
  return a.minRow <= b.maxRow && b.minRow <= a.maxRow && a.minCol <= b.maxCol && b.minCol <= a.maxCol;
}

export class SparklineData {
  readonly #viewport: () => Viewport | null;
  readonly #held = new Map<string, Held>();
  reads = 0;

  constructor(viewport: () => Viewport | null) {
    this.#viewport = viewport;
  }

  // Values of every item of the group, in item order; null for blanks and texts.
  values(group: SparklineGroup): (number | null)[][] {
    const bySheet = group.items[0]?.sheet ?? '';
    let box: RangeRecord | null = null;
    for (const item of group.items) {
      if (item.sheet !== bySheet) continue;
      box = box
        ? { minRow: Math.min(box.minRow, item.range.minRow), maxRow: Math.max(box.maxRow, item.range.maxRow), minCol: Math.min(box.minCol, item.range.minCol), maxCol: Math.max(box.maxCol, item.range.maxCol) }
        : { ...item.range };
    }
    if (!box) return group.items.map(() => []);
    const key = `${bySheet}|${JSON.stringify(box)}`;
    let held = this.#held.get(group.id);
    if (!held || held.key !== key) {
      this.reads++;
      const read = this.#viewport()?.read(bySheet, box) ?? null;
      let formulas = false;
      if (read) for (const f of read.flags) if (f & (CELL_FLAG.FORMULA | CELL_FLAG.SPILL_MEMBER)) formulas = true;
      held = { key, sheet: bySheet, box, read, formulas };
      this.#held.set(group.id, held);
    }
    const read = held.read;
    return group.items.map((item) => {
      if (!read || item.sheet !== bySheet) return [];
      const out: (number | null)[] = [];
      for (let r = item.range.minRow; r <= item.range.maxRow; r++) {
        for (let c = item.range.minCol; c <= item.range.maxCol; c++) {
          const i = (r - read.range.minRow) * read.cols + (c - read.range.minCol);
          out.push(read.kinds[i] === CELL_KIND.NUMBER ? (read.numbers[i] ?? null) : null);
        }
      }
      return out;
    });
  }

  clear(): void {
    this.#held.clear();
  }

  apply(changes: ChangeSet | null): void {
    if (!changes || changes.all || changes.workbook !== 0) return this.clear();
    for (const [id, held] of this.#held) {
      const stale =
        changes.lines.some((l) => l.sheet === held.sheet) || changes.cells.some((c) => held.formulas || (c.sheet === held.sheet && overlaps(c.range, held.box)));
      if (stale) this.#held.delete(id);
    }
  }
}
