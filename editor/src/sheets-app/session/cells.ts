// Cell contents: typed input and clearing. Both are confined to one range of one sheet.
import { t } from '../../ui/texts';
import type { ClearContentsCommand, SetCellsCommand } from './command-types';
import type { CommandHandler } from './handler';
import { inSheet, rangeInSheet } from './limits';
import { blankRefusal } from './validation-stop';

export const setCells: CommandHandler<SetCellsCommand> = {
  kind: 'range',
  label: (command) => command.label ?? 'Edit cell',
  protectedBy: (command) => ({ sheetId: command.sheet, action: 'editCells' }),
  check(_context, command) {
    const height = command.rows.length;
    const width = Math.max(0, ...command.rows.map((row) => row.length));
    if (height === 0 || width === 0) return t('command.failed', 'The change could not be made.');
    if (!inSheet(command.row, command.col) || !inSheet(command.row + height - 1, command.col + width - 1)) {
      return t('limits.outside', 'The range lies outside the sheet.');
    }
    return null;
  },
  target: (command) => ({
    sheetId: command.sheet,
    range: {
      minRow: command.row,
      maxRow: command.row + command.rows.length - 1,
      minCol: command.col,
      maxCol: command.col + Math.max(1, ...command.rows.map((row) => row.length)) - 1,
    },
  }),
  run({ runner }, command) {
    const answer = runner.run('setCellInputs', {
      sheet: command.sheet,
      row: command.row,
      col: command.col,
      rows: command.rows,
    });
    if (!answer.ok) return { ok: false, reason: answer.error || t('command.failed', 'The change could not be made.') };
    return { ok: true, range: { sheetId: command.sheet, range: answer.result.range } };
  },
};

export const clearContents: CommandHandler<ClearContentsCommand> = {
  kind: 'range',
  label: () => 'Clear contents',
  protectedBy: (command) => ({ sheetId: command.sheet, action: 'editCells' }),
  check: ({ model }, command) =>
    rangeInSheet(command.range) ? blankRefusal(model, command.sheet, command.range) : t('limits.outside', 'The range lies outside the sheet.'),
  target: (command) => ({ sheetId: command.sheet, range: command.range }),
  run({ model }, command) {
    if (!model.sheetById(command.sheet)) return { ok: false, reason: t('command.failed', 'The change could not be made.') };
    model.clearRange(command.sheet, command.range);
    return { ok: true, range: { sheetId: command.sheet, range: command.range } };
  },
};
