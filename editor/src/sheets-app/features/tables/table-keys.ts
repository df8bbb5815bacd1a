// Tab in the last data cell of a table adds a row (before the totals row when there is one) and
// goes to its first cell, as when filling a form.
import type { RangeRecord } from '../../../engine/workbook-model';
import type { SheetsApp } from '../feature';

function lastDataCell(app: SheetsApp): { tableId: string } | null {
  const sel = app.session.selection;
  const { row, col } = sel.active;
  const table = app.session.model.tableAt(sel.sheetId, row, col);
  const range = table?.['range'] as RangeRecord | undefined;
  if (!table || !range) return null;
  const lastData = table['showTotals'] === true ? range.maxRow - 1 : range.maxRow;
  return row === lastData && col === range.maxCol && lastData > range.minRow ? { tableId: String(table['id'] ?? '') } : null;
}

export function installTableKeys(app: SheetsApp): void {
  const root = app.grid?.root;
  if (!root) return;
  root.addEventListener(
    'keydown',
    (event) => {
      if (event.key !== 'Tab' || event.shiftKey || event.ctrlKey || event.altKey || event.metaKey) return;
      const target = lastDataCell(app);
      if (!target) return;
      const sheet = app.session.selection.sheetId;
      // The grid commits the entry and moves first; then the row is added.
      setTimeout(() => {
        app.dispatch({ type: 'addTableRow', sheet, tableId: target.tableId });
      }, 0);
    },
    true,
  );
}
