// Small form pieces the what-if dialogs share: labelled inputs, a status line, a checkbox.
import { t } from '../../../ui/texts';

export function field(doc: Document, parent: HTMLElement, label: string, value: string, maxLength = 64): HTMLInputElement {
  const wrap = doc.createElement('label');
  wrap.className = 'tavro-ui-field what-if-field';
  const caption = doc.createElement('span');
  caption.className = 'tavro-ui-field-label';
  caption.textContent = label;
  const input = doc.createElement('input');
  input.className = 'tavro-ui-input';
  input.type = 'text';
  input.value = value;
  input.spellcheck = false;
  input.maxLength = maxLength;
  wrap.append(caption, input);
  parent.append(wrap);
  return input;
}

export function checkbox(doc: Document, parent: HTMLElement, label: string, checked: boolean): HTMLInputElement {
  const wrap = doc.createElement('label');
  wrap.className = 'what-if-check';
  const input = doc.createElement('input');
  input.type = 'checkbox';
  input.checked = checked;
  wrap.append(input, doc.createTextNode(label));
  parent.append(wrap);
  return input;
}

export function select<V extends string>(doc: Document, options: readonly (readonly [V, string])[], value: V): HTMLSelectElement {
  const control = doc.createElement('select');
  control.className = 'tavro-ui-input';
  for (const [key, label] of options) {
    const option = doc.createElement('option');
    option.value = key;
    option.textContent = label;
    control.append(option);
  }
  control.value = value;
  return control;
}

export interface StatusLine {
  element: HTMLElement;
  error(text: string): false;
  info(text: string): void;
  clear(): void;
}

export function statusLine(doc: Document, parent: HTMLElement): StatusLine {
  const element = doc.createElement('p');
  element.className = 'what-if-status';
  element.setAttribute('role', 'status');
  element.setAttribute('aria-live', 'polite');
  parent.append(element);
  return {
    element,
    error(text) {
      element.textContent = text;
      element.dataset['kind'] = 'error';
      return false;
    },
    info(text) {
      element.textContent = text;
      element.dataset['kind'] = 'info';
    },
    clear() {
      element.textContent = '';
      delete element.dataset['kind'];
    },
  };
}

export const dialogLabels = (): { cancel: string; close: string } => ({
  cancel: t('dialog.close', 'Close'),
  close: t('dialog.close', 'Close'),
});

// The dialog's own action button: it runs the tool and leaves the dialog open with its outcome.
export function actionButton(doc: Document, footer: HTMLElement, label: string, run: () => void): HTMLButtonElement {
  const action = doc.createElement('button');
  action.type = 'button';
  action.className = 'tavro-ui-button tavro-ui-button-primary';
  action.textContent = label;
  action.addEventListener('click', run);
  footer.append(action);
  return action;
}
