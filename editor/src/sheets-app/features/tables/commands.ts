// Table commands: create and edit through the dialog, a new row from Tab, convert to range.
import type { JsonRecord, RangeRecord } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import type { CommandHandler, RunResult } from '../../session/handler';
import { cellSelection, rangesMeet } from '../../view/selection';
import { autoFilterOf, reapplyFilters } from '../sort-filter/commands';

export type TableStyle = 'green' | 'blue' | 'orange' | 'gray';

export interface CreateTableCommand {
  type: 'createTable';
  sheet: string;
  range: RangeRecord;
  name: string;
  style: TableStyle;
  hasHeaders: boolean;
  bandedRows: boolean;
  showFilter: boolean;
  showTotals: boolean;
}

export interface EditTableCommand {
  type: 'editTable';
  sheet: string;
  tableId: string;
  name: string;
  style: TableStyle;
  bandedRows: boolean;
  showFilter: boolean;
  showTotals: boolean;
}

export interface TableRowCommand {
  type: 'addTableRow';
  sheet: string;
  tableId: string;
}

export interface TableToRangeCommand {
  type: 'convertTableToRange';
  sheet: string;
  tableId: string;
}

export interface ResetExceptionsCommand {
  type: 'resetTableExceptions';
  sheet: string;
  tableId: string;
}

export type TablesCommand = CreateTableCommand | EditTableCommand | TableRowCommand | TableToRangeCommand | ResetExceptionsCommand;

export const TABLE_LOOK: Record<TableStyle, { header: string; band: string; line: string }> = {
  green: { header: '#b9dfc8', band: '#eaf5ee', line: '#1f7a4d' },
  blue: { header: '#bcd5f2', band: '#ebf2fb', line: '#2f6fb5' },
  orange: { header: '#f8d2ad', band: '#fdf0e3', line: '#c06a1b' },
  gray: { header: '#d3d8de', band: '#f0f2f4', line: '#5f6b78' },
};

const failed = (reason?: string): { ok: false; reason: string } => ({ ok: false, reason: reason || t('tables.failed', 'Could not update table.') });
const noTotalsRoom = (): string => t('tables.noTotalsRoom', 'The row below the table contains data; the totals row cannot be added.');

export const createTable: CommandHandler<CreateTableCommand> = {
  kind: 'workbook',
  label: () => 'Create table',
  protectedBy: (c) => ({ sheetId: c.sheet, action: 'editCells' }),
  run({ model, runner }, c): RunResult {
    let range = c.range;
    if (!c.hasHeaders) {
      if (!model.insertRows(c.sheet, range.minRow, 1)) return failed(t('tables.noRoom', 'There is no room for the table header or totals row.'));
      range = { ...range, maxRow: range.maxRow + 1 };
      // The new header row reads Column1, Column2, …
      for (let col = range.minCol; col <= range.maxCol; col++) model.setRaw(c.sheet, range.minRow, col, `Column${col - range.minCol + 1}`);
    }
    // A sheet filter over the same cells gives way to the table's own filter buttons.
    const auto = autoFilterOf(model, c.sheet);
    if (auto && rangesMeet(auto.range, range)) model.clearAutoFilter(c.sheet);
    const table = model.addTable(c.sheet, range, { name: c.name.trim(), style: c.style, bandedRows: c.bandedRows, showFilter: c.showFilter });
    if (!table) return failed(t('tables.overlap', 'Tables cannot overlap.'));
    const id = String(table['id'] ?? '');
    if (c.showTotals && !model.setTableTotals(c.sheet, id, true, null)) return failed(noTotalsRoom());
    reapplyFilters(runner, c.sheet);
    return { ok: true, selection: { ...cellSelection(c.sheet, range.minRow, range.minCol), range: { ...range } } };
  },
};

export const editTable: CommandHandler<EditTableCommand> = {
  kind: 'workbook',
  label: () => 'Edit table',
  protectedBy: (c) => ({ sheetId: c.sheet, action: 'editCells' }),
  run({ model, runner }, c) {
    const table = model.tableById(c.sheet, c.tableId);
    if (!table) return failed();
    if (String(table['name'] ?? '') !== c.name.trim() && !model.renameTable(c.sheet, c.tableId, c.name.trim())) {
      return failed(t('tables.duplicate', 'That table name already exists.'));
    }
    const options = runner.run('setTableOptions', { sheet: c.sheet, tableId: c.tableId, patch: { style: c.style, bandedRows: c.bandedRows, showFilter: c.showFilter } });
    if (!options.ok || options.result !== true) return failed();
    const hasTotals = table['showTotals'] === true;
    if (c.showTotals !== hasTotals && !model.setTableTotals(c.sheet, c.tableId, c.showTotals, null)) return failed(c.showTotals ? noTotalsRoom() : undefined);
    reapplyFilters(runner, c.sheet);
    return { ok: true };
  },
};

export const addTableRow: CommandHandler<TableRowCommand> = {
  kind: 'workbook',
  label: () => 'Add table row',
  protectedBy: (c) => ({ sheetId: c.sheet, action: 'editCells' }),
  run({ model }, c) {
    const table = model.tableById(c.sheet, c.tableId);
    const range = table?.['range'] as RangeRecord | undefined;
    if (!table || !range) return failed();
    let row: number | null;
    if (table['showTotals'] === true) {
      row = model.insertTableDataRowBeforeTotals(c.sheet, c.tableId);
    } else {
      row = model.expandTableForNewRow(c.sheet, range.maxRow + 1, range.minCol) ? range.maxRow + 1 : null;
    }
    if (row === null || row < 0) return failed(t('tables.noRowRoom', 'The row below the table is not empty; no row can be added.'));
    return { ok: true, selection: cellSelection(c.sheet, row, range.minCol) };
  },
};

export const convertTableToRange: CommandHandler<TableToRangeCommand> = {
  kind: 'workbook',
  label: () => 'Convert table to range',
  protectedBy: (c) => ({ sheetId: c.sheet, action: 'editCells' }),
  check({ model }, c) {
    if (!model.tableById(c.sheet, c.tableId)) return t('tables.noActive', 'The active cell is not in a table.');
    if (model.tableReferencedByFormula(c.sheet, c.tableId)) {
      return t('tables.referenced', 'Formulas still refer to this table. Update those references before converting it to a range.');
    }
    return null;
  },
  run({ model, runner }, c) {
    const table = model.tableById(c.sheet, c.tableId);
    const range = table?.['range'] as RangeRecord | undefined;
    if (!table || !range) return failed();
    // The header and totals keep their look as the cells' own style.
    const look = TABLE_LOOK[(String(table['style'] ?? 'green') as TableStyle)] ?? TABLE_LOOK.green;
    model.applyStyle(c.sheet, { ...range, maxRow: range.minRow }, { fillColor: look.header, bold: true } as JsonRecord);
    if (table['showTotals'] === true) model.applyStyle(c.sheet, { ...range, minRow: range.maxRow }, { bold: true } as JsonRecord);
    if (!model.removeTable(c.sheet, c.tableId)) return failed();
    reapplyFilters(runner, c.sheet);
    return { ok: true };
  },
};

// How many exceptions the last reset cleared, for its toast.
export const lastReset = { cleared: 0 };

export const resetTableExceptions: CommandHandler<ResetExceptionsCommand> = {
  kind: 'workbook',
  label: () => 'Reset calculated column exceptions',
  protectedBy: (c) => ({ sheetId: c.sheet, action: 'editCells' }),
  run({ model }, c) {
    lastReset.cleared = model.resetCalculatedColumnExceptions(c.sheet, c.tableId, null);
    // Nothing cleared: nothing to record.
    return lastReset.cleared > 0 ? { ok: true } : { ok: false, reason: '' };
  },
};

export const TABLE_HANDLERS = { createTable, editTable, addTableRow, convertTableToRange, resetTableExceptions };
