// Column letters and row numbers, highlighted where a selected range covers them.
import { colLetters } from '../view/formula-refs';
import { selectedRanges, type Selection } from '../view/selection';
import type { GridLayout, Span } from './layout';
import type { GridTheme } from './theme';

export const COL_HEADER_HEIGHT = 24;
export const ROW_HEADER_WIDTH = 48;

interface HeaderState {
  layout: GridLayout;
  theme: GridTheme;
  selection: Selection | null;
  // Size of the cell canvas along the header.
  length: number;
}

function spans(frozen: number, frozenSize: number, scrolled: Span, length: number): [Span, number, number][] {
  const out: [Span, number, number][] = [[scrolled, frozenSize, length]];
  if (frozen > 0) out.push([{ first: 0, last: frozen - 1 }, 0, frozenSize]);
  return out;
}

export function paintColumnHeaders(ctx: CanvasRenderingContext2D, state: HeaderState): void {
  const { layout, theme, length } = state;
  const h = COL_HEADER_HEIGHT;
  ctx.fillStyle = theme.header;
  ctx.fillRect(0, 0, length, h);
  const ranges = state.selection ? selectedRanges(state.selection) : [];
  ctx.font = '10px Inter, Segoe UI, Arial, sans-serif';
  ctx.textBaseline = 'middle';
  ctx.textAlign = 'center';
  for (const [span, from, to] of spans(layout.freezeCols, Math.min(length, layout.frozenWidth), layout.scrolledCols(length), length)) {
    ctx.save();
    ctx.beginPath();
    ctx.rect(from, 0, Math.max(0, to - from), h);
    ctx.clip();
    for (let col = span.first; col <= span.last; col++) {
      const w = layout.cols.size(col) * layout.zoom;
      if (w <= 0) continue;
      const x = layout.x(col);
      const active = ranges.some((r) => col >= r.minCol && col <= r.maxCol);
      if (active) {
        ctx.fillStyle = theme.headerActive;
        ctx.fillRect(x, 0, w, h);
      }
      ctx.strokeStyle = theme.lineStrong;
      ctx.lineWidth = 1;
      ctx.strokeRect(Math.floor(x) - 0.5, -0.5, Math.round(w), h);
      const label = colLetters(col);
      const left = Math.max(x, from);
      const right = Math.min(x + w, to);
      if (right - left >= ctx.measureText(label).width + 2) {
        ctx.fillStyle = active ? theme.selection : theme.text;
        ctx.fillText(label, (left + right) / 2, h / 2);
      }
    }
    ctx.restore();
  }
  if (layout.freezeCols > 0) {
    ctx.fillStyle = theme.lineStrong;
    ctx.fillRect(Math.round(layout.frozenWidth) - 1, 0, 2, h);
  }
  ctx.textAlign = 'start';
}

export function paintRowHeaders(ctx: CanvasRenderingContext2D, state: HeaderState): void {
  const { layout, theme, length } = state;
  const w = ROW_HEADER_WIDTH;
  ctx.fillStyle = theme.header;
  ctx.fillRect(0, 0, w, length);
  const ranges = state.selection ? selectedRanges(state.selection) : [];
  ctx.font = '10px Inter, Segoe UI, Arial, sans-serif';
  ctx.textBaseline = 'middle';
  ctx.textAlign = 'right';
  for (const [span, from, to] of spans(layout.freezeRows, Math.min(length, layout.frozenHeight), layout.scrolledRows(length), length)) {
    ctx.save();
    ctx.beginPath();
    ctx.rect(0, from, w, Math.max(0, to - from));
    ctx.clip();
    for (let row = span.first; row <= span.last; row++) {
      const h = layout.rows.size(row) * layout.zoom;
      if (h <= 0) continue;
      const y = layout.y(row);
      const active = ranges.some((r) => row >= r.minRow && row <= r.maxRow);
      if (active) {
        ctx.fillStyle = theme.headerActive;
        ctx.fillRect(0, y, w, h);
      }
      ctx.strokeStyle = theme.lineStrong;
      ctx.lineWidth = 1;
      ctx.strokeRect(-0.5, Math.floor(y) - 0.5, w, Math.round(h));
      const top = Math.max(y, from);
      const bottom = Math.min(y + h, to);
      if (bottom - top >= 10) {
        ctx.fillStyle = active ? theme.selection : theme.text;
        ctx.fillText(String(row + 1), w - 7, (top + bottom) / 2);
      }
    }
    ctx.restore();
  }
  if (layout.freezeRows > 0) {
    ctx.fillStyle = theme.lineStrong;
    ctx.fillRect(0, Math.round(layout.frozenHeight) - 1, w, 2);
  }
  ctx.textAlign = 'start';
}
