// Sheet and workbook-structure protection as history entries. The password was hashed before
// the command was made; the command only stores the record.
import type { JsonRecord } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import type { CommandHandler } from '../../session/handler';

export interface SheetProtectionCommand {
  type: 'setSheetProtection';
  sheet: string;
  protect: boolean;
  protection: JsonRecord | null;
}

export interface StructureProtectionCommand {
  type: 'setStructureProtection';
  protect: boolean;
}

export type ProtectionCommand = SheetProtectionCommand | StructureProtectionCommand;

const setSheetProtection: CommandHandler<SheetProtectionCommand> = {
  kind: 'workbook',
  label: (command) => (command.protect ? 'Protection settings' : 'Unprotect sheet'),
  run({ model }, command) {
    const done = model.setSheetProtection(command.sheet, command.protect, command.protect ? command.protection : null);
    return done ? { ok: true } : { ok: false, reason: t('command.failed', 'The change could not be made.') };
  },
};

const setStructureProtection: CommandHandler<StructureProtectionCommand> = {
  kind: 'workbook',
  label: (command) => (command.protect ? 'Protect workbook structure' : 'Unprotect workbook structure'),
  run({ model }, command) {
    return model.setProperties({ protectStructure: command.protect }) ? { ok: true } : { ok: false, reason: t('command.failed', 'The change could not be made.') };
  },
};

export const PROTECTION_HANDLERS = { setSheetProtection, setStructureProtection };
