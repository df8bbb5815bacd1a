// The clipboard family's commands: pasting a copied block or text, filling from the fill handle,
// and the stepped fill of the Fill Series dialog. Each runs one named core operation and makes
// one history entry; the pasted or filled area becomes the selection.
import type {
  CopiedBlock,
  CustomFillList,
  DateUnit,
  PasteMode,
  PasteOperation,
  StepKind,
} from '../../../engine/commands/range-edits';
import type { RangeRecord } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import type { CommandHandler, RunResult, SheetAction } from '../../session/handler';
import { inSheet, rangeInSheet } from '../../session/limits';
import type { Selection } from '../../view/selection';

export interface PasteBlockCommand {
  type: 'pasteBlock';
  sheet: string;
  row: number;
  col: number;
  block: CopiedBlock;
  mode: PasteMode;
  operation?: PasteOperation;
  skipBlanks?: boolean;
  target?: RangeRecord | null;
}

export interface PasteTextCommand {
  type: 'pasteText';
  sheet: string;
  row: number;
  col: number;
  text: string;
  transpose?: boolean;
}

export interface FillCommand {
  type: 'fill';
  sheet: string;
  source: RangeRecord;
  target: RangeRecord;
  lists: CustomFillList[];
}

export interface FillStepsCommand {
  type: 'fillSteps';
  sheet: string;
  range: RangeRecord;
  byRows: boolean;
  kind: StepKind;
  unit: DateUnit;
  step: number;
  stop: number | null;
}

export type ClipboardCommand = PasteBlockCommand | PasteTextCommand | FillCommand | FillStepsCommand;

const failed = (): string => t('command.failed', 'The change could not be made.');

// A move is what a cut pasted whole becomes.
export function pasteMoves(command: Pick<PasteBlockCommand, 'block' | 'mode' | 'operation' | 'skipBlanks'>): boolean {
  return (
    command.block.cut && (command.mode === 'all' || command.mode === 'transpose') && (command.operation ?? 'none') === 'none' && !command.skipBlanks
  );
}

export function pasteLabel(command: PasteBlockCommand): string {
  if (pasteMoves(command)) return 'Move cells';
  return command.mode === 'all' ? 'Paste' : `Paste ${command.mode}`;
}

function pasteAction(mode: PasteMode): SheetAction {
  if (mode === 'formatting') return 'formatCells';
  if (mode === 'columnWidths') return 'formatColumns';
  return 'editCells';
}

function selectionOf(sheetId: string, range: RangeRecord, active = { row: range.minRow, col: range.minCol }): Selection {
  return { sheetId, active, range: { ...range }, anchor: { ...active } };
}

function done(sheet: string, range: RangeRecord, confined: boolean, active?: { row: number; col: number }): RunResult {
  const selection = selectionOf(sheet, range, active);
  return confined ? { ok: true, selection, range: { sheetId: sheet, range } } : { ok: true, selection };
}

export const pasteBlock: CommandHandler<PasteBlockCommand> = {
  kind: 'workbook',
  label: pasteLabel,
  protectedBy: (command) => ({ sheetId: command.sheet, action: pasteAction(command.mode) }),
  check: (_context, command) => (inSheet(command.row, command.col) ? null : t('clipboard.outside', 'Paste range exceeds worksheet limits.')),
  run({ runner }, command) {
    const answer = runner.run('pasteBlock', {
      block: command.block,
      sheet: command.sheet,
      row: command.row,
      col: command.col,
      mode: command.mode,
      operation: command.operation ?? 'none',
      skipBlanks: command.skipBlanks ?? false,
      target: command.target ?? null,
    });
    if (!answer.ok) return { ok: false, reason: answer.error || failed() };
    // A move rewrote formulas everywhere; any other paste touched only its area.
    return done(command.sheet, answer.result.range, !answer.result.moved);
  },
};

export const pasteText: CommandHandler<PasteTextCommand> = {
  kind: 'range',
  label: (command) => (command.transpose ? 'Paste transpose' : 'Paste'),
  protectedBy: (command) => ({ sheetId: command.sheet, action: 'editCells' }),
  check: (_context, command) => (inSheet(command.row, command.col) ? null : t('clipboard.outside', 'Paste range exceeds worksheet limits.')),
  run({ runner }, command) {
    const answer = runner.run('pasteText', {
      sheet: command.sheet,
      row: command.row,
      col: command.col,
      text: command.text,
      transpose: command.transpose ?? false,
    });
    if (!answer.ok) return { ok: false, reason: answer.error || failed() };
    return done(command.sheet, answer.result.range, true);
  },
};

// The entry's label follows the plan; the handler keeps it for the session to read afterwards.
let lastFillSeries = false;

export const fill: CommandHandler<FillCommand> = {
  kind: 'range',
  label: () => (lastFillSeries ? 'Fill series' : 'Fill'),
  protectedBy: (command) => ({ sheetId: command.sheet, action: 'editCells' }),
  check: (_context, command) =>
    rangeInSheet(command.source) && rangeInSheet(command.target) ? null : t('limits.outside', 'The range lies outside the sheet.'),
  run({ runner }, command) {
    const answer = runner.run('applyFill', { sheet: command.sheet, source: command.source, target: command.target, lists: command.lists });
    if (!answer.ok) return { ok: false, reason: answer.error || failed() };
    lastFillSeries = answer.result.series !== 'copy';
    return done(command.sheet, command.target, true, { row: command.source.minRow, col: command.source.minCol });
  },
};

export const fillSteps: CommandHandler<FillStepsCommand> = {
  kind: 'range',
  label: () => 'Fill series',
  protectedBy: (command) => ({ sheetId: command.sheet, action: 'editCells' }),
  check: (_context, command) => (rangeInSheet(command.range) ? null : t('limits.outside', 'The range lies outside the sheet.')),
  run({ runner }, command) {
    const answer = runner.run('fillSteps', {
      sheet: command.sheet,
      range: command.range,
      byRows: command.byRows,
      kind: command.kind,
      unit: command.unit,
      step: command.step,
      stop: command.stop,
    });
    if (!answer.ok) return { ok: false, reason: answer.error || failed() };
    return done(command.sheet, command.range, true);
  },
};
