// Header menus: a right-click on a row or column header opens the header menu, selecting that
// whole line first when it is outside the selection. (Auto-fit on a header edge is the grid's.)
import { MAX_COLS, MAX_ROWS } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import { selectColumns, selectRows } from '../../view/selection';
import type { SheetsApp } from '../feature';
import { showPopupMenu } from '../menus/popup-menu';
import { askLineSize, deleteLines, hideLines, insertLines, showAdjacent } from './line-actions';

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

export function installHeaderInput(app: SheetsApp): void {
  const grid = app.grid;
  if (!grid) return;
  for (const axis of ['col', 'row'] as const) {
    const canvas = grid.root.querySelector<HTMLCanvasElement>(axis === 'col' ? '.grid-col-headers' : '.grid-row-headers');
    if (!canvas) continue;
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
