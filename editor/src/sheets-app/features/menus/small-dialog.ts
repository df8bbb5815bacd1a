// Dialogs of the structural tools, on the kit's modal dialog: a title, fields built by the
// caller, an inline error line and Apply/Cancel. Apply returns an error text to keep the dialog
// open with it, or null to close.
import { createDialog, type Dialog } from '../../../ui/kit/dialog';
import { t } from '../../../ui/texts';

export interface SmallDialog {
  dialog: Dialog;
  body: HTMLElement;
  field(label: string, control: HTMLElement): HTMLLabelElement;
}

export function openSmallDialog(doc: Document, title: string, apply: () => string | null, className = ''): SmallDialog {
  let error: HTMLParagraphElement | null = null;
  const dialog = createDialog({
    document: doc,
    title,
    cardClass: ['tavro-tool-dialog', className].filter(Boolean).join(' '),
    labels: { cancel: t('dialog.cancel', 'Cancel'), apply: t('tools.ok', 'OK'), close: t('dialog.close', 'Close') },
    onApply: () => {
      const reason = apply();
      if (reason === null) return true;
      if (error) error.textContent = reason;
      return false;
    },
  });
  error = doc.createElement('p');
  error.className = 'tavro-tool-error';
  error.setAttribute('role', 'alert');
  dialog.footer.prepend(error);
  return {
    dialog,
    body: dialog.body,
    field(label, control) {
      const wrap = doc.createElement('label');
      wrap.className = 'tavro-tool-field';
      const text = doc.createElement('span');
      text.textContent = label;
      wrap.append(text, control);
      dialog.body.append(wrap);
      return wrap;
    },
  };
}

export function numberInput(doc: Document, value: number, min = 0): HTMLInputElement {
  const input = doc.createElement('input');
  input.type = 'number';
  input.min = String(min);
  input.value = String(value);
  return input;
}

export function selectInput(doc: Document, options: readonly [string, string][], value: string): HTMLSelectElement {
  const select = doc.createElement('select');
  for (const [key, label] of options) {
    const option = doc.createElement('option');
    option.value = key;
    option.textContent = label;
    select.append(option);
  }
  select.value = value;
  return select;
}

export function checkbox(doc: Document, checked: boolean): HTMLInputElement {
  const box = doc.createElement('input');
  box.type = 'checkbox';
  box.checked = checked;
  return box;
}
