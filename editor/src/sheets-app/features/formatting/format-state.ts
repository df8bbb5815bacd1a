// The formatting state of the current selection, read from the core once per selection or edit
// and shared by every toggle of the ribbon.
import type { FormatState } from '../../../engine/commands/cell-formats';
import type { JsonRecord, RangeRecord } from '../../../engine/workbook-model';
import type { Selection } from '../../view/selection';
import type { SheetsApp } from '../feature';
import type { ApplyStyleCommand } from './style-command';

let last: { model: object; key: string; state: FormatState | null } | null = null;
let reads = 0;

// How often the core was asked (page tests check it is once per selection or edit).
export function formatStateReads(): number {
  return reads;
}

export function selectedRanges(selection: Selection): RangeRecord[] {
  return [selection.range, ...(selection.extra ?? [])];
}

export function formatStateOf(app: SheetsApp): FormatState | null {
  const session = app.session;
  const selection = session.selection;
  const key = `${session.revision}|${JSON.stringify(selection)}`;
  if (last && last.model === session.model && last.key === key) return last.state;
  reads += 1;
  const answer = session.runner.run('formatState', {
    sheet: selection.sheetId,
    ranges: selectedRanges(selection),
    row: selection.active.row,
    col: selection.active.col,
  });
  last = { model: session.model, key, state: answer.ok ? answer.result : null };
  return last.state;
}

export function activeStyle(app: SheetsApp): JsonRecord {
  return formatStateOf(app)?.active ?? {};
}

export function applyPatch(app: SheetsApp, patch: JsonRecord, label: string, rowHeights?: (sheet: string, ranges: RangeRecord[]) => [number, number][]): void {
  if (app.hooks.formatEditedText?.(patch)) return;
  const selection = app.session.selection;
  const ranges = selectedRanges(selection);
  const command: ApplyStyleCommand = { type: 'applyStyle', sheet: selection.sheetId, ranges, patch, label };
  const grown = rowHeights?.(selection.sheetId, ranges) ?? [];
  if (grown.length > 0) command.rowHeights = grown;
  app.dispatch(command);
  app.grid?.focus();
}
