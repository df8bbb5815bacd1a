// The clipboard family's commands: pasting a copied block or text, filling from the fill handle,
// and the stepped fill of the Fill Series dialog. Each runs one named core operation and makes
// one history entry; the pasted or filled area becomes the selection.
import type {
  CopiedBlock,
  CustomFillList,
  PasteBlockArgs,
  DateUnit,
  PasteMode,
  PasteOperation,
  StepKind,
} from '../../../engine/commands/range-edits';
import type { RangeRecord } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import type { CommandContext, CommandHandler, RunResult, SheetAction } from '../../session/handler';
import { inSheet, rangeInSheet } from '../../session/limits';
import type { Selection } from '../../view/selection';

// The core's paste request as a command.
export interface PasteBlockCommand extends PasteBlockArgs {
  type: 'pasteBlock';
  mode: PasteMode;
}

// Blocks of several copied ranges, each keeping its place relative to the others (rows and
// columns swapped when transposing), from the active cell.
export interface PasteBlocksCommand {
  type: 'pasteBlocks';
  sheet: string;
  row: number;
  col: number;
  blocks: CopiedBlock[];
  mode: PasteMode;
  operation?: PasteOperation;
  skipBlanks?: boolean;
}

export interface PasteTextCommand {
  type: 'pasteText';
  sheet: string;
  row: number;
  col: number;
  text: string;
  transpose?: boolean;
  // Formatting read from another program's table (see the core's text paste).
  styles?: Record<string, unknown>[];
  cellStyles?: number[];
}

export interface FillCommand {
  type: 'fill';
  sheet: string;
  source: RangeRecord;
  target: RangeRecord;
  lists: CustomFillList[];
  // False copies the source as it is (Fill Down, Right, Up, Left).
  series?: boolean;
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

export type ClipboardCommand = PasteBlockCommand | PasteBlocksCommand | PasteTextCommand | FillCommand | FillStepsCommand;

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

// Filters of the sheet are applied again over the changed cells, when the sheet has any with
// criteria; a refusal (a protected sheet that does not allow filtering) keeps the rows as they are.
export function refilter({ model, runner }: CommandContext, sheet: string): void {
  const summary = model.sheetById(sheet);
  if (!summary) return;
  const hasCriteria = (record: unknown): boolean => {
    if (typeof record !== 'object' || record === null) return false;
    const criteria = (record as { criteria?: unknown }).criteria;
    return typeof criteria === 'object' && criteria !== null && Object.keys(criteria).length > 0;
  };
  const tables = Array.isArray(summary['tables']) ? summary['tables'] : [];
  if (!hasCriteria(summary['autoFilter']) && !tables.some(hasCriteria)) return;
  runner.run('applyFilters', { sheet });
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
  run(context, command) {
    const answer = context.runner.run('pasteBlock', {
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
    refilter(context, command.sheet);
    if (answer.result.moved && command.block.sheet !== command.sheet) refilter(context, command.block.sheet);
    // A move rewrote formulas everywhere; any other paste touched only its area.
    return done(command.sheet, answer.result.range, !answer.result.moved);
  },
};

const MAX_PASTE_CELLS = 100000;

export interface PlacedBlock {
  block: CopiedBlock;
  row: number;
  col: number;
  rows: number;
  cols: number;
}

// Where each part lands; a refusal text when they do not fit or are too many cells.
export function placeBlocks(command: Pick<PasteBlocksCommand, 'blocks' | 'row' | 'col' | 'mode'>): PlacedBlock[] | string {
  const transpose = command.mode === 'transpose';
  const top = Math.min(...command.blocks.map((b) => b.range.minRow));
  const left = Math.min(...command.blocks.map((b) => b.range.minCol));
  let cells = 0;
  const placed: PlacedBlock[] = [];
  for (const block of command.blocks) {
    const dr = block.range.minRow - top;
    const dc = block.range.minCol - left;
    const height = block.range.maxRow - block.range.minRow + 1;
    const width = block.range.maxCol - block.range.minCol + 1;
    const part = {
      block,
      row: command.row + (transpose ? dc : dr),
      col: command.col + (transpose ? dr : dc),
      rows: transpose ? width : height,
      cols: transpose ? height : width,
    };
    cells += part.rows * part.cols;
    if (!inSheet(part.row, part.col) || !inSheet(part.row + part.rows - 1, part.col + part.cols - 1)) {
      return t('clipboard.multipleNoFit', 'The multiple selection does not fit at the destination.');
    }
    placed.push(part);
  }
  if (cells > MAX_PASTE_CELLS) return t('clipboard.pasteLimit', 'Paste is limited to 100,000 cells per operation.');
  return placed;
}

export const pasteBlocks: CommandHandler<PasteBlocksCommand> = {
  kind: 'workbook',
  label: (command) => (command.mode === 'all' ? 'Paste multiple ranges' : `Paste multiple ranges ${command.mode}`),
  protectedBy: (command) => ({ sheetId: command.sheet, action: pasteAction(command.mode) }),
  check(_context, command) {
    if (command.mode === 'columnWidths') {
      return t('clipboard.multipleWidths', 'Column widths are not available when pasting non-contiguous multiple selections.');
    }
    if (command.blocks.length === 0) return failed();
    const placed = placeBlocks(command);
    return typeof placed === 'string' ? placed : null;
  },
  run(context, command) {
    const { runner } = context;
    const placed = placeBlocks(command);
    if (typeof placed === 'string') return { ok: false, reason: placed };
    let bounds: RangeRecord | null = null;
    // Each part is one core paste; a refused part undoes the whole paste (the session rolls
    // the workbook back).
    for (const part of placed) {
      const answer = runner.run('pasteBlock', {
        block: { ...part.block, cut: false },
        sheet: command.sheet,
        row: part.row,
        col: part.col,
        mode: command.mode,
        operation: command.operation ?? 'none',
        skipBlanks: command.skipBlanks ?? false,
      });
      if (!answer.ok) return { ok: false, reason: answer.error || failed() };
      const r = answer.result.range;
      bounds = bounds
        ? { minRow: Math.min(bounds.minRow, r.minRow), maxRow: Math.max(bounds.maxRow, r.maxRow), minCol: Math.min(bounds.minCol, r.minCol), maxCol: Math.max(bounds.maxCol, r.maxCol) }
        : { ...r };
    }
    if (!bounds) return { ok: false, reason: failed() };
    refilter(context, command.sheet);
    return done(command.sheet, bounds, false, { row: command.row, col: command.col });
  },
};

export const pasteText: CommandHandler<PasteTextCommand> = {
  kind: 'range',
  label: (command) => (command.transpose ? 'Paste transpose' : 'Paste'),
  protectedBy: (command) => ({ sheetId: command.sheet, action: 'editCells' }),
  check: (_context, command) => (inSheet(command.row, command.col) ? null : t('clipboard.outside', 'Paste range exceeds worksheet limits.')),
  run(context, command) {
    const answer = context.runner.run('pasteText', {
      sheet: command.sheet,
      row: command.row,
      col: command.col,
      text: command.text,
      transpose: command.transpose ?? false,
      styles: command.styles ?? [],
      cellStyles: command.cellStyles ?? [],
    });
    if (!answer.ok) return { ok: false, reason: answer.error || failed() };
    refilter(context, command.sheet);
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
  run(context, command) {
    const answer = context.runner.run('applyFill', {
      sheet: command.sheet,
      source: command.source,
      target: command.target,
      lists: command.lists,
      series: command.series ?? true,
    });
    if (!answer.ok) return { ok: false, reason: answer.error || failed() };
    lastFillSeries = answer.result.series !== 'copy';
    refilter(context, command.sheet);
    return done(command.sheet, command.target, true, { row: command.source.minRow, col: command.source.minCol });
  },
};

export const fillSteps: CommandHandler<FillStepsCommand> = {
  kind: 'range',
  label: () => 'Fill series',
  protectedBy: (command) => ({ sheetId: command.sheet, action: 'editCells' }),
  check: (_context, command) => (rangeInSheet(command.range) ? null : t('limits.outside', 'The range lies outside the sheet.')),
  run(context, command) {
    const answer = context.runner.run('fillSteps', {
      sheet: command.sheet,
      range: command.range,
      byRows: command.byRows,
      kind: command.kind,
      unit: command.unit,
      step: command.step,
      stop: command.stop,
    });
    if (!answer.ok) return { ok: false, reason: answer.error || failed() };
    refilter(context, command.sheet);
    return done(command.sheet, command.range, true);
  },
};
