// Drawing shapes, lines, arrows, connectors and text boxes: the Insert command arms a one-shot
// tool (crosshair over the grid); a drag of at least 4 px draws the outline and the release
// creates the object there ("Insert object"); a plain click places it at that point with its
// usual size. Escape, or another ribbon tab, disarms the tool.
import type { SheetsApp } from '../feature';
import { drawnShape, isLineKind } from './draw-geometry';
import type { ObjectLayer } from './object-layer';
import { insertDrawn, type InsertKind } from './object-insert';

const SVG_NS = 'http://www.w3.org/2000/svg';

export class ShapeDrawTool {
  readonly #app: SheetsApp;
  readonly #layer: ObjectLayer;
  readonly #surface: HTMLElement;
  readonly #outline: HTMLElement;
  readonly #line: SVGSVGElement;
  #kind: InsertKind | null = null;
  #start: [number, number] | null = null;

  constructor(app: SheetsApp, layer: ObjectLayer) {
    this.#app = app;
    this.#layer = layer;
    const doc = app.doc;
    this.#surface = doc.createElement('div');
    this.#surface.className = 'draw-surface';
    this.#surface.hidden = true;
    this.#outline = doc.createElement('div');
    this.#outline.className = 'draw-outline';
    this.#outline.hidden = true;
    this.#line = doc.createElementNS(SVG_NS, 'svg');
    this.#line.setAttribute('class', 'draw-line');
    this.#line.append(doc.createElementNS(SVG_NS, 'line'));
    this.#line.style.display = 'none';
    this.#surface.append(this.#outline, this.#line);
    layer.element.append(this.#surface);
    this.#surface.addEventListener('pointerdown', (e) => this.#down(e));
    this.#surface.addEventListener('pointermove', (e) => this.#move(e));
    this.#surface.addEventListener('pointerup', (e) => this.#up(e));
    this.#surface.addEventListener('pointercancel', () => this.#reset());
    this.#surface.addEventListener('wheel', (event) => app.grid?.root.querySelector('.grid-scroll')?.scrollBy(event.deltaX, event.deltaY), { passive: true });
    doc.addEventListener('keydown', (event) => {
      if (event.key === 'Escape' && this.#kind) this.disarm();
    });
    doc.addEventListener('click', (event) => {
      const tab = event.target instanceof Element ? event.target.closest('[data-ribbon-tab]') : null;
      if (tab && this.#kind) this.disarm();
    });
  }

  get armed(): InsertKind | null {
    return this.#kind;
  }

  arm(kind: InsertKind): void {
    this.#reset();
    this.#kind = kind;
    this.#surface.hidden = false;
    this.#surface.dataset['kind'] = kind;
    this.#layer.select([]);
  }

  disarm(): void {
    this.#reset();
    this.#kind = null;
    this.#surface.hidden = true;
  }

  #reset(): void {
    this.#start = null;
    this.#outline.hidden = true;
    this.#line.style.display = 'none';
  }

  #down(event: PointerEvent): void {
    if (event.button !== 0 || !this.#kind) return;
    event.preventDefault();
    this.#surface.setPointerCapture(event.pointerId);
    this.#start = this.#layer.layerPoint(event);
  }

  #shape(event: PointerEvent): ReturnType<typeof drawnShape> {
    if (!this.#start || !this.#kind) return null;
    return drawnShape(this.#kind, this.#start, this.#layer.layerPoint(event), event.shiftKey, 20 * this.#layer.zoom);
  }

  #move(event: PointerEvent): void {
    const drawn = this.#shape(event);
    if (!drawn || !this.#kind) return;
    if (isLineKind(this.#kind) && drawn.ends) {
      const line = this.#line.firstElementChild;
      Object.assign(this.#line.style, { display: '', left: `${drawn.x}px`, top: `${drawn.y}px`, width: `${drawn.w}px`, height: `${drawn.h}px` });
      const e = drawn.ends;
      line?.setAttribute('x1', `${e.startX}%`);
      line?.setAttribute('y1', `${e.startY}%`);
      line?.setAttribute('x2', `${e.endX}%`);
      line?.setAttribute('y2', `${e.endY}%`);
    } else {
      this.#outline.hidden = false;
      Object.assign(this.#outline.style, { left: `${drawn.x}px`, top: `${drawn.y}px`, width: `${drawn.w}px`, height: `${drawn.h}px` });
    }
  }

  #up(event: PointerEvent): void {
    const start = this.#start;
    const kind = this.#kind;
    if (!start || !kind) return;
    const drawn = this.#shape(event);
    this.disarm();
    const zoom = this.#layer.zoom;
    if (drawn) {
      const placed = this.#layer.placement(drawn);
      insertDrawn(this.#app, kind, { anchor: placed['anchor'] as Record<string, number>, width: placed['width'] as number, height: placed['height'] as number, ...(drawn.ends ? { content: drawn.ends } : {}) });
      return;
    }
    // A click: the usual size, its top-left at the press.
    const placed = this.#layer.placement({ x: start[0], y: start[1], w: 20 * zoom, h: 20 * zoom });
    insertDrawn(this.#app, kind, { anchor: placed['anchor'] as Record<string, number> });
  }
}
