// Insert ▸ Table and the table commands: create, edit, totals, convert to range; the tables'
// look on the grid and Tab adding a row.
import { t } from '../../../ui/texts';
import type { Feature, SheetsApp } from '../feature';
import { showTableDialog } from './table-dialog';
import { showTableManager } from './table-manager';
import { installTableKeys } from './table-keys';
import { installTableLook } from './table-look';
import './texts';

function activeTable(app: SheetsApp): { id: string; record: Record<string, unknown> } | null {
  const sel = app.session.selection;
  const table = app.session.model.tableAt(sel.sheetId, sel.active.row, sel.active.col);
  return table ? { id: String(table['id'] ?? ''), record: table } : null;
}

function toggleTotals(app: SheetsApp): void {
  const table = activeTable(app);
  if (!table) {
    app.toast(t('tables.noActive', 'The active cell is not in a table.'), 'error');
    return;
  }
  const r = table.record;
  app.dispatch({
    type: 'editTable',
    sheet: app.session.selection.sheetId,
    tableId: table.id,
    name: String(r['name'] ?? ''),
    style: (String(r['style'] ?? 'green') as 'green'),
    bandedRows: r['bandedRows'] !== false,
    showFilter: r['showFilter'] !== false,
    showTotals: r['showTotals'] !== true,
  });
}

export const tablesFeature: Feature = {
  id: 'tables',
  actions: [
    { id: 'insert-table', tab: 'insert', group: 'tables', textKey: 'tables.insert', fallback: 'Table', icon: 'table', run: (app) => showTableDialog(app, activeTable(app)?.id ?? null) },
    { id: 'table-totals', tab: 'insert', group: 'tables', textKey: 'tables.totalsRow', fallback: 'Totals Row', icon: 'sigma', run: toggleTotals, enabled: (app) => activeTable(app) !== null, pressed: (app) => activeTable(app)?.record['showTotals'] === true },
    {
      id: 'table-to-range',
      tab: 'insert',
      group: 'tables',
      textKey: 'tables.toRange',
      fallback: 'Convert to Range',
      icon: 'table-2',
      run: (app) => {
        const table = activeTable(app);
        if (!table) {
          app.toast(t('tables.noActive', 'The active cell is not in a table.'), 'error');
          return;
        }
        app.dispatch({ type: 'convertTableToRange', sheet: app.session.selection.sheetId, tableId: table.id });
      },
      enabled: (app) => activeTable(app) !== null,
    },
    { id: 'table-manager', tab: 'insert', group: 'tables', textKey: 'tables.managerMenu', fallback: 'Table Manager…', icon: 'list', run: showTableManager },
  ],
  install(app) {
    installTableLook(app);
    installTableKeys(app);
  },
};

