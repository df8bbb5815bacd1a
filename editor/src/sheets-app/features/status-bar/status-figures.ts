// The status bar's text for the selection's figures, from the core's one answer per selection.
import type { SelectionStats } from '../../../engine/commands/selection-commands';

export interface FigureLabels {
  count: string;
  sum: string;
  average: string;
}

// Rounded to 12 significant digits, so 0.1 + 0.2 shows as 0.3.
export function roundedFigure(value: number): string {
  if (!Number.isFinite(value)) return String(value);
  return String(Number(value.toPrecision(12)));
}

// "Count: 3   Sum: 6   Average: 2"; only the count without numbers; "" when nothing counts.
export function statusFigures(stats: SelectionStats | null, labels: FigureLabels): string {
  if (!stats || stats.count === 0) return '';
  const parts = [`${labels.count}${stats.count}`];
  if (stats.numbers > 0) {
    parts.push(`${labels.sum}${roundedFigure(stats.sum)}`, `${labels.average}${roundedFigure(stats.average)}`);
  }
  return parts.join('   ');
}
