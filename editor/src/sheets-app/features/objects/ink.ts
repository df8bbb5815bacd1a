// Ink on the Draw tab: pen, marker and eraser. While a drawing tool is active a surface over the
// grid takes the pointer; a stroke is drawn live there and saved on release as a picture object
// (a PNG of the stroke, the points kept normalised in `inkStroke`), one entry "Draw". The eraser
// removes the topmost unlocked ink object under the press, one entry "Eraser". Scrolling,
// pointer cancellation or lost capture drop an unfinished stroke; Escape returns to "select".
import type { JsonRecord } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import type { SheetsApp } from '../feature';
import { addInkPoint, inkBox, inkScale, MARKER_OPACITY, MARKER_SCALE, strokeHit, strokePoints, type Point } from './ink-geometry';
import { isLocked, objectId } from './object-selection';
import type { ObjectLayer } from './object-layer';
import { nextZ } from './object-insert';

export type InkTool = 'select' | 'pen' | 'marker' | 'eraser';
export const INK_WIDTHS = [1, 2, 4, 6, 8] as const;
export const DEFAULT_INK_COLOR = '#2563eb';

const HEX = /^#[0-9a-f]{6}$/i;

export class InkLayer {
  readonly #app: SheetsApp;
  readonly #layer: ObjectLayer;
  readonly #surface: HTMLCanvasElement;
  tool: InkTool = 'select';
  color = DEFAULT_INK_COLOR;
  thickness = 2;
  #points: Point[] | null = null;
  onTool: (() => void) | null = null;

  constructor(app: SheetsApp, layer: ObjectLayer) {
    this.#app = app;
    this.#layer = layer;
    const doc = app.doc;
    this.#surface = doc.createElement('canvas');
    this.#surface.className = 'ink-surface';
    this.#surface.hidden = true;
    layer.element.append(this.#surface);
    this.#surface.addEventListener('pointerdown', (e) => this.#down(e));
    this.#surface.addEventListener('pointermove', (e) => this.#move(e));
    this.#surface.addEventListener('pointerup', (e) => this.#up(e));
    this.#surface.addEventListener('pointercancel', () => this.#discard());
    this.#surface.addEventListener('lostpointercapture', () => this.#discard());
    this.#surface.addEventListener('wheel', (event) => app.grid?.root.querySelector('.grid-scroll')?.scrollBy(event.deltaX, event.deltaY), { passive: true });
    app.grid?.root.querySelector('.grid-scroll')?.addEventListener('scroll', () => this.#discard(), { passive: true });
    doc.addEventListener('keydown', (event) => {
      if (event.key === 'Escape' && this.tool !== 'select') this.setTool('select');
    });
    // Another ribbon tab puts the pen down.
    doc.addEventListener('click', (event) => {
      const tab = event.target instanceof Element ? event.target.closest<HTMLElement>('[data-ribbon-tab]') : null;
      if (tab && tab.dataset['ribbonTab'] !== 'draw' && this.tool !== 'select') this.setTool('select');
    });
  }

  setTool(tool: InkTool): void {
    this.#discard();
    this.tool = tool;
    this.#surface.hidden = tool === 'select';
    this.#surface.dataset['tool'] = tool;
    if (tool !== 'select') this.#layer.select([]);
    this.onTool?.();
  }

  setColor(color: string): void {
    if (HEX.test(color)) this.color = color.toLowerCase();
  }

  setThickness(width: number): void {
    if ((INK_WIDTHS as readonly number[]).includes(width)) this.thickness = width;
  }

  #lineWidth(): number {
    return this.tool === 'marker' ? this.thickness * MARKER_SCALE : this.thickness;
  }

  #fit(): CanvasRenderingContext2D | null {
    const w = this.#layer.element.clientWidth;
    const h = this.#layer.element.clientHeight;
    if (this.#surface.width !== w) this.#surface.width = w;
    if (this.#surface.height !== h) this.#surface.height = h;
    return this.#surface.getContext('2d');
  }

  #down(event: PointerEvent): void {
    if (event.button !== 0) return;
    event.preventDefault();
    const point = this.#layer.layerPoint(event);
    if (this.tool === 'eraser') {
      this.#erase(point);
      return;
    }
    this.#surface.setPointerCapture(event.pointerId);
    this.#points = [point];
    this.#fit()?.clearRect(0, 0, this.#surface.width, this.#surface.height);
    this.#paint();
  }

  #move(event: PointerEvent): void {
    if (!this.#points) return;
    this.#points = addInkPoint(this.#points, this.#layer.layerPoint(event));
    this.#paint();
  }

  #paint(): void {
    const ctx = this.#fit();
    const points = this.#points;
    if (!ctx || !points) return;
    ctx.clearRect(0, 0, this.#surface.width, this.#surface.height);
    strokePath(ctx, points, this.#lineWidth() * this.#layer.zoom, this.color, this.tool === 'marker');
  }

  #discard(): void {
    if (!this.#points) return;
    this.#points = null;
    this.#fit()?.clearRect(0, 0, this.#surface.width, this.#surface.height);
  }

  #up(event: PointerEvent): void {
    const points = this.#points;
    if (!points) return;
    this.#points = addInkPoint(points, this.#layer.layerPoint(event));
    const taken = this.#points;
    this.#points = null;
    this.#fit()?.clearRect(0, 0, this.#surface.width, this.#surface.height);
    this.#save(taken);
  }

  #save(layerPoints: Point[]): void {
    const zoom = this.#layer.zoom;
    const lw = this.#lineWidth();
    // Sheet units from here on: the picture does not depend on the zoom it was drawn at.
    const points = layerPoints.map((p): Point => [p[0] / zoom, p[1] / zoom]);
    const box = inkBox(points, lw);
    if (!box) return;
    const scale = inkScale(box.w, box.h);
    const canvas = this.#app.doc.createElement('canvas');
    canvas.width = Math.max(1, Math.round(box.w * scale));
    canvas.height = Math.max(1, Math.round(box.h * scale));
    const ctx = canvas.getContext('2d');
    if (!ctx) return;
    const local = points.map((p): Point => [(p[0] - box.x) * scale, (p[1] - box.y) * scale]);
    strokePath(ctx, local, lw * scale, this.color, this.tool === 'marker');
    const src = canvas.toDataURL('image/png');
    const round = (v: number): number => Math.round(v * 10000) / 10000;
    const placed = this.#layer.placement({ x: box.x * zoom, y: box.y * zoom, w: box.w * zoom, h: box.h * zoom });
    const sheet = this.#app.session.selection.sheetId;
    const object: JsonRecord = {
      type: 'image',
      name: this.tool === 'marker' ? 'Marker' : 'Ink',
      src,
      ...placed,
      zIndex: nextZ(this.#app.session.model.sheetById(sheet)),
      inkStroke: { width: lw, color: this.color, tool: this.tool, points: points.map((p) => [round((p[0] - box.x) / box.w), round((p[1] - box.y) / box.h)]) },
    };
    this.#app.dispatch({ type: 'insertObject', sheet, object, label: t('objects.draw', 'Draw') });
  }

  #erase(point: Point): void {
    const objects = this.#layer.objects();
    // Topmost first: higher z, and later in the list on ties.
    const order = objects.map((o, i) => ({ o, i })).sort((a, b) => zOf(b.o) - zOf(a.o) || b.i - a.i);
    for (const { o } of order) {
      const stroke = o['inkStroke'] as JsonRecord | undefined;
      if (!stroke || typeof stroke !== 'object' || isLocked(o)) continue;
      const box = this.#layer.boxOf(o);
      const width = typeof stroke['width'] === 'number' && Number.isFinite(stroke['width']) ? stroke['width'] : 2;
      if (!box || !strokeHit(box, { width, points: strokePoints(stroke['points']) }, point[0], point[1], this.#layer.zoom)) continue;
      this.#app.dispatch({ type: 'removeObjects', sheet: this.#app.session.selection.sheetId, ids: [objectId(o)], label: t('objects.eraser', 'Eraser') });
      return;
    }
  }
}

function zOf(o: JsonRecord): number {
  return typeof o['zIndex'] === 'number' && Number.isFinite(o['zIndex']) ? o['zIndex'] : 0;
}

function strokePath(ctx: CanvasRenderingContext2D, points: readonly Point[], width: number, color: string, marker: boolean): void {
  const first = points[0];
  if (!first) return;
  ctx.save();
  ctx.strokeStyle = color;
  ctx.fillStyle = color;
  ctx.lineWidth = width;
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  ctx.globalAlpha = marker ? MARKER_OPACITY : 1;
  ctx.beginPath();
  ctx.moveTo(first[0], first[1]);
  if (points.length === 1) ctx.lineTo(first[0] + 0.01, first[1]);
  for (const p of points.slice(1)) ctx.lineTo(p[0], p[1]);
  ctx.stroke();
  ctx.restore();
}
