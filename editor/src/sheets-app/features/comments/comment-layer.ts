// The red corner marker of every open comment, painted after each grid frame and clipped to
// the marker's pane, and the card shown while the pointer rests on a marker. The comment list
// is read once per change, never per frame. Texts and authors reach the page as text nodes.
import { t } from '../../../ui/texts';
import type { GridFrame } from '../../grid/grid-view';
import { cellRef } from '../../view/formula-refs';
import type { SheetsApp } from '../feature';
import { cardPosition, commentAt, onMarker, openComments, type CommentRecord } from './comment-records';

const MARKER = 6;

export class CommentLayer {
  readonly #app: SheetsApp;
  #sheet = '';
  #comments: CommentRecord[] = [];
  #stale = true;
  readonly #card: HTMLElement;
  #shown: string | null = null;
  #merges = new Map<string, { row: number; col: number }>();

  constructor(app: SheetsApp) {
    this.#app = app;
    const doc = app.doc;
    this.#card = doc.createElement('div');
    this.#card.className = 'comment-card';
    this.#card.setAttribute('role', 'tooltip');
    this.#card.hidden = true;
    const viewport = app.grid?.root.querySelector('.grid-viewport');
    viewport?.append(this.#card);
    const stale = (): void => {
      this.#stale = true;
      this.hide();
    };
    app.session.events.on('changed', stale);
    app.session.events.on('loaded', stale);
    app.grid?.frameLayers.push((frame) => this.paint(frame));
    // Keyboard users reach a comment by moving onto its cell: the card shows for the active cell.
    app.session.events.on('selection', () => this.#showForActive());
    const scroll = app.grid?.root.querySelector('.grid-scroll');
    scroll?.addEventListener('scroll', () => this.hide(), { passive: true });
    scroll?.addEventListener('pointermove', (event) => this.#hover(event as PointerEvent));
    scroll?.addEventListener('pointerleave', () => this.hide());
    scroll?.addEventListener('pointerdown', () => this.hide());
  }

  comments(sheet: string): CommentRecord[] {
    if (this.#stale || sheet !== this.#sheet) {
      const model = this.#app.session.model;
      this.#comments = openComments(model.sheetById(sheet));
      // A comment on a merged range's top-left cell is marked at the merged area's corner.
      this.#merges = new Map();
      for (const c of this.#comments) {
        const merge = model.mergedRangeAt(sheet, c.row, c.col);
        if (merge && merge.minRow === c.row && merge.minCol === c.col) this.#merges.set(c.id, { row: merge.maxRow, col: merge.maxCol });
      }
      this.#sheet = sheet;
      this.#stale = false;
    }
    return this.#comments;
  }

  paint(frame: GridFrame): void {
    const ctx = frame.ctx;
    const comments = this.comments(frame.sheetId);
    if (!ctx || comments.length === 0) return;
    const { layout, width, height } = frame;
    const rows = layout.scrolledRows(height);
    const cols = layout.scrolledCols(width);
    ctx.save();
    ctx.fillStyle = '#d92d20';
    for (const c of comments) {
      const rowShown = c.row < layout.freezeRows || (c.row >= rows.first && c.row <= rows.last);
      const colShown = c.col < layout.freezeCols || (c.col >= cols.first && c.col <= cols.last);
      if (!rowShown || !colShown || layout.rows.hidden(c.row) || layout.cols.hidden(c.col)) continue;
      const rect = this.#rect(layout, c);
      const clipX = c.col >= layout.freezeCols ? layout.frozenWidth : 0;
      const clipY = c.row >= layout.freezeRows ? layout.frozenHeight : 0;
      ctx.save();
      ctx.beginPath();
      ctx.rect(clipX, clipY, width - clipX, height - clipY);
      ctx.clip();
      const right = rect.x + rect.w;
      ctx.beginPath();
      ctx.moveTo(right - MARKER, rect.y);
      ctx.lineTo(right, rect.y);
      ctx.lineTo(right, rect.y + MARKER);
      ctx.closePath();
      ctx.fill();
      ctx.restore();
    }
    ctx.restore();
  }

  #rect(layout: GridFrame['layout'], c: CommentRecord): { x: number; y: number; w: number; h: number } {
    const first = layout.cellRect(c.row, c.col);
    const end = this.#merges.get(c.id);
    if (!end) return first;
    const last = layout.cellRect(end.row, end.col);
    return { x: first.x, y: first.y, w: last.x + last.w - first.x, h: last.y + last.h - first.y };
  }

  hide(): void {
    this.#card.hidden = true;
    this.#shown = null;
  }

  #hover(event: PointerEvent): void {
    const grid = this.#app.grid;
    if (!grid) return;
    if (event.buttons !== 0 || grid.edit.editing) {
      this.hide();
      return;
    }
    const canvas = grid.root.querySelector('.grid-cells');
    if (!canvas) return;
    const box = canvas.getBoundingClientRect();
    const x = event.clientX - box.left;
    const y = event.clientY - box.top;
    const row = grid.layout.rowAt(y);
    const col = grid.layout.colAt(x);
    const sheet = this.#app.session.selection.sheetId;
    const comments = this.comments(sheet);
    // The pointer may be on the marker of the cell to its left, or of a merged area around it.
    const candidates = [commentAt(comments, row, col), commentAt(comments, row, col - 1)];
    for (const c of comments) {
      const end = this.#merges.get(c.id);
      if (end && row >= c.row && row <= end.row && col >= c.col && col - 1 <= end.col) candidates.push(c);
    }
    const found = candidates.find((c) => c && onMarker(this.#rect(grid.layout, c), x, y, MARKER)) ?? null;
    if (!found) {
      this.hide();
      return;
    }
    if (this.#shown === found.id) return;
    this.show(found, { w: box.width, h: box.height });
  }

  #showForActive(): void {
    const grid = this.#app.grid;
    if (!grid || grid.edit.editing) return;
    const { sheetId, active, range } = this.#app.session.selection;
    const single = range.minRow === range.maxRow && range.minCol === range.maxCol;
    const found = single ? commentAt(this.comments(sheetId), active.row, active.col) : null;
    if (!found) {
      this.hide();
      return;
    }
    const canvas = grid.root.querySelector('.grid-cells');
    if (!canvas) return;
    const box = canvas.getBoundingClientRect();
    // The active cell may be scrolled into view in this frame; place the card after it.
    this.#app.win.requestAnimationFrame(() => this.show(found, { w: box.width, h: box.height }));
  }

  show(comment: CommentRecord, view: { w: number; h: number }): void {
    const grid = this.#app.grid;
    if (!grid) return;
    const doc = this.#app.doc;
    const card = this.#card;
    card.replaceChildren();
    const head = doc.createElement('div');
    head.className = 'comment-card-cell';
    head.textContent = cellRef(comment.row, comment.col);
    const text = doc.createElement('div');
    text.className = 'comment-card-text';
    text.textContent = comment.text;
    card.append(head, text);
    const when = formatTime(comment.updatedAt);
    if (when) {
      const time = doc.createElement('div');
      time.className = 'comment-card-meta';
      time.textContent = when;
      card.append(time);
    }
    if (comment.author) {
      const author = doc.createElement('div');
      author.className = 'comment-card-meta';
      author.textContent = t('comments.author', 'Author: ') + comment.author;
      card.append(author);
    }
    card.hidden = false;
    const size = { w: card.offsetWidth, h: card.offsetHeight };
    const at = cardPosition(this.#rect(grid.layout, comment), size, view);
    card.style.left = `${at.x}px`;
    card.style.top = `${at.y}px`;
    this.#shown = comment.id;
  }
}

function formatTime(iso: string): string {
  const time = Date.parse(iso);
  if (!Number.isFinite(time)) return '';
  try {
    return new Date(time).toLocaleString(undefined, { dateStyle: 'short', timeStyle: 'short' });
  } catch {
    return new Date(time).toISOString();
  }
}
