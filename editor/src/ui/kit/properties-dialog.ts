// A dialog whose body is generated from field descriptions; values are read back by field key.
import { button } from './dom';
import { createDialog, type Dialog, type DialogLabels } from './dialog';
import { createFormField, type FieldDescription, type FontListLabels, type FormField } from './form-field';

export interface PropertiesDialogOptions {
  title?: string;
  fields?: readonly FieldDescription[];
  labels?: DialogLabels & FontListLabels & { more?: string };
  moreLabel?: string;
  onApply?: ((values: Record<string, unknown>) => unknown) | null;
  onMore?: ((values: Record<string, unknown>) => void) | null;
  onCancel?: (() => void) | null;
  document?: Document;
}

export interface PropertiesDialog extends Dialog {
  values(): Record<string, unknown>;
}

export function openPropertiesDialog(options: PropertiesDialogOptions = {}): PropertiesDialog {
  const fields: { key: string; field: FormField }[] = [];
  const values = (): Record<string, unknown> => Object.fromEntries(fields.map(({ key, field }) => [key, field.read()]));
  const dialog = createDialog({
    title: options.title ?? 'Properties',
    cardClass: 'tavro-ui-properties-dialog',
    labels: options.labels ?? {},
    onApply: () => options.onApply?.(values()),
    onCancel: options.onCancel ?? null,
    initialFocus: () => fields.map(({ field }) => field.control).find((c): c is HTMLElement => c !== null && !(c as HTMLInputElement).disabled) ?? null,
    ...(options.document ? { document: options.document } : {}),
  });
  const doc = dialog.card.ownerDocument;
  for (const description of options.fields ?? []) {
    const field = createFormField(doc, description, options.labels ?? {});
    dialog.body.append(field.element);
    if (description.key && description.type !== 'section') fields.push({ key: description.key, field });
  }
  const moreLabel = options.moreLabel ?? options.labels?.more;
  if (moreLabel && options.onMore) {
    const more = button(doc, moreLabel, 'tavro-ui-button tavro-ui-dialog-more');
    more.addEventListener('click', () => options.onMore?.(values()));
    dialog.footer.prepend(more);
  }
  return Object.assign(dialog, { values });
}
