// Validation rules as the dialog, the drop-down and the input message see them: the dialog's
// checks in their order and the rule they make, the list preview line, the drop-down's search,
// and the rule that applies at a cell.
import type { JsonRecord, RangeRecord } from '../../../engine/workbook-model';
import { t, tf } from '../../../ui/texts';
import { ruleRange } from '../../session/rule-ranges';
import { cellCount, localNumeral, readRange } from '../conditional-formats/rule-model';

export const VALIDATION_TYPES = ['list', 'whole', 'decimal', 'date', 'time', 'textLength', 'custom'] as const;
export const OPERATORS = ['between', 'notBetween', 'equal', 'notEqual', 'greaterThan', 'lessThan', 'greaterThanOrEqual', 'lessThanOrEqual'] as const;
export const ERROR_STYLES = ['stop', 'warning', 'information'] as const;
export const MAX_LIST_ITEMS = 500;
export const SHOWN_ITEMS = 80;
export const PREVIEW_LIMIT_CELLS = 2000;

// Literal list items: comma-separated, trimmed, unique, at most 500.
export function literalItems(source: string): string[] {
  const out: string[] = [];
  for (const part of source.split(',')) {
    const item = part.trim();
    if (item && !out.includes(item)) out.push(item);
    if (out.length >= MAX_LIST_ITEMS) break;
  }
  return out;
}

// "12 values — a · b · c · d · e …"
export function previewLine(items: readonly string[]): string {
  const head = `${items.length}${t('dv.preview.values', ' values')}`;
  if (items.length === 0) return head;
  const samples = items.slice(0, 5).join(' · ');
  return `${head} — ${samples}${items.length > 5 ? ' …' : ''}`;
}

// The drop-down's search: case-insensitive substring, the first 80 matches.
export function filterItems(items: readonly string[], query: string): { shown: string[]; matching: number } {
  const q = query.trim().toLocaleLowerCase();
  const matches = q ? items.filter((item) => item.toLocaleLowerCase().includes(q)) : [...items];
  return { shown: matches.slice(0, SHOWN_ITEMS), matching: matches.length };
}

export function countLine(shown: number, matching: number): string {
  return tf('dv.dropdown.count', { shown, matching }, '{shown} / {matching} shown');
}

// The latest rule covering the cell; rules kept only for an OpenDocument round trip do not count.
export function ruleAt(rules: readonly JsonRecord[], row: number, col: number): JsonRecord | null {
  for (let i = rules.length - 1; i >= 0; i--) {
    const rule = rules[i];
    if (!rule || rule['odfPreservedOnly'] === true) continue;
    const r = ruleRange(rule);
    if (r && row >= r.minRow && row <= r.maxRow && col >= r.minCol && col <= r.maxCol) return rule;
  }
  return null;
}

export function textField(rule: JsonRecord | null, key: string): string {
  const v = rule?.[key];
  return typeof v === 'string' ? v : typeof v === 'number' ? String(v) : '';
}

export function flagField(rule: JsonRecord | null, key: string, fallback: boolean): boolean {
  const v = rule?.[key];
  return typeof v === 'boolean' ? v : fallback;
}

// A date typed as text ("2024-03-01", "1.3.2024", "1/3/2024" day first) as days since 1899-12-30.
export function dateSerial(text: string): number | null {
  const s = text.trim();
  let y: number, m: number, d: number;
  let match = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(s);
  if (match) [y, m, d] = [Number(match[1]), Number(match[2]), Number(match[3])];
  else if ((match = /^(\d{1,2})[./](\d{1,2})[./](\d{4})\.?$/.exec(s))) [d, m, y] = [Number(match[1]), Number(match[2]), Number(match[3])];
  else return null;
  const time = Date.UTC(y, m - 1, d);
  const back = new Date(time);
  if (back.getUTCFullYear() !== y || back.getUTCMonth() !== m - 1 || back.getUTCDate() !== d) return null;
  return Math.round((time - Date.UTC(1899, 11, 30)) / 86400000);
}

// "h:mm" or "h:mm:ss" (hour below 24) as a fraction of a day.
export function timeFraction(text: string): number | null {
  const match = /^(\d{1,2}):(\d{2})(?::(\d{2}))?$/.exec(text.trim());
  if (!match) return null;
  const [h, mi, se] = [Number(match[1]), Number(match[2]), Number(match[3] ?? 0)];
  if (h >= 24 || mi >= 60 || se >= 60) return null;
  return (h * 3600 + mi * 60 + se) / 86400;
}

export interface ValidationForm {
  range: string;
  type: string;
  operator: string;
  source: string;
  value1: string;
  value2: string;
  allowBlank: boolean;
  showDropdown: boolean;
  showInputMessage: boolean;
  inputTitle: string;
  inputMessage: string;
  showErrorMessage: boolean;
  errorStyle: string;
  errorTitle: string;
  errorMessage: string;
}

export function formOf(rule: JsonRecord | null, range: string): ValidationForm {
  const type = textField(rule, 'type') || 'list';
  return {
    range,
    type,
    operator: textField(rule, 'operator') || 'between',
    source: type === 'list' ? textField(rule, 'source') || textField(rule, 'formula1') : '',
    value1: type === 'list' ? '' : textField(rule, 'formula1'),
    value2: type === 'list' ? '' : textField(rule, 'formula2'),
    allowBlank: flagField(rule, 'allowBlank', true),
    showDropdown: flagField(rule, 'showDropdown', true),
    showInputMessage: flagField(rule, 'showInputMessage', true),
    inputTitle: textField(rule, 'inputTitle'),
    inputMessage: textField(rule, 'inputMessage'),
    showErrorMessage: flagField(rule, 'showErrorMessage', true),
    errorStyle: textField(rule, 'errorStyle') || 'stop',
    errorTitle: textField(rule, 'errorTitle'),
    errorMessage: textField(rule, 'errorMessage'),
  };
}

export const needsTwoValues = (operator: string): boolean => operator === 'between' || operator === 'notBetween';

// A bound as stored: a formula as typed, a number, or (dates and times typed as text) a serial.
function boundOf(type: string, text: string): string | number {
  const s = localNumeral(text);
  if (s.startsWith('=')) return s;
  if (s !== '' && Number.isFinite(Number(s))) return Number(s);
  if (type === 'date') return dateSerial(s) ?? s;
  if (type === 'time') return timeFraction(s) ?? s;
  return s;
}

export type ValidationCheck = { ok: true; range: RangeRecord; rule: JsonRecord } | { ok: false; error: string };

// `sourceResolves` answers whether a range source names cells that exist.
export function checkValidationForm(form: ValidationForm, sourceResolves: (source: string) => boolean): ValidationCheck {
  const fail = (key: string, fallback: string): ValidationCheck => ({ ok: false, error: t(key, fallback) });
  const range = readRange(form.range);
  if (!range || cellCount(range) < 1) return fail('dv.error.range', 'Invalid range.');
  const type = (VALIDATION_TYPES as readonly string[]).includes(form.type) ? form.type : 'list';
  const rule: JsonRecord = {
    type,
    allowBlank: form.allowBlank,
    showDropdown: form.showDropdown,
    showInputMessage: form.showInputMessage,
    inputTitle: form.inputTitle,
    inputMessage: form.inputMessage,
    showErrorMessage: form.showErrorMessage,
    errorStyle: (ERROR_STYLES as readonly string[]).includes(form.errorStyle) ? form.errorStyle : 'stop',
    errorTitle: form.errorTitle,
    errorMessage: form.errorMessage,
  };
  if (type === 'list') {
    const source = form.source.trim();
    if (!source) return fail('dv.error.source', 'Enter a list source.');
    rule['source'] = source;
    if (source.startsWith('=')) {
      if (!sourceResolves(source)) return fail('dv.error.sourceRange', 'Invalid list source range.');
      rule['formula1'] = source;
    } else {
      const values = literalItems(source);
      if (values.length === 0) return fail('dv.error.empty', 'The list must contain a value.');
      rule['values'] = values;
    }
    return { ok: true, range, rule };
  }
  if (type === 'custom') {
    if (!form.value1.trim()) return fail('dv.error.formula', 'Enter a validation formula.');
    rule['formula1'] = form.value1.trim();
    return { ok: true, range, rule };
  }
  const operator = (OPERATORS as readonly string[]).includes(form.operator) ? form.operator : 'between';
  rule['operator'] = operator;
  if (!form.value1.trim()) return fail('dv.error.criterion', 'Enter a validation criterion.');
  rule['formula1'] = boundOf(type, form.value1);
  if (needsTwoValues(operator)) {
    if (!form.value2.trim()) return fail('dv.error.criterion2', 'Enter the second criterion value.');
    rule['formula2'] = boundOf(type, form.value2);
  }
  return { ok: true, range, rule };
}
