// Protect Sheet and Unprotect Sheet. Protection keeps a sheet from accidental changes; it is
// no security boundary (anyone holding the file can remove it), and the dialog says so.
import type { JsonRecord } from '../../../engine/workbook-model';
import { createDialog, type Dialog } from '../../../ui/kit/dialog';
import { checkSheetPassword, hashSheetPassword, needsPassword, type StoredPassword } from '../../../ui/kit/protection-password';
import { t } from '../../../ui/texts';
import type { SheetsApp } from '../feature';

export const ALLOWED_ACTIONS: readonly (readonly [string, string, string])[] = [
  ['formatCells', 'formatCells', 'Format cells'],
  ['formatColumns', 'formatColumns', 'Format columns'],
  ['formatRows', 'formatRows', 'Format rows'],
  ['insertColumns', 'insertColumns', 'Insert columns'],
  ['insertRows', 'insertRows', 'Insert rows'],
  ['deleteColumns', 'deleteColumns', 'Delete columns'],
  ['deleteRows', 'deleteRows', 'Delete rows'],
  ['sort', 'sort', 'Sort'],
  ['filter', 'filter', 'Filter'],
  ['editObjects', 'editObjects', 'Edit objects'],
];

function sheetRecord(app: SheetsApp): Record<string, unknown> | null {
  return app.session.model.sheetById(app.session.selection.sheetId) as Record<string, unknown> | null;
}

export function sheetIsProtected(app: SheetsApp): boolean {
  return sheetRecord(app)?.['protected'] === true;
}

function protectionOf(app: SheetsApp): JsonRecord {
  const p = sheetRecord(app)?.['protection'];
  return typeof p === 'object' && p !== null && !Array.isArray(p) ? (p as JsonRecord) : {};
}

function passwordField(doc: Document, labelText: string, name: string): { label: HTMLLabelElement; input: HTMLInputElement } {
  const label = doc.createElement('label');
  label.className = 'dialog-field';
  const caption = doc.createElement('span');
  caption.textContent = labelText;
  const input = doc.createElement('input');
  input.type = 'password';
  input.name = name;
  input.autocomplete = 'new-password';
  label.append(caption, input);
  return { label, input };
}

function errorLine(doc: Document): HTMLElement {
  const line = doc.createElement('p');
  line.className = 'dialog-error';
  line.setAttribute('role', 'alert');
  return line;
}

function protectionDialog(app: SheetsApp, title: string, initialFocus: HTMLElement, onApply: () => Promise<boolean>): Dialog {
  return createDialog({
    document: app.doc,
    title,
    cardClass: 'protection-dialog',
    labels: { cancel: t('cancel', 'Cancel'), apply: t('ok', 'OK'), close: t('close', 'Close') },
    initialFocus,
    onApply,
  });
}

export function openProtectSheet(app: SheetsApp): Dialog {
  const doc = app.doc;
  const sheet = app.session.selection.sheetId;
  const password = passwordField(doc, t('newPasswordOptional', 'Password (optional)'), 'password');
  const confirm = passwordField(doc, t('confirmPassword', 'Confirm password'), 'confirm');
  const note = doc.createElement('p');
  note.className = 'dialog-note';
  note.textContent = t('protectionNote', 'Protection guards against accidental changes. It is not a security measure: anyone with the file can remove it.');
  const allowHeading = doc.createElement('p');
  allowHeading.className = 'dialog-section';
  allowHeading.textContent = t('protectionAllow', 'Allow all users of this sheet to:');
  const allowList = doc.createElement('div');
  allowList.className = 'protection-allow';
  const previous = protectionOf(app)['allow'];
  const boxes = new Map<string, HTMLInputElement>();
  for (const [action, key, fallback] of ALLOWED_ACTIONS) {
    const label = doc.createElement('label');
    const box = doc.createElement('input');
    box.type = 'checkbox';
    box.name = action;
    box.checked = typeof previous === 'object' && previous !== null && (previous as Record<string, unknown>)[action] === true;
    const text = doc.createElement('span');
    text.textContent = t(key, fallback);
    label.append(box, text);
    allowList.append(label);
    boxes.set(action, box);
  }
  const error = errorLine(doc);
  const dialog = protectionDialog(app, t('protectionSettings', 'Protect Sheet'), password.input, async () => {
    if (password.input.value !== confirm.input.value) {
      error.textContent = t('passwordsDoNotMatch', 'The passwords do not match.');
      return false;
    }
    let stored: StoredPassword;
    try {
      stored = await hashSheetPassword(password.input.value);
    } catch {
      error.textContent = t('sheetPasswordUnavailable', 'Password protection is unavailable in this session.');
      return false;
    }
    const allow: JsonRecord = {};
    for (const [action, box] of boxes) allow[action] = box.checked;
    const protection: JsonRecord = { allow, ...(stored as JsonRecord) };
    const result = app.dispatch({ type: 'setSheetProtection', sheet, protect: true, protection });
    if (result.ok) app.grid?.focus();
    return result.ok;
  });
  dialog.body.append(note, password.label, confirm.label, allowHeading, allowList, error);
  return dialog;
}

export async function unprotectSheet(app: SheetsApp): Promise<void> {
  const sheet = app.session.selection.sheetId;
  const stored = protectionOf(app) as StoredPassword;
  if (!needsPassword(stored)) {
    app.dispatch({ type: 'setSheetProtection', sheet, protect: false, protection: null });
    return;
  }
  if ((await checkSheetPassword('', stored)) === 'advanced') {
    app.toast(t('advancedProtection', 'Remove advanced Excel protection in Excel.'), 'error');
    return;
  }
  const doc = app.doc;
  const password = passwordField(doc, t('password', 'Password'), 'password');
  password.input.autocomplete = 'current-password';
  const error = errorLine(doc);
  const dialog = protectionDialog(app, t('unprotectSheet', 'Unprotect Sheet'), password.input, async () => {
    const verdict = await checkSheetPassword(password.input.value, stored);
    if (verdict !== 'match') {
      error.textContent = t('incorrectPassword', 'Incorrect password.');
      password.input.select();
      return false;
    }
    const result = app.dispatch({ type: 'setSheetProtection', sheet, protect: false, protection: null });
    if (result.ok) app.grid?.focus();
    return result.ok;
  });
  const prompt = doc.createElement('p');
  prompt.textContent = t('passwordRequired', 'Enter the sheet protection password');
  dialog.body.append(prompt, password.label, error);
}
