// Inserting and deleting rows and columns; formulas, areas and anchors of the whole workbook
// follow in the core.
import { MAX_COLS, MAX_ROWS, type WorkbookModel } from '../../engine/workbook-model';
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

// The last row (column) holding a cell, a merge, a table or an anchored object; -1 for none.
function lastUsedLine(model: WorkbookModel, sheet: string, rows: boolean): number {
  const used = model.usedRange(sheet);
  let last = used ? (rows ? used.maxRow : used.maxCol) : -1;
  if (used && used.maxRow === 0 && used.maxCol === 0 && model.getCell(sheet, 0, 0) === null) last = -1;
  const record = model.sheetById(sheet) ?? {};
  const reach = (value: unknown): void => {
    if (!value || typeof value !== 'object') return;
    const r = value as Record<string, unknown>;
    const end = rows ? r['maxRow'] ?? r['row'] : r['maxCol'] ?? r['col'];
    if (typeof end === 'number' && Number.isFinite(end)) last = Math.max(last, end);
  };
  for (const key of ['merges', 'tables', 'objects', 'charts', 'sparklines', 'pivots', 'comments']) {
    const list = record[key];
    if (!Array.isArray(list)) continue;
    for (const item of list) {
      reach(item);
      if (item && typeof item === 'object') {
        const r = item as Record<string, unknown>;
        reach(r['range']);
        reach(r['outputRange']);
        reach(r['anchor']);
      }
    }
  }
  return last;
}

export const lines: CommandHandler<LinesCommand> = {
  kind: 'workbook',
  label: (command) => LABELS[command.type],
  protectedBy: (command) => ({ sheetId: command.sheet, action: ACTIONS[command.type] }),
  check({ model }, command) {
    const rows = command.type.endsWith('Rows');
    const limit = rows ? MAX_ROWS : MAX_COLS;
    const { index, count } = command;
    if (!Number.isInteger(index) || !Number.isInteger(count) || index < 0 || count < 1 || index >= limit) {
      return t('limits.outside', 'The range lies outside the sheet.');
    }
    if (index + count > limit) {
      if (command.type === 'insertRows') return t('lines.rowLimit', 'Cannot insert beyond the worksheet row limit.');
      if (command.type === 'insertCols') return t('lines.colLimit', 'Cannot insert beyond the worksheet column limit.');
      return t('limits.outside', 'The range lies outside the sheet.');
    }
    // Inserting never pushes cells, merges, tables or objects off the end of the sheet.
    if (command.type.startsWith('insert') && lastUsedLine(model, command.sheet, rows) >= Math.max(index, limit - count)) {
      return rows
        ? t('lines.pushRows', 'Cannot insert rows: cells or objects at the bottom of the sheet would be pushed off it.')
        : t('lines.pushCols', 'Cannot insert columns: cells or objects at the right edge of the sheet would be pushed off it.');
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
