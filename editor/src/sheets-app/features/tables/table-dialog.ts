// Create Table and Edit Table: range, name, style, headers, banded rows, filter buttons, totals.
// The checks run in order and show inside the dialog.
import type { RangeRecord } from '../../../engine/workbook-model';
import { CELL_FLAG } from '../../../engine/viewport';
import { t } from '../../../ui/texts';
import { cellRef, colLetters } from '../../view/formula-refs';
import { parseNameBox } from '../../view/name-box';
import { rangeLabel } from '../../view/selection';
import type { SheetsApp } from '../feature';
import { readRange } from '../lines/range-read';
import { sheetAreas } from '../menus/sheet-areas';
import { checkbox, openSmallDialog, selectInput } from '../menus/small-dialog';
import { growRegion, regionWindow } from '../sort-filter/region';
import type { TableStyle } from './commands';
import { tableProblem, type TableProblem } from './table-checks';

const PROBLEMS: Record<TableProblem, [string, string]> = {
  rows: ['tables.needsRows', 'Select a header and at least one data row.'],
  size: ['tables.tooLarge', 'Tables are limited to 100,000 cells in this version.'],
  name: ['tables.badName', 'Table name must start with a letter or underscore.'],
  duplicate: ['tables.duplicate', 'That table name already exists.'],
  room: ['tables.noRoom', 'There is no room for the table header or totals row.'],
  overlap: ['tables.overlap', 'Tables cannot overlap.'],
  structured: ['tables.structured', 'The table would overlap a merged cell, Pivot Table, sparkline or spilled range.'],
  headerFormula: ['tables.headerFormula', 'Select a header row with values before creating the table.'],
};

export function showTableDialog(app: SheetsApp, tableId: string | null): void {
  const doc = app.doc;
  const model = app.session.model;
  const sel = app.session.selection;
  const sheet = sel.sheetId;
  const existing = tableId ? model.tableById(sheet, tableId) : null;
  let initial: RangeRecord = sel.range;
  if (existing) {
    initial = { ...(existing['range'] as unknown as RangeRecord) };
    if (existing['showTotals'] === true) initial.maxRow -= 1;
  } else if (sel.range.minRow === sel.range.maxRow && sel.range.minCol === sel.range.maxCol) {
    const read = readRange(app, sheet, regionWindow(sel.range, true));
    initial = read ? growRegion(read, sel.range, true) : (model.usedRange(sheet) ?? sel.range);
  }
  const rangeText = doc.createElement('input');
  rangeText.value = rangeLabel(initial, cellRef, colLetters);
  rangeText.disabled = existing !== null;
  const name = doc.createElement('input');
  name.maxLength = 80;
  const tableCount = model.sheetIds().reduce((n, id) => n + (((model.sheetById(id)?.['tables'] as unknown[]) ?? []).length ?? 0), 0);
  name.value = existing ? String(existing['name'] ?? '') : model.uniqueTableName(`Table${tableCount + 1}`);
  const style = selectInput(
    doc,
    [
      ['green', t('tables.green', 'Green')],
      ['blue', t('tables.blue', 'Blue')],
      ['orange', t('tables.orange', 'Orange')],
      ['gray', t('tables.gray', 'Gray')],
    ],
    String(existing?.['style'] ?? 'green'),
  );
  const headers = checkbox(doc, true);
  headers.disabled = existing !== null;
  const banded = checkbox(doc, existing ? existing['bandedRows'] !== false : true);
  const filter = checkbox(doc, existing ? existing['showFilter'] !== false : true);
  const totals = checkbox(doc, existing ? existing['showTotals'] === true : false);
  const dialog = openSmallDialog(
    doc,
    existing ? t('tables.edit', 'Edit Table') : t('tables.create', 'Create Table'),
    () => {
      const parsed = existing ? { range: initial } : parseNameBox(rangeText.value);
      if (!parsed) return t('tables.needsRows', 'Select a header and at least one data row.');
      const range = parsed.range;
      const record = model.sheetById(sheet) ?? {};
      const others = model
        .sheetIds()
        .flatMap((id) => ((model.sheetById(id)?.['tables'] as Record<string, unknown>[] | undefined) ?? []).map((x) => ({ id: String(x['id'] ?? ''), name: String(x['name'] ?? '') })))
        .filter((x) => x.id !== tableId);
      const used = model.usedRange(sheet);
      const header = readRange(app, sheet, { ...range, maxRow: range.minRow });
      const problem = tableProblem(
        { range, name: name.value, hasHeaders: headers.checked, showTotals: totals.checked, editing: existing !== null },
        {
          otherNames: others.map((x) => x.name),
          otherTables: sheetAreas(record, 'tables', 'range').filter((_, i) => String(((record['tables'] as Record<string, unknown>[])[i] ?? {})['id']) !== tableId),
          structured: [...sheetAreas(record, 'merges'), ...sheetAreas(record, 'pivots', 'outputRange')],
          lastUsedRow: used ? used.maxRow : -1,
          headerHasFormula: header ? [...header.flags].some((f) => (f & CELL_FLAG.FORMULA) !== 0) : false,
        },
      );
      if (problem) {
        const [key, fallback] = PROBLEMS[problem];
        return t(key, fallback);
      }
      const common = { sheet, name: name.value.trim(), style: style.value as TableStyle, bandedRows: banded.checked, showFilter: filter.checked, showTotals: totals.checked };
      const answer = existing && tableId
        ? app.session.dispatch({ type: 'editTable', tableId, ...common })
        : app.session.dispatch({ type: 'createTable', range, hasHeaders: headers.checked, ...common });
      if (answer.ok) app.grid?.focus();
      return answer.ok ? null : answer.reason;
    },
    'table-dialog',
  );
  dialog.field(t('sort.range', 'Range'), rangeText);
  dialog.field(t('tables.name', 'Table name'), name);
  dialog.field(t('tables.style', 'Style'), style);
  dialog.field(t('tables.headers', 'My table has headers'), headers);
  dialog.field(t('tables.banded', 'Banded rows'), banded);
  dialog.field(t('tables.filterButtons', 'Filter buttons'), filter);
  dialog.field(t('tables.totals', 'Totals row'), totals);
}
