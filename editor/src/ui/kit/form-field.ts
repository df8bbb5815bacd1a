// Labelled form controls built from a description, used by the properties dialog.
import { el, uniqueId } from './dom';

export type FieldType = 'section' | 'checkbox' | 'textarea' | 'select' | 'number' | 'password' | 'text' | 'fonts';

export interface FieldOption {
  value: string;
  label?: string;
}

export interface FieldDescription {
  key?: string;
  type?: FieldType;
  label?: string;
  value?: unknown;
  options?: readonly (string | FieldOption)[];
  rows?: number;
  min?: number;
  max?: number;
  step?: number;
  placeholder?: string;
  maxLength?: number;
  disabled?: boolean;
  // Font lists: every family, the ones required (never hidden), the ones used.
  fonts?: readonly string[];
  hidden?: readonly string[];
  required?: readonly string[];
  used?: readonly string[];
}

export interface FormField {
  element: HTMLElement;
  control: HTMLElement | null;
  read(): unknown;
}

export interface FontListLabels {
  search?: string;
  showAll?: string;
  onlyUsed?: string;
  counter?: string;
}

function optionOf(option: string | FieldOption): FieldOption {
  return typeof option === 'string' ? { value: option, label: option } : option;
}

function fontListField(doc: Document, field: FieldDescription, labels: FontListLabels): FormField {
  const families = [...(field.fonts ?? [])];
  const hidden = new Set(field.hidden ?? []);
  const required = new Set(field.required ?? []);
  const used = new Set(field.used ?? []);
  const id = uniqueId('tavro-ui-fonts');
  const title = el(doc, 'span', { className: 'tavro-ui-field-label', text: field.label ?? '', attrs: { id } });
  const search = el(doc, 'input', { className: 'tavro-ui-input', attrs: { type: 'search', 'aria-label': labels.search ?? 'Search fonts', placeholder: labels.search ?? 'Search fonts' } });
  const list = el(doc, 'div', { className: 'tavro-ui-font-visibility', attrs: { role: 'group', 'aria-labelledby': id } });
  const counter = el(doc, 'span', { className: 'tavro-ui-font-counter', attrs: { 'aria-live': 'polite' } });
  const boxes = new Map<string, HTMLInputElement>();
  for (const family of families) {
    const box = el(doc, 'input', { attrs: { type: 'checkbox' } });
    box.checked = required.has(family) || !hidden.has(family);
    box.disabled = required.has(family);
    boxes.set(family, box);
    const row = el(doc, 'label', { className: 'tavro-ui-font-visibility-row' }, [box, el(doc, 'span', { text: family })]);
    row.dataset['family'] = family;
    list.append(row);
  }
  const count = (): void => {
    const visible = [...boxes.values()].filter((b) => b.checked).length;
    counter.textContent = (labels.counter ?? '{visible} of {total} visible').replace('{visible}', String(visible)).replace('{total}', String(families.length));
  };
  const filter = (): void => {
    const text = search.value.trim().toLocaleLowerCase();
    for (const row of list.children) {
      const family = (row as HTMLElement).dataset['family'] ?? '';
      (row as HTMLElement).hidden = text !== '' && !family.toLocaleLowerCase().includes(text);
    }
  };
  const showAll = el(doc, 'button', { className: 'tavro-ui-button', text: labels.showAll ?? 'Show all', attrs: { type: 'button' } });
  const onlyUsed = el(doc, 'button', { className: 'tavro-ui-button', text: labels.onlyUsed ?? 'Only used', attrs: { type: 'button' } });
  showAll.addEventListener('click', () => {
    for (const box of boxes.values()) box.checked = true;
    count();
  });
  onlyUsed.addEventListener('click', () => {
    for (const [family, box] of boxes) box.checked = required.has(family) || used.has(family);
    count();
  });
  list.addEventListener('change', count);
  search.addEventListener('input', filter);
  count();
  const element = el(doc, 'div', { className: 'tavro-ui-field tavro-ui-field-fonts' }, [
    title,
    search,
    el(doc, 'div', { className: 'tavro-ui-field-actions' }, [showAll, onlyUsed, counter]),
    list,
  ]);
  return { element, control: search, read: () => [...boxes].filter(([, box]) => !box.checked).map(([family]) => family) };
}

export function createFormField(doc: Document, field: FieldDescription, fontLabels: FontListLabels = {}): FormField {
  const type = field.type ?? 'text';
  if (type === 'section') {
    return { element: el(doc, 'h3', { className: 'tavro-ui-field-section', text: field.label ?? '' }), control: null, read: () => undefined };
  }
  if (type === 'fonts') return fontListField(doc, field, fontLabels);
  const id = uniqueId('tavro-ui-field');
  let control: HTMLInputElement | HTMLTextAreaElement | HTMLSelectElement;
  if (type === 'textarea') {
    control = el(doc, 'textarea', { className: 'tavro-ui-input', attrs: { rows: Math.max(2, field.rows ?? 4) } });
    control.value = String(field.value ?? '');
  } else if (type === 'select') {
    const select = el(doc, 'select', { className: 'tavro-ui-input' });
    for (const option of (field.options ?? []).map(optionOf)) select.append(el(doc, 'option', { text: option.label ?? option.value, attrs: { value: option.value } }));
    select.value = String(field.value ?? '');
    control = select;
  } else {
    const input = el(doc, 'input', { className: type === 'checkbox' ? 'tavro-ui-checkbox' : 'tavro-ui-input', attrs: { type: type === 'number' || type === 'password' || type === 'checkbox' ? type : 'text' } });
    if (type === 'checkbox') input.checked = field.value === true;
    else input.value = field.value === undefined || field.value === null ? '' : String(field.value);
    if (type === 'number') {
      if (field.min !== undefined) input.min = String(field.min);
      if (field.max !== undefined) input.max = String(field.max);
      if (field.step !== undefined) input.step = String(field.step);
    }
    control = input;
  }
  control.id = id;
  if (field.key) control.name = field.key;
  if (field.disabled) control.disabled = true;
  if (field.placeholder && !(control instanceof HTMLSelectElement)) control.placeholder = field.placeholder;
  if (field.maxLength !== undefined && !(control instanceof HTMLSelectElement)) control.maxLength = field.maxLength;
  const label = el(doc, 'label', { className: 'tavro-ui-field-label', text: field.label ?? field.key ?? '', attrs: { for: id } });
  const element = el(doc, 'div', { className: `tavro-ui-field tavro-ui-field-${type}` }, type === 'checkbox' ? [control, label] : [label, control]);
  const read = (): unknown => {
    if (control instanceof HTMLInputElement && control.type === 'checkbox') return control.checked;
    if (type === 'number') return control.value.trim() === '' ? '' : Number(control.value);
    return control.value;
  };
  return { element, control, read };
}
