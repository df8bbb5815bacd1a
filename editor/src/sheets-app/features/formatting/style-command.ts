// Cell formatting as one history entry: a style patch over the selected ranges. Whole columns
// and rows set their lines' default style (the core restyles only the cells stored there), so
// Bold on column A never touches a million positions nor meets the cell limit.
import type { CaseMode } from '../../../engine/commands/cell-formats';
import { MAX_COLS, MAX_ROWS, type JsonRecord, type RangeRecord } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import type { CommandHandler, SheetAction } from '../../session/handler';
import { rangeArea, rangeInSheet } from '../../session/limits';
import { clampLineSize } from '../../session/line-sizes';

export const MAX_FORMATTED_CELLS = 100000;

export interface ApplyStyleCommand {
  type: 'applyStyle';
  sheet: string;
  ranges: RangeRecord[];
  patch: JsonRecord;
  label?: string;
  // Rows grown in the same entry (turning wrapping on), each with its new height.
  rowHeights?: [number, number][];
}

export type LineSpan = { axis: 'row' | 'col'; first: number; last: number };

// A range that covers whole columns (every row) or whole rows (every column).
export function lineSpan(range: RangeRecord): LineSpan | null {
  if (range.minRow === 0 && range.maxRow === MAX_ROWS - 1) return { axis: 'col', first: range.minCol, last: range.maxCol };
  if (range.minCol === 0 && range.maxCol === MAX_COLS - 1) return { axis: 'row', first: range.minRow, last: range.maxRow };
  return null;
}

export function formatLimitMessage(): string {
  return t('formatLimitMessage', 'Formatting is limited to 100,000 cells per operation.');
}

function permission(ranges: readonly RangeRecord[]): SheetAction {
  const spans = ranges.map(lineSpan);
  if (spans.length > 0 && spans.every((span) => span?.axis === 'col')) return 'formatColumns';
  if (spans.length > 0 && spans.every((span) => span?.axis === 'row')) return 'formatRows';
  return 'formatCells';
}

export const applyStyle: CommandHandler<ApplyStyleCommand> = {
  kind: 'workbook',
  label: (command) => command.label ?? 'Format cells',
  protectedBy: (command) => ({ sheetId: command.sheet, action: permission(command.ranges) }),
  check(_context, command) {
    if (command.ranges.length === 0 || !command.ranges.every(rangeInSheet)) return t('limits.outside', 'The range lies outside the sheet.');
    // Cells of ranges that are not whole lines count against the limit; whole lines are bounded
    // by what they hold, which the core checks.
    let cells = 0;
    for (const range of command.ranges) if (!lineSpan(range)) cells += rangeArea(range);
    return cells > MAX_FORMATTED_CELLS ? formatLimitMessage() : null;
  },
  run({ model, runner }, command) {
    for (const range of command.ranges) {
      const span = lineSpan(range);
      if (span) {
        const answer = runner.run('applyLineStyle', { sheet: command.sheet, ...span, patch: command.patch });
        if (!answer.ok) return { ok: false, reason: answer.error.includes('100,000') ? formatLimitMessage() : answer.error };
        continue;
      }
      try {
        model.applyStyle(command.sheet, range, command.patch);
      } catch {
        return { ok: false, reason: formatLimitMessage() };
      }
    }
    for (const [row, height] of command.rowHeights ?? []) {
      if (!model.setRowHeight(command.sheet, row, clampLineSize('row', height))) return { ok: false, reason: t('command.failed', 'The change could not be made.') };
    }
    return { ok: true };
  },
};

export interface ChangeCaseCommand {
  type: 'changeCase';
  sheet: string;
  ranges: RangeRecord[];
  mode: CaseMode;
}

// Texts of the selected ranges in another case; formulas and numbers stay.
export const changeCase: CommandHandler<ChangeCaseCommand> = {
  kind: 'workbook',
  label: () => 'Change Case',
  protectedBy: (command) => ({ sheetId: command.sheet, action: 'editCells' }),
  check: (_context, command) => (command.ranges.length > 0 && command.ranges.every(rangeInSheet) ? null : t('limits.outside', 'The range lies outside the sheet.')),
  run({ runner }, command) {
    const answer = runner.run('changeCase', { sheet: command.sheet, ranges: command.ranges, mode: command.mode });
    if (!answer.ok) return { ok: false, reason: answer.error.includes('100,000') ? t('changeCaseLimit', 'Change Case is limited to 100,000 cells per operation.') : answer.error };
    return answer.result.cells > 0 ? { ok: true } : { ok: false, reason: t('changeCaseNothing', 'The selection holds no text to change.') };
  },
};
