// View commands that live in the workbook: frozen panes and grid lines of a sheet.
import { MAX_COLS, MAX_ROWS } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import type { CommandHandler } from '../../session/handler';

export interface SetFreezeCommand {
  type: 'setFreeze';
  sheet: string;
  rows: number;
  cols: number;
  label: string;
}

export interface SetGridlinesCommand {
  type: 'setGridlines';
  sheet: string;
  visible: boolean;
}

export type ViewCommand = SetFreezeCommand | SetGridlinesCommand;

export function frozenOf(sheet: Record<string, unknown> | null): { rows: number; cols: number } {
  const freeze = sheet?.['freeze'];
  const f = typeof freeze === 'object' && freeze !== null ? (freeze as Record<string, unknown>) : {};
  return { rows: Number(f['rows'] ?? 0) || 0, cols: Number(f['cols'] ?? 0) || 0 };
}

const setFreeze: CommandHandler<SetFreezeCommand> = {
  kind: 'workbook',
  label: (command) => command.label,
  check(_context, command) {
    const ok = Number.isInteger(command.rows) && Number.isInteger(command.cols) && command.rows >= 0 && command.cols >= 0;
    return ok && command.rows < MAX_ROWS && command.cols < MAX_COLS ? null : t('limits.outside', 'The range lies outside the sheet.');
  },
  run({ model }, command) {
    return model.setFreeze(command.sheet, command.rows, command.cols) ? { ok: true } : { ok: false, reason: t('command.failed', 'The change could not be made.') };
  },
};

const setGridlines: CommandHandler<SetGridlinesCommand> = {
  kind: 'workbook',
  label: () => 'Toggle gridlines',
  run({ model }, command) {
    return model.setShowGridlines(command.sheet, command.visible) ? { ok: true } : { ok: false, reason: t('command.failed', 'The change could not be made.') };
  },
};

export const VIEW_HANDLERS = { setFreeze, setGridlines };
