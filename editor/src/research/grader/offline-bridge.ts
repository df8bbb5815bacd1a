// The grader's bridge over a stored workbook document. Saved workbooks hold no results for
// formula cells, so a value lookup computed by the engine can stand in for the stored `v`.
import type { CellRecordLike, SelectionLike } from '../../activity/validation/conditions';
import type { GraderBridge, Rec } from './types';

const isRecord = (value: unknown): value is Rec => typeof value === 'object' && value !== null && !Array.isArray(value);

export type ComputedValues = (sheetIndex: number, row: number, col: number) => unknown;

interface SheetCells {
  name: string;
  cells: Map<number, CellRecordLike>;
}

const key = (row: number, col: number) => row * 16384 + col;

function indexSheets(doc: unknown): SheetCells[] {
  const sheets = isRecord(doc) && Array.isArray(doc['sheets']) ? doc['sheets'] : [];
  return sheets.map((sheet, i) => {
    const s = isRecord(sheet) ? sheet : {};
    const cells = new Map<number, CellRecordLike>();
    for (const triple of Array.isArray(s['cells']) ? s['cells'] : []) {
      if (!Array.isArray(triple)) continue;
      const [row, col, record] = triple as unknown[];
      if (Number.isInteger(row) && Number.isInteger(col) && isRecord(record)) cells.set(key(row as number, col as number), record as CellRecordLike);
    }
    return { name: typeof s['name'] === 'string' ? s['name'] : `Sheet${i + 1}`, cells };
  });
}

export function createOfflineBridge(doc: unknown, computed: ComputedValues | null = null): GraderBridge {
  const sheets = indexSheets(doc);
  const sheetIndex = (name: string | null): number => {
    if (name !== null) {
      const wanted = name.toLocaleLowerCase();
      const found = sheets.findIndex((s) => s.name.toLocaleLowerCase() === wanted);
      if (found >= 0) return found;
    }
    return sheets.length > 0 ? 0 : -1;
  };
  const cell = (name: string | null, row: number, col: number): CellRecordLike | null => {
    const i = sheetIndex(name);
    return i < 0 ? null : sheets[i]?.cells.get(key(row, col)) ?? null;
  };
  const emptySelection: SelectionLike = {
    range: { minRow: 0, maxRow: 0, minCol: 0, maxCol: 0 },
    activeCell: { row: 0, col: 0 },
    sheetName: sheets[0]?.name ?? '',
  };
  return {
    cell,
    value(name, row, col) {
      const i = sheetIndex(name);
      if (i < 0) return '';
      if (computed) {
        const v = computed(i, row, col);
        return v === null || v === undefined ? '' : v;
      }
      const v = cell(name, row, col)?.v;
      return v === null || v === undefined ? '' : v;
    },
    workbook: () => doc,
    selection: () => emptySelection,
    activeSheetName: sheets[0]?.name ?? '',
    sheetNames: () => sheets.map((s) => s.name),
    charts: () => [],
    tables: () => [],
    namedRanges: () => [],
  };
}
