// Inserting and deleting rows and columns; formulas, areas and anchors of the whole workbook
// follow in the core.
import { MAX_COLS, MAX_ROWS } from '../../engine/workbook-model';
import { t } from '../../ui/texts';
import type { LinesCommand } from './command-types';
import type { CommandHandler, SheetAction } from './handler';

const LABELS: Record<LinesCommand['type'], string> = {
  insertRows: 'Insert rows',
  deleteRows: 'Delete rows',
  insertCols: 'Insert columns',
  deleteCols: 'Delete columns',
};

const ACTIONS: Record<LinesCommand['type'], SheetAction> = {
  insertRows: 'insertRows',
  deleteRows: 'deleteRows',
  insertCols: 'insertColumns',
  deleteCols: 'deleteColumns',
};

export const lines: CommandHandler<LinesCommand> = {
  kind: 'workbook',
  label: (command) => LABELS[command.type],
  protectedBy: (command) => ({ sheetId: command.sheet, action: ACTIONS[command.type] }),
  check(_context, command) {
    const limit = command.type.endsWith('Rows') ? MAX_ROWS : MAX_COLS;
    const { index, count } = command;
    if (!Number.isInteger(index) || !Number.isInteger(count) || index < 0 || count < 1 || index + count > limit) {
      return t('limits.outside', 'The range lies outside the sheet.');
    }
    return null;
  },
  run({ model }, command) {
    const axis = command.type.endsWith('Rows') ? 'row' : 'col';
    const deleting = command.type.startsWith('delete');
    if (!model.shiftCells(command.sheet, axis, command.index, command.count, deleting)) {
      return { ok: false, reason: t('command.failed', 'The change could not be made.') };
    }
    return { ok: true };
  },
};
