// What the ribbon and the header menus do with rows and columns of the selection.
import { MAX_COLS, MAX_ROWS } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import { cellSelection, selectColumns, selectRows, type Selection } from '../../view/selection';
import type { SheetsApp } from '../feature';
import { numberInput, openSmallDialog } from '../menus/small-dialog';
import { affectedLines, wholeColumns, wholeRows } from './affected';

type Axis = 'row' | 'col';

const sheetOf = (app: SheetsApp): string => app.session.selection.sheetId;

export function insertLines(app: SheetsApp, axis: Axis): void {
  const sel = app.session.selection;
  const { start, end } = affectedLines(sel, axis);
  const count = end - start + 1;
  const result = app.dispatch({ type: axis === 'row' ? 'insertRows' : 'insertCols', sheet: sel.sheetId, index: start, count });
  if (!result.ok || !app.grid) return;
  // The new lines are selected.
  const base = cellSelection(sel.sheetId, axis === 'row' ? start : 0, axis === 'col' ? start : 0);
  let next = axis === 'row' ? selectRows(base, start) : selectColumns(base, start);
  next = axis === 'row' ? selectRows(next, end, { extend: true }) : selectColumns(next, end, { extend: true });
  app.grid.select(next);
}

export function deleteLines(app: SheetsApp, axis: Axis): void {
  const sel = app.session.selection;
  const { start, end } = affectedLines(sel, axis);
  const result = app.dispatch({ type: axis === 'row' ? 'deleteRows' : 'deleteCols', sheet: sel.sheetId, index: start, count: end - start + 1 });
  if (result.ok) app.grid?.select(cellSelection(sel.sheetId, Math.min(sel.active.row, MAX_ROWS - 1), Math.min(sel.active.col, MAX_COLS - 1)));
}

export function hideLines(app: SheetsApp, axis: Axis): void {
  const sel = app.session.selection;
  const { start, end } = affectedLines(sel, axis);
  const result = app.dispatch({ type: 'setLinesHidden', sheet: sel.sheetId, axis, start, end, hidden: true });
  if (!result.ok) return;
  // The selection moves just after the hidden lines.
  const row = axis === 'row' ? Math.min(MAX_ROWS - 1, end + 1) : sel.active.row;
  const col = axis === 'col' ? Math.min(MAX_COLS - 1, end + 1) : sel.active.col;
  app.grid?.select(cellSelection(sel.sheetId, row, col));
}

export function unhideAll(app: SheetsApp, axis: Axis): void {
  app.dispatch({ type: 'unhideAllLines', sheet: sheetOf(app), axis });
}

function hiddenList(app: SheetsApp, axis: Axis): Set<number> {
  const sheet = app.session.model.sheetById(sheetOf(app)) ?? {};
  const list = sheet[axis === 'row' ? 'hiddenRows' : 'hiddenCols'];
  return new Set(Array.isArray(list) ? list.filter((n): n is number => typeof n === 'number') : []);
}

// The header menu's Show: the hidden lines directly next to the selection on both sides.
export function showAdjacent(app: SheetsApp, axis: Axis): void {
  const sel = app.session.selection;
  const { start, end } = affectedLines(sel, axis);
  const hidden = hiddenList(app, axis);
  let from = start;
  let to = end;
  while (from > 0 && hidden.has(from - 1)) from--;
  while (hidden.has(to + 1)) to++;
  if (from === start && to === end) {
    // The selection itself may hold the hidden lines (a selection across them).
    if (![...hidden].some((i) => i >= start && i <= end)) return;
  }
  app.dispatch({
    type: 'setLinesHidden',
    sheet: sel.sheetId,
    axis,
    start: from,
    end: to,
    hidden: false,
    label: axis === 'row' ? 'Show rows' : 'Show columns',
  });
}

export function groupLines(app: SheetsApp, group: boolean): void {
  const sel = app.session.selection;
  const axis: Axis = wholeColumns(sel) && !wholeRows(sel) ? 'col' : 'row';
  const r = sel.range;
  const [start, end] = axis === 'col' ? [r.minCol, r.maxCol] : [r.minRow, r.maxRow];
  app.dispatch({ type: 'outlineGroup', sheet: sel.sheetId, axis, start, end, group });
}

// The indices of whole selected lines, or the affected lines when none is whole.
function sizedLines(sel: Selection, axis: Axis): number[] {
  const { start, end } = affectedLines(sel, axis);
  const out: number[] = [];
  for (let i = start; i <= end && out.length < 16384; i++) out.push(i);
  return out;
}

export function askLineSize(app: SheetsApp, axis: Axis): void {
  const sel = app.session.selection;
  const lines = sizedLines(sel, axis);
  const first = lines[0] ?? 0;
  const model = app.session.model;
  const current = Math.round(axis === 'col' ? model.columnWidth(sel.sheetId, first) : model.rowHeight(sel.sheetId, first));
  const input = numberInput(app.doc, current, 1);
  const title = axis === 'col' ? t('lines.columnWidth', 'Column Width') : t('lines.rowHeight', 'Row Height');
  const dialog = openSmallDialog(app.doc, title, () => {
    const size = Number(input.value);
    if (!Number.isFinite(size) || size <= 0) return t('lines.invalidSize', 'Invalid size.');
    app.dispatch({ type: 'setLineSizes', sheet: sel.sheetId, axis, sizes: lines.map((i) => [i, size] as [number, number]) });
    return null;
  });
  dialog.field(title, input);
  input.select();
}

interface OutlineGroup {
  id: string;
  start: number;
  end: number;
  collapsed: boolean;
}

function groupsOf(app: SheetsApp, axis: Axis): OutlineGroup[] {
  const list: unknown = app.session.model.sheetById(sheetOf(app))?.[axis === 'row' ? 'rowGroups' : 'colGroups'];
  if (!Array.isArray(list)) return [];
  return (list as Record<string, unknown>[])
    .filter((g) => g && typeof g['start'] === 'number' && typeof g['end'] === 'number')
    .map((g) => ({ id: String(g['id'] ?? ''), start: Number(g['start']), end: Number(g['end']), collapsed: g['collapsed'] === true }));
}

// Collapses the innermost open group holding the active line, or opens the innermost collapsed
// group holding it or ending right before or after it (where its summary line shows).
export function toggleDetail(app: SheetsApp, collapsed: boolean): void {
  const sel = app.session.selection;
  const axis: Axis = wholeColumns(sel) && !wholeRows(sel) ? 'col' : 'row';
  const at = axis === 'row' ? sel.active.row : sel.active.col;
  const near = (g: OutlineGroup): boolean => (collapsed ? at >= g.start && at <= g.end : at >= g.start - 1 && at <= g.end + 1);
  const candidates = groupsOf(app, axis)
    .filter((g) => g.collapsed !== collapsed && near(g))
    .sort((a, b) => a.end - a.start - (b.end - b.start));
  const group = candidates[0];
  if (!group) return;
  app.dispatch({ type: 'collapseGroup', sheet: sel.sheetId, axis, groupId: group.id, collapsed });
}
