// Edits made on the grid by the pointer and the in-cell editor beyond plain typing: moving or
// copying a selection by its outline, fitting lines to their contents, collapsing and expanding
// line groups, clearing several ranges at once, and an entry that grows its wrapped row in the
// same step.
import { MAX_ROW_HEIGHT } from '../../engine/workbook-model';
import { t } from '../../ui/texts';
import type { AutoFitLinesCommand, ClearRangesCommand, EnterWrappedCommand, MoveCellsCommand, ToggleGroupCommand } from './command-types';
import { lineSizes } from './line-sizes';
import type { CommandHandler } from './handler';
import { inSheet, rangeInSheet } from './limits';

const MAX_MOVE_CELLS = 100000;

export const moveCells: CommandHandler<MoveCellsCommand> = {
  kind: 'workbook',
  label: (command) => (command.copy ? 'Copy cells' : 'Move cells'),
  protectedBy: (command) => ({ sheetId: command.sheet, action: 'editCells' }),
  check(_context, command) {
    const r = command.range;
    if (!rangeInSheet(r) || !inSheet(command.row + r.maxRow - r.minRow, command.col + r.maxCol - r.minCol) || !inSheet(command.row, command.col)) {
      return t('limits.outside', 'The range lies outside the sheet.');
    }
    if ((r.maxRow - r.minRow + 1) * (r.maxCol - r.minCol + 1) > MAX_MOVE_CELLS) {
      return t('move.limit', 'Moving is limited to 100,000 cells per operation.');
    }
    return null;
  },
  run({ runner, selection }, command) {
    const answer = runner.run('moveBlock', { sheet: command.sheet, range: command.range, row: command.row, col: command.col, copy: command.copy === true });
    if (!answer.ok) return { ok: false, reason: answer.error || t('command.failed', 'The change could not be made.') };
    const dr = command.row - command.range.minRow;
    const dc = command.col - command.range.minCol;
    // The destination is selected, the active cell keeping its place inside it.
    const active = { row: selection.active.row + dr, col: selection.active.col + dc };
    const inside = selection.sheetId === command.sheet && active.row >= answer.result.range.minRow && active.row <= answer.result.range.maxRow && active.col >= answer.result.range.minCol && active.col <= answer.result.range.maxCol;
    const range = answer.result.range;
    return {
      ok: true,
      selection: { sheetId: command.sheet, range, active: inside ? active : { row: range.minRow, col: range.minCol }, anchor: { row: range.minRow, col: range.minCol } },
    };
  },
};

// Fitted sizes are set as dragged ones are, under their own label.
export const autoFitLines: CommandHandler<AutoFitLinesCommand> = {
  kind: 'dimensions',
  label: (command) => (command.axis === 'col' ? 'AutoFit columns' : 'AutoFit rows'),
  protectedBy: (command) => lineSizes.protectedBy?.({ ...command, type: 'setLineSizes' }) ?? null,
  check: (context, command) => lineSizes.check?.(context, { ...command, type: 'setLineSizes' }) ?? null,
  run: (context, command) => lineSizes.run(context, { ...command, type: 'setLineSizes' }),
};

export const toggleGroup: CommandHandler<ToggleGroupCommand> = {
  kind: 'dimensions',
  label: (command) => (command.collapsed ? 'Collapse group' : 'Expand group'),
  protectedBy: (command) => ({ sheetId: command.sheet, action: command.axis === 'col' ? 'formatColumns' : 'formatRows' }),
  run({ model }, command) {
    return model.setGroupCollapsed(command.sheet, command.axis, command.id, command.collapsed)
      ? { ok: true }
      : { ok: false, reason: t('command.failed', 'The change could not be made.') };
  },
};

// Several ranges are one whole-workbook entry; one range stays the range entry of clearContents.
export const clearRanges: CommandHandler<ClearRangesCommand> = {
  kind: 'workbook',
  label: () => 'Clear contents',
  protectedBy: (command) => ({ sheetId: command.sheet, action: 'editCells' }),
  check: (_context, command) =>
    command.ranges.length > 0 && command.ranges.every(rangeInSheet) ? null : t('limits.outside', 'The range lies outside the sheet.'),
  run({ model }, command) {
    if (!model.sheetById(command.sheet)) return { ok: false, reason: t('command.failed', 'The change could not be made.') };
    for (const range of command.ranges) model.clearRange(command.sheet, range);
    return { ok: true };
  },
};

export const enterWrapped: CommandHandler<EnterWrappedCommand> = {
  kind: 'range',
  label: (command) => command.label ?? 'Edit cell',
  protectedBy: (command) => ({ sheetId: command.sheet, action: 'editCells' }),
  check: (_context, command) =>
    inSheet(command.row, command.col) && Number.isFinite(command.height) ? null : t('limits.outside', 'The range lies outside the sheet.'),
  target: (command) => ({ sheetId: command.sheet, range: { minRow: command.row, maxRow: command.row, minCol: command.col, maxCol: command.col } }),
  run({ runner, model }, command) {
    const answer = runner.run('setCellInputs', { sheet: command.sheet, row: command.row, col: command.col, rows: [[command.input]] });
    if (!answer.ok) return { ok: false, reason: answer.error || t('command.failed', 'The change could not be made.') };
    // Rows only grow here: a row someone made taller stays so.
    const height = Math.min(MAX_ROW_HEIGHT, Math.round(command.height * 100) / 100);
    if (height > model.rowHeight(command.sheet, command.row)) model.setRowHeight(command.sheet, command.row, height);
    return { ok: true, range: { sheetId: command.sheet, range: answer.result.range } };
  },
};
