// The Custom Lists dialog (built-in lists read-only, the user's lists editable, stored per
// machine) and the Fill Series dialog (a stepped series over the selection).
import type { CustomFillList, DateUnit, StepKind } from '../../../engine/commands/range-edits';
import { createDialog } from '../../../ui/kit/dialog';
import { button, el } from '../../../ui/kit/dom';
import { t } from '../../../ui/texts';
import type { SheetsApp } from '../feature';
import { listName, loadLists, normalizeEntries, saveLists, type StoredList } from './custom-lists';

export function builtInLists(app: SheetsApp): StoredList[] {
  const answer = app.session.runner.run('builtInFillLists', {});
  if (!answer.ok) return [];
  return answer.result.map((list, i) => ({ ...list, id: `builtin:${i}`, builtin: true }));
}

// The user's lists in stored order, for the fill.
export function userFillLists(app: SheetsApp): CustomFillList[] {
  return loadLists(app.storage).map(({ name, entries }) => ({ name, entries }));
}

export function openCustomLists(app: SheetsApp): void {
  const doc = app.doc;
  const builtIns = builtInLists(app);
  let users = loadLists(app.storage);
  const select = el(doc, 'select', { className: 'custom-lists-select', attrs: { size: 10, 'aria-label': t('fill.availableLists', 'Lists') } });
  const entries = el(doc, 'textarea', { className: 'custom-lists-entries', attrs: { rows: 10, 'aria-label': t('fill.listEntries', 'List entries') } });
  const status = el(doc, 'p', { className: 'custom-lists-status', attrs: { role: 'status' } });
  let editing: number | null = null; // index into users, null for a new list

  const render = (selectId: string | null): void => {
    select.replaceChildren();
    const newOption = el(doc, 'option', { text: t('fill.newListOption', 'New list'), attrs: { value: 'new' } });
    select.append(newOption);
    for (const list of [...users, ...builtIns]) select.append(el(doc, 'option', { text: list.name, attrs: { value: list.id } }));
    select.value = selectId ?? users[0]?.id ?? 'new';
    show();
  };
  const show = (): void => {
    const id = select.value;
    const list = [...users, ...builtIns].find((l) => l.id === id);
    editing = list && !list.builtin ? users.indexOf(list) : null;
    entries.value = list ? list.entries.join('\n') : '';
    entries.readOnly = list?.builtin === true;
    saveButton.disabled = list?.builtin === true;
    deleteButton.disabled = !list || list.builtin;
  };
  const store = (): boolean => {
    const ok = saveLists(app.storage, users);
    users = loadLists(app.storage);
    return ok;
  };
  const error = (text: string): void => {
    status.textContent = text;
    status.dataset['kind'] = 'error';
  };
  const info = (text: string): void => {
    status.textContent = text;
    status.dataset['kind'] = 'info';
  };

  const newButton = button(doc, t('fill.newList', 'New'));
  const saveButton = button(doc, t('fill.saveList', 'Save'));
  const deleteButton = button(doc, t('fill.deleteList', 'Delete'));
  const importButton = button(doc, t('fill.importSelection', 'Import from selection'));
  newButton.addEventListener('click', () => {
    select.value = 'new';
    show();
    entries.focus();
  });
  saveButton.addEventListener('click', () => {
    const cleaned = normalizeEntries(entries.value.split(/\r\n|\r|\n/));
    if (!cleaned) return error(t('fill.badEntries', 'Enter 2–100 unique items, one per line.'));
    const list = { id: '', name: listName(cleaned), entries: cleaned, builtin: false };
    const at = editing;
    if (at !== null) users[at] = list;
    else users.push(list);
    if (!store()) return error(t('fill.storeFailed', 'The lists could not be stored on this computer.'));
    render(users[at ?? users.length - 1]?.id ?? null);
    info(t('fill.listSaved', 'List saved.'));
  });
  deleteButton.addEventListener('click', () => {
    if (editing === null) return;
    users.splice(editing, 1);
    store();
    render(null);
  });
  importButton.addEventListener('click', () => {
    const entriesFrom = importedEntries(app);
    if (!entriesFrom) return error(t('fill.badImport', 'Select 2–100 nonempty cells in a single row or column.'));
    select.value = 'new';
    show();
    entries.value = entriesFrom.join('\n');
  });
  select.addEventListener('change', show);

  const dialog = createDialog({
    document: doc,
    title: t('fill.customLists', 'Custom Lists'),
    cardClass: 'custom-lists-dialog',
    showApply: false,
    labels: { cancel: t('dialog.close', 'Close'), close: t('dialog.close', 'Close') },
  });
  const side = el(doc, 'div', { className: 'custom-lists-side' }, [
    select,
    el(doc, 'p', { className: 'custom-lists-hint', text: t('fill.builtinHint', 'Built-in lists cannot be changed.') }),
  ]);
  const main = el(doc, 'div', { className: 'custom-lists-main' }, [entries, el(doc, 'div', { className: 'custom-lists-buttons' }, [newButton, saveButton, deleteButton, importButton])]);
  dialog.body.append(el(doc, 'div', { className: 'custom-lists-columns' }, [side, main]), status);
  render(null);
}

// The selection's texts for a new list: one range, one row or column, 2 to 100 non-empty cells
// without formulas.
function importedEntries(app: SheetsApp): string[] | null {
  const { selection, model } = app.session;
  if (selection.extra?.length) return null;
  const r = selection.range;
  const rows = r.maxRow - r.minRow + 1;
  const cols = r.maxCol - r.minCol + 1;
  if ((rows !== 1 && cols !== 1) || rows * cols < 2 || rows * cols > 100) return null;
  const out: string[] = [];
  for (let row = r.minRow; row <= r.maxRow; row++) {
    for (let col = r.minCol; col <= r.maxCol; col++) {
      const cell = model.getCell(selection.sheetId, row, col);
      if (!cell || cell.f !== undefined || cell.v === undefined || cell.v === null || cell.v === '') return null;
      out.push(String(cell.v));
    }
  }
  return normalizeEntries(out);
}

export function openFillSeries(app: SheetsApp): void {
  const doc = app.doc;
  const selection = app.session.selection;
  const range = selection.range;
  const wide = range.maxCol - range.minCol > range.maxRow - range.minRow;
  const radio = (name: string, value: string, text: string, checked: boolean): HTMLLabelElement => {
    const input = el(doc, 'input', { attrs: { type: 'radio', name, value } });
    input.checked = checked;
    return el(doc, 'label', { className: 'paste-special-choice' }, [input, text]);
  };
  const group = (legend: string, items: HTMLElement[]): HTMLFieldSetElement =>
    el(doc, 'fieldset', { className: 'paste-special-group' }, [el(doc, 'legend', { text: legend }), ...items]);
  const along = group(t('fill.seriesIn', 'Series in'), [radio('fill-along', 'rows', t('fill.rows', 'Rows'), wide), radio('fill-along', 'cols', t('fill.columns', 'Columns'), !wide)]);
  const kinds = group(t('fill.type', 'Type'), [
    radio('fill-kind', 'linear', t('fill.linear', 'Linear'), true),
    radio('fill-kind', 'growth', t('fill.growth', 'Growth'), false),
    radio('fill-kind', 'date', t('fill.date', 'Date'), false),
  ]);
  const units = group(t('fill.dateUnit', 'Date unit'), [
    radio('fill-unit', 'day', t('fill.day', 'Day'), true),
    radio('fill-unit', 'weekday', t('fill.weekday', 'Weekday'), false),
    radio('fill-unit', 'month', t('fill.month', 'Month'), false),
    radio('fill-unit', 'year', t('fill.year', 'Year'), false),
  ]);
  const step = el(doc, 'input', { attrs: { type: 'text', inputmode: 'decimal', value: '1', 'aria-label': t('fill.step', 'Step value') } });
  const stop = el(doc, 'input', { attrs: { type: 'text', inputmode: 'decimal', value: '', 'aria-label': t('fill.stop', 'Stop value') } });
  const field = (text: string, input: HTMLInputElement): HTMLLabelElement => el(doc, 'label', { className: 'dialog-field' }, [el(doc, 'span', { text }), input]);
  const status = el(doc, 'p', { className: 'custom-lists-status', attrs: { role: 'status' } });
  const checked = (name: string): string => doc.querySelector<HTMLInputElement>(`input[name="${name}"]:checked`)?.value ?? '';
  const dialog = createDialog({
    document: doc,
    title: t('fill.series', 'Series'),
    cardClass: 'fill-series-dialog',
    labels: { apply: t('fill.ok', 'OK'), cancel: t('dialog.cancel', 'Cancel'), close: t('dialog.close', 'Close') },
    onApply: () => {
      const stepValue = Number(step.value.trim());
      const stopText = stop.value.trim();
      const stopValue = stopText === '' ? null : Number(stopText);
      if (!Number.isFinite(stepValue) || (stopValue !== null && !Number.isFinite(stopValue))) {
        status.textContent = t('fill.badStep', 'Enter a number for the step and the stop value.');
        return false;
      }
      return app.dispatch({
        type: 'fillSteps',
        sheet: selection.sheetId,
        range,
        byRows: checked('fill-along') === 'rows',
        kind: (checked('fill-kind') || 'linear') as StepKind,
        unit: (checked('fill-unit') || 'day') as DateUnit,
        step: stepValue,
        stop: stopValue,
      }).ok;
    },
  });
  dialog.body.append(
    el(doc, 'div', { className: 'paste-special-columns' }, [along, kinds, units]),
    field(t('fill.step', 'Step value'), step),
    field(t('fill.stop', 'Stop value'), stop),
    status,
  );
}
