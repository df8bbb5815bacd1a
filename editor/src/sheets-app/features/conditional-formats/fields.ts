// Small labelled controls for the rule dialogs beside the kit's form fields: colour inputs and
// checkboxes whose values are read and written as plain values.
import { createFormField, type FieldDescription, type FormField } from '../../../ui/kit/form-field';
import { el, uniqueId } from '../../../ui/kit/dom';

export interface ColorField {
  element: HTMLElement;
  input: HTMLInputElement;
  read(): string;
  write(value: string): void;
}

// A colour as "#rrggbb" (the platform colour input), with an optional "none" box beside it.
export function colorField(doc: Document, label: string, value: string, noneLabel?: string): ColorField {
  const id = uniqueId('tavro-rule-color');
  const input = el(doc, 'input', { className: 'tavro-ui-input tavro-rule-color', attrs: { type: 'color', id } });
  const none = noneLabel ? el(doc, 'input', { className: 'tavro-ui-checkbox', attrs: { type: 'checkbox' } }) : null;
  const parts: Node[] = [el(doc, 'label', { className: 'tavro-ui-field-label', text: label, attrs: { for: id } }), input];
  if (none && noneLabel) parts.push(el(doc, 'label', { className: 'tavro-rule-none' }, [none, noneLabel]));
  const element = el(doc, 'div', { className: 'tavro-ui-field tavro-ui-field-color' }, parts);
  const write = (v: string): void => {
    const valid = /^#[0-9a-f]{6}$/i.test(v);
    input.value = valid ? v.toLowerCase() : '#ffffff';
    if (none) {
      none.checked = !valid;
      input.disabled = !valid;
    }
  };
  none?.addEventListener('change', () => {
    input.disabled = none.checked;
  });
  write(value);
  return { element, input, read: () => (none?.checked ? '' : input.value), write };
}

export function field(doc: Document, description: FieldDescription): FormField & { input: HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement } {
  const made = createFormField(doc, description);
  return { ...made, input: made.control as HTMLInputElement };
}

export function checked(f: FormField): boolean {
  return f.read() === true;
}

export function textOf(f: FormField): string {
  const v = f.read();
  return typeof v === 'string' ? v : typeof v === 'number' ? String(v) : '';
}
