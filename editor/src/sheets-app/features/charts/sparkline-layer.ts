// Sparklines drawn in their cells after each grid frame, clipped to the pane the cell is in so
// they pass under frozen rows and columns like the cells do.
import type { Viewport, ViewportService } from '../../../engine/viewport';
import type { SheetsApp } from '../feature';
import type { GridFrame } from '../../grid/grid-view';
import { groupsOf, SparklineData, type SparklineGroup } from './sparkline-data';
import { itemScale, paintSparkline, sparkValues, type SparkScale } from './sparkline-paint';

// Whether the k-th cell of a one-row or one-column source lies in a hidden line.
function hiddenAt(layout: GridFrame['layout'], range: { minRow: number; maxRow: number; minCol: number; maxCol: number }, k: number): boolean {
  if (range.minRow === range.maxRow) return layout.cols.hidden(range.minCol + k) || layout.rows.hidden(range.minRow);
  return layout.rows.hidden(range.minRow + k) || layout.cols.hidden(range.minCol);
}

export class SparklineLayer {
  readonly app: SheetsApp;
  readonly data: SparklineData;
  #viewport: Viewport | null = null;
  #groups: SparklineGroup[] = [];
  #sheet = '';
  #stale = true;

  constructor(app: SheetsApp) {
    this.app = app;
    this.data = new SparklineData(() => this.#read());
    app.session.events.on('changed', ({ changes }) => {
      this.data.apply(changes);
      this.#stale = true;
    });
    app.session.events.on('loaded', () => {
      this.data.clear();
      this.#stale = true;
    });
    app.grid?.frameLayers.push((frame) => this.paint(frame));
  }

  #read(): Viewport | null {
    if (!this.#viewport) {
      const service = Reflect.get(this.app.win, 'TavroViewport') as ViewportService | undefined;
      if (!service) return null;
      this.#viewport = new service.Viewport(this.app.session.calcEngine);
    }
    return this.#viewport;
  }

  groups(sheet: string): SparklineGroup[] {
    if (this.#stale || sheet !== this.#sheet) {
      this.#groups = groupsOf(this.app.session.model.sheetById(sheet), sheet);
      this.#sheet = sheet;
      this.#stale = false;
    }
    return this.#groups;
  }

  paint(frame: GridFrame): void {
    const ctx = frame.ctx;
    if (!ctx) return;
    const groups = this.groups(frame.sheetId);
    if (groups.length === 0) return;
    const { layout, width, height } = frame;
    const rows = layout.scrolledRows(height);
    const cols = layout.scrolledCols(width);
    const visible = (row: number, col: number): boolean =>
      (row < layout.freezeRows || (row >= rows.first && row <= rows.last)) && (col < layout.freezeCols || (col >= cols.first && col <= cols.last));
    for (const group of groups) {
      if (!group.items.some((item) => visible(item.row, item.col))) continue;
      // Values in hidden rows and columns are left out unless the group shows hidden cells.
      const showHidden = group.record['displayHidden'] === true;
      const values = this.data.values(group).map((v, i) => {
        const item = group.items[i];
        const kept = showHidden || !item || item.sheet !== frame.sheetId ? v : v.filter((_, k) => !hiddenAt(layout, item.range, k));
        return sparkValues(kept, group.record['emptyCells']);
      });
      let shared: SparkScale | null = null;
      const minType = group.record['minAxisType'];
      const maxType = group.record['maxAxisType'];
      if (minType === 'group' || maxType === 'group') shared = itemScale(values.flat());
      group.items.forEach((item, i) => {
        if (!visible(item.row, item.col)) return;
        const own = itemScale(values[i] ?? []);
        if (!own) return;
        const scale = {
          min: minType === 'custom' ? Number(group.record['manualMin']) : minType === 'group' && shared ? shared.min : own.min,
          max: maxType === 'custom' ? Number(group.record['manualMax']) : maxType === 'group' && shared ? shared.max : own.max,
        };
        const rect = layout.cellRect(item.row, item.col);
        ctx.save();
        const clipX = item.col >= layout.freezeCols ? layout.frozenWidth : 0;
        const clipY = item.row >= layout.freezeRows ? layout.frozenHeight : 0;
        ctx.beginPath();
        ctx.rect(clipX, clipY, width - clipX, height - clipY);
        ctx.clip();
        paintSparkline(ctx, rect, group.record, values[i] ?? [], scale);
        ctx.restore();
      });
    }
  }
}
