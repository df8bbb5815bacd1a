// AutoSum and the common functions. With one cell: SUM over the filled cells directly above it
// (at most 10,000), or the editor opened on "=SUM()". With one multi-cell range: the function of
// the range written into the cell below its first column. The column above is read in one
// viewport call, never cell by cell.
import { CELL_FLAG, CELL_KIND, type ViewportService } from '../../../engine/viewport';
import { MAX_ROWS, type RangeRecord } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import { cellRef } from '../../view/formula-refs';
import type { SheetsApp } from '../feature';

const MAX_SCAN = 10000;

export const RANGE_FUNCTIONS = new Set([
  'SUM', 'AVERAGE', 'AVG', 'MIN', 'MAX', 'COUNT', 'COUNTA', 'PRODUCT', 'MEDIAN', 'COUNTBLANK', 'SUMPRODUCT',
  'STDEV.S', 'STDEV.P', 'VAR.S', 'VAR.P', 'AVEDEV', 'DEVSQ', 'IRR',
]);

function viewports(app: SheetsApp): ViewportService | null {
  const service: unknown = Reflect.get(app.win, 'TavroViewport');
  return typeof service === 'object' && service !== null ? (service as ViewportService) : null;
}

// Copied out before the read is disposed: its arrays view the core's memory.
function readColumn(app: SheetsApp, sheet: string, range: RangeRecord): { kinds: number[]; flags: number[] } | null {
  const service = viewports(app);
  if (!service) return null;
  const viewport = new service.Viewport(app.session.calcEngine);
  try {
    const read = viewport.read(sheet, range);
    return read ? { kinds: Array.from(read.kinds), flags: Array.from(read.flags) } : null;
  } finally {
    viewport.dispose();
  }
}

// The result cell must be empty: no content, merge or spilled value, and inside the sheet.
function targetRefusal(app: SheetsApp, sheet: string, row: number, col: number): string | null {
  const refused = t('functionDestinationOccupied', 'The result cell below the selection already contains data or belongs to a protected range.');
  if (row >= MAX_ROWS) return refused;
  const cell = app.session.model.getCell(sheet, row, col);
  if (cell && ((cell.v !== undefined && cell.v !== null && cell.v !== '') || cell.f)) return refused;
  const read = readColumn(app, sheet, { minRow: row, maxRow: row, minCol: col, maxCol: col });
  const flags = Number(read?.flags[0] ?? 0);
  if (flags & (CELL_FLAG.MERGE_COVERED | CELL_FLAG.SPILL_MEMBER | CELL_FLAG.MERGE_ANCHOR)) return refused;
  return null;
}

export function insertFunction(app: SheetsApp, name: string): void {
  const selection = app.session.selection;
  const sheet = selection.sheetId;
  const single = selection.range.minRow === selection.range.maxRow && selection.range.minCol === selection.range.maxCol;
  if ((selection.extra?.length ?? 0) > 0) {
    app.toast(t('functionSingleRange', 'Select one range for this function.'), 'error');
    return;
  }
  const label = name === 'SUM' ? t('autoSum', 'AutoSum') : `Insert ${name}`;
  if (!single && RANGE_FUNCTIONS.has(name)) {
    const r = selection.range;
    const row = r.maxRow + 1;
    const refusal = targetRefusal(app, sheet, row, r.minCol);
    if (refusal) {
      app.toast(refusal, 'error');
      return;
    }
    const formula = `=${name}(${cellRef(r.minRow, r.minCol)}:${cellRef(r.maxRow, r.maxCol)})`;
    app.dispatch({ type: 'setCells', sheet, row, col: r.minCol, rows: [[formula]], label });
    return;
  }
  const { row, col } = selection.active;
  if (name === 'SUM' && row > 0) {
    const first = Math.max(0, row - MAX_SCAN);
    const read = readColumn(app, sheet, { minRow: first, maxRow: row - 1, minCol: col, maxCol: col });
    let top = row;
    if (read) {
      for (let i = row - 1 - first; i >= 0 && Number(read.kinds[i]) !== CELL_KIND.BLANK; i -= 1) top = first + i;
    }
    if (top < row) {
      const refusal = targetRefusal(app, sheet, row, col);
      if (refusal) {
        app.toast(refusal, 'error');
        return;
      }
      app.dispatch({ type: 'setCells', sheet, row, col, rows: [[`=SUM(${cellRef(top, col)}:${cellRef(row - 1, col)})`]], label });
      return;
    }
  }
  // Nothing to add up: the editor opens with the caret between the parentheses.
  const grid = app.grid;
  if (!grid) return;
  grid.focus();
  grid.edit.start(`=${name}()`);
  const field = app.doc.activeElement;
  if (field instanceof HTMLTextAreaElement || field instanceof HTMLInputElement) {
    const caret = field.value.length - 1;
    field.setSelectionRange(caret, caret);
  }
}
