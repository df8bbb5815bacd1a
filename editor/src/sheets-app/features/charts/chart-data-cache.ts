// Chart data per chart, read from the core in one call and kept until a change set touches the
// chart's source: its cells, lines of its sheet, its table, or (for calculated sources) any cell.
import { SHEET_PARTS, type ChangeSet, type CoreCommandRunner } from '../../../engine/core-commands';
import type { ChartDataResult } from '../../../engine/commands/chart-data';
import type { JsonRecord, RangeRecord } from '../../../engine/workbook-model';

export interface CachedData {
  data: ChartDataResult | null;
  error: string | null;
  // Grows whenever the data is read again, so painters know to lay the chart out anew.
  version: number;
}

interface Entry extends CachedData {
  key: string;
  sheet: string;
  ranges: RangeRecord[];
  table: boolean;
}

function rangeOf(value: unknown): RangeRecord | null {
  if (typeof value !== 'object' || value === null) return null;
  const r = value as Record<string, unknown>;
  return ['minRow', 'maxRow', 'minCol', 'maxCol'].every((k) => typeof r[k] === 'number') ? (r as unknown as RangeRecord) : null;
}

// What the data of a chart depends on in its record.
export function sourceKey(chart: JsonRecord): string {
  return JSON.stringify([
    chart['sourceSheetId'],
    chart['sourceRange'],
    chart['seriesSourceRefs'],
    chart['firstRowHeaders'],
    chart['firstColLabels'],
    chart['dataOrientation'],
    chart['scatterSwapAxes'],
    chart['type'] === 'scatter',
    chart['sourceTableId'],
  ]);
}

function sourceRanges(chart: JsonRecord): RangeRecord[] {
  const out: RangeRecord[] = [];
  const main = rangeOf(chart['sourceRange']);
  if (main) out.push(main);
  const refs = chart['seriesSourceRefs'];
  if (Array.isArray(refs)) {
    for (const entry of refs) {
      if (typeof entry !== 'object' || entry === null) continue;
      for (const part of Object.values(entry)) {
        const r = rangeOf(typeof part === 'object' && part !== null ? (part as Record<string, unknown>)['range'] : null);
        if (r) out.push(r);
      }
    }
  }
  return out;
}

function overlaps(a: RangeRecord, b: RangeRecord): boolean {
  return a.minRow <= b.maxRow && b.minRow <= a.maxRow && a.minCol <= b.maxCol && b.minCol <= a.maxCol;
}

export class ChartDataCache {
  readonly #runner: () => CoreCommandRunner;
  readonly #entries = new Map<string, Entry>();
  #version = 0;
  // Core reads done, for tests and the benchmark.
  reads = 0;

  constructor(runner: () => CoreCommandRunner) {
    this.#runner = runner;
  }

  get(sheet: string, chart: JsonRecord): CachedData {
    const id = String(chart['id'] ?? '');
    const key = sourceKey(chart);
    const held = this.#entries.get(id);
    if (held && held.key === key) return held;
    this.reads++;
    const answer = this.#runner().run('chartData', { sheet, chart });
    const entry: Entry = {
      key,
      sheet: typeof chart['sourceSheetId'] === 'string' && chart['sourceSheetId'] ? chart['sourceSheetId'] : sheet,
      ranges: sourceRanges(chart),
      table: typeof chart['sourceTableId'] === 'string',
      data: answer.ok ? answer.result : null,
      error: answer.ok ? null : answer.error,
      version: ++this.#version,
    };
    this.#entries.set(id, entry);
    return entry;
  }

  // Reads a draft (the dialog's preview) without keeping it.
  read(sheet: string, chart: unknown): { data: ChartDataResult | null; error: string | null } {
    const answer = this.#runner().run('chartData', { sheet, chart });
    return answer.ok ? { data: answer.result, error: null } : { data: null, error: answer.error };
  }

  clear(): void {
    this.#entries.clear();
  }

  forget(id: string): void {
    this.#entries.delete(id);
  }

  apply(changes: ChangeSet | null): void {
    if (!changes || changes.all || changes.workbook !== 0) {
      this.clear();
      return;
    }
    for (const [id, entry] of this.#entries) {
      const stale =
        changes.lines.some((line) => line.sheet === entry.sheet) ||
        changes.sheets.some((s) => s.sheet === entry.sheet && (s.parts & (SHEET_PARTS.hidden | (entry.table ? SHEET_PARTS.tables : 0))) !== 0) ||
        changes.cells.some((cell) => (entry.data?.formulas ?? true) || (cell.sheet === entry.sheet && entry.ranges.some((r) => overlaps(r, cell.range))));
      if (stale) this.#entries.delete(id);
    }
  }
}
