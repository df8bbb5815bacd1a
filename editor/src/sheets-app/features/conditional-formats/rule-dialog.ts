// The rule dialog: a new rule (from "New Rule" or a preset kind of the menu) or one rule edited
// from the manager. Applying checks the fields in order and makes one history entry.
import type { JsonRecord } from '../../../engine/workbook-model';
import { createDialog } from '../../../ui/kit/dialog';
import { el } from '../../../ui/kit/dom';
import { t, tf } from '../../../ui/texts';
import { selectedRanges } from '../../view/selection';
import type { SheetsApp } from '../feature';
import { focusGridUnlessDialog } from './sheet-rules';
import { checked, colorField, field, textOf } from './fields';
import { checkRuleForm, defaultForm, defaultThresholds, formOfRule, ICON_SETS, isVisualType, RULE_TYPES, rangeText, takesSecondValue, takesValue, typeName, type RuleForm } from './rule-model';
import { sheetRules } from './sheet-rules';

export interface RuleDialogOptions {
  sheet: string;
  // The rule edited in place, or null for a new rule appended last (lowest priority).
  rule: JsonRecord | null;
  type?: string;
  onDone?: () => void;
}

export function openRuleDialog(app: SheetsApp, options: RuleDialogOptions): void {
  const doc = app.doc;
  const selection = app.session.selection;
  const initial: RuleForm = options.rule
    ? formOfRule(options.rule)
    : defaultForm(rangeText(selectedRanges(selection)[0] ?? selection.range), options.type ?? 'greater');

  const dialog = createDialog({
    document: doc,
    title: t(options.rule ? 'cf.dialog.edit' : 'cf.dialog.new', options.rule ? 'Edit Formatting Rule' : 'New Formatting Rule'),
    cardClass: 'tavro-rule-dialog',
    labels: { apply: t('cf.ok', 'OK'), cancel: t('cf.cancel', 'Cancel') },
    onApply: () => apply(),
    onClose: () => focusGridUnlessDialog(app),
  });

  const range = field(doc, { key: 'range', label: t('cf.field.range', 'Applies to'), value: initial.range });
  const type = field(doc, {
    key: 'type',
    type: 'select',
    label: t('cf.field.type', 'Rule type'),
    value: initial.type,
    options: RULE_TYPES.map((value) => ({ value, label: typeName(value) })),
  });
  const value = field(doc, { key: 'value', label: t('cf.field.value', 'Value'), value: initial.value });
  const value2 = field(doc, { key: 'value2', label: t('cf.field.value2', 'Second value'), value: initial.value2 });
  const fill = colorField(doc, t('cf.field.fill', 'Fill colour'), initial.fillColor, t('cf.field.noFill', 'No fill'));
  const textColor = colorField(doc, t('cf.field.text', 'Text colour'), initial.textColor);
  const bold = field(doc, { key: 'bold', type: 'checkbox', label: t('cf.field.bold', 'Bold'), value: initial.bold });
  const italic = field(doc, { key: 'italic', type: 'checkbox', label: t('cf.field.italic', 'Italic'), value: initial.italic });
  const barColor = colorField(doc, t('cf.field.barColor', 'Bar colour'), initial.barColor);
  const negativeColor = colorField(doc, t('cf.field.negativeColor', 'Negative bar colour'), initial.negativeColor);
  const border = field(doc, { key: 'border', type: 'checkbox', label: t('cf.field.border', 'Bar border'), value: initial.border });
  const direction = field(doc, {
    key: 'direction',
    type: 'select',
    label: t('cf.field.direction', 'Bar direction'),
    value: initial.direction,
    options: [
      { value: 'context', label: t('cf.direction.context', 'Context') },
      { value: 'leftToRight', label: t('cf.direction.leftToRight', 'Left to right') },
      { value: 'rightToLeft', label: t('cf.direction.rightToLeft', 'Right to left') },
    ],
  });
  const minLength = field(doc, { key: 'minLength', type: 'number', label: t('cf.field.minLength', 'Minimum length (%)'), value: initial.minLength, min: 0, max: 100 });
  const maxLength = field(doc, { key: 'maxLength', type: 'number', label: t('cf.field.maxLength', 'Maximum length (%)'), value: initial.maxLength, min: 0, max: 100 });
  const showValue = field(doc, { key: 'showValue', type: 'checkbox', label: t('cf.field.showValue', 'Show value'), value: initial.showValue });
  const gradient = field(doc, { key: 'gradient', type: 'checkbox', label: t('cf.field.gradient', 'Gradient fill'), value: initial.gradient });
  const minColor = colorField(doc, t('cf.field.minColor', 'Lowest value colour'), initial.minColor);
  const midColor = colorField(doc, t('cf.field.midColor', 'Midpoint colour'), initial.midColor || '#ffeb84');
  const twoColors = field(doc, { key: 'twoColors', type: 'checkbox', label: t('cf.field.twoColors', 'Two colours only'), value: initial.midColor === '' });
  const maxColor = colorField(doc, t('cf.field.maxColor', 'Highest value colour'), initial.maxColor);
  const iconSet = field(doc, {
    key: 'iconSet',
    type: 'select',
    label: t('cf.field.iconSet', 'Icon style'),
    value: initial.iconSet,
    options: ICON_SETS.map((set) => ({ value: set, label: t(`cf.icons.${set}`, set) })),
  });
  // Where each band above the lowest starts; shown for the chosen set, stored once edited.
  let thresholds = initial.thresholds.length > 0 ? initial.thresholds : defaultThresholds(initial.iconSet);
  let thresholdsEdited = initial.thresholds.length > 0;
  const thresholdBox = el(doc, 'div', { className: 'tavro-rule-thresholds' });
  const renderThresholds = (): void => {
    thresholdBox.replaceChildren();
    thresholds.forEach((th, i) => {
      const type = el(doc, 'select', { className: 'tavro-ui-input', attrs: { 'aria-label': tf('cf.field.thresholdType', { band: i + 2 }, 'Icon {band} starts at: kind') } });
      for (const [value, key, fallback] of [
        ['percent', 'cf.threshold.percent', 'Percent'],
        ['num', 'cf.threshold.num', 'Number'],
        ['percentile', 'cf.threshold.percentile', 'Percentile'],
      ] as const) {
        type.append(el(doc, 'option', { text: t(key, fallback), attrs: { value } }));
      }
      type.value = th.type;
      const value = el(doc, 'input', { className: 'tavro-ui-input', attrs: { type: 'text', inputmode: 'decimal', 'aria-label': tf('cf.field.thresholdValue', { band: i + 2 }, 'Icon {band} starts at: value') } });
      value.value = th.value;
      const edit = (): void => {
        thresholds = thresholds.map((old, k) => (k === i ? { type: type.value as typeof old.type, value: value.value } : old));
        thresholdsEdited = true;
      };
      type.addEventListener('change', edit);
      value.addEventListener('input', edit);
      thresholdBox.append(el(doc, 'div', { className: 'tavro-rule-threshold' }, [el(doc, 'span', { text: tf('cf.field.thresholdBand', { band: i + 2 }, 'Icon {band} from') }), type, value]));
    });
  };
  renderThresholds();
  const reverse = field(doc, { key: 'reverse', type: 'checkbox', label: t('cf.field.reverse', 'Reverse icon order'), value: initial.reverse });
  const iconOnly = field(doc, { key: 'iconOnly', type: 'checkbox', label: t('cf.field.iconOnly', 'Show icon only'), value: initial.showIconOnly });
  const stop = field(doc, { key: 'stopIfTrue', type: 'checkbox', label: t('cf.field.stop', 'Stop if true'), value: initial.stopIfTrue });
  const error = el(doc, 'p', { className: 'tavro-rule-error', attrs: { role: 'alert' } });

  const group = (...parts: HTMLElement[]): HTMLElement => el(doc, 'div', { className: 'tavro-rule-group' }, parts);
  const styleGroup = group(fill.element, textColor.element, bold.element, italic.element);
  const barGroup = group(barColor.element, negativeColor.element, minLength.element, maxLength.element, direction.element, showValue.element, gradient.element, border.element);
  const scaleGroup = group(minColor.element, midColor.element, twoColors.element, maxColor.element);
  const iconGroup = group(iconSet.element, reverse.element, iconOnly.element, thresholdBox);
  iconSet.input.addEventListener('change', () => {
    thresholds = defaultThresholds(textOf(iconSet));
    thresholdsEdited = false;
    renderThresholds();
  });
  dialog.body.append(range.element, type.element, value.element, value2.element, styleGroup, barGroup, scaleGroup, iconGroup, stop.element, error);

  const valueLabel = value.element.querySelector('label');
  const sync = (): void => {
    const kind = textOf(type);
    value.element.hidden = !takesValue(kind);
    value2.element.hidden = !takesSecondValue(kind);
    if (valueLabel) {
      valueLabel.textContent =
        kind === 'formula' ? t('cf.field.formula', 'Formula') : kind === 'top' || kind === 'bottom' ? t('cf.field.count', 'Number of items') : t('cf.field.value', 'Value');
    }
    styleGroup.hidden = isVisualType(kind);
    barGroup.hidden = kind !== 'dataBar';
    scaleGroup.hidden = kind !== 'colorScale';
    iconGroup.hidden = kind !== 'iconSet';
    midColor.input.disabled = checked(twoColors);
  };
  type.input.addEventListener('change', () => {
    const kind = textOf(type);
    if ((kind === 'top' || kind === 'bottom') && textOf(value).trim() === '') value.input.value = '10';
    sync();
  });
  twoColors.input.addEventListener('change', sync);
  sync();

  function readForm(): RuleForm {
    return {
      range: textOf(range),
      type: textOf(type),
      value: textOf(value),
      value2: textOf(value2),
      fillColor: fill.read(),
      textColor: textColor.read(),
      bold: checked(bold),
      italic: checked(italic),
      stopIfTrue: checked(stop),
      barColor: barColor.read(),
      negativeColor: negativeColor.read(),
      border: checked(border),
      direction: textOf(direction),
      minLength: Number(minLength.read()) || 0,
      maxLength: minLength.read() === '' && maxLength.read() === '' ? 90 : Number(maxLength.read()) || 0,
      showValue: checked(showValue),
      gradient: checked(gradient),
      minColor: minColor.read(),
      midColor: checked(twoColors) ? '' : midColor.read(),
      maxColor: maxColor.read(),
      iconSet: textOf(iconSet),
      reverse: checked(reverse),
      showIconOnly: checked(iconOnly),
      thresholds: thresholdsEdited ? thresholds : [],
    };
  }

  function apply(): boolean {
    const rules = sheetRules(app, options.sheet);
    const result = checkRuleForm(readForm(), rules.length, options.rule);
    if (!result.ok) {
      error.textContent = result.error;
      return false;
    }
    const id = options.rule?.['id'];
    const index = options.rule ? rules.findIndex((r) => r['id'] === id) : -1;
    const next = index >= 0 ? rules.map((r, i) => (i === index ? result.rule : r)) : [...rules, result.rule];
    const done = app.dispatch({
      type: 'setConditionalRules',
      sheet: options.sheet,
      rules: next,
      label: index >= 0 ? 'Edit conditional formatting' : 'Conditional formatting',
    });
    if (!done.ok) {
      error.textContent = done.reason;
      return false;
    }
    options.onDone?.();
    return true;
  }
}
