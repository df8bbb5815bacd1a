// Sorting and filtering commands. Every filter change re-applies the sheet's filters inside the
// same history entry, so undo brings back the rows it hid or showed.
import type { CoreCommandRunner } from '../../../engine/core-commands';
import type { FilterSource, SortLevel } from '../../../engine/commands/range-commands';
import type { JsonRecord, RangeRecord, WorkbookModel } from '../../../engine/workbook-model';
import { t, textLanguage } from '../../../ui/texts';
import type { CommandHandler } from '../../session/handler';
import { rangeArea, rangeInSheet } from '../../session/limits';

export interface SortCellsCommand {
  type: 'sortCells';
  sheet: string;
  range: RangeRecord;
  levels: SortLevel[];
  hasHeader: boolean;
  label: 'Sort ascending' | 'Sort descending' | 'Custom sort';
}

export interface EnableFilterCommand {
  type: 'enableFilter';
  sheet: string;
  range: RangeRecord;
}

// One column's criterion of the sheet filter (tableId "") or of a table; null removes it.
export interface FilterCriterionCommand {
  type: 'setFilterCriterion';
  sheet: string;
  tableId: string;
  column: number;
  criterion: JsonRecord | null;
  label: 'Apply filter' | 'Clear column filter';
}

export interface ClearFiltersCommand {
  type: 'clearFilters' | 'removeFilter';
  sheet: string;
}

export interface AdvancedFilterCommand {
  type: 'advancedFilter';
  sheet: string;
  range: RangeRecord;
  column: number;
  criterion: JsonRecord;
}

export type SortFilterCommand = SortCellsCommand | EnableFilterCommand | FilterCriterionCommand | ClearFiltersCommand | AdvancedFilterCommand;

export const MAX_FILTER_CELLS = 200000;
// Sorting a hundred thousand rows of five columns is an everyday class list export; the core's
// own default (100,000 cells) would refuse it.
export const MAX_SORT_CELLS = 1000000;

const failed = (reason?: string): { ok: false; reason: string } => ({ ok: false, reason: reason || t('command.failed', 'The change could not be made.') });

export function reapplyFilters(runner: CoreCommandRunner, sheet: string): string | null {
  const answer = runner.run('applyFilters', { sheet, locale: textLanguage() });
  return answer.ok ? null : answer.error;
}

function tablesOf(model: WorkbookModel, sheet: string): JsonRecord[] {
  const list = model.sheetById(sheet)?.['tables'];
  return Array.isArray(list) ? list.filter((x): x is JsonRecord => typeof x === 'object' && x !== null && !Array.isArray(x)) : [];
}

function criteriaOf(value: unknown): JsonRecord {
  return value && typeof value === 'object' && !Array.isArray(value) ? { ...(value as JsonRecord) } : {};
}

export function autoFilterOf(model: WorkbookModel, sheet: string): { range: RangeRecord; criteria: JsonRecord } | null {
  const filter = model.sheetById(sheet)?.['autoFilter'];
  if (!filter || typeof filter !== 'object' || Array.isArray(filter)) return null;
  const range = (filter as JsonRecord)['range'];
  if (!range || typeof range !== 'object') return null;
  return { range: range as unknown as RangeRecord, criteria: criteriaOf((filter as JsonRecord)['criteria']) };
}

export const sortCells: CommandHandler<SortCellsCommand> = {
  // Sorting moves comments and calculated-column exceptions too: one whole-workbook entry.
  kind: 'workbook',
  label: (c) => c.label,
  check: (_x, c) => (rangeArea(c.range) > MAX_SORT_CELLS ? t('sort.tooLarge', 'Sort is limited to 1,000,000 cells per operation.') : null),
  run({ runner }, c) {
    const answer = runner.run('sortRange', { sheet: c.sheet, range: c.range, levels: c.levels, hasHeader: c.hasHeader, locale: textLanguage(), maxCells: 0 });
    if (!answer.ok) return failed(answer.error);
    reapplyFilters(runner, c.sheet);
    return { ok: true };
  },
};

export const enableFilter: CommandHandler<EnableFilterCommand> = {
  kind: 'workbook',
  label: () => 'Enable filter',
  check(_x, c) {
    if (!rangeInSheet(c.range) || c.range.maxRow <= c.range.minRow) return t('filter.needsRows', 'Filter requires a header and at least one data row.');
    if (rangeArea(c.range) > MAX_FILTER_CELLS) return t('filter.tooLarge', 'Filter range is too large for this version.');
    return null;
  },
  run({ model, runner }, c) {
    if (!model.setAutoFilter(c.sheet, c.range, {})) return failed();
    // A sheet that may not be filtered refuses here; the session rolls the change back.
    const why = reapplyFilters(runner, c.sheet);
    return why ? failed(why) : { ok: true };
  },
};

export const setFilterCriterion: CommandHandler<FilterCriterionCommand> = {
  kind: 'workbook',
  label: (c) => c.label,
  run({ model, runner }, c) {
    if (c.tableId) {
      const table = tablesOf(model, c.sheet).find((x) => x['id'] === c.tableId);
      if (!table) return failed();
      const criteria = criteriaOf(table['criteria']);
      if (c.criterion) criteria[String(c.column)] = c.criterion;
      else delete criteria[String(c.column)];
      const answer = runner.run('setTableOptions', { sheet: c.sheet, tableId: c.tableId, patch: { criteria } });
      if (!answer.ok || answer.result !== true) return failed();
    } else if (!model.setFilterCriteria(c.sheet, c.column, c.criterion)) {
      return failed();
    }
    const why = reapplyFilters(runner, c.sheet);
    return why ? failed(why) : { ok: true };
  },
};

// Whether Clear Filter (Remove Filter) would change anything, judged from the sheet's filter
// sources (a small core answer, unlike the sheet's summary with its filtered rows).
export function hasFilterWork(sources: readonly FilterSource[], remove: boolean): boolean {
  return sources.some((source) => remove || Object.keys(criteriaOf(source.criteria)).length > 0);
}

export const clearFilters: CommandHandler<ClearFiltersCommand> = {
  kind: 'workbook',
  label: (c) => (c.type === 'clearFilters' ? 'Clear filter' : 'Remove filter'),
  run({ model, runner }, c) {
    const remove = c.type === 'removeFilter';
    const auto = autoFilterOf(model, c.sheet);
    if (auto) {
      if (remove) model.clearAutoFilter(c.sheet);
      else model.setAutoFilter(c.sheet, auto.range, {});
    }
    for (const table of tablesOf(model, c.sheet)) {
      const id = String(table['id'] ?? '');
      const patch: JsonRecord = remove ? { showFilter: false } : { criteria: {} };
      runner.run('setTableOptions', { sheet: c.sheet, tableId: id, patch });
    }
    const why = reapplyFilters(runner, c.sheet);
    return why ? failed(why) : { ok: true };
  },
};

export const advancedFilter: CommandHandler<AdvancedFilterCommand> = {
  kind: 'workbook',
  label: () => 'Advanced filter',
  check: (_x, c) =>
    c.range.maxRow > c.range.minRow && c.column >= c.range.minCol && c.column <= c.range.maxCol && rangeInSheet(c.range)
      ? null
      : t('filter.needsRows', 'Filter requires a header and at least one data row.'),
  run({ model, runner }, c) {
    if (!model.setAutoFilter(c.sheet, c.range, { [String(c.column)]: c.criterion })) return failed();
    const why = reapplyFilters(runner, c.sheet);
    return why ? failed(why) : { ok: true };
  },
};

export const SORT_FILTER_HANDLERS = {
  sortCells,
  enableFilter,
  setFilterCriterion,
  clearFilters,
  removeFilter: clearFilters,
  advancedFilter,
};
