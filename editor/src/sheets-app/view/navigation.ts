// Keyboard moves of the selection: one cell, to the edge of a data block, by pages and home.
// Hidden lines are stepped over; merged ranges are left from their far edge.
import type { RangeRecord } from '../../engine/workbook-model';
import type { Axis } from '../grid/axis';
import { clampCell, mergeAt, selectCell, type CellPosition, type Selection } from './selection';

export interface NavContext {
  rows: Axis;
  cols: Axis;
  merges: readonly RangeRecord[];
  // True when the cell holds a value or a formula.
  occupied(row: number, col: number): boolean;
  // The last row and column that can hold data (the used range's end); jumps stop there.
  lastRow: number;
  lastCol: number;
}

// The corner of the main range opposite the anchor: the end that Shift-moves.
function movingEnd(selection: Selection): CellPosition {
  const anchor = selection.anchor ?? selection.active;
  const { range } = selection;
  return {
    row: anchor.row === range.minRow ? range.maxRow : range.minRow,
    col: anchor.col === range.minCol ? range.maxCol : range.minCol,
  };
}

function step(axis: Axis, from: number, delta: number): number {
  if (delta > 0) return axis.nextVisible(from, delta);
  if (delta < 0) return axis.previousVisible(from, -delta);
  return from;
}

// The edge of the data block along one axis.
function jumpAlong(ctx: NavContext, from: CellPosition, dRow: number, dCol: number): CellPosition {
  const limitRow = dRow > 0 ? ctx.rows.count - 1 : 0;
  const limitCol = dCol > 0 ? ctx.cols.count - 1 : 0;
  const at = { ...from };
  const next = (p: CellPosition): CellPosition | null => {
    const row = dRow === 0 ? p.row : step(ctx.rows, p.row, dRow);
    const col = dCol === 0 ? p.col : step(ctx.cols, p.col, dCol);
    return row === p.row && col === p.col ? null : { row, col };
  };
  const beyondData = (p: CellPosition): boolean => (dRow > 0 && p.row > ctx.lastRow) || (dCol > 0 && p.col > ctx.lastCol);
  const first = next(at);
  if (!first) return at;
  if (ctx.occupied(at.row, at.col) && ctx.occupied(first.row, first.col)) {
    // Inside a block: go to its last filled cell.
    let p = first;
    for (let q = next(p); q && ctx.occupied(q.row, q.col); q = next(p)) p = q;
    return p;
  }
  // Otherwise: the next filled cell, or the sheet's edge.
  let p: CellPosition | null = first;
  while (p) {
    if (ctx.occupied(p.row, p.col)) return p;
    if (beyondData(p)) break;
    const q = next(p);
    if (!q) return p;
    p = q;
  }
  return { row: dRow === 0 ? from.row : limitRow, col: dCol === 0 ? from.col : limitCol };
}

export function moveSelection(selection: Selection, ctx: NavContext, rows: number, cols: number, extend: boolean, jump: boolean): Selection {
  if (extend) {
    const end = movingEnd(selection);
    const target = jump ? jumpAlong(ctx, end, rows, cols) : { row: step(ctx.rows, end.row, rows), col: step(ctx.cols, end.col, cols) };
    return selectCell(selection, target.row, target.col, { extend: true, merges: ctx.merges });
  }
  let from = selection.active;
  // Leave a merged range from its far edge.
  const merge = mergeAt(ctx.merges, from.row, from.col);
  if (merge) from = { row: rows > 0 ? merge.maxRow : merge.minRow, col: cols > 0 ? merge.maxCol : merge.minCol };
  const target = jump ? jumpAlong(ctx, from, rows, cols) : { row: step(ctx.rows, from.row, rows), col: step(ctx.cols, from.col, cols) };
  const clamped = clampCell(target.row, target.col);
  // Stepping inside the same merge from an edge stays put.
  if (merge && clamped.row >= merge.minRow && clamped.row <= merge.maxRow && clamped.col >= merge.minCol && clamped.col <= merge.maxCol) {
    return selection;
  }
  return selectCell(selection, clamped.row, clamped.col, { merges: ctx.merges });
}

// Moving inside the selection on Enter or Tab: with a multi-cell main range the active cell
// cycles inside it; otherwise this is a plain move.
export function advanceInSelection(selection: Selection, ctx: NavContext, rows: number, cols: number): Selection {
  const { range, active } = selection;
  const single = range.minRow === range.maxRow && range.minCol === range.maxCol;
  const merge = mergeAt(ctx.merges, active.row, active.col);
  const onlyMerge = merge && merge.minRow === range.minRow && merge.maxRow === range.maxRow && merge.minCol === range.minCol && merge.maxCol === range.maxCol;
  if (single || onlyMerge || (selection.extra && selection.extra.length > 0)) return moveSelection(selection, ctx, rows, cols, false, false);
  let { row, col } = active;
  if (rows !== 0) {
    row += rows;
    if (row > range.maxRow) {
      row = range.minRow;
      col = col + 1 > range.maxCol ? range.minCol : col + 1;
    } else if (row < range.minRow) {
      row = range.maxRow;
      col = col - 1 < range.minCol ? range.maxCol : col - 1;
    }
  } else {
    col += cols;
    if (col > range.maxCol) {
      col = range.minCol;
      row = row + 1 > range.maxRow ? range.minRow : row + 1;
    } else if (col < range.minCol) {
      col = range.maxCol;
      row = row - 1 < range.minRow ? range.maxRow : row - 1;
    }
  }
  return { ...selection, active: { row, col }, range: { ...range } };
}

export function pageSelection(selection: Selection, ctx: NavContext, pageRows: number, direction: 1 | -1, extend: boolean): Selection {
  return moveSelection(selection, ctx, direction * pageRows, 0, extend, false);
}

export function homeSelection(selection: Selection, ctx: NavContext, sheet: boolean, extend: boolean): Selection {
  const row = sheet ? 0 : (extend ? movingEnd(selection) : selection.active).row;
  return selectCell(selection, row, 0, { extend, merges: ctx.merges });
}
