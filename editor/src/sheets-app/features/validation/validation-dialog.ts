// The Data Validation dialog: the rule of the active cell (or a new list rule) for the selected
// range. Applying replaces the validation of that range as one history entry.
import { createDialog } from '../../../ui/kit/dialog';
import { el } from '../../../ui/kit/dom';
import { t } from '../../../ui/texts';
import { selectedRanges } from '../../view/selection';
import { rangeText } from '../conditional-formats/rule-model';
import { checked, field, textOf } from '../conditional-formats/fields';
import { sheetValidations } from '../conditional-formats/sheet-rules';
import type { SheetsApp } from '../feature';
import { focusGridUnlessDialog } from '../conditional-formats/sheet-rules';
import { checkValidationForm, ERROR_STYLES, formOf, literalItems, needsTwoValues, OPERATORS, PREVIEW_LIMIT_CELLS, previewLine, ruleAt, VALIDATION_TYPES, type ValidationForm } from './validation-model';

const TYPE_NAMES: Record<string, string> = {
  list: 'List',
  whole: 'Whole number',
  decimal: 'Decimal',
  date: 'Date',
  time: 'Time',
  textLength: 'Text length',
  custom: 'Custom',
};
const OPERATOR_NAMES: Record<string, string> = {
  between: 'between',
  notBetween: 'not between',
  equal: 'equal to',
  notEqual: 'not equal to',
  greaterThan: 'greater than',
  lessThan: 'less than',
  greaterThanOrEqual: 'greater than or equal to',
  lessThanOrEqual: 'less than or equal to',
};
const STYLE_NAMES: Record<string, string> = { stop: 'Stop', warning: 'Warning', information: 'Information' };

export function openValidationDialog(app: SheetsApp): void {
  const doc = app.doc;
  const selection = app.session.selection;
  const sheet = selection.sheetId;
  const current = ruleAt(sheetValidations(app, sheet), selection.active.row, selection.active.col);
  const initial = formOf(current, rangeText(selectedRanges(selection)[0] ?? selection.range));

  const dialog = createDialog({
    document: doc,
    title: t('dv.dialog.title', 'Data Validation'),
    cardClass: 'tavro-validation-dialog',
    labels: { apply: t('cf.ok', 'OK'), cancel: t('cf.cancel', 'Cancel') },
    onApply: () => apply(),
    onClose: () => focusGridUnlessDialog(app),
  });

  const range = field(doc, { key: 'range', label: t('dv.field.range', 'Apply to'), value: initial.range });
  const type = field(doc, { key: 'type', type: 'select', label: t('dv.field.type', 'Allow'), value: initial.type, options: VALIDATION_TYPES.map((v) => ({ value: v, label: t(`dv.type.${v}`, TYPE_NAMES[v]) })) });
  const operator = field(doc, { key: 'operator', type: 'select', label: t('dv.field.operator', 'Data'), value: initial.operator, options: OPERATORS.map((v) => ({ value: v, label: t(`dv.op.${v}`, OPERATOR_NAMES[v]) })) });
  const source = field(doc, { key: 'source', label: t('dv.field.source', 'Source'), value: initial.source, placeholder: 'Yes, No' });
  const preview = el(doc, 'p', { className: 'tavro-validation-preview', attrs: { 'aria-live': 'polite' } });
  const value1 = field(doc, { key: 'value1', label: t('dv.field.min', 'Minimum'), value: initial.value1 });
  const value2 = field(doc, { key: 'value2', label: t('dv.field.max', 'Maximum'), value: initial.value2 });
  const allowBlank = field(doc, { key: 'allowBlank', type: 'checkbox', label: t('dv.field.allowBlank', 'Allow blank'), value: initial.allowBlank });
  const showDropdown = field(doc, { key: 'showDropdown', type: 'checkbox', label: t('dv.field.dropdown', 'Show in-cell dropdown'), value: initial.showDropdown });
  const showInput = field(doc, { key: 'showInputMessage', type: 'checkbox', label: t('dv.field.inputShow', 'Show input message when the cell is selected'), value: initial.showInputMessage });
  const inputTitle = field(doc, { key: 'inputTitle', label: t('dv.field.inputTitle', 'Input title'), value: initial.inputTitle, maxLength: 255 });
  const inputMessage = field(doc, { key: 'inputMessage', type: 'textarea', rows: 3, label: t('dv.field.inputMessage', 'Input message'), value: initial.inputMessage, maxLength: 1024 });
  const showError = field(doc, { key: 'showErrorMessage', type: 'checkbox', label: t('dv.field.errorShow', 'Show error alert after invalid data is entered'), value: initial.showErrorMessage });
  const errorStyle = field(doc, { key: 'errorStyle', type: 'select', label: t('dv.field.errorStyle', 'Style'), value: initial.errorStyle, options: ERROR_STYLES.map((v) => ({ value: v, label: t(`dv.style.${v}`, STYLE_NAMES[v]) })) });
  const errorTitle = field(doc, { key: 'errorTitle', label: t('dv.field.errorTitle', 'Error title'), value: initial.errorTitle, maxLength: 255 });
  const errorMessage = field(doc, { key: 'errorMessage', type: 'textarea', rows: 3, label: t('dv.field.errorMessage', 'Error message'), value: initial.errorMessage, maxLength: 1024 });
  const error = el(doc, 'p', { className: 'tavro-rule-error', attrs: { role: 'alert' } });
  const section = (key: string, fallback: string): HTMLElement => el(doc, 'h3', { className: 'tavro-ui-field-section', text: t(key, fallback) });
  dialog.body.append(
    range.element,
    type.element,
    operator.element,
    source.element,
    preview,
    value1.element,
    value2.element,
    allowBlank.element,
    showDropdown.element,
    section('dv.section.input', 'Input message'),
    showInput.element,
    inputTitle.element,
    inputMessage.element,
    section('dv.section.error', 'Error alert'),
    showError.element,
    errorStyle.element,
    errorTitle.element,
    errorMessage.element,
    error,
  );

  const sourceItems = (text: string): { resolved: boolean; cells: number; items: string[] } => {
    const answer = app.session.runner.run('validationSourceItems', { sheet, source: text });
    return answer.ok ? answer.result : { resolved: false, cells: 0, items: [] };
  };
  const updatePreview = (): void => {
    const text = textOf(source).trim();
    if (!text) {
      preview.textContent = '';
      return;
    }
    if (!text.startsWith('=')) {
      preview.textContent = previewLine(literalItems(text));
      return;
    }
    const found = sourceItems(text);
    if (!found.resolved) preview.textContent = t('dv.preview.checkSource', 'Check the worksheet name and source range.');
    else preview.textContent = `${found.cells > PREVIEW_LIMIT_CELLS ? `${t('dv.preview.large', 'Large range: preview is limited.')} ` : ''}${previewLine(found.items)}`;
  };
  const label1 = value1.element.querySelector('label');
  const label2 = value2.element.querySelector('label');
  const sync = (): void => {
    const kind = textOf(type);
    const list = kind === 'list';
    const custom = kind === 'custom';
    source.element.hidden = !list;
    preview.hidden = !list;
    showDropdown.element.hidden = !list;
    operator.element.hidden = list || custom;
    const two = !list && !custom && needsTwoValues(textOf(operator));
    value1.element.hidden = list;
    value2.element.hidden = !two;
    if (label1) label1.textContent = custom ? t('dv.field.formula', 'Formula') : two ? t('dv.field.min', 'Minimum') : t('dv.field.value', 'Value');
    if (label2) label2.textContent = t('dv.field.max', 'Maximum');
    if (list) updatePreview();
  };
  type.input.addEventListener('change', sync);
  operator.input.addEventListener('change', sync);
  source.input.addEventListener('input', updatePreview);
  sync();

  function readForm(): ValidationForm {
    return {
      range: textOf(range),
      type: textOf(type),
      operator: textOf(operator),
      source: textOf(source),
      value1: textOf(value1),
      value2: textOf(value2),
      allowBlank: checked(allowBlank),
      showDropdown: checked(showDropdown),
      showInputMessage: checked(showInput),
      inputTitle: textOf(inputTitle),
      inputMessage: textOf(inputMessage),
      showErrorMessage: checked(showError),
      errorStyle: textOf(errorStyle),
      errorTitle: textOf(errorTitle),
      errorMessage: textOf(errorMessage),
    };
  }

  function apply(): boolean {
    const result = checkValidationForm(readForm(), (text) => sourceItems(text).resolved);
    if (!result.ok) {
      error.textContent = result.error;
      return false;
    }
    const done = app.dispatch({ type: 'applyValidation', sheet, range: result.range, rule: result.rule });
    if (!done.ok) {
      error.textContent = done.reason;
      return false;
    }
    return true;
  }
}
