// Defined names as history entries: define, edit and delete. The core keeps the rules a name
// must obey (syntax, uniqueness per scope, the 500-name limit) and refuses what breaks them.
import type { JsonRecord } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import type { CommandContext, CommandHandler } from '../../session/handler';

export interface DefineNameCommand {
  type: 'defineName';
  entry: JsonRecord;
}

export interface EditNameCommand {
  type: 'editName';
  id: string;
  patch: JsonRecord;
}

export interface DeleteNameCommand {
  type: 'deleteName';
  id: string;
}

export type DefinedNameCommand = DefineNameCommand | EditNameCommand | DeleteNameCommand;

export function invalidNameMessage(): string {
  return t('invalidName', 'Enter a valid, unique name.');
}

export function nameInUseMessage(): string {
  return t('definedNameInUse', 'This name is still in use. Update its references before renaming, changing its scope, or deleting it.');
}

function inUse(context: CommandContext, id: string): boolean {
  const answer = context.runner.run('definedNameInUse', { id });
  return answer.ok && answer.result.inUse;
}

function refusal(failure: string): string {
  return failure.includes('500') ? t('definedNameLimit', 'There are already 500 defined names in this workbook.') : invalidNameMessage();
}

const defineName: CommandHandler<DefineNameCommand> = {
  kind: 'workbook',
  label: () => 'Define name',
  run({ model }, command) {
    const result = model.addDefinedName(command.entry);
    return result.ok ? { ok: true } : { ok: false, reason: refusal(result.failure) };
  },
};

const editName: CommandHandler<EditNameCommand> = {
  kind: 'workbook',
  label: () => 'Edit defined name',
  check(context, command) {
    const current = context.model.namedRanges.find((n) => n['id'] === command.id);
    if (!current) return t('command.failed', 'The change could not be made.');
    const text = (value: unknown): string => (typeof value === 'string' ? value : '');
    const renamed = 'name' in command.patch && text(command.patch['name']) !== text(current['name']);
    const scopeOf = (r: Record<string, unknown>): string => (r['scope'] === 'worksheet' ? `worksheet:${text(r['scopeSheetId'])}` : 'workbook');
    const rescoped = 'scope' in command.patch && scopeOf({ ...current, ...command.patch }) !== scopeOf(current);
    return (renamed || rescoped) && inUse(context, command.id) ? nameInUseMessage() : null;
  },
  run({ model }, command) {
    const result = model.updateDefinedName(command.id, command.patch);
    return result.ok ? { ok: true } : { ok: false, reason: refusal(result.failure) };
  },
};

const deleteName: CommandHandler<DeleteNameCommand> = {
  kind: 'workbook',
  label: () => 'Delete named range',
  check: (context, command) => (inUse(context, command.id) ? nameInUseMessage() : null),
  run({ model }, command) {
    return model.removeDefinedName(command.id) ? { ok: true } : { ok: false, reason: t('command.failed', 'The change could not be made.') };
  },
};

export const NAME_HANDLERS = { defineName, editName, deleteName };
