// Slicers and timelines over the grid: each control is a box at its anchor cell plus its
// offsets, scaled by zoom and skipped when far outside the view. A slicer lists its values
// virtually (only the buttons in view exist, fetched from the core a window at a time, with a
// search), so a field of a million values costs what a field of ten does. Dragging the header
// moves a control, the corner handle resizes it, Delete removes the selected one.
import type { PivotItemsResult } from '../../../engine/commands/pivots';
import { button, el, icon } from '../../../ui/kit/dom';
import { t, tf } from '../../../ui/texts';
import type { GridFrame } from '../../grid/grid-view';
import type { SheetsApp } from '../feature';
import { showPivotControlDialog } from './control-dialog';
import { controlOf, sheetControls, type PivotControlRecord } from './pivot-records';
import { chosenRange, timelinePeriods } from './timeline-periods';

const MARGIN = 40;
const ITEM_HEIGHT = 30;
const SEARCH_FROM = 8;
const PAGE = 500;
const MIN_W = 160;
const MAX_W = 800;
const MIN_H = 90;
const MAX_H = 700;

interface Box {
  el: HTMLElement;
  body: HTMLElement;
  key: string;
  search: string;
  // Windows of items fetched for the list, by revision, search, offset and limit.
  items: Map<string, PivotItemsResult>;
  itemsRevision: number;
}

interface Drag {
  id: string;
  mode: 'move' | 'resize';
  pointer: number;
  x: number;
  y: number;
  dx: number;
  dy: number;
}

export function slicerColumns(width: number): number {
  return width <= 220 ? 1 : width <= 330 ? 2 : 3;
}

// A click on a slicer value: the only selection when none is, removed when selected (unless it
// is the last), added otherwise. Selecting every value means all again (the core decides that).
export function toggledSelection(selected: readonly string[], key: string): string[] {
  if (selected.length === 0) return [key];
  if (selected.includes(key)) return selected.length === 1 ? [...selected] : selected.filter((k) => k !== key);
  return [...selected, key];
}

export class PivotControlLayer {
  readonly app: SheetsApp;
  readonly layer: HTMLDivElement;
  readonly #boxes = new Map<string, Box>();
  #controls: PivotControlRecord[] = [];
  #sheet = '';
  #selected: string | null = null;
  #drag: Drag | null = null;
  #zoom = 1;

  constructor(app: SheetsApp) {
    this.app = app;
    this.layer = app.doc.createElement('div');
    this.layer.className = 'pivot-control-layer';
    app.grid?.root.querySelector('.grid-viewport')?.append(this.layer);
    app.session.events.on('changed', () => this.reload());
    app.session.events.on('loaded', () => {
      this.#selected = null;
      this.reload();
    });
    app.grid?.frameLayers.push((frame) => this.place(frame));
    this.reload();
  }

  get controls(): readonly PivotControlRecord[] {
    return this.#controls;
  }

  reload(): void {
    const session = this.app.session;
    this.#sheet = session.selection.sheetId || session.model.activeSheetId;
    this.#controls = sheetControls(session.model, this.#sheet);
    const ids = new Set(this.#controls.map((c) => c.id));
    for (const [id, box] of this.#boxes) {
      if (ids.has(id)) continue;
      box.el.remove();
      this.#boxes.delete(id);
    }
    if (this.#selected && !ids.has(this.#selected)) this.#selected = null;
    // Values may have changed with any edit: lists are read again when next shown.
    for (const box of this.#boxes.values()) box.key = '';
    this.app.grid?.schedule();
  }

  place(frame: GridFrame): void {
    if (frame.sheetId !== this.#sheet) this.reload();
    const { layout, width, height } = frame;
    this.#zoom = layout.zoom;
    this.layer.style.width = `${width}px`;
    this.layer.style.height = `${height}px`;
    for (const control of this.#controls) {
      const drag = this.#drag && this.#drag.id === control.id ? this.#drag : null;
      const w = Math.min(MAX_W, Math.max(MIN_W, control.width + (drag?.mode === 'resize' ? drag.dx / this.#zoom : 0)));
      const h = Math.min(MAX_H, Math.max(MIN_H, control.height + (drag?.mode === 'resize' ? drag.dy / this.#zoom : 0)));
      const x = layout.x(control.anchor.col) + control.anchor.offsetX * layout.zoom + (drag?.mode === 'move' ? drag.dx : 0);
      const y = layout.y(control.anchor.row) + control.anchor.offsetY * layout.zoom + (drag?.mode === 'move' ? drag.dy : 0);
      const bw = w * layout.zoom;
      const bh = h * layout.zoom;
      const existing = this.#boxes.get(control.id);
      if (x + bw < -MARGIN || y + bh < -MARGIN || x > width + MARGIN || y > height + MARGIN) {
        if (existing) existing.el.hidden = true;
        continue;
      }
      const box = existing ?? this.#create(control);
      box.el.hidden = false;
      box.el.classList.toggle('selected', this.#selected === control.id);
      box.el.style.translate = `${x}px ${y}px`;
      box.el.style.width = `${w}px`;
      box.el.style.height = `${h}px`;
      box.el.style.scale = layout.zoom === 1 ? '' : String(layout.zoom);
      const key = JSON.stringify(control) + (drag ? '' : '|');
      if (box.key !== key) {
        box.key = key;
        this.#fill(box, control, w);
      }
    }
  }

  #create(control: PivotControlRecord): Box {
    const doc = this.app.doc;
    const node = el(doc, 'div', { className: `pivot-control pivot-${control.type}`, attrs: { tabindex: 0, role: 'group', 'data-control': control.id } });
    const body = el(doc, 'div', { className: 'pivot-control-body' });
    node.append(body);
    const box: Box = { el: node, body, key: '', search: '', items: new Map(), itemsRevision: -1 };
    node.addEventListener('pointerdown', (event) => {
      this.#selected = control.id;
      this.layer.querySelectorAll('.pivot-control.selected').forEach((n) => n.classList.remove('selected'));
      node.classList.add('selected');
      const target = event.target as HTMLElement;
      const mode = target.closest('.pivot-control-resize') ? 'resize' : target.closest('.pivot-control-header') && !target.closest('button') ? 'move' : null;
      if (!mode) return;
      event.preventDefault();
      node.setPointerCapture(event.pointerId);
      node.focus();
      this.#drag = { id: control.id, mode, pointer: event.pointerId, x: event.clientX, y: event.clientY, dx: 0, dy: 0 };
    });
    node.addEventListener('pointermove', (event) => {
      const d = this.#drag;
      if (!d || d.pointer !== event.pointerId) return;
      d.dx = event.clientX - d.x;
      d.dy = event.clientY - d.y;
      this.app.grid?.schedule();
    });
    const finish = (event: PointerEvent): void => {
      const d = this.#drag;
      if (!d || d.pointer !== event.pointerId) return;
      this.#drag = null;
      const current = this.#controls.find((c) => c.id === d.id);
      if (!current || (d.dx === 0 && d.dy === 0)) {
        this.app.grid?.schedule();
        return;
      }
      const patch =
        d.mode === 'move'
          ? { anchor: { ...current.anchor, offsetX: current.anchor.offsetX + d.dx / this.#zoom, offsetY: current.anchor.offsetY + d.dy / this.#zoom } }
          : { width: Math.round(Math.min(MAX_W, Math.max(MIN_W, current.width + d.dx / this.#zoom))), height: Math.round(Math.min(MAX_H, Math.max(MIN_H, current.height + d.dy / this.#zoom))) };
      this.app.dispatch({ type: 'updatePivotControl', sheet: this.#sheet, id: d.id, patch, label: 'Move Pivot Control' });
    };
    node.addEventListener('pointerup', finish);
    node.addEventListener('pointercancel', finish);
    node.addEventListener('keydown', (event) => {
      if (event.target !== node || (event.key !== 'Delete' && event.key !== 'Backspace')) return;
      event.preventDefault();
      this.app.dispatch({ type: 'removePivotControl', sheet: this.#sheet, control: control.id });
    });
    node.addEventListener('dblclick', (event) => {
      if (!(event.target as HTMLElement).closest('.pivot-control-header')) return;
      const current = this.#controls.find((c) => c.id === control.id);
      if (current) showPivotControlDialog(this.app, current.type, current);
    });
    this.layer.append(node);
    this.#boxes.set(control.id, box);
    return box;
  }

  #header(control: PivotControlRecord): HTMLElement {
    const doc = this.app.doc;
    const clear = button(doc, '', 'tavro-ui-icon-button pivot-control-clear', { 'aria-label': t('pivots.clear', 'Clear filter'), title: t('pivots.clear', 'Clear filter') });
    const drawing = icon('filter-x');
    if (drawing) clear.append(drawing);
    else clear.textContent = '×';
    clear.disabled = control.selected.length === 0 && !control.start && !control.end;
    clear.addEventListener('click', () => this.app.dispatch({ type: 'filterPivotControl', sheet: this.#sheet, control: control.id, kind: 'clear', selected: [], start: '', end: '' }));
    return el(doc, 'div', { className: 'pivot-control-header' }, [el(doc, 'span', { className: 'pivot-control-caption', text: control.caption }), clear]);
  }

  // A window of the list, cut from pages of PAGE items, so that scrolling asks the core again
  // only when it leaves a page.
  #items(box: Box, control: PivotControlRecord, offset: number, limit: number): PivotItemsResult | null {
    const start = Math.floor(offset / PAGE) * PAGE;
    const page = this.#page(box, control, start);
    return page ? { ...page, items: page.items.slice(offset - start, offset - start + limit) } : null;
  }

  #page(box: Box, control: PivotControlRecord, offset: number): PivotItemsResult | null {
    const limit = PAGE * 2;
    const revision = this.app.session.revision;
    if (box.itemsRevision !== revision) {
      box.items.clear();
      box.itemsRevision = revision;
    }
    const key = `${box.search}\u0000${offset}\u0000${limit}`;
    const cached = box.items.get(key);
    if (cached) return cached;
    const pivot = control.pivotIds[0] ?? '';
    const answer = this.app.session.runner.run('pivotItems', { sheet: this.#sheet, pivot, field: control.field, search: box.search, offset, limit });
    if (!answer.ok) return null;
    if (box.items.size > 64) box.items.clear();
    box.items.set(key, answer.result);
    return answer.result;
  }

  #fill(box: Box, control: PivotControlRecord, width: number): void {
    const doc = this.app.doc;
    box.body.replaceChildren(this.#header(control));
    box.el.setAttribute('aria-label', control.caption);
    if (control.type === 'timeline') this.#fillTimeline(box, control);
    else this.#fillSlicer(box, control, width);
    box.body.append(el(doc, 'div', { className: 'pivot-control-resize', attrs: { 'aria-hidden': 'true' } }));
  }

  #fillSlicer(box: Box, control: PivotControlRecord, width: number): void {
    const doc = this.app.doc;
    const columns = slicerColumns(width);
    const head = this.#items(box, control, 0, 0);
    if (!head) return;
    if (head.total > SEARCH_FROM || box.search) {
      const search = el(doc, 'input', { className: 'tavro-ui-input pivot-slicer-search', attrs: { type: 'search', placeholder: t('pivots.search', 'Search'), 'aria-label': t('pivots.search', 'Search') } });
      search.value = box.search;
      search.addEventListener('input', () => {
        box.search = search.value;
        const list = box.body.querySelector('.pivot-slicer-list');
        const fresh = this.#items(box, control, 0, 0);
        if (list && fresh) this.#renderList(box, control, list as HTMLElement, columns, fresh.matched);
        const count = box.body.querySelector('.pivot-slicer-count');
        if (count && fresh) count.textContent = tf('pivots.shownOf', { shown: fresh.matched, total: fresh.total }, '{shown} of {total} values');
      });
      box.body.append(search);
    }
    const list = el(doc, 'div', { className: 'pivot-slicer-list', attrs: { role: 'listbox', 'aria-multiselectable': 'true', 'aria-label': control.caption } });
    list.style.setProperty('--pivot-slicer-columns', String(columns));
    box.body.append(list);
    const matched = this.#items(box, control, 0, 0)?.matched ?? 0;
    if (head.total > SEARCH_FROM) box.body.append(el(doc, 'div', { className: 'pivot-slicer-count', text: tf('pivots.shownOf', { shown: matched, total: head.total }, '{shown} of {total} values') }));
    list.addEventListener('scroll', () => {
      const now = this.#controls.find((c) => c.id === control.id);
      if (now) this.#renderList(box, now, list, columns, this.#items(box, now, 0, 0)?.matched ?? 0);
    });
    // The list's height is known once it is laid out.
    requestAnimationFrame(() => this.#renderList(box, control, list, columns, matched));
    this.#renderList(box, control, list, columns, matched);
  }

  #renderList(box: Box, control: PivotControlRecord, list: HTMLElement, columns: number, matched: number): void {
    const doc = this.app.doc;
    const rows = Math.ceil(matched / columns);
    const view = Math.max(ITEM_HEIGHT * 4, list.clientHeight || ITEM_HEIGHT * 8);
    const first = Math.max(0, Math.floor(list.scrollTop / ITEM_HEIGHT) - 2);
    const shown = Math.ceil(view / ITEM_HEIGHT) + 4;
    const window = this.#items(box, control, first * columns, shown * columns);
    const spacer = el(doc, 'div', { className: 'pivot-slicer-spacer' });
    spacer.style.height = `${rows * ITEM_HEIGHT}px`;
    const all = control.selected.length === 0;
    for (const [i, item] of (window?.items ?? []).entries()) {
      const index = first * columns + i;
      const on = all || control.selected.includes(item.key);
      const b = button(doc, item.label, `pivot-slicer-item${on ? ' on' : ''}`, { role: 'option', 'aria-selected': on ? 'true' : 'false', title: item.label, 'data-key': item.key });
      b.style.top = `${Math.floor(index / columns) * ITEM_HEIGHT}px`;
      b.style.left = `calc(${(index % columns) * 100}% / ${columns})`;
      b.style.width = `calc(100% / ${columns} - 4px)`;
      b.addEventListener('click', () => {
        const now = this.#controls.find((c) => c.id === control.id) ?? control;
        this.app.dispatch({ type: 'filterPivotControl', sheet: this.#sheet, control: control.id, kind: 'slicer', selected: toggledSelection(now.selected, item.key), start: '', end: '' });
      });
      spacer.append(b);
    }
    list.replaceChildren(spacer);
  }

  #fillTimeline(box: Box, control: PivotControlRecord): void {
    const doc = this.app.doc;
    const span = this.#items(box, control, 0, 0);
    const input = (label: string, value: string): HTMLInputElement => {
      const i = el(doc, 'input', { className: 'tavro-ui-input pivot-timeline-date', attrs: { type: 'date', 'aria-label': label, min: span?.firstDate || null, max: span?.lastDate || null } });
      i.value = value;
      return i;
    };
    const from = input(t('pivots.from', 'From'), control.start);
    const to = input(t('pivots.to', 'To'), control.end);
    const changed = (): void => {
      const result = this.app.dispatch({ type: 'filterPivotControl', sheet: this.#sheet, control: control.id, kind: 'timeline', selected: [], start: from.value, end: to.value });
      if (!result.ok) {
        from.value = control.start;
        to.value = control.end;
      }
    };
    from.addEventListener('change', changed);
    to.addEventListener('change', changed);
    const label = (text: string, node: HTMLElement): HTMLElement => el(doc, 'label', { className: 'pivot-row' }, [el(doc, 'span', { text }), node]);
    box.body.append(label(t('pivots.from', 'From'), from), label(t('pivots.to', 'To'), to));
    if (!span?.firstDate) return;
    box.body.append(el(doc, 'div', { className: 'pivot-timeline-span', text: `${span.firstDate} – ${span.lastDate}` }));
    const strip = el(doc, 'div', { className: 'pivot-timeline-periods', attrs: { role: 'group', 'aria-label': control.caption } });
    for (const period of timelinePeriods(span.firstDate, span.lastDate, control.level)) {
      const on = (!control.start || period.end >= control.start) && (!control.end || period.start <= control.end);
      const b = button(doc, period.label, `pivot-timeline-period${on ? ' on' : ''}`, { 'aria-pressed': on ? 'true' : 'false', title: `${period.start} – ${period.end}` });
      b.addEventListener('click', (event) => {
        const range = chosenRange(control, period, event.shiftKey);
        this.app.dispatch({ type: 'filterPivotControl', sheet: this.#sheet, control: control.id, kind: 'timeline', selected: [], start: range.start, end: range.end });
      });
      strip.append(b);
    }
    box.body.append(strip);
  }
}

export function controlById(app: SheetsApp, sheet: string, id: string): PivotControlRecord | null {
  const raw = app.session.model.pivotControlById(sheet, id);
  return raw ? controlOf(raw) : null;
}
