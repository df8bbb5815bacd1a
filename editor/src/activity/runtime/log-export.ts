// The log exports: the JSON record and a CSV of the events that a spreadsheet opens safely.
import type { ActivityEvent } from './state';

export const CSV_COLUMNS = ['id', 'timestamp', 'elapsedMs', 'type', 'stepId', 'stepIndex', 'attempt', 'success', 'durationMs', 'label', 'sheetName', 'cell', 'reason'] as const;

// A cell that begins with one of these is read as a formula by spreadsheets; an apostrophe in
// front keeps it text.
const FORMULA_LEAD = /^[=+\-@\t\r]/;

function fieldText(value: unknown): string {
  if (value === undefined || value === null) return '';
  if (typeof value === 'string') return FORMULA_LEAD.test(value) ? `'${value}` : value;
  const json = JSON.stringify(value) ?? '';
  // Numbers stay numbers (a negative one is not a formula); records and lists are guarded too.
  return typeof value === 'number' || typeof value === 'boolean' ? json : FORMULA_LEAD.test(json) ? `'${json}` : json;
}

function cellOf(event: ActivityEvent): unknown {
  const active = event['activeCell'];
  if (active && typeof active === 'object' && typeof (active as Record<string, unknown>)['a1'] === 'string') return (active as Record<string, unknown>)['a1'];
  return event['cell'];
}

export function eventsCsv(events: ActivityEvent[]): string {
  const quote = (text: string) => `"${text.replace(/"/g, '""')}"`;
  const rows = [CSV_COLUMNS.map(quote).join(',')];
  for (const event of events) rows.push(CSV_COLUMNS.map((column) => quote(fieldText(column === 'cell' ? cellOf(event) : event[column]))).join(','));
  return rows.join('\n');
}

export function exportFileName(activityId: string, participantId: string, sessionId: string, extension: 'json' | 'csv', safe: (t: string) => string): string {
  return `${safe(activityId)}-${safe(participantId)}-${safe(sessionId)}.${extension}`;
}
