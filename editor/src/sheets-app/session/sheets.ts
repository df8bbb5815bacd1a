// Adding, renaming and deleting sheets. These are refused while the workbook structure is
// protected (checked by the session for every handler marked `structure`).
import { t } from '../../ui/texts';
import { cellSelection } from '../view/selection';
import type { AddSheetCommand, DeleteSheetCommand, RenameSheetCommand } from './command-types';
import type { CommandHandler } from './handler';

const failed = (): { ok: false; reason: string } => ({ ok: false, reason: t('command.failed', 'The change could not be made.') });

export const addSheet: CommandHandler<AddSheetCommand> = {
  kind: 'workbook',
  structure: true,
  label: () => 'Add sheet',
  run({ model }, command) {
    const id = model.addSheet(command.name ?? model.uniqueSheetName('Sheet'), { activate: true });
    return id ? { ok: true, selection: cellSelection(id) } : failed();
  },
};

export const renameSheet: CommandHandler<RenameSheetCommand> = {
  kind: 'workbook',
  structure: true,
  label: () => 'Rename sheet',
  run: ({ model }, command) => (model.renameSheet(command.sheet, command.name) ? { ok: true } : failed()),
};

export const deleteSheet: CommandHandler<DeleteSheetCommand> = {
  kind: 'workbook',
  structure: true,
  label: () => 'Delete sheet',
  check({ model }, command) {
    const visible = model.sheetIds().filter((id) => model.sheetById(id)?.['hidden'] !== true);
    if (visible.length <= 1 && visible.includes(command.sheet)) {
      return t('limits.lastSheet', 'A workbook must keep at least one visible sheet.');
    }
    return null;
  },
  run({ model, selection }, command) {
    if (!model.deleteSheet(command.sheet)) return failed();
    return selection.sheetId === command.sheet ? { ok: true, selection: cellSelection(model.activeSheetId) } : { ok: true };
  },
};
