// The fill handle: the small square at the bottom-right corner of a single selected range.
// Dragging it shows the area to fill, dashed (the bounding box of the selection and the cell
// under the pointer, so it grows in any direction); releasing fills it with one command.
// A double click fills down as far as the neighbouring column holds data.
import type { RangeRecord } from '../../../engine/workbook-model';
import { MAX_ROWS } from '../../../engine/workbook-model';
import type { GridView } from '../../grid/grid-view';
import type { SheetsApp } from '../feature';
import { userFillLists } from './fill-dialogs';

const HANDLE = 6;
const REACH = 3;
const MAX_FILL_CELLS = 100000;

export function sameRange(a: RangeRecord, b: RangeRecord): boolean {
  return a.minRow === b.minRow && a.maxRow === b.maxRow && a.minCol === b.minCol && a.maxCol === b.maxCol;
}

// The fill area for a source and the cell under the pointer.
export function previewRange(source: RangeRecord, row: number, col: number): RangeRecord {
  return {
    minRow: Math.min(source.minRow, row),
    maxRow: Math.max(source.maxRow, row),
    minCol: Math.min(source.minCol, col),
    maxCol: Math.max(source.maxCol, col),
  };
}

// The last row of the data next to the source: the column left of it, else the one right of
// it, followed down while its cells are occupied.
export function fillDownEnd(source: RangeRecord, occupied: (row: number, col: number) => boolean): number | null {
  const width = source.maxCol - source.minCol + 1;
  for (const col of [source.minCol - 1, source.maxCol + 1]) {
    if (col < 0 || !occupied(source.maxRow + 1, col)) continue;
    let row = source.maxRow + 1;
    const limit = Math.min(MAX_ROWS - 1, source.minRow + Math.floor(MAX_FILL_CELLS / width) - 1);
    while (row < limit && occupied(row + 1, col)) row++;
    return row;
  }
  return null;
}

export class FillHandle {
  readonly #app: SheetsApp;
  readonly #grid: GridView;
  #drag: { source: RangeRecord; preview: RangeRecord; pointer: number; x: number; y: number; timer: number } | null = null;

  constructor(app: SheetsApp, grid: GridView) {
    this.#app = app;
    this.#grid = grid;
    grid.overlays.push((ctx, layout, theme) => this.#paint(ctx, layout, theme));
    grid.pointerClaims.push((event, kind) => (kind === 'down' ? this.#press(event as PointerEvent) : this.#doubleClick(event)));
    const scroll = grid.scrollElement;
    scroll.addEventListener('pointermove', (event) => this.#move(event));
    scroll.addEventListener('pointerup', (event) => this.#release(event, false));
    scroll.addEventListener('pointercancel', (event) => this.#release(event, true));
  }

  get preview(): RangeRecord | null {
    return this.#drag ? { ...this.#drag.preview } : null;
  }

  // The source a handle belongs to: the one range of the selection, if there is only one.
  #source(): RangeRecord | null {
    const selection = this.#app.session.selection;
    if (selection.extra?.length || this.#grid.edit.editing) return null;
    return selection.range;
  }

  #onHandle(event: MouseEvent): RangeRecord | null {
    const source = this.#source();
    if (!source) return null;
    const rect = this.#grid.layout.rangeRect(source);
    const { x, y } = this.#grid.cellAtPoint(event.clientX, event.clientY);
    const hx = rect.x + rect.w;
    const hy = rect.y + rect.h;
    return Math.abs(x - hx) <= HANDLE / 2 + REACH && Math.abs(y - hy) <= HANDLE / 2 + REACH ? source : null;
  }

  #press(event: PointerEvent): boolean {
    const source = this.#onHandle(event);
    if (!source) return false;
    event.preventDefault();
    this.#grid.scrollElement.setPointerCapture?.(event.pointerId);
    this.#drag = { source: { ...source }, preview: { ...source }, pointer: event.pointerId, x: event.clientX, y: event.clientY, timer: 0 };
    this.#autoscroll();
    this.#grid.schedule();
    return true;
  }

  // Near an edge of the cells the view scrolls on, a line at a time, and the preview follows.
  #autoscroll(): void {
    const win = this.#app.win;
    let last = performance.now();
    const tick = (): void => {
      const drag = this.#drag;
      if (!drag) return;
      const now = performance.now();
      if (now - last >= 85) {
        last = now;
        const scroll = this.#grid.scrollElement;
        const box = scroll.getBoundingClientRect();
        const dx = drag.x > box.left + scroll.clientWidth - 24 ? 1 : drag.x < box.left + 8 && scroll.scrollLeft > 0 ? -1 : 0;
        const dy = drag.y > box.top + scroll.clientHeight - 24 ? 1 : drag.y < box.top + 8 && scroll.scrollTop > 0 ? -1 : 0;
        if (dx !== 0) this.#grid.scrollStep('x', dx);
        if (dy !== 0) this.#grid.scrollStep('y', dy);
        if (dx !== 0 || dy !== 0) this.#follow(drag.x, drag.y);
      }
      drag.timer = win.requestAnimationFrame(tick);
    };
    if (this.#drag) this.#drag.timer = win.requestAnimationFrame(tick);
  }

  #follow(clientX: number, clientY: number): void {
    const drag = this.#drag;
    if (!drag) return;
    const { row, col } = this.#grid.cellAtPoint(clientX, clientY);
    const next = previewRange(drag.source, row, col);
    if (!sameRange(next, drag.preview)) {
      drag.preview = next;
      this.#grid.schedule();
    }
  }

  #move(event: PointerEvent): void {
    const drag = this.#drag;
    if (!drag) {
      if (this.#onHandle(event)) this.#grid.scrollElement.style.cursor = 'crosshair';
      return;
    }
    if (event.pointerId !== drag.pointer) return;
    drag.x = event.clientX;
    drag.y = event.clientY;
    this.#follow(event.clientX, event.clientY);
  }

  #release(event: PointerEvent, cancel: boolean): void {
    const drag = this.#drag;
    if (!drag || event.pointerId !== drag.pointer) return;
    this.#drag = null;
    this.#app.win.cancelAnimationFrame(drag.timer);
    this.#grid.schedule();
    if (cancel || sameRange(drag.preview, drag.source)) return;
    this.fill(drag.source, drag.preview);
  }

  #doubleClick(event: MouseEvent): boolean {
    const source = this.#onHandle(event);
    if (!source) return false;
    const end = fillDownEnd(source, (row, col) => this.#grid.isOccupied(row, col));
    if (end !== null && end > source.maxRow) this.fill(source, { ...source, maxRow: end });
    return true;
  }

  // A series fill continues what the source shows; a plain one copies it.
  fill(source: RangeRecord, target: RangeRecord, series = true): boolean {
    const sheet = this.#app.session.selection.sheetId;
    return this.#app.dispatch({ type: 'fill', sheet, source, target, lists: userFillLists(this.#app), series }).ok;
  }

  #paint(ctx: CanvasRenderingContext2D, layout: GridView['layout'], theme: { selection: string; panel: string }): void {
    const drag = this.#drag;
    if (drag) {
      const rect = layout.rangeRect(drag.preview);
      ctx.save();
      ctx.strokeStyle = theme.selection;
      ctx.lineWidth = 1.5;
      ctx.setLineDash([5, 3]);
      ctx.strokeRect(rect.x + 1, rect.y + 1, Math.max(0, rect.w - 2), Math.max(0, rect.h - 2));
      ctx.restore();
      return;
    }
    const source = this.#source();
    if (!source) return;
    const rect = layout.rangeRect(source);
    const x = rect.x + rect.w - HANDLE / 2;
    const y = rect.y + rect.h - HANDLE / 2;
    ctx.save();
    ctx.setLineDash([]);
    ctx.fillStyle = theme.panel;
    ctx.fillRect(x - 1, y - 1, HANDLE + 2, HANDLE + 2);
    ctx.fillStyle = theme.selection;
    ctx.fillRect(x, y, HANDLE, HANDLE);
    ctx.restore();
  }
}
