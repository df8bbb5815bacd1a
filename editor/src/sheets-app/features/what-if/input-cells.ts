// Reading the addresses typed into the what-if dialogs and checking the cells they name.
import type { RangeRecord } from '../../../engine/workbook-model';
import type { DocumentSession } from '../../session/session';
import { cellRef } from '../../view/formula-refs';
import { parseNameBox } from '../../view/name-box';

export interface Cell {
  row: number;
  col: number;
}

// One cell of the current sheet ("B2", "$B$2"), or null.
export function parseCell(text: string): Cell | null {
  const parsed = parseNameBox(text);
  if (!parsed) return null;
  const { range } = parsed;
  return range.minRow === range.maxRow && range.minCol === range.maxCol ? { row: range.minRow, col: range.minCol } : null;
}

export function parseRange(text: string): RangeRecord | null {
  return parseNameBox(text)?.range ?? null;
}

export function absolute(cell: Cell): string {
  return cellRef(cell.row, cell.col).replace(/^([A-Z]+)(\d+)$/, '$$$1$$$2');
}

export function rangeText(range: RangeRecord): string {
  const first = cellRef(range.minRow, range.minCol);
  return range.minRow === range.maxRow && range.minCol === range.maxCol ? first : `${first}:${cellRef(range.maxRow, range.maxCol)}`;
}

export function inRange(cell: Cell, range: RangeRecord): boolean {
  return cell.row >= range.minRow && cell.row <= range.maxRow && cell.col >= range.minCol && cell.col <= range.maxCol;
}

export interface CellFacts {
  formula: boolean;
  merged: boolean;
  table: boolean;
  spill: boolean;
  textFormat: boolean;
  // What the cell holds: nothing, a number, or anything else.
  holds: 'empty' | 'number' | 'other';
}

export function cellFacts(session: DocumentSession, sheet: string, cell: Cell): CellFacts {
  const model = session.model;
  const record = model.getCell(sheet, cell.row, cell.col);
  const style = record?.s;
  const value = record?.v;
  return {
    formula: typeof record?.f === 'string' && record.f !== '',
    merged: model.mergedRangeAt(sheet, cell.row, cell.col) !== null,
    table: model.tableAt(sheet, cell.row, cell.col) !== null,
    spill: session.calcEngine.spillInfoAt(sheet, cell.row, cell.col) !== null,
    textFormat: typeof style === 'object' && style !== null && style['numFormat'] === 'text',
    holds: value === undefined || value === null || value === '' ? 'empty' : typeof value === 'number' ? 'number' : 'other',
  };
}

// An input the tools may write a number into.
export function acceptsNumber(facts: CellFacts): boolean {
  return !facts.formula && !facts.merged && !facts.table && !facts.spill && !facts.textFormat && facts.holds !== 'other';
}

// Ten significant digits, as the tools report numbers.
export function shortNumber(value: number): string {
  return Number.isFinite(value) ? String(Number(value.toPrecision(10))) : '';
}
