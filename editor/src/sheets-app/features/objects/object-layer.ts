// The floating objects of the active sheet over the grid: pictures and codes as image elements
// placed in sheet coordinates, following scroll and zoom. Objects outside the view are not
// laid out. Dragging moves an object, its corner handle resizes it, Delete removes it; each is
// one history entry. Selection of an object is view state.
import type { JsonRecord } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import type { SheetsApp } from '../feature';
import { followObjectLink } from './object-links';
import { safePictureSource } from './picture-source';
import { shapeSource } from './shape-source';
import { showTextFrame } from './text-frame';

interface Placed {
  id: string;
  x: number;
  y: number;
  w: number;
  h: number;
}

function numberOf(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

export class ObjectLayer {
  readonly #app: SheetsApp;
  readonly #layer: HTMLElement;
  readonly #images = new Map<string, HTMLElement>();
  // What each text frame shows, so its content is rebuilt only when the record changes.
  readonly #shown = new Map<string, string>();
  #selected: string | null = null;
  #pending = false;
  #cache: { sheet: string; list: JsonRecord[] } | null = null;
  #handle: HTMLElement;

  constructor(app: SheetsApp) {
    this.#app = app;
    const doc = app.doc;
    this.#layer = doc.createElement('div');
    this.#layer.className = 'object-layer';
    this.#handle = doc.createElement('div');
    this.#handle.className = 'object-handle';
    this.#handle.hidden = true;
    this.#layer.append(this.#handle);
    const grid = app.grid;
    grid?.root.querySelector('.grid-viewport')?.append(this.#layer);
    grid?.root.querySelector('.grid-scroll')?.addEventListener('scroll', () => this.schedule(), { passive: true });
    doc.defaultView?.addEventListener('resize', () => this.schedule());
    app.session.events.on('changed', () => {
      this.#cache = null;
      this.schedule();
    });
    app.session.events.on('loaded', () => {
      this.#cache = null;
      this.#selected = null;
      this.schedule();
    });
    app.session.events.on('selection', () => this.schedule());
    doc.addEventListener('keydown', (event) => {
      if (!this.#selected || (event.key !== 'Delete' && event.key !== 'Backspace')) return;
      const target = event.target as HTMLElement | null;
      if (target && target.closest('input, textarea, [contenteditable="true"]')) return;
      event.preventDefault();
      const id = this.#selected;
      this.#selected = null;
      app.dispatch({ type: 'removeObject', sheet: app.session.selection.sheetId, id });
    });
    this.#wireHandle();
    this.schedule();
  }

  get selected(): string | null {
    return this.#selected;
  }

  // Read once per change and sheet, not per scrolled frame: the records carry picture data.
  #objects(): JsonRecord[] {
    const sheet = this.#app.session.selection.sheetId;
    if (this.#cache && this.#cache.sheet === sheet) return this.#cache.list;
    const list = this.#app.session.model.sheetById(sheet)?.['objects'];
    this.#cache = { sheet, list: Array.isArray(list) ? (list as JsonRecord[]) : [] };
    return this.#cache.list;
  }

  #place(object: JsonRecord): Placed | null {
    const grid = this.#app.grid;
    if (!grid) return null;
    const anchor = (object['anchor'] ?? {}) as JsonRecord;
    const zoom = grid.layout.zoom;
    const cell = grid.layout.cellRect(numberOf(anchor['row'], 0), numberOf(anchor['col'], 0));
    return {
      id: String(object['id'] ?? ''),
      x: cell.x + numberOf(anchor['offsetX'], 0) * zoom,
      y: cell.y + numberOf(anchor['offsetY'], 0) * zoom,
      w: numberOf(object['width'], 180) * zoom,
      h: numberOf(object['height'], 100) * zoom,
    };
  }

  schedule(): void {
    if (this.#pending) return;
    this.#pending = true;
    requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        this.#pending = false;
        this.draw();
      }),
    );
  }

  draw(): void {
    const doc = this.#app.doc;
    const width = this.#layer.clientWidth;
    const height = this.#layer.clientHeight;
    const seen = new Set<string>();
    let selectedBox: Placed | null = null;
    for (const object of this.#objects()) {
      const placed = this.#place(object);
      const frame = object['type'] === 'text' && typeof object['src'] !== 'string';
      const src = frame ? null : (safePictureSource(object['src']) ?? shapeSource(object));
      if (!placed || (!src && !frame)) continue;
      // Off-screen objects are not laid out.
      if (placed.x > width || placed.y > height || placed.x + placed.w < 0 || placed.y + placed.h < 0) continue;
      seen.add(placed.id);
      let image = this.#images.get(placed.id);
      if (image && (image.localName === 'img') === frame) {
        image.remove();
        image = undefined;
      }
      if (!image) {
        image = doc.createElement(frame ? 'div' : 'img');
        image.className = frame ? 'sheet-object text-frame' : 'sheet-object';
        image.draggable = false;
        image.dataset['objectId'] = placed.id;
        this.#wireImage(image);
        this.#images.set(placed.id, image);
        this.#shown.delete(placed.id);
        this.#layer.append(image);
      }
      if (image instanceof HTMLImageElement && src) {
        if (image.getAttribute('src') !== src) image.src = src;
        image.alt = typeof object['text'] === 'string' ? object['text'] : t('objects.picture', 'Picture');
      } else showTextFrame(doc, image, object, this.#shown, placed.id);
      Object.assign(image.style, { left: `${placed.x}px`, top: `${placed.y}px`, width: `${placed.w}px`, height: `${placed.h}px` });
      // Charts and objects share one stacking order above the grid.
      image.style.zIndex = String(12 + Math.max(0, Math.floor(numberOf(object['zIndex'], 0))));
      image.dataset['selected'] = String(placed.id === this.#selected);
      if (placed.id === this.#selected) selectedBox = placed;
    }
    for (const [id, image] of this.#images) {
      if (seen.has(id)) continue;
      image.remove();
      this.#images.delete(id);
      this.#shown.delete(id);
    }
    const box = selectedBox as Placed | null;
    this.#handle.hidden = !box;
    if (box) Object.assign(this.#handle.style, { left: `${box.x + box.w - 5}px`, top: `${box.y + box.h - 5}px` });
  }

  // Dragging an object moves it: the new anchor is the cell under its top-left corner.
  #wireImage(image: HTMLElement): void {
    image.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      event.stopPropagation();
      const id = image.dataset['objectId'] ?? '';
      // Ctrl-click (Cmd on a Mac) follows an object's link, checked now rather than when set.
      const link = this.#objects().find((o) => o['id'] === id)?.['link'];
      if ((event.ctrlKey || event.metaKey) && typeof link === 'string' && link !== '') {
        void followObjectLink(this.#app, link);
        return;
      }
      this.#selected = id;
      this.draw();
      const startX = event.clientX;
      const startY = event.clientY;
      const left = parseFloat(image.style.left);
      const top = parseFloat(image.style.top);
      image.setPointerCapture(event.pointerId);
      const move = (e: PointerEvent): void => {
        image.style.left = `${left + e.clientX - startX}px`;
        image.style.top = `${top + e.clientY - startY}px`;
      };
      const up = (e: PointerEvent): void => {
        image.removeEventListener('pointermove', move);
        image.removeEventListener('pointerup', up);
        if (Math.abs(e.clientX - startX) + Math.abs(e.clientY - startY) < 3) return;
        this.#commitMove(id, left + e.clientX - startX, top + e.clientY - startY);
      };
      image.addEventListener('pointermove', move);
      image.addEventListener('pointerup', up);
    });
    image.addEventListener('wheel', (event) => {
      // The grid keeps scrolling under an object.
      this.#app.grid?.root.querySelector('.grid-scroll')?.scrollBy(event.deltaX, event.deltaY);
    }, { passive: true });
  }

  #commitMove(id: string, x: number, y: number): void {
    const grid = this.#app.grid;
    if (!grid) return;
    const zoom = grid.layout.zoom;
    const row = grid.layout.rowAt(Math.max(0, y));
    const col = grid.layout.colAt(Math.max(0, x));
    const cell = grid.layout.cellRect(row, col);
    const anchor = { row, col, offsetX: Math.max(0, (x - cell.x) / zoom), offsetY: Math.max(0, (y - cell.y) / zoom) };
    this.#app.dispatch({ type: 'updateObject', sheet: this.#app.session.selection.sheetId, id, patch: { anchor }, label: t('objects.move', 'Move object') });
  }

  #wireHandle(): void {
    this.#handle.addEventListener('pointerdown', (event) => {
      const id = this.#selected;
      const image = id ? this.#images.get(id) : undefined;
      if (!id || !image) return;
      event.preventDefault();
      event.stopPropagation();
      const startX = event.clientX;
      const startY = event.clientY;
      const w = parseFloat(image.style.width);
      const h = parseFloat(image.style.height);
      this.#handle.setPointerCapture(event.pointerId);
      const move = (e: PointerEvent): void => {
        image.style.width = `${Math.max(20, w + e.clientX - startX)}px`;
        image.style.height = `${Math.max(20, h + e.clientY - startY)}px`;
      };
      const up = (e: PointerEvent): void => {
        this.#handle.removeEventListener('pointermove', move);
        this.#handle.removeEventListener('pointerup', up);
        const zoom = this.#app.grid?.layout.zoom ?? 1;
        this.#app.dispatch({
          type: 'updateObject',
          sheet: this.#app.session.selection.sheetId,
          id,
          patch: { width: Math.max(20, w + e.clientX - startX) / zoom, height: Math.max(20, h + e.clientY - startY) / zoom },
          label: t('objects.resize', 'Resize object'),
        });
      };
      this.#handle.addEventListener('pointermove', move);
      this.#handle.addEventListener('pointerup', up);
    });
  }
}
