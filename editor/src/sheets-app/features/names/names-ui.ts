// Define Name, the Name Manager and Go To. Names and descriptions come from workbook files, so
// they are shown only as text nodes.
import type { JsonRecord, RangeRecord } from '../../../engine/workbook-model';
import { createDialog, type Dialog } from '../../../ui/kit/dialog';
import { t } from '../../../ui/texts';
import { parseNameBox } from '../../view/name-box';
import { withMerges, type Selection } from '../../view/selection';
import type { SheetsApp } from '../feature';
import { definedNames, refersToText, sortedNames, visibleName, type DefinedName } from './name-lookup';

function field(doc: Document, labelText: string, control: HTMLElement): HTMLElement {
  const label = doc.createElement('label');
  label.className = 'dialog-field';
  const caption = doc.createElement('span');
  caption.textContent = labelText;
  label.append(caption, control);
  return label;
}

function input(doc: Document, name: string, value = ''): HTMLInputElement {
  const element = doc.createElement('input');
  element.name = name;
  element.value = value;
  element.spellcheck = false;
  return element;
}

function errorLine(doc: Document): HTMLElement {
  const line = doc.createElement('p');
  line.className = 'dialog-error';
  line.setAttribute('role', 'alert');
  return line;
}

function sheetName(app: SheetsApp, id: string): string {
  const sheet = app.session.model.sheetById(id);
  return typeof sheet?.['name'] === 'string' ? sheet['name'] : '';
}

function sheetIdByName(app: SheetsApp, name: string): string | null {
  const wanted = name.toLowerCase();
  for (const id of app.session.model.sheetIds()) if (sheetName(app, id).toLowerCase() === wanted) return id;
  return null;
}

// "Refers to": a range on a sheet ("=Sheet1!$A$1:$B$4", "B2:C3") or a formula ("=A1*2").
export function readRefersTo(app: SheetsApp, text: string): { range: RangeRecord; sheetId: string } | { formula: string } | null {
  const trimmed = text.trim();
  const body = trimmed.startsWith('=') ? trimmed.slice(1).trim() : trimmed;
  const bang = body.lastIndexOf('!');
  let sheetId = app.session.selection.sheetId;
  let reference = body;
  if (bang > 0) {
    const rawSheet = body.slice(0, bang);
    const name = rawSheet.startsWith("'") && rawSheet.endsWith("'") ? rawSheet.slice(1, -1).replace(/''/g, "'") : rawSheet;
    const found = sheetIdByName(app, name);
    if (found) {
      sheetId = found;
      reference = body.slice(bang + 1);
    } else reference = '';
  }
  const target = reference ? parseNameBox(reference.replace(/\$/g, '')) : null;
  if (target) return { range: target.range, sheetId };
  if (trimmed.startsWith('=') && body !== '' && trimmed.length <= 32767) return { formula: trimmed };
  return null;
}

export function goToRange(app: SheetsApp, sheetId: string, range: RangeRecord): boolean {
  const sheet = app.session.model.sheetById(sheetId);
  if (!sheet) return false;
  if (sheet['hidden'] === true) {
    app.toast(t('definedNameHidden', 'The named range is on a hidden sheet. Show the sheet before going to the range.'), 'error');
    return false;
  }
  const merges = Array.isArray(sheet['merges']) ? (sheet['merges'] as unknown as RangeRecord[]) : [];
  const active = { row: range.minRow, col: range.minCol };
  const next: Selection = { sheetId, active, range: withMerges(range, merges), anchor: { ...active } };
  if (app.grid && sheetId === app.session.selection.sheetId) app.grid.select(next, true);
  else app.session.select(next);
  app.grid?.scrollCellIntoView(active.row, active.col);
  app.grid?.focus();
  return true;
}

function isValidName(app: SheetsApp, name: string): boolean {
  const models: unknown = Reflect.get(app.win, 'TavroWorkbookModel');
  const check = typeof models === 'object' && models !== null ? Reflect.get(models, 'isValidDefinedName') : null;
  return typeof check === 'function' && (check as (n: string) => boolean)(name) === true;
}

// A new name typed into the name box names the selection.
export function installNameBox(app: SheetsApp): void {
  app.doc.addEventListener(
    'keydown',
    (event) => {
      const box = event.target;
      if (event.key !== 'Enter' || !(box instanceof HTMLInputElement) || !box.classList.contains('name-box')) return;
      // Going to a name is the grid's; a new valid name names the selection, as Define Name would.
      if (parseNameBox(box.value)) return;
      const selection = app.session.selection;
      const typed = box.value.trim();
      if (visibleName(definedNames(app.session.model), typed, selection.sheetId) || !isValidName(app, typed)) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      const result = app.dispatch({ type: 'defineName', entry: { name: typed, sheetId: selection.sheetId, range: { ...selection.range } } });
      if (result.ok) app.grid?.focus();
    },
    true,
  );
}

function selectionLabel(app: SheetsApp): string {
  const selection = app.session.selection;
  return refersToText(app.session.model, {
    id: '',
    name: '',
    sheetId: selection.sheetId,
    scope: 'workbook',
    scopeSheetId: '',
    description: '',
    range: selection.range,
    formula: '',
  });
}

function dialogLabels(): { cancel: string; apply: string; close: string } {
  return { cancel: t('cancel', 'Cancel'), apply: t('ok', 'OK'), close: t('close', 'Close') };
}

// Define Name, or edit `existing`.
export function openDefineName(app: SheetsApp, existing: DefinedName | null = null, onDone: (() => void) | null = null): Dialog {
  const doc = app.doc;
  const nameInput = input(doc, 'name', existing?.name ?? '');
  const scope = doc.createElement('select');
  scope.name = 'scope';
  const workbookOption = doc.createElement('option');
  workbookOption.value = '';
  workbookOption.textContent = t('workbookScope', 'Workbook');
  scope.append(workbookOption);
  for (const id of app.session.model.sheetIds()) {
    const option = doc.createElement('option');
    option.value = id;
    option.textContent = sheetName(app, id);
    scope.append(option);
  }
  scope.value = existing?.scope === 'worksheet' ? existing.scopeSheetId : '';
  const refers = input(doc, 'refersTo', existing ? refersToText(app.session.model, existing) : selectionLabel(app));
  const description = doc.createElement('textarea');
  description.name = 'description';
  description.rows = 2;
  description.maxLength = 255;
  description.value = existing?.description ?? '';
  const error = errorLine(doc);
  const dialog = createDialog({
    document: doc,
    title: existing ? t('editDefinedName', 'Edit Name') : t('defineName', 'Define Name'),
    cardClass: 'names-dialog',
    labels: dialogLabels(),
    initialFocus: nameInput,
    onApply: () => {
      const target = readRefersTo(app, refers.value);
      if (!target) {
        error.textContent = t('invalidName', 'Enter a valid, unique name.');
        return false;
      }
      const entry: JsonRecord = {
        name: nameInput.value.trim(),
        description: description.value.slice(0, 255),
        scope: scope.value ? 'worksheet' : 'workbook',
      };
      if (scope.value) entry['scopeSheetId'] = scope.value;
      if ('formula' in target) {
        entry['formula'] = target.formula;
        entry['sheetId'] = existing?.sheetId ?? app.session.selection.sheetId;
      } else {
        entry['range'] = { ...target.range };
        entry['sheetId'] = target.sheetId;
      }
      const result = existing ? app.session.dispatch({ type: 'editName', id: existing.id, patch: entry }) : app.session.dispatch({ type: 'defineName', entry });
      if (!result.ok) {
        error.textContent = result.reason;
        return false;
      }
      onDone?.();
      return true;
    },
  });
  dialog.body.append(
    field(doc, t('name', 'Name'), nameInput),
    field(doc, t('scope', 'Scope'), scope),
    field(doc, t('refersTo', 'Refers to'), refers),
    field(doc, t('description', 'Description'), description),
    error,
  );
  return dialog;
}

function scopeText(app: SheetsApp, name: DefinedName): string {
  return name.scope === 'worksheet' ? `${t('worksheetScope', 'Worksheet')}: ${sheetName(app, name.scopeSheetId)}` : t('workbookScope', 'Workbook');
}

export function openNameManager(app: SheetsApp): Dialog {
  const doc = app.doc;
  const dialog = createDialog({
    document: doc,
    title: t('nameManager', 'Name Manager'),
    cardClass: 'names-dialog name-manager',
    labels: { ...dialogLabels(), cancel: t('close', 'Close') },
    showApply: false,
  });
  const error = errorLine(doc);
  const list = doc.createElement('div');
  list.className = 'name-manager-list';
  const render = (): void => {
    list.replaceChildren();
    const names = sortedNames(definedNames(app.session.model));
    if (names.length === 0) {
      const empty = doc.createElement('p');
      empty.className = 'name-manager-empty';
      empty.textContent = t('noDefinedNames', 'No defined names.');
      list.append(empty);
      return;
    }
    const table = doc.createElement('table');
    const head = doc.createElement('tr');
    for (const [key, fallback] of [['name', 'Name'], ['refersTo', 'Refers to'], ['scope', 'Scope'], ['description', 'Description'], ['actions', 'Actions']] as const) {
      const th = doc.createElement('th');
      th.scope = 'col';
      th.textContent = t(key, fallback);
      head.append(th);
    }
    const thead = doc.createElement('thead');
    thead.append(head);
    const body = doc.createElement('tbody');
    for (const name of names) {
      const row = doc.createElement('tr');
      row.dataset['nameId'] = name.id;
      for (const text of [name.name, refersToText(app.session.model, name), scopeText(app, name), name.description || '—']) {
        const td = doc.createElement('td');
        td.textContent = text;
        row.append(td);
      }
      const actions = doc.createElement('td');
      const button = (key: string, fallback: string, run: () => void, disabled = false): HTMLButtonElement => {
        const b = doc.createElement('button');
        b.type = 'button';
        b.className = 'tavro-ui-button';
        b.textContent = t(key, fallback);
        b.setAttribute('aria-label', `${t(key, fallback)}: ${name.name}`);
        b.disabled = disabled;
        b.addEventListener('click', run);
        return b;
      };
      actions.append(
        button('goTo', 'Go To', () => {
          if (name.range && goToRange(app, name.sheetId, name.range)) dialog.close('close');
        }, !name.range),
        button('edit', 'Edit', () => {
          openDefineName(app, name, render);
        }),
        button('delete', 'Delete', () => {
          const result = app.session.dispatch({ type: 'deleteName', id: name.id });
          error.textContent = result.ok ? '' : result.reason;
          render();
        }),
      );
      row.append(actions);
      body.append(row);
    }
    table.append(thead, body);
    list.append(table);
  };
  const add = doc.createElement('button');
  add.type = 'button';
  add.className = 'tavro-ui-button';
  add.textContent = t('newName', 'New…');
  add.addEventListener('click', () => openDefineName(app, null, render));
  dialog.body.append(add, list, error);
  render();
  return dialog;
}

export function openGoTo(app: SheetsApp): Dialog {
  const doc = app.doc;
  const reference = input(doc, 'reference');
  const error = errorLine(doc);
  const names = doc.createElement('div');
  names.className = 'go-to-names';
  names.setAttribute('role', 'list');
  const dialog = createDialog({
    document: doc,
    title: t('goTo', 'Go To'),
    cardClass: 'names-dialog',
    labels: dialogLabels(),
    initialFocus: reference,
    onApply: () => {
      const text = reference.value.trim();
      const name = visibleName(definedNames(app.session.model), text, app.session.selection.sheetId);
      if (name?.range) return goToRange(app, name.sheetId, name.range);
      const target = readRefersTo(app, text);
      if (target && 'range' in target) return goToRange(app, target.sheetId, target.range);
      error.textContent = t('grid.invalidName', 'Invalid cell, range, or name.');
      return false;
    },
  });
  for (const name of sortedNames(definedNames(app.session.model))) {
    if (!name.range) continue;
    const b = doc.createElement('button');
    b.type = 'button';
    b.className = 'go-to-name';
    b.setAttribute('role', 'listitem');
    b.textContent = name.name;
    b.addEventListener('click', () => {
      reference.value = name.name;
      reference.focus();
    });
    names.append(b);
  }
  dialog.body.append(field(doc, t('reference', 'Reference'), reference), names, error);
  return dialog;
}
