// Commands that change charts and sparklines; each is one history entry. The records live in
// the model's sheet (charts, sparklines), so moves, sizes and settings are saved with it.
import { t } from '../../../ui/texts';
import type {
  ClearSparklinesCommand,
  DeleteChartCommand,
  InsertChartCommand,
  InsertSparklinesCommand,
  UpdateChartCommand,
  UpdateSparklinesCommand,
} from '../../session/command-types';
import type { CommandContext, CommandHandler, SheetAction } from '../../session/handler';

export const MAX_SOURCE_CELLS = 50000;
export const MAX_SPARKLINES = 1000;

function area(r: { minRow: number; maxRow: number; minCol: number; maxCol: number }): number {
  return (r.maxRow - r.minRow + 1) * (r.maxCol - r.minCol + 1);
}

function lockedRefusal({ model }: CommandContext, sheet: string, id: string): string | null {
  const chart = model.chartById(sheet, id);
  if (!chart) return t('charts.missing', 'The chart no longer exists.');
  if (chart['locked'] === true) return t('charts.locked', 'This chart is locked.');
  return null;
}

// Charts and sparklines are objects of the sheet: a protected sheet allows them only by name.
const objectsOf = (command: { sheet: string }): { sheetId: string; action: SheetAction } => ({ sheetId: command.sheet, action: 'editObjects' });

const failed = (): { ok: false; reason: string } => ({ ok: false, reason: t('command.failed', 'The change could not be made.') });

export const insertChart: CommandHandler<InsertChartCommand> = {
  kind: 'workbook',
  protectedBy: objectsOf,
  label: () => 'Insert chart',
  check(_context, command) {
    const n = area(command.range);
    if (n < 2) return t('charts.atLeastTwo', 'Select at least two cells.');
    if (n > MAX_SOURCE_CELLS) return t('charts.tooLarge', 'Charts are limited to 50,000 source cells.');
    return null;
  },
  run({ model }, command) {
    return model.addChart(command.sheet, command.range, command.options) ? { ok: true } : failed();
  },
};

export const updateChart: CommandHandler<UpdateChartCommand> = {
  kind: 'workbook',
  protectedBy: objectsOf,
  label: (command) => command.label,
  check: (context, command) => lockedRefusal(context, command.sheet, command.id),
  run({ model }, command) {
    return model.updateChart(command.sheet, command.id, command.patch) ? { ok: true } : failed();
  },
};

export const deleteChart: CommandHandler<DeleteChartCommand> = {
  kind: 'workbook',
  protectedBy: objectsOf,
  label: () => 'Delete chart',
  check: (context, command) => lockedRefusal(context, command.sheet, command.id),
  run({ model }, command) {
    return model.removeChart(command.sheet, command.id) ? { ok: true } : failed();
  },
};

export const insertSparklines: CommandHandler<InsertSparklinesCommand> = {
  kind: 'workbook',
  protectedBy: objectsOf,
  label: () => 'Insert sparklines',
  check(_context, command) {
    const items = command.group['items'];
    if (!Array.isArray(items) || items.length === 0 || items.length > MAX_SPARKLINES) return t('sparklines.incompatible', 'Data and location ranges are not compatible.');
    return null;
  },
  run({ model }, command) {
    return model.addSparklineGroup(command.sheet, command.group)
      ? { ok: true }
      : { ok: false, reason: t('sparklines.taken', 'A destination cell already contains data or another sparkline.') };
  },
};

export const updateSparklines: CommandHandler<UpdateSparklinesCommand> = {
  kind: 'workbook',
  protectedBy: objectsOf,
  label: () => 'Sparkline settings',
  run({ model }, command) {
    return model.updateSparklineGroup(command.sheet, command.id, command.patch) ? { ok: true } : failed();
  },
};

export const clearSparklines: CommandHandler<ClearSparklinesCommand> = {
  kind: 'workbook',
  protectedBy: objectsOf,
  label: () => 'Clear sparklines',
  run({ model }, command) {
    return model.removeSparklinesInRange(command.sheet, command.range) > 0
      ? { ok: true }
      : { ok: false, reason: t('sparklines.noneSelected', 'The selection contains no sparklines.') };
  },
};

export const CHART_HANDLERS = { insertChart, updateChart, deleteChart, insertSparklines, updateSparklines, clearSparklines };
