// Header menus and auto-fit: a right-click on a row or column header opens the header menu
// (selecting that whole line first when it is outside the selection), and a double-click on a
// header edge fits the column to its widest text (a row goes back to the default height).
import type { Viewport, ViewportService } from '../../../engine/viewport';
import { cellText } from '../../../engine/viewport';
import { MAX_COLS, MAX_ROWS } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import { clampLineSize } from '../../session/line-sizes';
import { selectColumns, selectRows } from '../../view/selection';
import { DEFAULT_FONT_FAMILY, DEFAULT_FONT_SIZE } from '../../grid/text-layout';
import type { SheetsApp } from '../feature';
import { showPopupMenu } from '../menus/popup-menu';
import { askLineSize, deleteLines, hideLines, insertLines, showAdjacent } from './line-actions';

// Fitting reads at most this many rows of the column.
const FIT_ROWS = 20000;

type Axis = 'row' | 'col';

function lineAt(app: SheetsApp, axis: Axis, event: MouseEvent): { index: number; edge: number | null } | null {
  const grid = app.grid;
  const canvas = grid?.root.querySelector('.grid-cells');
  if (!grid || !canvas) return null;
  const box = canvas.getBoundingClientRect();
  const layout = grid.layout;
  const at = axis === 'col' ? event.clientX - box.left : event.clientY - box.top;
  const lines = axis === 'col' ? layout.cols : layout.rows;
  const index = axis === 'col' ? layout.colAt(at) : layout.rowAt(at);
  const start = axis === 'col' ? layout.x(index) : layout.y(index);
  const end = start + lines.size(index) * layout.zoom;
  let edge: number | null = null;
  if (Math.abs(end - at) <= 5) edge = index;
  else if (Math.abs(at - start) <= 5 && index > 0) edge = lines.previousVisible(index);
  return { index, edge };
}

let measure: CanvasRenderingContext2D | null = null;

export function fitColumnWidth(app: SheetsApp, col: number): number | null {
  const session = app.session;
  const sheet = session.selection.sheetId;
  const used = session.model.usedRange(sheet);
  if (!used) return null;
  const service = Reflect.get(app.win, 'TavroViewport') as ViewportService | undefined;
  if (!service) return null;
  let viewport: Viewport | null = null;
  try {
    viewport = new service.Viewport(session.calcEngine);
    const read = viewport.read(sheet, { minRow: 0, maxRow: Math.min(used.maxRow, FIT_ROWS - 1), minCol: col, maxCol: col });
    if (!read) return null;
    measure ??= app.doc.createElement('canvas').getContext('2d');
    if (!measure) return null;
    measure.font = `${DEFAULT_FONT_SIZE * (96 / 72)}px ${DEFAULT_FONT_FAMILY}`;
    let widest = 0;
    for (let i = 0; i < read.rows; i++) {
      const text = cellText(read, i);
      if (text) widest = Math.max(widest, measure.measureText(text).width);
    }
    return widest > 0 ? clampLineSize('col', Math.ceil(widest + 14)) : null;
  } finally {
    viewport?.dispose();
  }
}

export function installHeaderInput(app: SheetsApp): void {
  const grid = app.grid;
  if (!grid) return;
  for (const axis of ['col', 'row'] as const) {
    const canvas = grid.root.querySelector<HTMLCanvasElement>(axis === 'col' ? '.grid-col-headers' : '.grid-row-headers');
    if (!canvas) continue;
    canvas.addEventListener('dblclick', (event) => {
      const hit = lineAt(app, axis, event);
      if (!hit || hit.edge === null) return;
      const sheet = app.session.selection.sheetId;
      const sel = app.session.selection;
      // Inside selected whole columns every one of them fits.
      const whole = axis === 'col' ? sel.range.minRow === 0 && sel.range.maxRow === MAX_ROWS - 1 : sel.range.minCol === 0 && sel.range.maxCol === MAX_COLS - 1;
      const [a, b] = axis === 'col' ? [sel.range.minCol, sel.range.maxCol] : [sel.range.minRow, sel.range.maxRow];
      const indices = whole && hit.edge >= a && hit.edge <= b && b - a < 256 ? Array.from({ length: b - a + 1 }, (_, i) => a + i) : [hit.edge];
      const sizes: [number, number][] = [];
      for (const index of indices) {
        const size = axis === 'col' ? fitColumnWidth(app, index) : grid.layout.rows.defaultSize;
        if (size !== null) sizes.push([index, size]);
      }
      if (sizes.length > 0) app.dispatch({ type: 'setLineSizes', sheet, axis, sizes });
    });
    canvas.addEventListener('contextmenu', (event) => {
      event.preventDefault();
      const hit = lineAt(app, axis, event);
      if (!hit) return;
      const sel = app.session.selection;
      const inside =
        axis === 'col'
          ? sel.range.minRow === 0 && sel.range.maxRow === MAX_ROWS - 1 && hit.index >= sel.range.minCol && hit.index <= sel.range.maxCol
          : sel.range.minCol === 0 && sel.range.maxCol === MAX_COLS - 1 && hit.index >= sel.range.minRow && hit.index <= sel.range.maxRow;
      if (!inside) grid.select(axis === 'col' ? selectColumns(sel, hit.index) : selectRows(sel, hit.index), false);
      const rows = axis === 'row';
      showPopupMenu(app.doc, event.clientX, event.clientY, [
        { label: rows ? t('lines.insertRows', 'Insert Rows') : t('lines.insertCols', 'Insert Columns'), run: () => insertLines(app, axis) },
        { label: rows ? t('lines.deleteRows', 'Delete Rows') : t('lines.deleteCols', 'Delete Columns'), run: () => deleteLines(app, axis) },
        { label: rows ? t('lines.rowHeightMenu', 'Row Height…') : t('lines.columnWidthMenu', 'Column Width…'), run: () => askLineSize(app, axis), separatorBefore: true },
        { label: rows ? t('lines.hideRows', 'Hide Rows') : t('lines.hideCols', 'Hide Columns'), run: () => hideLines(app, axis) },
        { label: rows ? t('lines.showRows', 'Show Rows') : t('lines.showCols', 'Show Columns'), run: () => showAdjacent(app, axis) },
      ]);
    });
  }
}
