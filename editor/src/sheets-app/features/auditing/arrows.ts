// The audit overlay: arrows from precedents to the active cell, or from it to its dependents,
// drawn on a canvas over the grid. It is view state: cleared by every recorded change and by
// Remove Arrows, redrawn when the grid scrolls or zooms.
import type { RangeRecord } from '../../../engine/workbook-model';
import type { GridView } from '../../grid/grid-view';

export interface AuditOverlay {
  mode: 'precedents' | 'dependents';
  sheet: string;
  origin: { row: number; col: number };
  cells: { row: number; col: number }[];
  ranges: RangeRecord[];
}

const ARROW = '#1f5fbf';

export class ArrowLayer {
  readonly #grid: GridView;
  readonly #canvas: HTMLCanvasElement;
  #overlay: AuditOverlay | null = null;
  #pending = false;

  constructor(doc: Document, grid: GridView) {
    this.#grid = grid;
    this.#canvas = doc.createElement('canvas');
    this.#canvas.className = 'audit-arrows';
    this.#canvas.setAttribute('aria-hidden', 'true');
    const viewport = grid.root.querySelector('.grid-viewport');
    viewport?.append(this.#canvas);
    grid.root.querySelector('.grid-scroll')?.addEventListener('scroll', () => this.schedule(), { passive: true });
    doc.defaultView?.addEventListener('resize', () => this.schedule());
  }

  get overlay(): AuditOverlay | null {
    return this.#overlay;
  }

  show(overlay: AuditOverlay | null): void {
    this.#overlay = overlay;
    this.schedule();
  }

  schedule(): void {
    if (this.#pending) return;
    this.#pending = true;
    // After the grid's own frame, so the layout holds the new scroll position.
    requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        this.#pending = false;
        this.draw();
      }),
    );
  }

  draw(): void {
    const canvas = this.#canvas;
    const parent = canvas.parentElement;
    if (!parent) return;
    const ratio = globalThis.devicePixelRatio || 1;
    const width = parent.clientWidth;
    const height = parent.clientHeight;
    if (canvas.width !== Math.round(width * ratio) || canvas.height !== Math.round(height * ratio)) {
      canvas.width = Math.round(width * ratio);
      canvas.height = Math.round(height * ratio);
      canvas.style.width = `${width}px`;
      canvas.style.height = `${height}px`;
    }
    const ctx = canvas.getContext('2d');
    if (!ctx) return;
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    ctx.clearRect(0, 0, width, height);
    const overlay = this.#overlay;
    if (!overlay || overlay.sheet !== this.#grid.selection.sheetId) return;
    const layout = this.#grid.layout;
    const centre = (row: number, col: number): { x: number; y: number } => {
      const r = layout.cellRect(row, col);
      return { x: r.x + r.w / 2, y: r.y + r.h / 2 };
    };
    const origin = centre(overlay.origin.row, overlay.origin.col);
    ctx.strokeStyle = ARROW;
    ctx.fillStyle = ARROW;
    ctx.lineWidth = 1.5;
    for (const range of overlay.ranges) {
      const r = layout.rangeRect(range);
      ctx.strokeRect(r.x + 1, r.y + 1, r.w - 2, r.h - 2);
      arrow(ctx, { x: r.x + 4, y: r.y + 4 }, origin);
    }
    for (const cell of overlay.cells) {
      const at = centre(cell.row, cell.col);
      if (overlay.mode === 'precedents') arrow(ctx, at, origin);
      else arrow(ctx, origin, at);
      ctx.beginPath();
      ctx.arc(overlay.mode === 'precedents' ? at.x : origin.x, overlay.mode === 'precedents' ? at.y : origin.y, 3, 0, Math.PI * 2);
      ctx.fill();
    }
  }
}

function arrow(ctx: CanvasRenderingContext2D, from: { x: number; y: number }, to: { x: number; y: number }): void {
  const angle = Math.atan2(to.y - from.y, to.x - from.x);
  ctx.beginPath();
  ctx.moveTo(from.x, from.y);
  ctx.lineTo(to.x, to.y);
  ctx.stroke();
  const head = 8;
  ctx.beginPath();
  ctx.moveTo(to.x, to.y);
  ctx.lineTo(to.x - head * Math.cos(angle - 0.4), to.y - head * Math.sin(angle - 0.4));
  ctx.lineTo(to.x - head * Math.cos(angle + 0.4), to.y - head * Math.sin(angle + 0.4));
  ctx.closePath();
  ctx.fill();
}
