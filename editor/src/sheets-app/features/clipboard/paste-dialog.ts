// Paste Special: what to paste (the nine modes), how to combine it with the cells already there,
// and whether empty source cells are skipped. The clipboard is read before the dialog opens, so
// modes that need the editor's own cells are offered only when the clipboard holds them.
import type { PasteMode, PasteOperation } from '../../../engine/commands/range-edits';
import { createDialog } from '../../../ui/kit/dialog';
import { el } from '../../../ui/kit/dom';
import { t } from '../../../ui/texts';
import { INTERNAL_MODES, type PasteOptions } from './clipboard-flows';

export const PASTE_MODES: readonly [PasteMode, string, string][] = [
  ['all', 'clipboard.mode.all', 'All'],
  ['values', 'clipboard.mode.values', 'Values'],
  ['formulas', 'clipboard.mode.formulas', 'Formulas'],
  ['formatting', 'clipboard.mode.formatting', 'Formatting'],
  ['valuesFormats', 'clipboard.mode.valuesFormats', 'Values and number formats'],
  ['formulasFormats', 'clipboard.mode.formulasFormats', 'Formulas and number formats'],
  ['noBorders', 'clipboard.mode.noBorders', 'All except borders'],
  ['columnWidths', 'clipboard.mode.columnWidths', 'Column widths'],
  ['transpose', 'clipboard.mode.transpose', 'Transpose'],
];

const OPERATIONS: readonly [PasteOperation, string, string][] = [
  ['none', 'clipboard.op.none', 'None'],
  ['add', 'clipboard.op.add', 'Add'],
  ['subtract', 'clipboard.op.subtract', 'Subtract'],
  ['multiply', 'clipboard.op.multiply', 'Multiply'],
  ['divide', 'clipboard.op.divide', 'Divide'],
];

function radioGroup<V extends string>(
  doc: Document,
  name: string,
  legend: string,
  choices: readonly [V, string, string][],
  checked: V,
  disabled: (value: V) => boolean,
): { fieldset: HTMLFieldSetElement; value: () => V } {
  const fieldset = el(doc, 'fieldset', { className: 'paste-special-group' }, [el(doc, 'legend', { text: legend })]);
  const inputs: HTMLInputElement[] = [];
  for (const [value, key, fallback] of choices) {
    const input = el(doc, 'input', { attrs: { type: 'radio', name, value } });
    input.checked = value === checked;
    input.disabled = disabled(value);
    inputs.push(input);
    fieldset.append(el(doc, 'label', { className: 'paste-special-choice' }, [input, t(key, fallback)]));
  }
  return { fieldset, value: () => (inputs.find((i) => i.checked)?.value as V | undefined) ?? checked };
}

// Opens the dialog; `apply` gets the chosen options and answers whether the paste happened.
export function openPasteSpecial(doc: Document, ownCells: boolean, apply: (options: PasteOptions) => boolean): void {
  const modes = radioGroup(doc, 'paste-mode', t('clipboard.pasteGroup', 'Paste'), PASTE_MODES, 'all', (mode) => !ownCells && INTERNAL_MODES.includes(mode));
  const operations = radioGroup(doc, 'paste-operation', t('clipboard.operationGroup', 'Operation'), OPERATIONS, 'none', () => !ownCells);
  const skip = el(doc, 'input', { attrs: { type: 'checkbox', name: 'skip-blanks' } });
  skip.disabled = !ownCells;
  const columns = el(doc, 'div', { className: 'paste-special-columns' }, [modes.fieldset, operations.fieldset]);
  const body: Node[] = [columns, el(doc, 'label', { className: 'paste-special-choice' }, [skip, t('clipboard.skipBlanks', 'Skip blanks')])];
  if (!ownCells) {
    body.push(el(doc, 'p', { className: 'paste-special-note', text: t('clipboard.textOnly', 'The clipboard holds text from another program: it is pasted as typed text.') }));
  }
  const dialog = createDialog({
    document: doc,
    title: t('clipboard.pasteSpecial', 'Paste Special'),
    cardClass: 'paste-special-dialog',
    labels: { apply: t('clipboard.pasteButton', 'Paste'), cancel: t('dialog.cancel', 'Cancel'), close: t('dialog.close', 'Close') },
    onApply: () => apply({ mode: modes.value(), operation: operations.value(), skipBlanks: skip.checked }),
  });
  dialog.body.append(...body);
}
