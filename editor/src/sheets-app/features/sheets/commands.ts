// Sheet commands beyond add, rename and delete: moving, copying, hiding and colouring tabs, and
// cell commands applied to every sheet of a sheet group as one history entry.
import { t } from '../../../ui/texts';
import type { SheetsCommand } from '../../session/command-types';
import type { CommandHandler, RunResult } from '../../session/handler';
import { HANDLERS } from '../../session/handlers';
import { sheetRefusal } from '../../session/protection';
import { cellSelection } from '../../view/selection';

export interface MoveSheetCommand {
  type: 'moveSheet';
  sheet: string;
  index: number;
}

export interface CopySheetCommand {
  type: 'copySheet';
  sheet: string;
  // The copy goes to the end of the tabs, else right after the sheet.
  toEnd: boolean;
  // The history label: "Copy sheet" or "Duplicate sheet".
  label: 'Copy sheet' | 'Duplicate sheet';
}

export interface HideSheetCommand {
  type: 'setSheetHidden';
  sheet: string;
  hidden: boolean;
}

export interface TabColorCommand {
  type: 'setSheetTabColor';
  sheet: string;
  color: string | null;
}

export interface GroupEditCommand {
  type: 'groupEdit';
  sheets: string[];
  command: SheetsCommand & { sheet: string };
}

export type SheetTabsCommand = MoveSheetCommand | CopySheetCommand | HideSheetCommand | TabColorCommand | GroupEditCommand;

const failed = (): { ok: false; reason: string } => ({ ok: false, reason: t('command.failed', 'The change could not be made.') });

const visibleSheets = (model: { sheetIds(): string[]; sheetById(id: string): Record<string, unknown> | null }): string[] =>
  model.sheetIds().filter((id) => model.sheetById(id)?.['hidden'] !== true);

export const moveSheet: CommandHandler<MoveSheetCommand> = {
  kind: 'workbook',
  structure: true,
  label: () => 'Move sheet',
  run: ({ model }, command) => (model.moveSheet(command.sheet, command.index) ? { ok: true } : failed()),
};

export const copySheet: CommandHandler<CopySheetCommand> = {
  kind: 'workbook',
  structure: true,
  label: (command) => command.label,
  run({ model }, command) {
    const id = model.duplicateSheet(command.sheet);
    if (!id) return failed();
    if (command.toEnd) model.moveSheet(id, model.sheetIds().length - 1);
    return { ok: true, selection: cellSelection(id) };
  },
};

export const setSheetHidden: CommandHandler<HideSheetCommand> = {
  kind: 'workbook',
  structure: true,
  label: (command) => (command.hidden ? 'Hide sheet' : 'Unhide sheet'),
  check({ model }, command) {
    if (command.hidden && visibleSheets(model).filter((id) => id !== command.sheet).length === 0) {
      return t('sheets.keepVisible', 'At least one sheet must remain visible.');
    }
    return null;
  },
  run({ model, selection }, command) {
    if (!model.setSheetHidden(command.sheet, command.hidden)) return failed();
    if (!command.hidden) {
      model.activateSheet(command.sheet);
      return { ok: true, selection: cellSelection(command.sheet) };
    }
    if (selection.sheetId === command.sheet) {
      const next = visibleSheets(model)[0] ?? model.activeSheetId;
      model.activateSheet(next);
      return { ok: true, selection: cellSelection(next) };
    }
    return { ok: true };
  },
};

export const setSheetTabColor: CommandHandler<TabColorCommand> = {
  kind: 'workbook',
  structure: true,
  label: (command) => (command.color ? 'Sheet tab color' : 'Remove sheet tab color'),
  check: (_context, command) => (command.color === null || /^#[0-9a-f]{6}$/i.test(command.color) ? null : failed().reason),
  run: ({ model }, command) => (model.setSheetTabColor(command.sheet, command.color) ? { ok: true } : failed()),
};

function handlerOf(command: SheetsCommand): CommandHandler<SheetsCommand> {
  return HANDLERS[command.type] as CommandHandler<SheetsCommand>;
}

// The cell command of the active sheet run on every grouped sheet; any refusal refuses all.
export const groupEdit: CommandHandler<GroupEditCommand> = {
  kind: 'workbook',
  label: (command) => handlerOf(command.command).label(command.command),
  check(context, command) {
    const inner = handlerOf(command.command);
    for (const sheet of command.sheets) {
      if (!context.model.sheetById(sheet)) return failed().reason;
      const one = { ...command.command, sheet } as SheetsCommand;
      const guard = inner.protectedBy?.(one);
      const refusal = (guard && sheetRefusal(context.model, guard.sheetId, guard.action)) || inner.check?.(context, one);
      if (refusal) return refusal;
    }
    return null;
  },
  run(context, command) {
    const inner = handlerOf(command.command);
    let result: RunResult = { ok: true };
    for (const sheet of command.sheets) {
      const one = { ...command.command, sheet } as SheetsCommand;
      const step = inner.run(context, one);
      if (!step.ok) return step;
      if (sheet === command.command.sheet) result = { ok: true, ...(step.selection ? { selection: step.selection } : {}) };
    }
    return result;
  },
};

export const SHEET_TAB_HANDLERS = { moveSheet, copySheet, setSheetHidden, setSheetTabColor, groupEdit };
