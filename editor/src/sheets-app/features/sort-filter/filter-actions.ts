// The Filter command, Clear and Remove Filter, Reapply, the Advanced Filter dialog, and
// re-filtering after edits that touch a filter source.
import type { FilterSource } from '../../../engine/commands/range-commands';
import type { ChangeSet } from '../../../engine/core-commands';
import type { RangeRecord } from '../../../engine/workbook-model';
import { t, textLanguage } from '../../../ui/texts';
import { cellRef, colLetters } from '../../view/formula-refs';
import { parseNameBox } from '../../view/name-box';
import { rangeLabel, rangesMeet } from '../../view/selection';
import type { SheetsApp } from '../feature';
import { readRange } from '../lines/range-read';
import { openSmallDialog, selectInput } from '../menus/small-dialog';
import { hasFilterWork } from './commands';
import { OPERATORS } from './criteria';
import type { FilterPanel } from './filter-panel';
import type { FilterSources } from './sources';
import { growRegion, regionWindow } from './region';
import { headerTexts } from './sort-actions';

function anchorFor(app: SheetsApp, row: number, col: number): { left: number; bottom: number } {
  const grid = app.grid;
  const canvas = grid?.root.querySelector('.grid-cells');
  if (!grid || !canvas) return { left: 100, bottom: 100 };
  const box = canvas.getBoundingClientRect();
  const rect = grid.layout.cellRect(row, col);
  return { left: box.left + rect.x, bottom: box.top + rect.y + rect.h };
}

export function openPanelAt(app: SheetsApp, panel: FilterPanel, sources: FilterSources, tableId: string, column: number): void {
  const source = sources.list().find((s) => s.tableId === tableId);
  if (!source) return;
  panel.open(tableId, column, anchorFor(app, source.range.minRow, column));
}

// Inside a table: its panel; with a sheet filter: its panel; otherwise a new sheet filter on the
// selection (or the block of data around the active cell), then its panel.
export function enableOrOpenFilter(app: SheetsApp, panel: FilterPanel, sources: FilterSources): void {
  const sel = app.session.selection;
  const { row, col } = sel.active;
  const here = sources.at(row, col);
  if (here) {
    openPanelAt(app, panel, sources, here.tableId, col);
    return;
  }
  const sheetFilter = sources.list().find((s) => s.kind === 'autoFilter');
  if (sheetFilter) {
    const column = col >= sheetFilter.range.minCol && col <= sheetFilter.range.maxCol ? col : sheetFilter.range.minCol;
    openPanelAt(app, panel, sources, '', column);
    return;
  }
  const r = sel.range;
  let range: RangeRecord | null = r;
  if (r.minRow === r.maxRow && r.minCol === r.maxCol) {
    const read = readRange(app, sel.sheetId, regionWindow(r, true));
    range = read ? growRegion(read, r, true) : app.session.model.usedRange(sel.sheetId);
  }
  if (!range) return;
  const result = app.dispatch({ type: 'enableFilter', sheet: sel.sheetId, range });
  if (result.ok) openPanelAt(app, panel, sources, '', col >= range.minCol && col <= range.maxCol ? col : range.minCol);
}

export function clearOrRemoveFilter(app: SheetsApp, sources: FilterSources, remove: boolean): void {
  const sheet = app.session.selection.sheetId;
  if (!hasFilterWork(sources.list(), remove)) return;
  app.dispatch({ type: remove ? 'removeFilter' : 'clearFilters', sheet });
}

// Re-filters after a change only when it touched a filter source's cells or the sheet's lines;
// edits elsewhere leave the filters alone. The filtered rows change only when the answer
// differs, so the engine's caches stay.
export function refilterAfter(app: SheetsApp, sources: FilterSources, changes: ChangeSet | null): void {
  const active = app.session.selection.sheetId;
  // The shown sheet, and any other sheet the change wrote (a grouped edit writes several).
  const sheets = new Set([active, ...(changes?.cells.map((c) => c.sheet) ?? [])]);
  for (const sheet of sheets) {
    const list = sheet === active ? sources.list() : otherSources(app, sheet);
    if (list.length === 0) continue;
    const touched =
      !changes ||
      changes.all ||
      changes.lines.some((l) => l.sheet === sheet) ||
      changes.cells.some((c) => c.sheet === sheet && list.some((s) => rangesMeet(s.range, c.range)));
    if (!touched) continue;
    const answer = app.session.runner.run('applyFilters', { sheet, changedRows: changedRowsOf(changes, sheet), locale: textLanguage() });
    if (sheet === active && answer.ok && answer.changes.sheets.length > 0) app.grid?.changed(answer.changes);
  }
}

function otherSources(app: SheetsApp, sheet: string): FilterSource[] {
  const answer = app.session.runner.run('filterSources', { sheet });
  return answer.ok ? answer.result : [];
}

// A plain cell edit names its rows: only they are judged again (the core widens this to every
// row when a criterion looks at the whole column).
function changedRowsOf(changes: ChangeSet | null, sheet: string): RangeRecord | null {
  if (!changes || changes.all || changes.lines.length > 0 || changes.sheets.length > 0) return null;
  let minRow = Infinity;
  let maxRow = -1;
  for (const c of changes.cells) {
    if (c.sheet !== sheet) continue;
    minRow = Math.min(minRow, c.range.minRow);
    maxRow = Math.max(maxRow, c.range.maxRow);
  }
  return maxRow < 0 ? null : { minRow, maxRow, minCol: 0, maxCol: 0 };
}

export function showAdvancedFilter(app: SheetsApp): void {
  const doc = app.doc;
  const sel = app.session.selection;
  const rangeText = doc.createElement('input');
  rangeText.value = rangeLabel(sel.range, cellRef, colLetters);
  const column = selectInput(doc, [], '');
  const opLabels = OPERATORS.map((op) => [op, t(`filter.${op}`, op)] as [string, string]);
  const op1 = selectInput(doc, opLabels, 'equal');
  const value1 = doc.createElement('input');
  const logic = selectInput(
    doc,
    [
      ['', t('filter.single', '(one condition)')],
      ['and', t('filter.and', 'And')],
      ['or', t('filter.or', 'Or')],
    ],
    '',
  );
  const op2 = selectInput(doc, opLabels, 'equal');
  const value2 = doc.createElement('input');
  const refill = (): void => {
    const parsed = parseNameBox(rangeText.value);
    if (!parsed) return;
    const r = parsed.range;
    const names = headerTexts(app, sel.sheetId, r);
    column.replaceChildren(...names.map((text, i) => Object.assign(doc.createElement('option'), { value: String(r.minCol + i), textContent: text })));
    const active = sel.active.col;
    column.value = String(active >= r.minCol && active <= r.maxCol ? active : r.minCol);
  };

  const typed = (text: string): string | number => (text.trim() !== '' && Number.isFinite(Number(text)) ? Number(text) : text);
  const dialog = openSmallDialog(doc, t('filter.advanced', 'Advanced Filter'), () => {
    const parsed = parseNameBox(rangeText.value);
    if (!parsed) return t('grid.invalidName', 'Invalid cell, range, or name.');
    const first = { type: 'condition', operator: op1.value, value: typed(value1.value) };
    const criterion = logic.value
      ? { type: 'compound', logic: logic.value, first, second: { type: 'condition', operator: op2.value, value: typed(value2.value) } }
      : first;
    const answer = app.session.dispatch({ type: 'advancedFilter', sheet: sel.sheetId, range: parsed.range, column: Number(column.value), criterion });
    return answer.ok ? null : answer.reason;
  });
  dialog.field(t('sort.range', 'Range'), rangeText);
  dialog.field(t('filter.column', 'Column'), column);
  dialog.field(t('filter.condition', 'Condition'), op1);
  dialog.field(t('filter.value', 'Value'), value1);
  dialog.field(t('filter.second', 'Second condition'), logic);
  dialog.field(t('filter.condition', 'Condition'), op2);
  dialog.field(t('filter.value', 'Value'), value2);
  rangeText.addEventListener('change', refill);
  refill();
}
