// The human score sheet: CSV with every field quoted, read with standard quoting rules.

export function parseCsv(text: string): string[][] {
  const rows: string[][] = [];
  let row: string[] = [];
  let field = '';
  let quoted = false;
  let i = 0;
  const source = text.startsWith('\uFEFF') ? text.slice(1) : text;
  while (i < source.length) {
    const ch = source[i];
    if (quoted) {
      if (ch === '"') {
        if (source[i + 1] === '"') {
          field += '"';
          i += 2;
          continue;
        }
        quoted = false;
      } else field += ch;
      i++;
      continue;
    }
    if (ch === '"') quoted = true;
    else if (ch === ',') {
      row.push(field);
      field = '';
    } else if (ch === '\n' || ch === '\r') {
      row.push(field);
      rows.push(row);
      row = [];
      field = '';
      if (ch === '\r' && source[i + 1] === '\n') i++;
    } else field += ch;
    i++;
  }
  if (field !== '' || row.length > 0) {
    row.push(field);
    rows.push(row);
  }
  return rows.filter((r) => r.some((f) => f.trim() !== ''));
}

const quote = (value: unknown) => `"${String(value ?? '').replace(/"/g, '""')}"`;

export function csvText(rows: unknown[][]): string {
  return rows.map((row) => row.map(quote).join(',')).join('\r\n') + '\r\n';
}

export const CRITERIA = ['FT01', 'FT02', 'FT03', 'FT04', 'FT05', 'FT06'];
export const RATERS = ['RATER_A', 'RATER_B'];

export function scoringTemplate(solutionIds: string[]): string {
  const rows: string[][] = [['solution_id', 'rater_id', ...CRITERIA, 'notes']];
  for (const id of solutionIds) for (const rater of RATERS) rows.push([id, rater, ...CRITERIA.map(() => ''), '']);
  return csvText(rows);
}
