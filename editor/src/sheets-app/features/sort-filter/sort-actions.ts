// Sort A → Z and Z → A on the selection, and the Custom Sort dialog. A selection of one column
// inside a larger block asks whether to expand to the block; a single cell sorts its block.
import type { SortLevel } from '../../../engine/commands/range-commands';
import { cellText } from '../../../engine/viewport';
import type { RangeRecord } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import { cellRef, colLetters } from '../../view/formula-refs';
import { parseNameBox } from '../../view/name-box';
import { rangeLabel } from '../../view/selection';
import type { SheetsApp } from '../feature';
import { readRange } from '../lines/range-read';
import { checkbox, openSmallDialog, selectInput } from '../menus/small-dialog';
import { growRegion, regionWindow } from './region';

export function sortRangeFor(app: SheetsApp, ask: (question: string) => boolean): RangeRecord {
  const sel = app.session.selection;
  const r = sel.range;
  const single = r.minRow === r.maxRow && r.minCol === r.maxCol;
  const oneColumn = r.minCol === r.maxCol && r.maxRow - r.minRow < 100000;
  if (!single && !oneColumn) return r;
  const window = regionWindow(r, single);
  const read = readRange(app, sel.sheetId, window);
  if (!read) return r;
  const region = growRegion(read, r, single);
  if (single) return region;
  if (region.minCol === r.minCol && region.maxCol === r.maxCol) return r;
  return ask(t('sort.expand', 'There is data next to your selection. Expand the selection to sort it too? (Cancel sorts only the selected cells.)')) ? region : r;
}

export function sortSelection(app: SheetsApp, descending: boolean): void {
  const sel = app.session.selection;
  const range = sortRangeFor(app, (q) => app.win.confirm(q));
  const column = sel.active.col >= range.minCol && sel.active.col <= range.maxCol ? sel.active.col : range.minCol;
  const result = app.dispatch({
    type: 'sortCells',
    sheet: sel.sheetId,
    range,
    levels: [{ column, descending }],
    hasHeader: false,
    label: descending ? 'Sort descending' : 'Sort ascending',
  });
  if (result.ok && (range.minRow !== sel.range.minRow || range.maxRow !== sel.range.maxRow || range.minCol !== sel.range.minCol || range.maxCol !== sel.range.maxCol)) {
    app.grid?.select({ ...sel, range }, false);
  }
}

// The texts of a range's first row (column letters where empty), for naming columns in dialogs.
export function headerTexts(app: SheetsApp, sheet: string, range: RangeRecord): string[] {
  const read = readRange(app, sheet, { ...range, maxRow: range.minRow, maxCol: Math.min(range.maxCol, range.minCol + 499) });
  const out: string[] = [];
  for (let col = range.minCol; col <= range.maxCol && col < range.minCol + 500; col++) {
    const text = read ? cellText(read, col - range.minCol).trim() : '';
    out.push(text || colLetters(col));
  }
  return out;
}

export function showCustomSort(app: SheetsApp): void {
  const doc = app.doc;
  const sel = app.session.selection;
  const rangeText = doc.createElement('input');
  rangeText.value = rangeLabel(sortRangeFor(app, () => true), cellRef, colLetters);
  const headers = checkbox(doc, true);
  const orderChoices: [string, string][] = [
    ['asc', t('sort.levelAsc', 'A → Z / Smallest → Largest')],
    ['desc', t('sort.levelDesc', 'Z → A / Largest → Smallest')],
  ];
  const levels = [0, 1, 2].map((i) => ({
    column: selectInput(doc, [], ''),
    order: selectInput(doc, orderChoices, 'asc'),
    optional: i > 0,
  }));
  const refill = (): void => {
    const parsed = parseNameBox(rangeText.value);
    if (!parsed) return;
    const r = parsed.range;
    const names = headers.checked ? headerTexts(app, sel.sheetId, r) : [];
    levels.forEach((level, i) => {
      const keep = level.column.value;
      const options: [string, string][] = level.optional ? [['', t('sort.none', '(none)')]] : [];
      for (let col = r.minCol; col <= r.maxCol && col < r.minCol + 500; col++) options.push([String(col), names[col - r.minCol] ?? colLetters(col)]);
      level.column.replaceChildren(...options.map(([value, label]) => Object.assign(doc.createElement('option'), { value, textContent: label })));
      const first = i === 0 ? String(sel.active.col >= r.minCol && sel.active.col <= r.maxCol ? sel.active.col : r.minCol) : '';
      level.column.value = options.some(([v]) => v === keep) && keep !== '' ? keep : first;
    });
  };
  const dialog = openSmallDialog(
    doc,
    t('sort.custom', 'Custom Sort'),
    () => {
      const parsed = parseNameBox(rangeText.value);
      if (!parsed) return t('grid.invalidName', 'Invalid cell, range, or name.');
      const range = parsed.range;
      const hasHeader = headers.checked;
      if (range.maxRow === range.minRow) return t('sort.needsRows', 'Select at least two rows to sort.');
      const chosen: SortLevel[] = [];
      for (const level of levels) {
        if (level.column.value === '') continue;
        chosen.push({ column: Number(level.column.value), descending: level.order.value === 'desc' });
      }
      if (chosen.length === 0) return t('sort.needsLevel', 'Choose a column to sort by.');
      const answer = app.session.dispatch({ type: 'sortCells', sheet: sel.sheetId, range, levels: chosen, hasHeader, label: 'Custom sort' });
      return answer.ok ? null : answer.reason;
    },
    'sort-dialog',
  );
  dialog.field(t('sort.range', 'Range'), rangeText);
  dialog.field(t('sort.headers', 'My data has headers'), headers);
  const box = doc.createElement('div');
  box.className = 'sort-levels';
  levels.forEach((level, i) => {
    const row = doc.createElement('div');
    row.className = 'tavro-tool-row';
    const label = doc.createElement('span');
    label.textContent = i === 0 ? t('sort.by', 'Sort by') : t('sort.thenBy', 'Then by');
    level.column.setAttribute('aria-label', `${label.textContent} ${i + 1}`);
    level.order.setAttribute('aria-label', `${t('sort.order', 'Order')} ${i + 1}`);
    row.append(label, level.column, level.order);
    box.append(row);
  });
  dialog.body.append(box);
  rangeText.addEventListener('change', refill);
  headers.addEventListener('change', refill);
  refill();
}
