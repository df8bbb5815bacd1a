// The filter panel's choices and the criterion record each one makes. Kept apart from the panel
// so the mapping can be checked without a page.
import type { JsonRecord } from '../../../engine/workbook-model';

export type PanelChoice =
  | 'values'
  | 'equal'
  | 'notEqual'
  | 'greater'
  | 'greaterEqual'
  | 'less'
  | 'lessEqual'
  | 'contains'
  | 'begins'
  | 'ends'
  | 'top'
  | 'bottom'
  | 'topPercent'
  | 'bottomPercent'
  | 'aboveAverage'
  | 'belowAverage'
  | 'fill'
  | 'font'
  | `date:${string}`;

export const OPERATORS = ['equal', 'notEqual', 'greater', 'greaterEqual', 'less', 'lessEqual', 'contains', 'begins', 'ends'] as const;

export const DATE_TYPES = [
  'today',
  'yesterday',
  'tomorrow',
  'thisWeek',
  'lastWeek',
  'nextWeek',
  'thisMonth',
  'lastMonth',
  'nextMonth',
  'thisYear',
  'lastYear',
  'nextYear',
  'yearToDate',
  'Q1',
  'Q2',
  'Q3',
  'Q4',
  ...Array.from({ length: 12 }, (_, i) => `M${i + 1}`),
] as const;

export type Criterion = JsonRecord;

// A typed value: a number when it reads as one, else the text as typed.
function typedValue(text: string): string | number {
  const trimmed = text.trim();
  const n = Number(trimmed);
  return trimmed !== '' && Number.isFinite(n) ? n : text;
}

// The criterion a choice makes; null means "no criterion" (every value allowed).
export function criterionFor(choice: PanelChoice, input: { value: string; color: string; allowed: string[]; total: number }): Criterion | null {
  if (choice === 'values') return input.allowed.length === input.total ? null : { type: 'values', allowed: [...input.allowed] };
  if ((OPERATORS as readonly string[]).includes(choice)) return { type: 'condition', operator: choice, value: typedValue(input.value) };
  if (choice === 'top' || choice === 'bottom' || choice === 'topPercent' || choice === 'bottomPercent') {
    const percent = choice.endsWith('Percent');
    const raw = Number(input.value);
    const n = Number.isFinite(raw) ? raw : 10;
    const value = percent ? Math.min(100, Math.max(1, n)) : Math.max(1, Math.floor(n));
    return { type: 'top10', top: choice.startsWith('top'), percent, value };
  }
  if (choice === 'aboveAverage' || choice === 'belowAverage') return { type: 'dynamic', dynamicType: choice };
  if (choice === 'fill' || choice === 'font') return { type: 'color', colorType: choice, color: input.color.toLowerCase() };
  if (choice.startsWith('date:')) return { type: 'dynamic', dynamicType: choice.slice(5) };
  return null;
}

// The choice and field values that show an existing criterion again.
export function choiceOf(criterion: Record<string, unknown> | null): { choice: PanelChoice; value: string; color: string } {
  const fallback = { choice: 'values' as PanelChoice, value: '', color: '#fff2cc' };
  if (!criterion) return fallback;
  const type = criterion['type'];
  if (type === 'condition' && typeof criterion['operator'] === 'string' && (OPERATORS as readonly string[]).includes(criterion['operator'])) {
    return { ...fallback, choice: criterion['operator'] as PanelChoice, value: String(criterion['value'] ?? '') };
  }
  if (type === 'top10') {
    const top = criterion['top'] !== false;
    const percent = criterion['percent'] === true;
    return { ...fallback, choice: `${top ? 'top' : 'bottom'}${percent ? 'Percent' : ''}` as PanelChoice, value: String(criterion['value'] ?? 10) };
  }
  if (type === 'dynamic' && typeof criterion['dynamicType'] === 'string') {
    const d = criterion['dynamicType'];
    return { ...fallback, choice: d === 'aboveAverage' || d === 'belowAverage' ? d : (`date:${d}` as PanelChoice) };
  }
  if (type === 'color') return { ...fallback, choice: criterion['colorType'] === 'font' ? 'font' : 'fill', color: String(criterion['color'] ?? '#fff2cc') };
  return fallback;
}
