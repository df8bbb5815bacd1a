// The chart layer over the grid: one box per chart of the shown sheet, placed at its anchor in
// sheet coordinates and following scroll, zoom and frozen panes. Boxes outside the view are
// neither laid out nor painted; a canvas repaints only when its data, record, size, zoom,
// pixel ratio or theme changed. Moving and resizing with the mouse preview live and record one
// history entry when the pointer is let go.
import { paintChartCanvas, type Scene } from '../../../charts/index';
import { SHEET_PARTS, WORKBOOK_PARTS, type ChangeSet } from '../../../engine/core-commands';
import type { JsonRecord } from '../../../engine/workbook-model';
import { icon } from '../../../ui/kit/dom';
import { t } from '../../../ui/texts';
import type { SheetsApp } from '../feature';
import type { GridFrame } from '../../grid/grid-view';
import { ChartDataCache } from './chart-data-cache';
import { accessibleName, chartsService, sceneFor } from './chart-render';

export const MIN_WIDTH = 220;
export const MAX_WIDTH = 1200;
export const MIN_HEIGHT = 160;
export const MAX_HEIGHT = 800;
// Boxes further than this outside the view are skipped.
const MARGIN = 40;
const BASE_Z = 12;

export interface ChartBox {
  id: string;
  el: HTMLDivElement;
  canvas: HTMLCanvasElement;
  sceneKey: string;
  scene: Scene | null;
  paintKey: string;
}

interface Drag {
  id: string;
  mode: 'move' | 'resize';
  pointer: number;
  startX: number;
  startY: number;
  dx: number;
  dy: number;
  moved: boolean;
}

export interface ChartLayerHooks {
  openEditor(id: string): void;
  openFormat(id: string): void;
  openElements(id: string, anchor: HTMLElement): void;
}

function num(v: unknown, fallback = 0): number {
  return typeof v === 'number' && Number.isFinite(v) ? v : fallback;
}

export class ChartLayer {
  readonly app: SheetsApp;
  readonly cache: ChartDataCache;
  readonly layer: HTMLDivElement;
  readonly #boxes = new Map<string, ChartBox>();
  #charts: JsonRecord[] = [];
  #sheet = '';
  #selected: string | null = null;
  #drag: Drag | null = null;
  // A look at a change before it is made (style gallery hover): the chart id and the fields.
  #preview: { id: string; patch: JsonRecord } | null = null;
  #hooks: ChartLayerHooks | null = null;
  #frame: GridFrame | null = null;
  // Canvases painted, for tests and the benchmark.
  paints = 0;

  constructor(app: SheetsApp) {
    this.app = app;
    this.cache = new ChartDataCache(() => app.session.runner);
    const doc = app.doc;
    this.layer = doc.createElement('div');
    this.layer.className = 'chart-layer';
    const viewport = app.grid?.root.querySelector('.grid-viewport');
    viewport?.append(this.layer);
    const scroll = app.grid?.root.querySelector<HTMLElement>('.grid-scroll') ?? null;
    // The wheel over a chart scrolls the sheet, as it does over cells.
    this.layer.addEventListener(
      'wheel',
      (event) => {
        if (!scroll) return;
        event.preventDefault();
        scroll.dispatchEvent(new WheelEvent('wheel', event));
      },
      { passive: false },
    );
    scroll?.addEventListener('pointerdown', () => this.select(null));
    app.session.events.on('changed', ({ changes }) => this.changed(changes));
    app.session.events.on('loaded', () => {
      this.cache.clear();
      this.#selected = null;
      this.reload();
    });
    app.grid?.frameLayers.push((frame) => this.place(frame));
    this.reload();
  }

  setHooks(hooks: ChartLayerHooks): void {
    this.#hooks = hooks;
  }

  get sheet(): string {
    return this.#sheet || this.app.session.selection.sheetId;
  }
  get charts(): readonly JsonRecord[] {
    return this.#charts;
  }
  get selected(): string | null {
    return this.#selected;
  }
  chart(id: string): JsonRecord | null {
    return this.#charts.find((c) => c['id'] === id) ?? null;
  }
  box(id: string): ChartBox | null {
    return this.#boxes.get(id) ?? null;
  }

  // Reads the shown sheet's chart records again.
  reload(): void {
    const session = this.app.session;
    this.#sheet = session.selection.sheetId || session.model.activeSheetId;
    const sheet = session.model.sheetById(this.#sheet);
    const list = sheet && Array.isArray(sheet['charts']) ? (sheet['charts'] as JsonRecord[]) : [];
    this.#charts = list.filter((c) => typeof c === 'object' && c !== null && typeof c['id'] === 'string');
    const ids = new Set(this.#charts.map((c) => c['id'] as string));
    for (const [id, box] of this.#boxes) {
      if (ids.has(id)) continue;
      box.el.remove();
      this.#boxes.delete(id);
      this.cache.forget(id);
    }
    if (this.#selected && !ids.has(this.#selected)) this.#selected = null;
    this.app.grid?.schedule();
  }

  changed(changes: ChangeSet | null): void {
    this.cache.apply(changes);
    const sheetSwitched = this.app.session.selection.sheetId !== this.#sheet;
    const touched =
      !changes ||
      changes.all ||
      (changes.workbook & WORKBOOK_PARTS.sheets) !== 0 ||
      changes.lines.length > 0 ||
      changes.sheets.some((s) => (s.parts & (SHEET_PARTS.charts | SHEET_PARTS.tables | SHEET_PARTS.pivots)) !== 0);
    if (sheetSwitched || touched) this.reload();
    this.app.grid?.schedule();
  }

  select(id: string | null, focus = false): void {
    if (this.#selected === id) return;
    this.#selected = id;
    for (const [key, box] of this.#boxes) box.el.classList.toggle('selected', key === id);
    if (id && focus) this.#boxes.get(id)?.el.focus({ preventScroll: true });
    this.app.doc.dispatchEvent(new CustomEvent('tavro:chart-selection', { detail: { id } }));
  }

  setPreview(id: string, patch: JsonRecord | null): void {
    this.#preview = patch ? { id, patch } : null;
    const box = this.#boxes.get(id);
    if (box) box.sceneKey = '';
    this.app.grid?.schedule();
  }

  // The record as drawn now: with a live drag or preview on top.
  shown(chart: JsonRecord): JsonRecord {
    const preview = this.#preview && this.#preview.id === chart['id'] ? this.#preview.patch : null;
    return preview ? { ...chart, ...preview } : chart;
  }

  // Chart position in sheet pixels (before zoom) from its anchor.
  origin(chart: JsonRecord): { x: number; y: number } {
    const layout = this.app.grid?.layout;
    const anchor = (chart['anchor'] ?? {}) as JsonRecord;
    const row = Math.max(0, Math.floor(num(anchor['row'])));
    const col = Math.max(0, Math.floor(num(anchor['col'])));
    if (!layout) return { x: 0, y: 0 };
    return { x: layout.cols.offset(col) + num(anchor['offsetX']), y: layout.rows.offset(row) + num(anchor['offsetY']) };
  }

  // The anchor (cell plus offsets) of a position in sheet pixels.
  anchorAt(x: number, y: number): JsonRecord {
    const layout = this.app.grid?.layout;
    if (!layout) return { row: 0, col: 0, offsetX: 0, offsetY: 0 };
    const cx = Math.max(0, x);
    const cy = Math.max(0, y);
    const col = layout.cols.indexAt(cx);
    const row = layout.rows.indexAt(cy);
    return { row, col, offsetX: Math.round(cx - layout.cols.offset(col)), offsetY: Math.round(cy - layout.rows.offset(row)) };
  }

  #boxFor(chart: JsonRecord): ChartBox {
    const id = chart['id'] as string;
    let box = this.#boxes.get(id);
    if (box) return box;
    const doc = this.app.doc;
    const el = doc.createElement('div');
    el.className = 'chart-box';
    el.tabIndex = 0;
    el.dataset['chartId'] = id;
    const canvas = doc.createElement('canvas');
    canvas.className = 'chart-canvas';
    canvas.setAttribute('role', 'img');
    const tools = doc.createElement('div');
    tools.className = 'chart-tools';
    const tool = (name: string, iconName: string, text: string, run: (button: HTMLButtonElement) => void): void => {
      const b = doc.createElement('button');
      b.type = 'button';
      b.className = `chart-tool chart-tool-${name}`;
      b.setAttribute('aria-label', text);
      b.title = text;
      const drawing = icon(iconName);
      if (drawing) b.append(drawing);
      else b.textContent = text.slice(0, 1);
      b.addEventListener('pointerdown', (event) => event.stopPropagation());
      b.addEventListener('click', (event) => {
        event.stopPropagation();
        run(b);
      });
      tools.append(b);
    };
    tool('elements', 'plus', t('charts.elements', 'Chart elements'), (b) => this.#hooks?.openElements(id, b));
    tool('edit', 'pencil', t('charts.edit', 'Edit chart'), () => this.#hooks?.openEditor(id));
    tool('delete', 'trash', t('charts.delete', 'Delete chart'), () => this.remove(id));
    const handle = doc.createElement('div');
    handle.className = 'chart-resize';
    handle.setAttribute('aria-hidden', 'true');
    el.append(canvas, tools, handle);
    el.addEventListener('pointerdown', (event) => this.#down(event, id, event.target === handle ? 'resize' : 'move'));
    el.addEventListener('pointermove', (event) => this.#move(event));
    el.addEventListener('pointerup', (event) => this.#up(event, false));
    el.addEventListener('pointercancel', (event) => this.#up(event, true));
    el.addEventListener('dblclick', () => this.#hooks?.openFormat(id));
    el.addEventListener('keydown', (event) => this.#key(event, id));
    el.addEventListener('focus', () => this.select(id));
    this.layer.append(el);
    box = { id, el, canvas, sceneKey: '', scene: null, paintKey: '' };
    this.#boxes.set(id, box);
    return box;
  }

  remove(id: string): void {
    const result = this.app.dispatch({ type: 'deleteChart', sheet: this.sheet, id });
    if (result.ok) this.app.grid?.focus();
  }

  #key(event: KeyboardEvent, id: string): void {
    if (event.target !== event.currentTarget) return;
    if (event.key === 'Delete' || event.key === 'Backspace') {
      event.preventDefault();
      this.remove(id);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      this.select(null);
      this.app.grid?.focus();
    } else if (event.key === 'Enter') {
      event.preventDefault();
      this.#hooks?.openFormat(id);
    } else if (event.key.startsWith('Arrow')) {
      // The keyboard moves a chart by 8 px, or resizes it with Shift; one entry per press.
      event.preventDefault();
      const chart = this.chart(id);
      if (!chart) return;
      const dx = event.key === 'ArrowLeft' ? -8 : event.key === 'ArrowRight' ? 8 : 0;
      const dy = event.key === 'ArrowUp' ? -8 : event.key === 'ArrowDown' ? 8 : 0;
      const zoom = this.app.grid?.layout.zoom ?? 1;
      const drag: Drag = { id, mode: event.shiftKey ? 'resize' : 'move', pointer: -1, startX: 0, startY: 0, dx: dx * zoom, dy: dy * zoom, moved: true };
      const patch = this.#dragged(chart, drag) as JsonRecord;
      this.app.dispatch({ type: 'updateChart', sheet: this.sheet, id, patch, label: event.shiftKey ? 'Resize chart' : 'Move chart' });
      this.#boxes.get(id)?.el.focus({ preventScroll: true });
    }
  }

  // A picture of the chart at its size in the light colours, for printing and export.
  picture(id: string, ratio = 1): string | null {
    const chart = this.chart(id);
    if (!chart) return null;
    const cached = this.cache.get(this.sheet, chart);
    const w = Math.min(MAX_WIDTH, Math.max(MIN_WIDTH, num(chart['width'], 440)));
    const h = Math.min(MAX_HEIGHT, Math.max(MIN_HEIGHT, num(chart['height'], 280)));
    const canvas = this.app.doc.createElement('canvas');
    paintChartCanvas(canvas, sceneFor(this.service(), chart, cached.data, w, h), ratio);
    return canvas.toDataURL('image/png');
  }

  #down(event: PointerEvent, id: string, mode: Drag['mode']): void {
    if (event.button !== 0) return;
    event.preventDefault();
    this.select(id, true);
    const chart = this.chart(id);
    if (!chart) return;
    const box = this.#boxes.get(id);
    box?.el.setPointerCapture?.(event.pointerId);
    this.#drag = { id, mode, pointer: event.pointerId, startX: event.clientX, startY: event.clientY, dx: 0, dy: 0, moved: false };
  }

  #move(event: PointerEvent): void {
    const drag = this.#drag;
    if (!drag || drag.pointer !== event.pointerId) return;
    drag.dx = event.clientX - drag.startX;
    drag.dy = event.clientY - drag.startY;
    if (Math.abs(drag.dx) + Math.abs(drag.dy) >= 3) drag.moved = true;
    if (drag.moved && this.#frame) this.place(this.#frame);
  }

  // The record the drag would produce, in sheet pixels.
  #dragged(chart: JsonRecord, drag: Drag): { anchor?: JsonRecord; width?: number; height?: number } {
    const zoom = this.app.grid?.layout.zoom ?? 1;
    if (drag.mode === 'move') {
      const at = this.origin(chart);
      return { anchor: this.anchorAt(at.x + drag.dx / zoom, at.y + drag.dy / zoom) };
    }
    return {
      width: Math.round(Math.min(MAX_WIDTH, Math.max(MIN_WIDTH, num(chart['width'], 440) + drag.dx / zoom))),
      height: Math.round(Math.min(MAX_HEIGHT, Math.max(MIN_HEIGHT, num(chart['height'], 280) + drag.dy / zoom))),
    };
  }

  #up(event: PointerEvent, cancel: boolean): void {
    const drag = this.#drag;
    if (!drag || drag.pointer !== event.pointerId) return;
    this.#drag = null;
    const chart = this.chart(drag.id);
    if (!cancel && drag.moved && chart) {
      const patch = this.#dragged(chart, drag) as JsonRecord;
      this.app.dispatch({ type: 'updateChart', sheet: this.sheet, id: drag.id, patch, label: drag.mode === 'move' ? 'Move chart' : 'Resize chart' });
    }
    this.app.grid?.schedule();
  }

  // Places every box for a painted grid frame; paints the ones that changed.
  place(frame: GridFrame): void {
    this.#frame = frame;
    if (frame.sheetId !== this.#sheet) this.reload();
    const { layout, width, height } = frame;
    this.layer.style.width = `${width}px`;
    this.layer.style.height = `${height}px`;
    const zoom = layout.zoom;
    const frozenW = layout.frozenWidth;
    const frozenH = layout.frozenHeight;
    const charts = this.service();
    for (const raw of this.#charts) {
      const id = raw['id'] as string;
      const drag = this.#drag && this.#drag.id === id && this.#drag.moved ? this.#drag : null;
      const chart = drag ? { ...this.shown(raw), ...this.#dragged(raw, drag) } : this.shown(raw);
      const anchor = (chart['anchor'] ?? {}) as JsonRecord;
      const row = Math.max(0, Math.floor(num(anchor['row'])));
      const col = Math.max(0, Math.floor(num(anchor['col'])));
      const w = Math.min(MAX_WIDTH, Math.max(MIN_WIDTH, num(chart['width'], 440)));
      const h = Math.min(MAX_HEIGHT, Math.max(MIN_HEIGHT, num(chart['height'], 280)));
      const x = layout.x(col) + num(anchor['offsetX']) * zoom;
      const y = layout.y(row) + num(anchor['offsetY']) * zoom;
      const bw = w * zoom;
      const bh = h * zoom;
      // Charts of the scrolling pane pass under the frozen rows and columns.
      const clipLeft = col >= layout.freezeCols ? Math.max(0, frozenW - x) : 0;
      const clipTop = row >= layout.freezeRows ? Math.max(0, frozenH - y) : 0;
      const off = x + bw < -MARGIN || y + bh < -MARGIN || x > width + MARGIN || y > height + MARGIN || clipLeft >= bw || clipTop >= bh;
      const existing = this.#boxes.get(id);
      if (off) {
        if (existing) existing.el.hidden = true;
        continue;
      }
      const box = existing ?? this.#boxFor(raw);
      box.el.hidden = false;
      box.el.classList.toggle('selected', this.#selected === id);
      box.el.classList.toggle('locked', raw['locked'] === true);
      box.el.style.transform = `translate(${x}px, ${y}px)`;
      box.el.style.width = `${bw}px`;
      box.el.style.height = `${bh}px`;
      box.el.style.zIndex = String(BASE_Z + Math.max(0, Math.floor(num(chart['zIndex']))));
      box.el.style.clipPath = clipLeft > 0 || clipTop > 0 ? `inset(${clipTop}px 0 0 ${clipLeft}px)` : '';
      const cached = this.cache.get(this.sheet, raw);
      const { id: _id, anchor: _anchor, zIndex: _z, ...look } = chart;
      const sceneKey = `${cached.version}|${JSON.stringify(look)}`;
      if (box.sceneKey !== sceneKey || !box.scene) {
        box.scene = sceneFor(charts, chart, cached.data, w, h);
        // A source the core refused says why instead of looking empty.
        if (cached.error) box.scene.message = cached.error.startsWith('Charts are limited') ? t('charts.tooLarge', 'Charts are limited to 50,000 source cells.') : t('charts.selectRange', 'Select a data range for the chart.');
        box.sceneKey = sceneKey;
        const name = accessibleName(charts, chart, cached.data);
        box.canvas.setAttribute('aria-label', name.label);
        box.canvas.setAttribute('aria-description', name.description);
        box.el.setAttribute('aria-label', name.label);
      }
      const paintKey = `${sceneKey}|${zoom}|${frame.ratio}|${frame.dark}`;
      if (box.paintKey !== paintKey) {
        box.canvas.style.width = `${bw}px`;
        box.canvas.style.height = `${bh}px`;
        paintChartCanvas(box.canvas, box.scene, frame.ratio, undefined, zoom);
        box.paintKey = paintKey;
        this.paints++;
      }
    }
    for (const [id, box] of this.#boxes) if (!this.#charts.some((c) => c['id'] === id)) box.el.remove();
  }

  service(): ReturnType<typeof chartsService> {
    return chartsService(this.app.win);
  }
}
