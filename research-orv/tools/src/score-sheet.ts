// The human score sheet: CSV with every field quoted, read with standard quoting rules (the
// study package's own CSV code), rows of empty fields skipped.
import { csvLine, parseCsv as parseRows } from '../../lib/csv.mjs';

export function parseCsv(text: string): string[][] {
  return parseRows(text).filter((r) => r.some((f) => f.trim() !== ''));
}

export function csvText(rows: unknown[][]): string {
  return rows.map(csvLine).join('\r\n') + '\r\n';
}

export const CRITERIA = ['FT01', 'FT02', 'FT03', 'FT04', 'FT05', 'FT06'];
export const RATERS = ['RATER_A', 'RATER_B'];

export function scoringTemplate(solutionIds: string[]): string {
  const rows: string[][] = [['solution_id', 'rater_id', ...CRITERIA, 'notes']];
  for (const id of solutionIds) for (const rater of RATERS) rows.push([id, rater, ...CRITERIA.map(() => ''), '']);
  return csvText(rows);
}
