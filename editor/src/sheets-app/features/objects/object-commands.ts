// Floating objects as commands: insert, move or resize, remove; each one history entry.
import type { JsonRecord } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import type { CommandHandler } from '../../session/handler';

export interface InsertObjectCommand {
  type: 'insertObject';
  sheet: string;
  object: JsonRecord;
  label: string;
}

export interface UpdateObjectCommand {
  type: 'updateObject';
  sheet: string;
  id: string;
  patch: JsonRecord;
  label: string;
}

export interface RemoveObjectCommand {
  type: 'removeObject';
  sheet: string;
  id: string;
}

const failed = (): { ok: false; reason: string } => ({ ok: false, reason: t('command.failed', 'The change could not be made.') });

export const insertObject: CommandHandler<InsertObjectCommand> = {
  kind: 'workbook',
  label: (command) => command.label,
  protectedBy: (command) => ({ sheetId: command.sheet, action: 'editCells' }),
  run: ({ model }, command) => (model.addObject(command.sheet, command.object) ? { ok: true } : failed()),
};

export const updateObject: CommandHandler<UpdateObjectCommand> = {
  kind: 'workbook',
  label: (command) => command.label,
  protectedBy: (command) => ({ sheetId: command.sheet, action: 'editCells' }),
  run: ({ model }, command) => (model.updateObject(command.sheet, command.id, command.patch) ? { ok: true } : failed()),
};

export const removeObject: CommandHandler<RemoveObjectCommand> = {
  kind: 'workbook',
  label: () => t('objects.remove', 'Delete object'),
  protectedBy: (command) => ({ sheetId: command.sheet, action: 'editCells' }),
  run: ({ model }, command) => (model.removeObject(command.sheet, command.id) ? { ok: true } : failed()),
};

// One entry for a whole arrangement: every object's and chart's new z.
export interface ArrangeObjectsCommand {
  type: 'arrangeObjects';
  sheet: string;
  objects: [string, number][];
  charts: [string, number][];
  label: string;
}

export const arrangeObjects: CommandHandler<ArrangeObjectsCommand> = {
  kind: 'workbook',
  label: (command) => command.label,
  protectedBy: (command) => ({ sheetId: command.sheet, action: 'editObjects' }),
  run: ({ model }, command) => {
    for (const [id, z] of command.objects) if (!model.updateObject(command.sheet, id, { zIndex: z })) return failed();
    for (const [id, z] of command.charts) if (!model.updateChart(command.sheet, id, { zIndex: z })) return failed();
    return { ok: true };
  },
};

// Several objects changed as one gesture (moving a selection, a group's resize, grouping): one
// entry for all of them.
export interface UpdateObjectsCommand {
  type: 'updateObjects';
  sheet: string;
  patches: [string, JsonRecord][];
  label: string;
}

export const updateObjects: CommandHandler<UpdateObjectsCommand> = {
  kind: 'workbook',
  label: (command) => command.label,
  protectedBy: (command) => ({ sheetId: command.sheet, action: 'editObjects' }),
  check: (_context, command) => (command.patches.length === 0 ? t('command.failed', 'The change could not be made.') : null),
  run: ({ model }, command) => {
    for (const [id, patch] of command.patches) if (!model.updateObject(command.sheet, id, patch)) return failed();
    return { ok: true };
  },
};

export interface RemoveObjectsCommand {
  type: 'removeObjects';
  sheet: string;
  ids: string[];
  label?: string;
}

export const removeObjects: CommandHandler<RemoveObjectsCommand> = {
  kind: 'workbook',
  label: (command) => command.label ?? (command.ids.length === 1 ? t('objects.remove', 'Delete object') : t('objects.removeMany', 'Delete objects')),
  protectedBy: (command) => ({ sheetId: command.sheet, action: 'editObjects' }),
  check: (_context, command) => (command.ids.length === 0 ? t('command.failed', 'The change could not be made.') : null),
  run: ({ model }, command) => {
    for (const id of command.ids) if (!model.removeObject(command.sheet, id)) return failed();
    return { ok: true };
  },
};

// Several new objects as one entry (duplicating a selection).
export interface InsertObjectsCommand {
  type: 'insertObjects';
  sheet: string;
  objects: JsonRecord[];
  label: string;
}

export const insertObjects: CommandHandler<InsertObjectsCommand> = {
  kind: 'workbook',
  label: (command) => command.label,
  protectedBy: (command) => ({ sheetId: command.sheet, action: 'editObjects' }),
  check: (_context, command) => (command.objects.length === 0 || command.objects.length > 500 ? t('command.failed', 'The change could not be made.') : null),
  run: ({ model }, command) => {
    for (const object of command.objects) if (!model.addObject(command.sheet, object)) return failed();
    return { ok: true };
  },
};
