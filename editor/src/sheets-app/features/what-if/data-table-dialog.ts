// Data ▸ What-If Analysis ▸ Data Table: formula results for each value of one or two input
// cells, written as plain values into the selection's inner area (one history entry "Data
// Table"). Every trial runs in the core on a copy of the workbook.
import type { CalcValue } from '../../../engine/calculation-engine';
import type { RangeRecord } from '../../../engine/workbook-model';
import { createDialog } from '../../../ui/kit/dialog';
import { t } from '../../../ui/texts';
import type { SheetsApp } from '../feature';
import { cellRef } from '../../view/formula-refs';
import { actionButton, checkbox, dialogLabels, field, statusLine } from './dialog-parts';
import { cellFacts, inRange, parseCell, type Cell } from './input-cells';

export interface DataTableRequest {
  rowInput: string;
  colInput: string;
  replace: boolean;
}

export type DataTableOutcome = { ok: true; message: string } | { ok: false; message: string };

const MAX_RESULTS = 1000;

function overlaps(a: RangeRecord, b: RangeRecord): boolean {
  return a.minRow <= b.maxRow && b.minRow <= a.maxRow && a.minCol <= b.maxCol && b.minCol <= a.maxCol;
}

function rangesOf(list: unknown, key: string | null): RangeRecord[] {
  if (!Array.isArray(list)) return [];
  const out: RangeRecord[] = [];
  for (const item of list) {
    const range: unknown = key === null ? item : (item as Record<string, unknown> | null)?.[key];
    if (range && typeof range === 'object' && 'minRow' in range) out.push(range as RangeRecord);
  }
  return out;
}

// A header value the table can try: a number, a logical or a text that is not empty or an error.
function readable(value: CalcValue): boolean {
  if (typeof value === 'number' || typeof value === 'boolean') return true;
  return typeof value === 'string' && value !== '' && !/^#[A-Z0-9/!?]+[!?]?$/.test(value);
}

// The selected range, when the selection is one rectangle of at least two rows and columns.
export function tableSelection(app: SheetsApp): RangeRecord | null {
  const selection = app.session.selection;
  const range = selection.range;
  if ((selection.extra?.length ?? 0) > 0) return null;
  return range.maxRow > range.minRow && range.maxCol > range.minCol ? range : null;
}

export function runDataTable(app: SheetsApp, request: DataTableRequest): DataTableOutcome {
  const session = app.session;
  const sheet = session.selection.sheetId;
  const fail = (key: string, fallback: string): DataTableOutcome => ({ ok: false, message: t(key, fallback) });
  const range = tableSelection(app);
  if (!range) return fail('whatIf.tableSelection', 'Select one rectangular range with headers and space for results on a single sheet.');
  const area: RangeRecord = { minRow: range.minRow + 1, maxRow: range.maxRow, minCol: range.minCol + 1, maxCol: range.maxCol };
  if ((area.maxRow - area.minRow + 1) * (area.maxCol - area.minCol + 1) > MAX_RESULTS) {
    return fail('whatIf.tableTooLarge', 'Select an area with at most 1,000 result cells.');
  }
  const rowText = request.rowInput.trim();
  const colText = request.colInput.trim();
  const rowInput = rowText ? parseCell(rowText) : null;
  const colInput = colText ? parseCell(colText) : null;
  const badInputs =
    (!rowInput && !colInput) ||
    (rowText !== '' && !rowInput) ||
    (colText !== '' && !colInput) ||
    (rowInput && colInput && rowInput.row === colInput.row && rowInput.col === colInput.col) ||
    (rowInput && inRange(rowInput, range)) ||
    (colInput && inRange(colInput, range));
  if (badInputs) return fail('whatIf.tableInputs', 'Enter one or two distinct input cell addresses outside the selected range.');

  const summary = session.model.sheetById(sheet) ?? {};
  const merged = rangesOf(summary['merges'], null).some((m) => overlaps(m, range));
  const structured = [...rangesOf(summary['tables'], 'range'), ...rangesOf(summary['pivots'], 'outputRange')].some((r) => overlaps(r, area));
  if (merged || structured) return fail('whatIf.tableOverlap', 'Results would overlap merged cells, a structured table, a pivot table or a formula spill.');
  for (const input of [rowInput, colInput]) {
    if (!input) continue;
    const facts = cellFacts(session, sheet, input);
    if (facts.formula || facts.textFormat || facts.spill || facts.merged || facts.table) {
      return fail('whatIf.tableInputCells', 'Input cells must accept values. Choose cells outside formula results, merged cells and structured tables.');
    }
  }
  // A stored entry, not a calculated value: an empty cell reads as 0 in formulas. The area holds
  // at most 1,000 cells.
  const stored = (cell: Cell): boolean => {
    const record = session.model.getCell(sheet, cell.row, cell.col);
    return record !== null && ((record.v !== undefined && record.v !== null && record.v !== '') || typeof record.f === 'string');
  };
  const areaCells: Cell[] = [];
  for (let row = area.minRow; row <= area.maxRow; row++) for (let col = area.minCol; col <= area.maxCol; col++) areaCells.push({ row, col });
  if (!request.replace && areaCells.some(stored)) {
    return fail('whatIf.tableOccupied', 'The result area contains values. Select Replace data in the result area to continue.');
  }

  const read = (r: RangeRecord): CalcValue[] => session.calcEngine.evaluateRange(sheet, r) ?? [];
  const rowValues = rowInput ? read({ minRow: range.minRow, maxRow: range.minRow, minCol: area.minCol, maxCol: area.maxCol }) : [];
  const colValues = colInput ? read({ minRow: area.minRow, maxRow: area.maxRow, minCol: range.minCol, maxCol: range.minCol }) : [];
  const headers: Cell[] = [];
  if (rowInput) for (let col = area.minCol; col <= area.maxCol; col++) headers.push({ row: range.minRow, col });
  if (colInput) for (let row = area.minRow; row <= area.maxRow; row++) headers.push({ row, col: range.minCol });
  if (!headers.every(stored) || ![...rowValues, ...colValues].every(readable)) return fail('whatIf.tableHeaders', 'Fill every input header with a value that can be read.');

  const formulaCells: Cell[] = [];
  if (rowInput && colInput) formulaCells.push({ row: range.minRow, col: range.minCol });
  else if (rowInput) for (let row = area.minRow; row <= area.maxRow; row++) formulaCells.push({ row, col: range.minCol });
  else for (let col = area.minCol; col <= area.maxCol; col++) formulaCells.push({ row: range.minRow, col });
  if (!formulaCells.every((cell) => cellFacts(session, sheet, cell).formula)) {
    return fail('whatIf.tableFormulas', 'Place a formula in each required formula header.');
  }

  const answer = session.runner.run('dataTableCells', {
    sheet,
    rowInput: rowInput ? { sheet: '', ...rowInput } : null,
    colInput: colInput ? { sheet: '', ...colInput } : null,
    rowValues,
    colValues,
    formulas: formulaCells.map((cell) => ({ sheet: '', ...cell })),
    resultArea: area,
  });
  if (!answer.ok) return { ok: false, message: answer.error };
  if (!answer.result.success && answer.result.reason === 'validation') return fail('whatIf.resultInvalid', 'A result does not pass data validation.');
  if (!answer.result.success) return fail('whatIf.tableNonScalar', 'The formulas could not be evaluated as single-cell results.');
  const result = app.dispatch({
    type: 'whatIfResult',
    label: t('whatIf.dataTable', 'Data Table'),
    sheet,
    blocks: [{ row: area.minRow, col: area.minCol, rows: answer.result.rows, values: true }],
  });
  if (!result.ok) return { ok: false, message: result.reason };
  const a1 = (cell: Cell | null): string => (cell ? cellRef(cell.row, cell.col) : '');
  const corner = a1({ row: range.minRow, col: range.minCol });
  const end = a1({ row: range.maxRow, col: range.maxCol });
  app.hooks.helpAnalysisEvent?.('dataTable', { range: corner === end ? corner : `${corner}:${end}`, row: a1(rowInput), column: a1(colInput) });
  return { ok: true, message: t('whatIf.tableDone', 'Data table calculated.') };
}

export function openDataTableDialog(app: SheetsApp): void {
  const dialog = createDialog({ title: t('whatIf.dataTable', 'Data Table'), cardClass: 'what-if-dialog', labels: dialogLabels(), showApply: false, document: app.doc });
  dialog.card.dataset['tool'] = 'data-table';
  const rowInput = field(app.doc, dialog.body, t('whatIf.rowInput', 'Row input cell'), '');
  const colInput = field(app.doc, dialog.body, t('whatIf.colInput', 'Column input cell'), '');
  const replace = checkbox(app.doc, dialog.body, t('whatIf.replace', 'Replace data in the result area'), false);
  const status = statusLine(app.doc, dialog.body);
  actionButton(app.doc, dialog.footer, t('whatIf.run', 'Run'), () => {
    const outcome = runDataTable(app, { rowInput: rowInput.value, colInput: colInput.value, replace: replace.checked });
    if (!outcome.ok) {
      status.error(outcome.message);
      return;
    }
    app.toast(outcome.message, 'info');
    dialog.close('apply');
  });
  rowInput.focus();
}
