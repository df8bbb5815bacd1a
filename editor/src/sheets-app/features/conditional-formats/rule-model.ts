// Conditional rules as the dialogs and the manager see them: the kinds, the checks of the rule
// dialog's fields in their fixed order, the rule record they make, and a rule's summary line.
import type { JsonRecord, RangeRecord } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import { inputDecimalSign } from '../../view/commit-cell';
import { cellRef, colLetters } from '../../view/formula-refs';
import { parseNameBox } from '../../view/name-box';
import { ruleRange } from '../../session/rule-ranges';
import { rangeLabel } from '../../view/selection';

export { ruleRange };

export const MAX_RULES = 200;
export const MAX_RULE_CELLS = 100000;

export const RULE_TYPES = [
  'greater',
  'greaterOrEqual',
  'less',
  'lessOrEqual',
  'equal',
  'notEqual',
  'between',
  'notBetween',
  'contains',
  'notContains',
  'beginsWith',
  'endsWith',
  'blank',
  'nonblank',
  'top',
  'bottom',
  'aboveAverage',
  'belowAverage',
  'duplicate',
  'unique',
  'formula',
  'dataBar',
  'colorScale',
  'iconSet',
] as const;
export type RuleType = (typeof RULE_TYPES)[number];

export const ICON_SETS = ['arrows', 'circles', 'flags', 'symbols', 'arrows4', 'circles4', 'arrows5', 'ratings5'] as const;
export const ICON_EXCHANGE: Record<string, string> = {
  arrows: '3Arrows',
  circles: '3TrafficLights1',
  flags: '3Flags',
  symbols: '3Symbols',
  arrows4: '4Arrows',
  circles4: '4TrafficLights',
  arrows5: '5Arrows',
  ratings5: '5Rating',
};

const NUMERIC: ReadonlySet<string> = new Set(['greater', 'greaterOrEqual', 'less', 'lessOrEqual', 'between', 'notBetween']);
const TWO_VALUES: ReadonlySet<string> = new Set(['between', 'notBetween']);
const NO_VALUE: ReadonlySet<string> = new Set(['blank', 'nonblank', 'aboveAverage', 'belowAverage', 'duplicate', 'unique', 'dataBar', 'colorScale', 'iconSet']);
const VISUAL: ReadonlySet<string> = new Set(['dataBar', 'colorScale', 'iconSet']);

export const isRuleType = (type: string): type is RuleType => (RULE_TYPES as readonly string[]).includes(type);
export const isVisualType = (type: string): boolean => VISUAL.has(type);
export const takesValue = (type: string): boolean => !NO_VALUE.has(type);
export const takesSecondValue = (type: string): boolean => TWO_VALUES.has(type);

const TYPE_NAMES: Record<RuleType, string> = {
  greater: 'Greater than',
  greaterOrEqual: 'Greater than or equal to',
  less: 'Less than',
  lessOrEqual: 'Less than or equal to',
  equal: 'Equal to',
  notEqual: 'Not equal to',
  between: 'Between',
  notBetween: 'Not between',
  contains: 'Text that contains',
  notContains: 'Text that does not contain',
  beginsWith: 'Text that begins with',
  endsWith: 'Text that ends with',
  blank: 'Blank cells',
  nonblank: 'Cells that are not blank',
  top: 'Top items',
  bottom: 'Bottom items',
  aboveAverage: 'Above average',
  belowAverage: 'Below average',
  duplicate: 'Duplicate values',
  unique: 'Unique values',
  formula: 'Formula',
  dataBar: 'Data bar',
  colorScale: 'Colour scale',
  iconSet: 'Icon set',
};

export function typeName(type: string): string {
  return isRuleType(type) ? t(`cf.type.${type}`, TYPE_NAMES[type]) : type;
}

export function rangeText(range: RangeRecord): string {
  return rangeLabel(range, cellRef, colLetters);
}

export function readRange(text: string): RangeRecord | null {
  return parseNameBox(text.trim())?.range ?? null;
}

export function cellCount(range: RangeRecord): number {
  return (range.maxRow - range.minRow + 1) * (range.maxCol - range.minCol + 1);
}

// "cf-" + time in base 36 + "-" + five random base-36 characters.
export function newRuleId(now = Date.now(), random: () => number = Math.random): string {
  let tail = '';
  for (let i = 0; i < 5; i++) tail += Math.floor(random() * 36).toString(36);
  return `cf-${now.toString(36)}-${tail}`;
}

// What the rule dialog holds.
export interface RuleForm {
  range: string;
  type: string;
  value: string;
  value2: string;
  fillColor: string; // '' = no fill
  textColor: string;
  bold: boolean;
  italic: boolean;
  stopIfTrue: boolean;
  barColor: string;
  negativeColor: string;
  border: boolean;
  direction: string; // "context", "leftToRight" or "rightToLeft"
  minLength: number;
  maxLength: number;
  showValue: boolean;
  gradient: boolean;
  minColor: string;
  midColor: string; // '' = two colours
  maxColor: string;
  iconSet: string;
  reverse: boolean;
  showIconOnly: boolean;
  // Where bands 1.. of an icon set start (band 0 takes the rest); empty: equal parts.
  thresholds: IconThresholdForm[];
}

export interface IconThresholdForm {
  type: 'percent' | 'num' | 'percentile';
  value: string;
}

export const ICON_BANDS: Record<string, number> = { arrows: 3, circles: 3, flags: 3, symbols: 3, arrows4: 4, circles4: 4, arrows5: 5, ratings5: 5 };

// The default starts of bands 1..n-1: equal percentages of the range.
export function defaultThresholds(iconSet: string): IconThresholdForm[] {
  const n = ICON_BANDS[iconSet] ?? 3;
  return Array.from({ length: n - 1 }, (_, i) => ({ type: 'percent', value: String(Math.round(((i + 1) * 100) / n)) }));
}

export function defaultForm(range: string, type = 'greater'): RuleForm {
  return {
    range,
    type,
    value: type === 'top' || type === 'bottom' ? '10' : '',
    value2: '',
    fillColor: '',
    textColor: '#9c0006',
    bold: false,
    italic: false,
    stopIfTrue: false,
    barColor: '#63c796',
    negativeColor: '#f8696b',
    border: false,
    direction: 'context',
    minLength: 10,
    maxLength: 90,
    showValue: true,
    gradient: true,
    minColor: '#f8696b',
    midColor: '#ffeb84',
    maxColor: '#63be7b',
    iconSet: 'arrows',
    reverse: false,
    showIconOnly: false,
    thresholds: [],
  };
}

function text(record: JsonRecord | null | undefined, key: string, fallback: string): string {
  const v = record?.[key];
  return typeof v === 'string' ? v : typeof v === 'number' ? String(v) : fallback;
}

function flag(record: JsonRecord | null | undefined, key: string, fallback: boolean): boolean {
  const v = record?.[key];
  return typeof v === 'boolean' ? v : fallback;
}

function num(record: JsonRecord | null | undefined, key: string, fallback: number): number {
  const v = record?.[key];
  return typeof v === 'number' && Number.isFinite(v) ? v : fallback;
}

function recordOf(v: unknown): JsonRecord | null {
  return v && typeof v === 'object' && !Array.isArray(v) ? (v as JsonRecord) : null;
}

export function formOfRule(rule: JsonRecord): RuleForm {
  const range = ruleRange(rule);
  const form = defaultForm(range ? rangeText(range) : '', text(rule, 'type', 'greater'));
  const style = recordOf(rule['style']);
  const visual = recordOf(rule['visual']);
  return {
    ...form,
    value: text(rule, 'value', form.value),
    value2: text(rule, 'value2', ''),
    fillColor: text(style, 'fillColor', ''),
    textColor: text(style, 'textColor', form.textColor),
    bold: flag(style, 'bold', false),
    italic: flag(style, 'italic', false),
    stopIfTrue: flag(rule, 'stopIfTrue', false),
    barColor: text(visual, 'barColor', form.barColor),
    negativeColor: text(visual, 'negativeColor', form.negativeColor),
    border: flag(visual, 'border', false),
    direction: text(visual, 'direction', 'context'),
    minLength: num(visual, 'minLength', 10),
    maxLength: num(visual, 'maxLength', 90),
    showValue: flag(visual, 'showValue', true),
    gradient: flag(visual, 'gradient', true),
    minColor: text(visual, 'minColor', form.minColor),
    midColor: visual && 'minColor' in visual && !('midColor' in visual) ? '' : text(visual, 'midColor', form.midColor),
    maxColor: text(visual, 'maxColor', form.maxColor),
    iconSet: text(visual, 'iconSet', 'arrows'),
    thresholds: thresholdsOf(visual?.['thresholds'], ICON_BANDS[text(visual, 'iconSet', 'arrows')] ?? 3),
    reverse: flag(visual, 'reverse', false),
    showIconOnly: flag(visual, 'showIconOnly', false),
  };
}

// A number typed in the interface language: "1,5" is 1.5 where the decimal sign is a comma.
// Stored rule values use the point.
export function localNumeral(text: string): string {
  const s = text.trim();
  return inputDecimalSign() === ',' && /^[-+]?\d*,\d+$/.test(s) ? s.replace(',', '.') : s;
}

// Stored thresholds (one per band, the first for band 0, or one per band above it) as the form's.
function thresholdsOf(value: unknown, bands: number): IconThresholdForm[] {
  if (!Array.isArray(value)) return [];
  const list = value.length >= bands ? value.slice(1, bands) : value.slice(0, bands - 1);
  if (list.length !== bands - 1) return [];
  return list.map((entry) => {
    const r = recordOf(entry);
    const type = r?.['type'] === 'num' || r?.['type'] === 'percentile' ? r['type'] : 'percent';
    return { type, value: text(r, 'value', '0') };
  });
}

const isNumeric = (s: string): boolean => s.trim() !== '' && Number.isFinite(Number(s.trim()));

export type FormCheck = { ok: true; rule: JsonRecord } | { ok: false; error: string };

// The dialog's checks, in their order; `base` is the rule being edited (its id and unknown
// fields are kept), null for a new rule.
export function checkRuleForm(typed: RuleForm, rulesOnSheet: number, base: JsonRecord | null): FormCheck {
  const form = NUMERIC.has(typed.type) ? { ...typed, value: localNumeral(typed.value), value2: localNumeral(typed.value2) } : typed;
  const fail = (key: string, fallback: string): FormCheck => ({ ok: false, error: t(key, fallback) });
  const range = readRange(form.range);
  if (!range) return fail('cf.error.range', 'Invalid range.');
  if (cellCount(range) > MAX_RULE_CELLS) return fail('cf.error.cells', 'Conditional formatting is limited to 100,000 cells per rule.');
  const type = isRuleType(form.type) ? form.type : 'greater';
  if (NUMERIC.has(type) && !isNumeric(form.value)) return fail('cf.error.value', 'Enter a numeric value.');
  if (TWO_VALUES.has(type) && !isNumeric(form.value2)) return fail('cf.error.value2', 'Enter the second numeric value.');
  if (type === 'top' || type === 'bottom') {
    const n = Number(form.value.trim());
    if (!Number.isInteger(n) || n < 1) return fail('cf.error.count', 'Item count must be a positive integer.');
  }
  if (type === 'formula' && !form.value.trim().startsWith('=')) return fail('cf.error.formula', 'Formula must start with =.');
  if (!base && rulesOnSheet >= MAX_RULES) return fail('cf.error.tooMany', 'This sheet already has 200 conditional formatting rules.');
  const minLength = Math.max(0, Math.min(100, Math.round(form.minLength)));
  const maxLength = Math.max(0, Math.min(100, Math.round(form.maxLength)));
  if (type === 'dataBar' && minLength > maxLength) return fail('cf.error.lengths', 'Minimum length cannot exceed maximum length.');

  const rule: JsonRecord = { ...(base ?? {}), id: text(base, 'id', '') || newRuleId(), range: { ...range }, type, stopIfTrue: form.stopIfTrue };
  delete rule['value'];
  delete rule['value2'];
  delete rule['style'];
  delete rule['visual'];
  if (takesValue(type)) rule['value'] = form.value.trim();
  if (TWO_VALUES.has(type)) rule['value2'] = form.value2.trim();
  if (type === 'dataBar') {
    const direction = ['context', 'leftToRight', 'rightToLeft'].includes(form.direction) ? form.direction : 'context';
    rule['visual'] = {
      barColor: form.barColor,
      negativeColor: form.negativeColor,
      border: form.border,
      direction,
      minLength,
      maxLength,
      showValue: form.showValue,
      gradient: form.gradient,
    };
  } else if (type === 'colorScale') {
    rule['visual'] = form.midColor ? { minColor: form.minColor, midColor: form.midColor, maxColor: form.maxColor } : { minColor: form.minColor, maxColor: form.maxColor };
  } else if (type === 'iconSet') {
    const iconSet = (ICON_SETS as readonly string[]).includes(form.iconSet) ? form.iconSet : 'arrows';
    const visual: JsonRecord = { iconSet, excelIconSet: ICON_EXCHANGE[iconSet] ?? '3Arrows', showIconOnly: form.showIconOnly, reverse: form.reverse };
    const bands = ICON_BANDS[iconSet] ?? 3;
    if (form.thresholds.length === bands - 1) {
      const starts = form.thresholds.map((th) => ({ type: th.type, value: localNumeral(th.value) }));
      if (starts.some((th) => !isNumeric(th.value))) return fail('cf.error.value', 'Enter a numeric value.');
      // One entry per band, as exchanged: band 0 starts at the minimum.
      visual['thresholds'] = [{ type: 'percent', value: 0 }, ...starts.map((th) => ({ type: th.type, value: Number(th.value) }))];
    }
    rule['visual'] = visual;
  } else {
    const style: JsonRecord = { textColor: form.textColor || '#9c0006' };
    if (form.fillColor) style['fillColor'] = form.fillColor;
    if (form.bold) style['bold'] = true;
    if (form.italic) style['italic'] = true;
    rule['style'] = style;
  }
  return { ok: true, rule };
}

// Type name and values: "Between 1 – 5", "Greater than 10", "Duplicate values".
export function ruleSummary(rule: JsonRecord): string {
  const type = text(rule, 'type', '');
  const name = typeName(type);
  if (!takesValue(type)) {
    if (type === 'iconSet') {
      const set = text(recordOf(rule['visual']), 'iconSet', 'arrows');
      return `${name} (${t(`cf.icons.${set}`, set)})`;
    }
    return name;
  }
  const value = text(rule, 'value', '');
  if (takesSecondValue(type)) return `${name} ${value} – ${text(rule, 'value2', '')}`;
  return value ? `${name} ${value}` : name;
}

// The rules a selection meets, for the manager's "Rules affecting selection".
export function meetsAny(rule: JsonRecord, ranges: readonly RangeRecord[]): boolean {
  const r = ruleRange(rule);
  return r !== null && ranges.some((s) => s.minRow <= r.maxRow && r.minRow <= s.maxRow && s.minCol <= r.maxCol && r.minCol <= s.maxCol);
}

// The manager's list operations, each giving the sheet's new list (null when refused).
export function moveRule(rules: readonly JsonRecord[], index: number, by: -1 | 1): JsonRecord[] | null {
  const to = index + by;
  if (index < 0 || index >= rules.length || to < 0 || to >= rules.length) return null;
  const next = [...rules];
  const [rule] = next.splice(index, 1);
  if (!rule) return null;
  next.splice(to, 0, rule);
  return next;
}

export function duplicateRule(rules: readonly JsonRecord[], index: number): JsonRecord[] | null {
  const rule = rules[index];
  if (!rule || rules.length >= MAX_RULES) return null;
  const next = [...rules];
  next.splice(index + 1, 0, { ...structuredClone(rule), id: newRuleId() });
  return next;
}

export function deleteRule(rules: readonly JsonRecord[], index: number): JsonRecord[] | null {
  if (index < 0 || index >= rules.length) return null;
  return rules.filter((_, i) => i !== index);
}
