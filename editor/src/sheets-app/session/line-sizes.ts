// Column widths and row heights set by dragging or fitting header edges: one entry for all the
// lines changed together.
import { MAX_COLS, MAX_ROWS, MAX_ROW_HEIGHT } from '../../engine/workbook-model';
import { t } from '../../ui/texts';
import type { LineSizesCommand } from './command-types';
import type { CommandHandler } from './handler';

export const MIN_COL_WIDTH = 28;
export const MAX_COL_WIDTH = 480;
export const MIN_ROW_HEIGHT = 16;
// More lines than this in one change are refused (a whole sheet of rows is a million).
const MAX_LINES = 16384;

export function clampLineSize(axis: 'row' | 'col', size: number): number {
  return axis === 'col'
    ? Math.min(MAX_COL_WIDTH, Math.max(MIN_COL_WIDTH, size))
    : Math.min(MAX_ROW_HEIGHT, Math.max(MIN_ROW_HEIGHT, size));
}

export const lineSizes: CommandHandler<LineSizesCommand> = {
  kind: 'dimensions',
  label: (command) => (command.axis === 'col' ? 'Column widths' : 'Row heights'),
  protectedBy: (command) => ({ sheetId: command.sheet, action: command.axis === 'col' ? 'formatColumns' : 'formatRows' }),
  check(_context, command) {
    const limit = command.axis === 'col' ? MAX_COLS : MAX_ROWS;
    if (command.sizes.length === 0 || command.sizes.length > MAX_LINES) return t('command.failed', 'The change could not be made.');
    for (const [index, size] of command.sizes) {
      if (!Number.isInteger(index) || index < 0 || index >= limit || !Number.isFinite(size)) {
        return t('limits.outside', 'The range lies outside the sheet.');
      }
    }
    return null;
  },
  run({ model }, command) {
    for (const [index, size] of command.sizes) {
      const value = Math.round(clampLineSize(command.axis, size) * 100) / 100;
      const done = command.axis === 'col' ? model.setColumnWidth(command.sheet, index, value) : model.setRowHeight(command.sheet, index, value);
      if (!done) return { ok: false, reason: t('command.failed', 'The change could not be made.') };
    }
    return { ok: true };
  },
};
