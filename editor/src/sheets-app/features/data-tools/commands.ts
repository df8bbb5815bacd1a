// The Data tab's tools as commands: each is one core operation and one history entry.
import type { CopiedBlock } from '../../../engine/commands/range-edits';
import { MAX_COLS, MAX_ROWS, type RangeRecord } from '../../../engine/workbook-model';
import { t, tf } from '../../../ui/texts';
import type { CommandHandler } from '../../session/handler';
import { rangeArea, rangeInSheet } from '../../session/limits';
import { cellSelection } from '../../view/selection';

export interface RowToolCommand {
  type: 'deleteEmptyRows' | 'removeDuplicates';
  sheet: string;
  range: RangeRecord;
}

export interface TextToColumnsCommand {
  type: 'textToColumns';
  sheet: string;
  range: RangeRecord;
  delimiter: string;
  mergeDelimiters: boolean;
}

export interface TransposeCommand {
  type: 'transposeCells';
  sheet: string;
  range: RangeRecord;
}

export type DataToolsCommand = RowToolCommand | TextToColumnsCommand | TransposeCommand;

export const MAX_TRANSPOSE_CELLS = 100000;

const failed = (reason?: string): { ok: false; reason: string } => ({ ok: false, reason: reason || t('command.failed', 'The change could not be made.') });

// What the last row tool did, for its toast (read right after a successful dispatch).
export const lastOutcome = { removed: 0 };

export const rowTool: CommandHandler<RowToolCommand> = {
  kind: 'workbook',
  label: (c) => (c.type === 'deleteEmptyRows' ? 'Delete empty rows' : 'Remove duplicates'),
  check: (_x, c) => (rangeInSheet(c.range) ? null : t('limits.outside', 'The range lies outside the sheet.')),
  run({ runner }, c) {
    const answer = runner.run(c.type === 'deleteEmptyRows' ? 'deleteEmptyRows' : 'removeDuplicateRows', { sheet: c.sheet, range: c.range });
    if (!answer.ok) return failed(answer.error);
    lastOutcome.removed = answer.result.removed;
    // Nothing removed: the session records nothing.
    if (answer.result.removed === 0) return failed('');
    return { ok: true };
  },
};

export const textToColumns: CommandHandler<TextToColumnsCommand> = {
  kind: 'range',
  label: () => 'Text to Columns',
  protectedBy: (c) => ({ sheetId: c.sheet, action: 'editCells' }),
  run({ runner }, c) {
    const answer = runner.run('textToColumns', { sheet: c.sheet, range: c.range, delimiter: c.delimiter, mergeDelimiters: c.mergeDelimiters });
    if (!answer.ok) return failed(answer.error);
    if (answer.result.rows === 0) return failed(t('tools.nothingToSplit', 'No text in the first column has more than one part.'));
    return { ok: true };
  },
};

// Rotates the range about its top-left cell: (r, c) goes to (top + c, left + r).
export function transposedArea(range: RangeRecord): RangeRecord {
  return {
    minRow: range.minRow,
    maxRow: range.minRow + (range.maxCol - range.minCol),
    minCol: range.minCol,
    maxCol: range.minCol + (range.maxRow - range.minRow),
  };
}

export const transposeCells: CommandHandler<TransposeCommand> = {
  kind: 'workbook',
  label: () => 'Transpose',
  protectedBy: (c) => ({ sheetId: c.sheet, action: 'editCells' }),
  check(_x, c) {
    if (!rangeInSheet(c.range)) return t('limits.outside', 'The range lies outside the sheet.');
    if (rangeArea(c.range) > MAX_TRANSPOSE_CELLS) return t('tools.transposeLimit', 'Transpose is limited to 100,000 cells.');
    const area = transposedArea(c.range);
    if (area.maxRow >= MAX_ROWS || area.maxCol >= MAX_COLS) return t('tools.transposeOutside', 'The transposed range exceeds the sheet limits.');
    return null;
  },
  run({ runner, model }, c) {
    const copied = runner.run('copyBlock', { sheet: c.sheet, range: c.range, cut: false });
    if (!copied.ok) return failed(copied.error);
    const block: CopiedBlock = copied.result;
    model.clearRange(c.sheet, c.range, { all: true });
    const pasted = runner.run('pasteBlock', { block, sheet: c.sheet, row: c.range.minRow, col: c.range.minCol, mode: 'transpose' });
    if (!pasted.ok) return failed(pasted.error);
    const area = transposedArea(c.range);
    return { ok: true, selection: { ...cellSelection(c.sheet, area.minRow, area.minCol), range: area } };
  },
};

export function rowToolToast(type: RowToolCommand['type'], removed: number): string {
  if (type === 'deleteEmptyRows') return removed > 0 ? tf('tools.rowsDeleted', { count: removed }, '{count} rows deleted') : t('tools.noEmptyRows', 'No empty rows.');
  return removed > 0 ? tf('tools.duplicatesRemoved', { count: removed }, '{count} duplicates removed') : t('tools.noDuplicates', 'No duplicate rows.');
}

export const DATA_TOOL_HANDLERS = { deleteEmptyRows: rowTool, removeDuplicates: rowTool, textToColumns, transposeCells };
