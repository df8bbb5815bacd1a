// File ▸ Properties: title, author and description, with the created and modified times shown
// read-only. Applying is one history entry "Workbook properties".
import type { WorkbookModel } from '../../engine/workbook-model';
import { t, textLanguage } from '../../ui/texts';
import type { WorkbookPropertiesCommand } from '../session/command-types';
import { MAX_AUTHOR, MAX_DESCRIPTION } from '../session/workbook';

function element<K extends keyof HTMLElementTagNameMap>(doc: Document, tag: K, props: Partial<HTMLElementTagNameMap[K]> = {}): HTMLElementTagNameMap[K] {
  return Object.assign(doc.createElement(tag), props);
}

function formatTime(text: string): string {
  const time = Date.parse(text);
  if (!Number.isFinite(time)) return '';
  return new Intl.DateTimeFormat(textLanguage(), { dateStyle: 'medium', timeStyle: 'short' }).format(time);
}

export function openPropertiesDialog(
  doc: Document,
  model: WorkbookModel,
  apply: (command: WorkbookPropertiesCommand) => void,
): HTMLDialogElement {
  const dialog = element(doc, 'dialog', { className: 'tavro-dialog properties-dialog' });
  dialog.setAttribute('aria-labelledby', 'properties-heading');
  const form = element(doc, 'form', { method: 'dialog' });
  form.append(element(doc, 'h2', { id: 'properties-heading', textContent: t('properties.heading', 'Workbook properties') }));

  const field = (labelKey: string, fallback: string, control: HTMLInputElement | HTMLTextAreaElement): void => {
    const label = element(doc, 'label', { className: 'dialog-field' });
    label.append(element(doc, 'span', { textContent: t(labelKey, fallback) }), control);
    form.append(label);
  };
  const properties = model.properties;
  const title = element(doc, 'input', { name: 'title', value: model.title });
  const author = element(doc, 'input', { name: 'author', value: properties.author, maxLength: MAX_AUTHOR });
  const description = element(doc, 'textarea', { name: 'description', value: properties.description, maxLength: MAX_DESCRIPTION, rows: 4 });
  field('properties.title', 'Title', title);
  field('properties.author', 'Author', author);
  field('properties.description', 'Description', description);

  const times = element(doc, 'dl', { className: 'dialog-times' });
  for (const [key, fallback, value] of [
    ['properties.created', 'Created', model.createdAt],
    ['properties.modified', 'Modified', model.modifiedAt],
  ] as const) {
    times.append(element(doc, 'dt', { textContent: t(key, fallback) }), element(doc, 'dd', { textContent: formatTime(value) }));
  }
  form.append(times);

  const buttons = element(doc, 'div', { className: 'dialog-buttons' });
  const cancel = element(doc, 'button', { type: 'button', textContent: t('dialog.cancel', 'Cancel') });
  const ok = element(doc, 'button', { type: 'submit', textContent: t('properties.apply', 'Apply'), className: 'primary' });
  buttons.append(cancel, ok);
  form.append(buttons);
  dialog.append(form);

  cancel.addEventListener('click', () => dialog.close());
  form.addEventListener('submit', () => {
    apply({ type: 'workbookProperties', title: title.value, author: author.value, description: description.value });
  });
  dialog.addEventListener('close', () => dialog.remove());
  doc.body.append(dialog);
  dialog.showModal();
  title.focus();
  return dialog;
}
