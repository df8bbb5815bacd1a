// The table manager: the sheet's tables matching a search over name, range and style, each with
// its calculated-column exceptions and the actions Go To, Edit, Reset exceptions and To Range.
import type { RangeRecord } from '../../../engine/workbook-model';
import { button as kitButton } from '../../../ui/kit/dom';
import { t, tf } from '../../../ui/texts';
import { cellRef, colLetters } from '../../view/formula-refs';
import { cellSelection, rangeLabel } from '../../view/selection';
import type { SheetsApp } from '../feature';
import { openSmallDialog } from '../menus/small-dialog';
import { lastReset } from './commands';
import { showTableDialog } from './table-dialog';

interface Listed {
  id: string;
  name: string;
  range: RangeRecord;
  label: string;
  style: string;
  filter: boolean;
}

export function showTableManager(app: SheetsApp): void {
  const doc = app.doc;
  const sheet = app.session.selection.sheetId;
  const search = doc.createElement('input');
  search.type = 'search';
  search.setAttribute('aria-label', t('filter.search', 'Search'));
  const summary = doc.createElement('p');
  summary.className = 'filter-summary';
  const list = doc.createElement('div');
  list.className = 'table-manager-list';
  const dialog = openSmallDialog(doc, t('tables.manager', 'Table Manager'), () => null, 'table-manager');
  dialog.dialog.cancelButton?.remove();
  const tables = (): Listed[] => {
    const raw: unknown = app.session.model.sheetById(sheet)?.['tables'];
    return (Array.isArray(raw) ? (raw as Record<string, unknown>[]) : []).map((x) => {
      const range = x['range'] as unknown as RangeRecord;
      return {
        id: String(x['id'] ?? ''),
        name: String(x['name'] ?? ''),
        range,
        label: rangeLabel(range, cellRef, colLetters),
        style: String(x['style'] ?? 'green'),
        filter: x['showFilter'] !== false,
      };
    });
  };
  const render = (): void => {
    const all = tables();
    const q = search.value.trim().toLocaleLowerCase();
    const shown = all.filter((x) => !q || [x.name, x.label, x.style].some((f) => f.toLocaleLowerCase().includes(q)));
    summary.textContent = all.length === 0 ? t('tables.none', 'No tables on this sheet.') : tf('tables.showing', { shown: shown.length, total: all.length }, 'Showing {shown} of {total} tables');
    const rows = shown.map((table) => {
      const row = doc.createElement('div');
      row.className = 'tavro-tool-row table-manager-row';
      const name = doc.createElement('strong');
      name.textContent = table.name;
      const exceptions = app.session.model.calculatedColumnExceptionCells(sheet, table.id);
      const details = doc.createElement('span');
      const refs = exceptions.slice(0, 4).map((e) => cellRef(e.row, e.col)).join(', ');
      details.textContent = [
        table.label,
        t(`tables.${table.style}`, table.style),
        table.filter ? '' : t('tables.noFilter', 'no filter'),
        exceptions.length > 0 ? `${tf('tables.exceptions', { count: exceptions.length }, '{count} exceptions')}${refs ? ` (${refs})` : ''}` : '',
      ]
        .filter(Boolean)
        .join(' · ');
      const action = (label: string, run: () => void): HTMLButtonElement => {
        const b = kitButton(doc, label);
        b.addEventListener('click', run);
        return b;
      };
      row.append(
        name,
        details,
        action(t('tables.goTo', 'Go To'), () => {
          app.grid?.select({ ...cellSelection(sheet, table.range.minRow, table.range.minCol), range: { ...table.range } });
          dialog.dialog.close('close');
        }),
        action(t('tables.editMenu', 'Edit'), () => {
          dialog.dialog.close('close');
          showTableDialog(app, table.id);
        }),
        action(t('tables.resetExceptions', 'Reset exceptions'), () => {
          lastReset.cleared = 0;
          const result = app.session.dispatch({ type: 'resetTableExceptions', sheet, tableId: table.id });
          app.toast(tf('tables.resetDone', { count: result.ok ? lastReset.cleared : 0 }, '{count} exceptions reset'), 'info');
          render();
        }),
        action(t('tables.toRange', 'Convert to Range'), () => {
          app.dispatch({ type: 'convertTableToRange', sheet, tableId: table.id });
          render();
        }),
      );
      return row;
    });
    if (all.length > 0 && shown.length === 0) {
      const none = doc.createElement('p');
      none.textContent = t('tables.noMatch', 'No matching tables.');
      rows.push(none);
    }
    list.replaceChildren(...rows);
  };
  dialog.field(t('filter.search', 'Search'), search);
  dialog.body.append(summary, list);
  search.addEventListener('input', render);
  render();
}
