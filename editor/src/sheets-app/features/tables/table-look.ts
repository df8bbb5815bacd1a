// The tables' look over the cells: header fill, banded rows and the line above the totals row,
// painted on a layer that multiplies with the cells below, so texts stay as painted.
import { SHEET_PARTS } from '../../../engine/core-commands';
import { MAX_ROWS, type RangeRecord } from '../../../engine/workbook-model';
import type { SheetsApp } from '../feature';
import { TABLE_LOOK, type TableStyle } from './commands';

interface TableView {
  range: RangeRecord;
  style: TableStyle;
  banded: boolean;
  totals: boolean;
}

export function installTableLook(app: SheetsApp): void {
  const grid = app.grid;
  const viewport = grid?.root.querySelector<HTMLElement>('.grid-viewport');
  const cells = grid?.root.querySelector<HTMLCanvasElement>('.grid-cells');
  if (!grid || !viewport || !cells) return;
  const canvas = app.doc.createElement('canvas');
  canvas.className = 'grid-overlay-look';
  canvas.setAttribute('aria-hidden', 'true');
  cells.after(canvas);
  let tables: TableView[] | null = null;
  const stale = (): void => {
    tables = null;
  };
  // Only changes that can move a table are worth a new read of the sheet's tables.
  app.session.events.on('changed', ({ changes }) => {
    if (!changes || changes.all || changes.workbook !== 0 || changes.lines.length > 0 || changes.sheets.some((s) => (s.parts & SHEET_PARTS.tables) !== 0)) stale();
  });
  app.session.events.on('loaded', stale);
  let sheet = '';
  app.session.events.on('selection', (selection) => {
    if (selection.sheetId !== sheet) stale();
  });
  const read = (): TableView[] => {
    sheet = app.session.selection.sheetId;
    const list: unknown = app.session.model.sheetById(sheet)?.['tables'];
    if (!Array.isArray(list)) return [];
    return (list as unknown[])
      .filter((x): x is Record<string, unknown> => !!x && typeof x === 'object')
      .map((x) => ({
        range: x['range'] as RangeRecord,
        style: (['green', 'blue', 'orange', 'gray'].includes(String(x['style'])) ? x['style'] : 'green') as TableStyle,
        banded: x['bandedRows'] !== false,
        totals: x['showTotals'] === true,
      }))
      .filter((x) => x.range && typeof x.range.minRow === 'number');
  };
  const paint = (): void => {
    tables ??= read();
    const width = cells.clientWidth;
    const height = cells.clientHeight;
    const ratio = Math.min(2, Math.max(1, app.win.devicePixelRatio || 1));
    const w = Math.max(1, Math.floor(width * ratio));
    const h = Math.max(1, Math.floor(height * ratio));
    if (canvas.width !== w) canvas.width = w;
    if (canvas.height !== h) canvas.height = h;
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
    const ctx = canvas.getContext('2d');
    if (!ctx) return;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, w, h);
    canvas.hidden = tables.length === 0;
    if (tables.length === 0) return;
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    const layout = grid.layout;
    const firstRow = layout.rowAt(0);
    const lastRow = Math.min(MAX_ROWS - 1, layout.rowAt(height));
    for (const table of tables) {
      const r = table.range;
      if (r.maxRow < firstRow || r.minRow > lastRow) continue;
      const look = TABLE_LOOK[table.style];
      const x = layout.x(r.minCol);
      const right = layout.x(r.maxCol) + layout.cols.size(r.maxCol) * layout.zoom;
      if (right <= 0 || x >= width) continue;
      const dataEnd = table.totals ? r.maxRow - 1 : r.maxRow;
      const fillRow = (row: number, color: string): void => {
        if (layout.rows.hidden(row)) return;
        ctx.fillStyle = color;
        ctx.fillRect(x, layout.y(row), right - x, layout.rows.size(row) * layout.zoom);
      };
      fillRow(r.minRow, look.header);
      if (table.banded) {
        // Bands count visible data rows, so a filtered table keeps alternating.
        let visible = 0;
        for (let row = r.minRow + 1; row <= Math.min(dataEnd, lastRow); row++) {
          if (layout.rows.hidden(row)) continue;
          if (row >= firstRow && visible % 2 === 0) fillRow(row, look.band);
          visible++;
        }
      }
      if (table.totals && r.maxRow >= firstRow && r.maxRow <= lastRow) {
        const y = layout.y(r.maxRow);
        ctx.fillStyle = look.line;
        ctx.fillRect(x, y, right - x, 2);
      }
    }
  };
  grid.painted.add(paint);
}
