// What a command family provides for each command: its label, what it may touch, its checks and
// the named core operations it runs. The session does the rest (snapshots, history, events).
import type { CoreCommandRunner } from '../../engine/core-commands';
import type { RangeRecord, WorkbookModel } from '../../engine/workbook-model';
import type { EntryKind } from '../history/entry';
import type { Selection } from '../view/selection';
import type { SheetsCommand } from './command-types';

// Permissions a protected sheet may grant.
export type SheetAction =
  | 'editCells'
  | 'formatCells'
  | 'formatColumns'
  | 'formatRows'
  | 'insertRows'
  | 'deleteRows'
  | 'insertColumns'
  | 'deleteColumns'
  | 'editObjects';

export interface CommandContext {
  readonly model: WorkbookModel;
  readonly runner: CoreCommandRunner;
  readonly selection: Selection;
}

// A refusal carries the text the user sees; a success may move the selection and names the
// one range it was confined to, if any.
export type RunResult =
  | { ok: true; selection?: Selection; range?: { sheetId: string; range: RangeRecord } }
  | { ok: false; reason: string };

export interface CommandHandler<C extends SheetsCommand> {
  readonly kind: EntryKind;
  label(command: C): string;
  // The sheet whose protection is checked, and the permission needed there.
  protectedBy?(command: C): { sheetId: string; action: SheetAction } | null;
  // Adds, deletes, renames, moves, hides or copies sheets.
  readonly structure?: boolean;
  check?(context: CommandContext, command: C): string | null;
  // The one range a cell-level command writes, known before it runs.
  target?(command: C): { sheetId: string; range: RangeRecord } | null;
  run(context: CommandContext, command: C): RunResult;
}

export type HandlerTable = { [K in SheetsCommand['type']]: CommandHandler<Extract<SheetsCommand, { type: K }>> };
