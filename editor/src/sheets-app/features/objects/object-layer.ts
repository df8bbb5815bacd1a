// The floating objects of the active sheet over the grid: pictures, shapes and codes as image
// elements and text frames as boxes, placed in sheet coordinates, following scroll and zoom.
// Objects outside the view are not laid out. A press selects an object and its group (Ctrl,
// Cmd or Shift toggles one); the selection's frame carries corner handles to resize, a handle to
// rotate (Shift snaps to 15°) and, while cropping a picture, edge handles for the crop. Every
// finished gesture is one history entry; selection is view state.
import type { JsonRecord } from '../../../engine/workbook-model';
import { t } from '../../../ui/texts';
import type { SheetsApp } from '../feature';
import { beginConnectorDrag, connectorPatches, isConnector } from './connectors';
import { bounds, isCropped, normalizeCrop, normalizeDegrees, pictureRect, type Box, type Corner, type CropEdge, type Rect } from './geometry';
import { followObjectLink } from './object-links';
import { cropMaker, resizeMaker, rotateMaker, type Gesture } from './transform-gestures';
import { isLocked, objectId, pressSelection } from './object-selection';
import { fillBackground } from './fill-source';
import { safePictureSource } from './picture-source';
import { shapeSource } from './shape-source';
import { showTextFrame } from './text-frame';
import { TextFrameEditor } from './text-edit';

function numberOf(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

const CORNERS: readonly Corner[] = ['nw', 'ne', 'se', 'sw'];
const EDGES: readonly CropEdge[] = ['left', 'top', 'right', 'bottom'];


export class ObjectLayer {
  readonly #app: SheetsApp;
  readonly #layer: HTMLElement;
  readonly #images = new Map<string, HTMLElement>();
  // What each text frame shows, so its content is rebuilt only when the record changes.
  readonly #shown = new Map<string, string>();
  #selected: string[] = [];
  #cropping: string | null = null;
  #pending = false;
  #cache: { sheet: string; list: JsonRecord[] } | null = null;
  // The boxes of the last drawing, by id, in layer pixels.
  readonly #boxes = new Map<string, Box>();
  #gesture: Gesture | null = null;
  readonly #frame: HTMLElement;
  readonly #handles = new Map<string, HTMLElement>();
  readonly textEditor: TextFrameEditor;
  // Told whenever the object selection changes (the ribbon's enabled states).
  onSelect: (() => void) | null = null;

  constructor(app: SheetsApp) {
    this.#app = app;
    const doc = app.doc;
    this.#layer = doc.createElement('div');
    this.#layer.className = 'object-layer';
    this.#frame = doc.createElement('div');
    this.#frame.className = 'object-frame';
    this.#frame.hidden = true;
    for (const name of [...CORNERS, 'rotate', ...EDGES.map((e) => `crop-${e}`), 'start', 'end']) {
      const handle = doc.createElement('div');
      handle.className = 'object-handle';
      handle.dataset['handle'] = name;
      this.#frame.append(handle);
      this.#handles.set(name, handle);
    }
    this.#layer.append(this.#frame);
    const grid = app.grid;
    grid?.root.querySelector('.grid-viewport')?.append(this.#layer);
    const scroll = grid?.root.querySelector('.grid-scroll');
    // Drawn in the grid's own frames, so objects move with scrolling and zoom in step with the cells.
    grid?.frameLayers.push(() => this.draw());
    // A press on the grid itself leaves the objects.
    scroll?.addEventListener('pointerdown', () => this.select([]));
    doc.defaultView?.addEventListener('resize', () => this.schedule());
    app.session.events.on('changed', () => {
      this.#cache = null;
      const ids = new Set(this.#objects().map(objectId));
      this.#selected = this.#selected.filter((id) => ids.has(id));
      if (this.#cropping && !ids.has(this.#cropping)) this.#cropping = null;
      // At once, so that no press lands on an element of an object that is gone.
      this.draw();
    });
    app.session.events.on('loaded', () => {
      this.#cache = null;
      this.#selected = [];
      this.#cropping = null;
      this.schedule();
    });
    app.session.events.on('selection', () => this.schedule());
    doc.addEventListener('keydown', (event) => this.#onKey(event));
    // Before the grid: with objects selected the arrow keys nudge them instead of the cell.
    doc.addEventListener('keydown', (event) => this.#onArrow(event), true);
    this.textEditor = new TextFrameEditor(app, () => this.schedule());
    this.#wireHandles();
    this.schedule();
  }

  get element(): HTMLElement {
    return this.#layer;
  }

  // The first selected object (the one a single-object command acts on).
  get selected(): string | null {
    return this.#selected[0] ?? null;
  }

  selection(): string[] {
    return [...this.#selected];
  }

  get cropping(): string | null {
    return this.#cropping;
  }

  select(ids: readonly string[]): void {
    const same = ids.length === this.#selected.length && ids.every((id, i) => id === this.#selected[i]);
    if (same) return;
    this.#selected = [...ids];
    if (this.#cropping && !ids.includes(this.#cropping)) this.#cropping = null;
    this.draw();
    this.onSelect?.();
  }

  objects(): JsonRecord[] {
    return this.#objects();
  }

  // Read once per change and sheet, not per scrolled frame: the records carry picture data.
  #objects(): JsonRecord[] {
    const sheet = this.#app.session.selection.sheetId;
    if (this.#cache && this.#cache.sheet === sheet) return this.#cache.list;
    const list = this.#app.session.model.sheetById(sheet)?.['objects'];
    this.#cache = { sheet, list: Array.isArray(list) ? (list as JsonRecord[]) : [] };
    return this.#cache.list;
  }

  #record(id: string): JsonRecord | undefined {
    return this.#objects().find((o) => objectId(o) === id);
  }

  // An object's box in layer pixels.
  boxOf(object: JsonRecord): Box | null {
    const grid = this.#app.grid;
    if (!grid) return null;
    const anchor = (object['anchor'] ?? {}) as JsonRecord;
    const zoom = grid.layout.zoom;
    const cell = grid.layout.cellRect(numberOf(anchor['row'], 0), numberOf(anchor['col'], 0));
    return {
      x: cell.x + numberOf(anchor['offsetX'], 0) * zoom,
      y: cell.y + numberOf(anchor['offsetY'], 0) * zoom,
      w: numberOf(object['width'], 180) * zoom,
      h: numberOf(object['height'], 100) * zoom,
      rotation: normalizeDegrees(numberOf(object['rotation'], 0)),
    };
  }

  // The box a gesture in progress shows instead of the stored one.
  #shownBox(id: string, box: Box): Box {
    const g = this.#gesture;
    if (!g || !this.#selected.includes(id)) return box;
    if (g.kind === 'move') return isLocked(this.#record(id)) ? box : { ...box, x: box.x + g.dx, y: box.y + g.dy };
    return g.boxes.get(id) ?? box;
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
    this.#boxes.clear();
    const preview = this.#connectorPreview();
    for (const stored of this.#objects()) {
      const id = objectId(stored);
      const fill = this.#fill;
      const object = preview.get(id) ?? (fill && fill.ids.has(id) ? { ...stored, ...fill.patch } : stored);
      const placed = this.boxOf(object);
      if (!placed) continue;
      const box = this.#shownBox(id, placed);
      this.#boxes.set(id, box);
      const frame = object['type'] === 'text' && typeof object['src'] !== 'string';
      const src = frame ? null : (safePictureSource(object['src']) ?? shapeSource(object));
      if (!src && !frame) continue;
      // Off-screen objects are not laid out (a rotated box reaches at most its half-diagonal out).
      const reach = box.rotation === 0 ? 0 : Math.hypot(box.w, box.h) / 2;
      if (box.x - reach > width || box.y - reach > height || box.x + box.w + reach < 0 || box.y + box.h + reach < 0) continue;
      seen.add(id);
      let image = this.#images.get(id);
      if (image && (image.localName === 'img') === frame) {
        image.remove();
        image = undefined;
      }
      if (!image) {
        image = doc.createElement(frame ? 'div' : 'img');
        image.className = frame ? 'sheet-object text-frame' : 'sheet-object';
        image.draggable = false;
        image.dataset['objectId'] = id;
        this.#wireImage(image);
        this.#images.set(id, image);
        this.#shown.delete(id);
        this.#layer.append(image);
      }
      if (image instanceof HTMLImageElement && src) {
        if (image.getAttribute('src') !== src) image.src = src;
        image.alt = typeof object['text'] === 'string' ? object['text'] : t('objects.picture', 'Picture');
      } else if (!this.textEditor.isEditing(id)) {
        showTextFrame(doc, image, object, this.#shown, id);
        fillBackground(image, object);
      }
      this.#position(image, object, box);
      // Charts and objects share one stacking order above the grid.
      image.style.zIndex = String(12 + Math.max(0, Math.floor(numberOf(object['zIndex'], 0))));
      image.dataset['selected'] = String(this.#selected.includes(id));
      // A line shows its end handles when selected, not an outline around its box.
      image.dataset['line'] = String(object['type'] === 'line');
    }
    for (const [id, image] of this.#images) {
      if (seen.has(id)) continue;
      image.remove();
      this.#images.delete(id);
      this.#shown.delete(id);
    }
    this.#drawFrame();
  }

  // An element at its box, turned about the box's centre; a cropped picture's element holds the
  // whole picture, clipped to the kept part.
  #position(image: HTMLElement, object: JsonRecord, box: Box): void {
    const crop = object['type'] === 'image' ? normalizeCrop(object['crop']) : null;
    const style = image.style;
    if (crop && isCropped(crop)) {
      const full = pictureRect(box.w, box.h, crop);
      Object.assign(style, {
        left: `${box.x + full.x}px`,
        top: `${box.y + full.y}px`,
        width: `${full.w}px`,
        height: `${full.h}px`,
        clipPath: `inset(${-full.y}px ${full.w + full.x - box.w}px ${full.h + full.y - box.h}px ${-full.x}px)`,
        transformOrigin: `${-full.x + box.w / 2}px ${-full.y + box.h / 2}px`,
      });
      image.dataset['cropped'] = 'true';
    } else {
      Object.assign(style, { left: `${box.x}px`, top: `${box.y}px`, width: `${box.w}px`, height: `${box.h}px`, clipPath: '', transformOrigin: '' });
      delete image.dataset['cropped'];
    }
    style.transform = box.rotation === 0 ? '' : `rotate(${box.rotation}deg)`;
  }

  // One frame around the selection: an object's own turned box, or the bounds of several.
  #frameBox(): Box | null {
    const boxes = this.#selected.map((id) => this.#boxes.get(id)).filter((b): b is Box => b !== undefined);
    if (boxes.length === 0) return null;
    if (boxes.length === 1) return boxes[0] ?? null;
    const r = bounds(boxes);
    return r ? { ...r, rotation: 0 } : null;
  }

  // Told after every drawing with the selection's drawn bounds (null while a gesture runs or
  // nothing is selected), its records and a key that changes with them.
  onFrame: ((frame: Rect | null, records: JsonRecord[], key: string) => void) | null = null;

  #tellFrame(): void {
    if (!this.onFrame) return;
    const boxes = this.#selected.map((id) => this.#boxes.get(id)).filter((b): b is Box => b !== undefined);
    const shown = this.#gesture || this.connectorDraft || this.#cropping || this.textEditor.editing ? null : bounds(boxes);
    const records = this.#selected.map((id) => this.#record(id)).filter((r): r is JsonRecord => r !== undefined);
    this.onFrame(shown, records, `${this.#selected.join(',')}|${this.#app.session.revision}`);
  }

  #drawFrame(): void {
    this.#tellFrame();
    const box = this.#frameBox();
    this.#frame.hidden = !box;
    if (!box) return;
    const single = this.#selected.length === 1 ? this.#record(this.#selected[0] ?? '') : undefined;
    // Lines, arrows and connectors are changed by their two ends.
    const connector = single !== undefined && single['type'] === 'line';
    const cropping = this.#cropping !== null && this.#selected.length === 1 && this.#selected[0] === this.#cropping;
    Object.assign(this.#frame.style, {
      left: `${box.x}px`,
      top: `${box.y}px`,
      width: `${box.w}px`,
      height: `${box.h}px`,
      transform: box.rotation === 0 ? '' : `rotate(${box.rotation}deg)`,
    });
    this.#frame.dataset['mode'] = connector ? 'connector' : cropping ? 'crop' : 'transform';
    this.#frame.dataset['count'] = String(this.#selected.length);
    if (connector && single) {
      const ends = connectorEnds(single, box);
      this.#placeHandle('start', ends[0], ends[1]);
      this.#placeHandle('end', ends[2], ends[3]);
    }
  }

  #placeHandle(name: string, x: number, y: number): void {
    const handle = this.#handles.get(name);
    if (handle) Object.assign(handle.style, { left: `${x - 5}px`, top: `${y - 5}px` });
  }

  #onKey(event: KeyboardEvent): void {
    if (this.#selected.length === 0) return;
    const target = event.target as HTMLElement | null;
    // Keys typed into fields, dialogs, panels and menus are theirs.
    if (target && target.closest('input, textarea, select, [contenteditable="true"], [role="dialog"], .tavro-ui-side-panel, [role="menu"]')) return;
    if (event.key === 'Escape') {
      if (this.#cropping) {
        this.#cropping = null;
        this.draw();
      } else this.select([]);
      return;
    }
    if (event.key !== 'Delete' && event.key !== 'Backspace') return;
    event.preventDefault();
    this.deleteSelection();
  }

  #onArrow(event: KeyboardEvent): void {
    const step = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] }[event.key];
    if (!step || this.#selected.length === 0 || event.ctrlKey || event.metaKey || event.altKey || this.#gesture) return;
    const target = event.target as HTMLElement | null;
    if (target && target.closest('input, textarea, select, [contenteditable="true"], [role="dialog"], .tavro-ui-side-panel, [role="menu"], nav')) return;
    event.preventDefault();
    event.stopPropagation();
    // One sheet unit, ten with Shift, whatever the zoom.
    const zoom = this.zoom;
    const units = event.shiftKey ? 10 : 1;
    this.#commitMove({ kind: 'move', dx: (step[0] ?? 0) * units * zoom, dy: (step[1] ?? 0) * units * zoom });
  }

  // Removes the selection's unlocked objects ("Delete object" / "Delete objects").
  deleteSelection(): void {
    const ids = this.#selected.filter((id) => !isLocked(this.#record(id)));
    this.select([]);
    if (ids.length > 0) this.#app.dispatch({ type: 'removeObjects', sheet: this.#app.session.selection.sheetId, ids });
  }

  beginCrop(): boolean {
    const id = this.#selected.length === 1 ? this.#selected[0] : undefined;
    const object = id ? this.#record(id) : undefined;
    if (!id || object?.['type'] !== 'image' || isLocked(object)) return false;
    this.#cropping = id;
    this.draw();
    return true;
  }

  #wireImage(image: HTMLElement): void {
    image.addEventListener('pointerdown', (event) => {
      if (event.button !== 0) return;
      const id = image.dataset['objectId'] ?? '';
      if (this.textEditor.isEditing(id) || !this.#record(id)) return;
      event.preventDefault();
      event.stopPropagation();
      // Ctrl-click (Cmd on a Mac) follows an object's link, checked now rather than when set.
      const link = this.#record(id)?.['link'];
      if ((event.ctrlKey || event.metaKey) && typeof link === 'string' && link !== '') {
        void followObjectLink(this.#app, link);
        return;
      }
      const toggle = event.shiftKey || event.ctrlKey || event.metaKey;
      this.select(pressSelection(this.#objects(), this.#selected, id, toggle));
      if (toggle || !this.#selected.includes(id)) return;
      this.#drag(image, event, (dx, dy) => ({ kind: 'move', dx, dy }), (gesture) => this.#commitMove(gesture));
    });
    image.addEventListener('dblclick', (event) => {
      const id = image.dataset['objectId'] ?? '';
      const object = this.#record(id);
      if (object?.['type'] !== 'text' || isLocked(object)) return;
      event.stopPropagation();
      this.select([id]);
      this.textEditor.begin(image, object);
    });
    image.addEventListener(
      'wheel',
      (event) => {
        // The grid keeps scrolling under an object.
        this.#app.grid?.root.querySelector('.grid-scroll')?.scrollBy(event.deltaX, event.deltaY);
      },
      { passive: true },
    );
  }

  // A pointer gesture from `source`: `make` turns the pointer's travel into the shown change,
  // `commit` records it on release. Cancellation or a lost capture drops it.
  #drag(source: HTMLElement, down: PointerEvent, make: (dx: number, dy: number, e: PointerEvent) => Gesture | null, commit: (g: Gesture) => void): void {
    const startX = down.clientX;
    const startY = down.clientY;
    source.setPointerCapture(down.pointerId);
    let moved = false;
    const move = (e: PointerEvent): void => {
      if (!moved && Math.abs(e.clientX - startX) + Math.abs(e.clientY - startY) < 3) return;
      moved = true;
      this.#gesture = make(e.clientX - startX, e.clientY - startY, e);
      this.draw();
    };
    const end = (e: PointerEvent, keep: boolean): void => {
      source.removeEventListener('pointermove', move);
      source.removeEventListener('pointerup', up);
      source.removeEventListener('pointercancel', cancel);
      source.removeEventListener('lostpointercapture', cancel);
      const gesture = moved && keep ? make(e.clientX - startX, e.clientY - startY, e) : null;
      this.#gesture = null;
      if (gesture) commit(gesture);
      this.draw();
    };
    const up = (e: PointerEvent): void => end(e, true);
    const cancel = (e: PointerEvent): void => end(e, false);
    source.addEventListener('pointermove', move);
    source.addEventListener('pointerup', up);
    source.addEventListener('pointercancel', cancel);
    source.addEventListener('lostpointercapture', cancel);
  }

  #unlockedSelection(): string[] {
    return this.#selected.filter((id) => !isLocked(this.#record(id)));
  }

  // The record fields of a box in layer pixels: the anchor is the cell under its top-left.
  #placement(box: Rect): JsonRecord {
    const grid = this.#app.grid;
    if (!grid) return {};
    const zoom = grid.layout.zoom;
    const x = Math.max(0, box.x);
    const y = Math.max(0, box.y);
    const row = grid.layout.rowAt(y);
    const col = grid.layout.colAt(x);
    const cell = grid.layout.cellRect(row, col);
    return {
      anchor: { row, col, offsetX: Math.max(0, (x - cell.x) / zoom), offsetY: Math.max(0, (y - cell.y) / zoom) },
      width: Math.round((box.w / zoom) * 100) / 100,
      height: Math.round((box.h / zoom) * 100) / 100,
    };
  }

  #dispatchPatches(patches: [string, JsonRecord][], label: string): void {
    if (patches.length === 0) return;
    const sheet = this.#app.session.selection.sheetId;
    // Connectors attached to what moved follow it in the same entry.
    const moved = new Map(patches);
    const follow = connectorPatches(this.#objects(), moved, (o) => this.boxOf(o), (b) => this.#placement(b), this.zoom);
    this.#app.dispatch({ type: 'updateObjects', sheet, patches: [...patches, ...follow], label });
  }

  #commitMove(gesture: Gesture): void {
    if (gesture.kind !== 'move') return;
    const patches: [string, JsonRecord][] = [];
    for (const id of this.#unlockedSelection()) {
      const box = this.#boxes.get(id);
      const object = this.#record(id);
      if (!box || !object) continue;
      const stored = this.boxOf(object);
      if (!stored) continue;
      const { anchor } = this.#placement({ ...stored, x: stored.x + gesture.dx, y: stored.y + gesture.dy });
      patches.push([id, { anchor: anchor as JsonRecord }]);
    }
    this.#dispatchPatches(patches, t('objects.move', 'Move object'));
  }

  #storedBoxes(ids: readonly string[]): Map<string, Box> {
    const out = new Map<string, Box>();
    for (const id of ids) {
      const object = this.#record(id);
      const box = object ? this.boxOf(object) : null;
      if (box) out.set(id, box);
    }
    return out;
  }

  #wireHandles(): void {
    for (const [name, handle] of this.#handles) {
      handle.addEventListener('pointerdown', (event) => {
        if (event.button !== 0 || this.#selected.length === 0) return;
        event.preventDefault();
        event.stopPropagation();
        const ids = this.#unlockedSelection();
        if (ids.length === 0) return;
        const start = this.#storedBoxes(ids);
        const frame = this.#frameBox();
        if (!frame) return;
        if (name === 'start' || name === 'end') {
          beginConnectorDrag(this, handle, event, name, ids[0] ?? '');
          return;
        }
        const single = ids.length === 1 && this.#selected.length === 1;
        if ((CORNERS as readonly string[]).includes(name)) {
          const ratio = single && this.#record(ids[0] ?? '')?.['lockAspectRatio'] === true;
          this.#drag(handle, event, resizeMaker(frame, name as Corner, start, single, ratio), (g) => this.#commitBoxes(g, t('objects.resize', 'Resize object')));
        } else if (name === 'rotate') {
          this.#drag(handle, event, rotateMaker(frame, start, single, this.layerPoint(event)), (g) => this.#commitBoxes(g, t('objects.rotate', 'Rotate object')));
        } else {
          const id = ids[0] ?? '';
          const box = start.get(id);
          const object = this.#record(id);
          if (!box || !object || !single) return;
          const maker = cropMaker(id, box, normalizeCrop(object['crop']), name.slice(5) as CropEdge);
          this.#drag(handle, event, maker, (g) => this.#commitBoxes(g, t('objects.crop', 'Crop picture')));
        }
      });
    }
  }

  #commitBoxes(gesture: Gesture, label: string): void {
    if (gesture.kind !== 'boxes') return;
    const patches: [string, JsonRecord][] = [];
    for (const [id, box] of gesture.boxes) {
      const patch: JsonRecord = { ...this.#placement(box), rotation: normalizeDegrees(box.rotation) };
      if (gesture.crop) patch['crop'] = gesture.crop;
      patches.push([id, patch]);
    }
    this.#dispatchPatches(patches, label);
  }

  // Connectors being dragged draw their new ends before the release.
  #connectorPreview(): Map<string, JsonRecord> {
    return this.connectorDraft ?? new Map();
  }

  connectorDraft: Map<string, JsonRecord> | null = null;

  // A fill being edited, shown on its objects without recording.
  #fill: { ids: ReadonlySet<string>; patch: JsonRecord } | null = null;

  setFillPreview(preview: { ids: ReadonlySet<string>; patch: JsonRecord } | null): void {
    this.#fill = preview;
    this.draw();
  }

  dispatchConnector(id: string, patch: JsonRecord): void {
    const record = this.#record(id);
    const label = record && isConnector(record) ? t('objects.reconnect', 'Reconnect connector') : t('objects.resize', 'Resize object');
    this.#app.dispatch({ type: 'updateObjects', sheet: this.#app.session.selection.sheetId, patches: [[id, patch]], label });
  }

  placement(box: Rect): JsonRecord {
    return this.#placement(box);
  }

  layerPoint(event: { clientX: number; clientY: number }): [number, number] {
    const origin = this.#layer.getBoundingClientRect();
    return [event.clientX - origin.left, event.clientY - origin.top];
  }

  boxes(): ReadonlyMap<string, Box> {
    return this.#boxes;
  }

  get zoom(): number {
    return this.#app.grid?.layout.zoom ?? 1;
  }
}

// A connector's two ends in its frame's pixels.
function connectorEnds(object: JsonRecord, box: Box): [number, number, number, number] {
  const content = (object['content'] ?? {}) as JsonRecord;
  const pct = (k: string, d: number): number => Math.max(0, Math.min(100, numberOf(content[k], d))) / 100;
  return [pct('startX', 0) * box.w, pct('startY', 0) * box.h, pct('endX', 100) * box.w, pct('endY', 100) * box.h];
}
