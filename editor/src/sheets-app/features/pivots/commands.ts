// Pivot Tables, slicers and timelines as commands: each is one core operation (or one model
// change) and one history entry; a refusal rolls everything back.
import type { JsonRecord, RangeRecord } from '../../../engine/workbook-model';
import type { PivotLayout } from '../../../engine/commands/pivots';
import { t } from '../../../ui/texts';
import type { CommandHandler } from '../../session/handler';
import { cellSelection } from '../../view/selection';
import { structureRefusal } from '../../session/protection';
import { refilter } from '../clipboard/commands';

export interface ApplyPivotCommand {
  type: 'applyPivot';
  // The sheet holding the pivot (when editing) or the source sheet (when creating).
  sheet: string;
  id: string;
  sourceRange: RangeRecord;
  // A new pivot goes to a new sheet, else two rows below its source.
  newSheet: boolean;
  layout: PivotLayout;
}

export interface RefreshPivotsCommand {
  type: 'refreshPivots';
  sheet: string;
  ids: string[];
}

export interface DeletePivotCommand {
  type: 'deletePivot';
  sheet: string;
  id: string;
}

export interface InsertPivotControlCommand {
  type: 'insertPivotControl';
  sheet: string;
  control: JsonRecord;
}

export interface UpdatePivotControlCommand {
  type: 'updatePivotControl';
  sheet: string;
  id: string;
  patch: JsonRecord;
  label: 'Move Pivot Control' | 'Update Pivot Control';
  // Pivots no longer connected lose the control's filter.
  disconnected?: string[];
}

export interface FilterPivotControlCommand {
  type: 'filterPivotControl';
  sheet: string;
  control: string;
  kind: 'slicer' | 'timeline' | 'clear';
  selected: string[];
  start: string;
  end: string;
}

export interface RemovePivotControlCommand {
  type: 'removePivotControl';
  sheet: string;
  control: string;
}

export type PivotCommand =
  | ApplyPivotCommand
  | RefreshPivotsCommand
  | DeletePivotCommand
  | InsertPivotControlCommand
  | UpdatePivotControlCommand
  | FilterPivotControlCommand
  | RemovePivotControlCommand;

// The core answers in English; these are shown in the interface language.
const CORE_REFUSALS: Record<string, string> = {
  'Unable to create or update Pivot Table because the destination is occupied or outside the worksheet.': 'pivots.occupied',
  'Pivot Table no longer exists.': 'pivots.missing',
  'Add at least one Values field.': 'pivots.needsValue',
  'Select a range with headers and at least one data row.': 'pivots.needsData',
  'No Pivot Table on this sheet.': 'pivots.none',
  'Pivot Table could not be refreshed because its output would overwrite existing data.': 'pivots.refreshBlocked',
  'The slicer filter would overwrite existing Pivot output data.': 'pivots.slicerBlocked',
  'Start date must be before end date.': 'pivots.startAfterEnd',
  'Choose a date inside the available range.': 'pivots.outsideSpan',
  'No Pivot items match the selected timeline range.': 'pivots.noTimelineItems',
  'The Pivot control no longer exists.': 'pivots.noControl',
  'The Pivot Table would be too large (more than 4,000,000 cells).': 'pivots.tooLarge',
};

export function pivotRefusal(reason?: string): string {
  const key = reason ? CORE_REFUSALS[reason] : undefined;
  return key && reason ? t(key, reason) : reason || t('command.failed', 'The change could not be made.');
}

const failed = (reason?: string): { ok: false; reason: string } => ({ ok: false, reason: pivotRefusal(reason) });

// What the last Apply made, for the builder (read right after a successful dispatch).
export const lastPivot = { sheet: '', id: '' };

export const applyPivot: CommandHandler<ApplyPivotCommand> = {
  kind: 'workbook',
  label: (c) => (c.id ? 'Edit Pivot Table' : 'Create Pivot Table'),
  protectedBy: (c) => (c.newSheet && !c.id ? null : { sheetId: c.sheet, action: 'editCells' }),
  // A new sheet for the pivot is a change of the workbook's structure.
  check: ({ model }, c) => (c.newSheet && !c.id ? structureRefusal(model) : null),
  run({ model, runner }, c) {
    let sheet = c.sheet;
    let destination: RangeRecord | null = null;
    if (!c.id) {
      if (c.newSheet) {
        const sourceName = String(model.sheetById(c.sheet)?.['name'] ?? 'Sheet');
        sheet = model.addSheet(model.uniqueSheetName(`${sourceName} Pivot`), { activate: true });
        if (!sheet) return failed();
        destination = { minRow: 0, maxRow: 0, minCol: 0, maxCol: 0 };
      } else {
        const row = Math.min(c.sourceRange.maxRow + 2, 1048575);
        destination = { minRow: row, maxRow: row, minCol: c.sourceRange.minCol, maxCol: c.sourceRange.minCol };
      }
    }
    const answer = runner.run('pivotApply', { sheet, id: c.id, sourceSheetId: c.sheet, sourceRange: c.sourceRange, destination, name: '', layout: c.layout });
    if (!answer.ok) return failed(answer.error);
    lastPivot.sheet = sheet;
    lastPivot.id = answer.result.id;
    const out = answer.result.outputRange;
    return c.id ? { ok: true } : { ok: true, selection: cellSelection(sheet, out.minRow, out.minCol) };
  },
};

export const refreshPivots: CommandHandler<RefreshPivotsCommand> = {
  kind: 'workbook',
  label: () => 'Refresh Pivot Table',
  protectedBy: (c) => ({ sheetId: c.sheet, action: 'editCells' }),
  run(context, c) {
    const answer = context.runner.run('pivotRefresh', { sheet: c.sheet, ids: c.ids });
    if (!answer.ok) return failed(answer.error);
    // Rows the sheet's filters hide are judged again over the rewritten cells.
    refilter(context, c.sheet);
    return { ok: true };
  },
};

export const deletePivot: CommandHandler<DeletePivotCommand> = {
  kind: 'workbook',
  label: () => 'Delete Pivot Table',
  protectedBy: (c) => ({ sheetId: c.sheet, action: 'editCells' }),
  run({ runner }, c) {
    const answer = runner.run('pivotDelete', { sheet: c.sheet, id: c.id });
    return answer.ok ? { ok: true } : failed(t('pivots.missing', 'Pivot Table no longer exists.'));
  },
};

export const insertPivotControl: CommandHandler<InsertPivotControlCommand> = {
  kind: 'workbook',
  label: (c) => (c.control['type'] === 'timeline' ? 'Insert Timeline' : 'Insert Slicer'),
  protectedBy: (c) => ({ sheetId: c.sheet, action: 'editObjects' }),
  run({ model }, c) {
    return model.addPivotControl(c.sheet, c.control) ? { ok: true } : failed(t('pivots.selectFirst', 'Create or select a Pivot Table first.'));
  },
};

export const updatePivotControl: CommandHandler<UpdatePivotControlCommand> = {
  kind: 'workbook',
  label: (c) => c.label,
  protectedBy: (c) => ({ sheetId: c.sheet, action: 'editObjects' }),
  run({ model, runner }, c) {
    const control = model.pivotControlById(c.sheet, c.id);
    if (!control) return failed('The Pivot control no longer exists.');
    for (const pivot of c.disconnected ?? []) {
      // The old filter goes from pivots the control no longer drives.
      const record = model.pivotById(c.sheet, pivot);
      if (!record) continue;
      const filters = (Array.isArray(record['filters']) ? (record['filters'] as JsonRecord[]) : []).filter((f) => f['field'] !== control['field']);
      if (!model.updatePivot(c.sheet, pivot, { filters })) return failed();
      const answer = runner.run('pivotRefresh', { sheet: c.sheet, ids: [pivot] });
      if (!answer.ok) return failed(answer.error === 'Pivot Table could not be refreshed because its output would overwrite existing data.' ? 'The slicer filter would overwrite existing Pivot output data.' : answer.error);
    }
    if (!model.updatePivotControl(c.sheet, c.id, c.patch)) return failed();
    if (c.label === 'Update Pivot Control') {
      // Connected pivots take the control's current selection.
      const now = model.pivotControlById(c.sheet, c.id) ?? {};
      const answer = runner.run('pivotControlFilter', {
        sheet: c.sheet,
        control: c.id,
        selected: Array.isArray(now['selected']) ? (now['selected'] as string[]) : [],
        start: String(now['start'] ?? ''),
        end: String(now['end'] ?? ''),
      });
      if (!answer.ok) return failed(answer.error);
    }
    return { ok: true };
  },
};

export const filterPivotControl: CommandHandler<FilterPivotControlCommand> = {
  kind: 'workbook',
  label: (c) => (c.kind === 'clear' ? 'Clear Pivot Filter' : c.kind === 'timeline' ? 'Filter Pivot with Timeline' : 'Filter Pivot with Slicer'),
  // The core checks the sheet's "filter" permission: filtering is allowed where cell edits are not.
  run(context, c) {
    const answer = context.runner.run('pivotControlFilter', { sheet: c.sheet, control: c.control, selected: c.selected, start: c.start, end: c.end });
    if (!answer.ok) return failed(answer.error);
    refilter(context, c.sheet);
    return { ok: true };
  },
};

export const removePivotControl: CommandHandler<RemovePivotControlCommand> = {
  kind: 'workbook',
  label: () => 'Delete Pivot Control',
  protectedBy: (c) => ({ sheetId: c.sheet, action: 'editObjects' }),
  run(context, c) {
    const answer = context.runner.run('pivotControlRemove', { sheet: c.sheet, control: c.control });
    if (!answer.ok) return failed(answer.error);
    refilter(context, c.sheet);
    return { ok: true };
  },
};

export const PIVOT_HANDLERS = { applyPivot, refreshPivots, deletePivot, insertPivotControl, updatePivotControl, filterPivotControl, removePivotControl };
