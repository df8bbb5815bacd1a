// The Data tab's tools as commands: each is one core operation and one history entry.
import type { RangeRecord } from '../../../engine/workbook-model';
import { t, tf } from '../../../ui/texts';
import type { CommandHandler } from '../../session/handler';
import { rangeInSheet } from '../../session/limits';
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

// The core answers its refusals in English; these are shown in the interface language.
const CORE_REFUSALS: Record<string, string> = {
  'Transpose is limited to 100,000 cells.': 'tools.transposeLimit',
  'The transposed range exceeds the sheet limits.': 'tools.transposeOutside',
  'Transpose would overwrite existing data or a structured range.': 'tools.transposeOverwrite',
  'Select text cells for Text to Columns.': 'tools.splitNeedsText',
  'Text to Columns exceeds the sheet limits.': 'tools.splitOutside',
  'Text to Columns would overwrite existing data or a structured range.': 'tools.splitOverwrite',
  'The range holds merged cells or a Pivot Table; select whole rows or a range without them.': 'tools.rowsStructured',
};

const failed = (reason?: string): { ok: false; reason: string } => {
  const key = reason ? CORE_REFUSALS[reason] : undefined;
  return { ok: false, reason: key && reason ? t(key, reason) : reason || t('command.failed', 'The change could not be made.') };
};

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
    if (answer.result.removed === 0) return { ok: false, reason: '' };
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

// Rotates the range about its top-left cell: (r, c) goes to (top + c, left + r). The core moves
// the cells and makes every reference to them follow; its refusals are the user's messages.
export const transposeCells: CommandHandler<TransposeCommand> = {
  kind: 'workbook',
  label: () => 'Transpose',
  protectedBy: (c) => ({ sheetId: c.sheet, action: 'editCells' }),
  check: (_x, c) => (rangeInSheet(c.range) ? null : t('limits.outside', 'The range lies outside the sheet.')),
  run({ runner }, c) {
    const answer = runner.run('transposeRange', { sheet: c.sheet, range: c.range });
    if (!answer.ok) return failed(answer.error);
    const area = answer.result.range;
    return { ok: true, selection: { ...cellSelection(c.sheet, area.minRow, area.minCol), range: area } };
  },
};

export function rowToolToast(type: RowToolCommand['type'], removed: number): string {
  if (type === 'deleteEmptyRows') return removed > 0 ? tf('tools.rowsDeleted', { count: removed }, '{count} rows deleted') : t('tools.noEmptyRows', 'No empty rows.');
  return removed > 0 ? tf('tools.duplicatesRemoved', { count: removed }, '{count} duplicates removed') : t('tools.noDuplicates', 'No duplicate rows.');
}

export const DATA_TOOL_HANDLERS = { deleteEmptyRows: rowTool, removeDuplicates: rowTool, textToColumns, transposeCells };
