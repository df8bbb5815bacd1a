// Paints the cell canvas from the tile cache, pane by pane (scrolled first, frozen last, each
// clipped to its quadrant), in layers: fills, grid lines, merged ranges, text, borders; then the
// selection, the formula-reference overlays and the frozen dividers. Texts go through fillText
// only: a cell's text is never read as markup.
import { colorText, drawCellIcon, drawDataBar, hidesText, iconIndent, styleWithLook } from './conditional-paint';
import { CELL_FLAG, CELL_KIND, cellText, conditionalLook, type BorderEdge, type CellStyleRecord, type ViewportRead } from '../../engine/viewport';
import type { RangeRecord } from '../../engine/workbook-model';
import type { FormulaRef } from '../view/formula-refs';
import { rangesMeet, selectedRanges, type Selection } from '../view/selection';
import type { GridLayout, Rect, Span } from './layout';
import type { StyleTable } from './style-table';
import { alignOf, fontOf, fontSizeOf, hashFill, paddingOf, wrapLines } from './text-layout';
import type { GridTheme } from './theme';
import { TILE_COLS, TILE_ROWS, type TileCache } from './tile-cache';

export interface PaintState {
  width: number;
  height: number;
  layout: GridLayout;
  theme: GridTheme;
  tiles: TileCache;
  styles: StyleTable;
  merges: readonly RangeRecord[];
  showGridlines: boolean;
  selection: Selection | null;
  editing: { row: number; col: number } | null;
  refs: readonly FormulaRef[];
  pick: RangeRecord | null;
  // While a selection is dragged by its outline: where it would go.
  dragPreview?: RangeRecord | null;
}

export interface Pane {
  rows: Span;
  cols: Span;
  clip: Rect;
}

// The four quadrants of the frozen lines, scrolled ones first; empty quadrants are left out.
export function panes(layout: GridLayout, width: number, height: number): Pane[] {
  const fw = Math.min(width, layout.frozenWidth);
  const fh = Math.min(height, layout.frozenHeight);
  const colSpans: [Span, number, number][] = [[layout.scrolledCols(width), fw, width - fw]];
  const rowSpans: [Span, number, number][] = [[layout.scrolledRows(height), fh, height - fh]];
  if (layout.freezeCols > 0) colSpans.push([{ first: 0, last: layout.freezeCols - 1 }, 0, fw]);
  if (layout.freezeRows > 0) rowSpans.push([{ first: 0, last: layout.freezeRows - 1 }, 0, fh]);
  const out: Pane[] = [];
  for (const [rows, y, h] of rowSpans) {
    for (const [cols, x, w] of colSpans) {
      if (w > 0 && h > 0) out.push({ rows, cols, clip: { x, y, w, h } });
    }
  }
  // Scrolled-scrolled, scrolled rows with frozen columns, frozen rows with scrolled columns, corner.
  return out.sort((a, b) => rank(a, layout) - rank(b, layout));
}

function rank(pane: Pane, layout: GridLayout): number {
  return (pane.rows.first < layout.freezeRows ? 2 : 0) + (pane.cols.first < layout.freezeCols ? 1 : 0);
}

// Visits the cells of a span through their tiles: one tile lookup per tile, not per cell.
export function forEachCell(
  tiles: TileCache,
  rows: Span,
  cols: Span,
  visit: (row: number, col: number, read: ViewportRead, index: number) => void,
): void {
  for (let tr = Math.floor(rows.first / TILE_ROWS) * TILE_ROWS; tr <= rows.last; tr += TILE_ROWS) {
    for (let tc = Math.floor(cols.first / TILE_COLS) * TILE_COLS; tc <= cols.last; tc += TILE_COLS) {
      const read = tiles.tileAt(tr, tc).read;
      if (!read) continue;
      const r0 = Math.max(rows.first, read.range.minRow);
      const r1 = Math.min(rows.last, read.range.maxRow);
      const c0 = Math.max(cols.first, read.range.minCol);
      const c1 = Math.min(cols.last, read.range.maxCol);
      for (let row = r0; row <= r1; row++) {
        const base = (row - read.range.minRow) * read.cols - read.range.minCol;
        for (let col = c0; col <= c1; col++) visit(row, col, read, base + col);
      }
    }
  }
}

function cellAt(tiles: TileCache, row: number, col: number): { read: ViewportRead; index: number } | null {
  const read = tiles.tileAt(row, col).read;
  if (!read) return null;
  return { read, index: (row - read.range.minRow) * read.cols + (col - read.range.minCol) };
}

// How many columns beyond a pane's sides are looked at for text spilling into it.
const SPILL_REACH = 8;

const widthCache = new Map<string, number>();
// The font last given to the canvas in this frame ('' when unknown).
let lastFont = '';

function measure(ctx: CanvasRenderingContext2D, text: string): number {
  const key = `${lastFont || ctx.font}\u0000${text}`;
  let width = widthCache.get(key);
  if (width === undefined) {
    if (widthCache.size > 20000) widthCache.clear();
    width = ctx.measureText(text).width;
    widthCache.set(key, width);
  }
  return width;
}

export function paintCells(ctx: CanvasRenderingContext2D, state: PaintState): void {
  const { layout, theme, width, height } = state;
  lastFont = '';
  ctx.fillStyle = theme.panel;
  ctx.fillRect(0, 0, width, height);
  const list = panes(layout, width, height);
  for (const pane of list) {
    ctx.save();
    ctx.beginPath();
    ctx.rect(pane.clip.x, pane.clip.y, pane.clip.w, pane.clip.h);
    ctx.clip();
    paintPane(ctx, state, pane);
    ctx.restore();
  }
  for (const pane of list) {
    ctx.save();
    ctx.beginPath();
    ctx.rect(pane.clip.x, pane.clip.y, pane.clip.w, pane.clip.h);
    ctx.clip();
    paintSelection(ctx, state, pane);
    paintReferences(ctx, state, pane);
    ctx.restore();
  }
  // Frozen dividers.
  ctx.fillStyle = theme.lineStrong;
  if (layout.freezeCols > 0) ctx.fillRect(Math.round(layout.frozenWidth) - 1, 0, 2, height);
  if (layout.freezeRows > 0) ctx.fillRect(0, Math.round(layout.frozenHeight) - 1, width, 2);
}

function paneMeets(pane: Pane, range: RangeRecord): boolean {
  return rangesMeet({ minRow: pane.rows.first, maxRow: pane.rows.last, minCol: pane.cols.first, maxCol: pane.cols.last }, range);
}

function styleAt(state: PaintState, read: ViewportRead, index: number): CellStyleRecord | null {
  const id = read.styles[index] ?? 0;
  return id === 0 ? null : state.styles.get(id);
}

function paintPane(ctx: CanvasRenderingContext2D, state: PaintState, pane: Pane): void {
  lastFont = '';
  const { layout, theme, tiles, selection, editing } = state;
  const zoom = layout.zoom;
  const ranges = selection ? selectedRanges(selection) : [];
  const selected = (row: number, col: number): boolean =>
    ranges.some((r) => row >= r.minRow && row <= r.maxRow && col >= r.minCol && col <= r.maxCol);
  const merges = state.merges.filter((merge) => paneMeets(pane, merge));

  // Fills and the selection tint.
  forEachCell(tiles, pane.rows, pane.cols, (row, col, read, i) => {
    const flags = read.flags[i] ?? 0;
    if (flags & (CELL_FLAG.MERGE_ANCHOR | CELL_FLAG.MERGE_COVERED)) return;
    const look = conditionalLook(read, i);
    const fill = (look && colorText(look.fill)) || ((read.styles[i] ?? 0) !== 0 ? styleAt(state, read, i)?.fillColor : '');
    const tinted = selected(row, col) && !(editing && editing.row === row && editing.col === col);
    if (!fill && !tinted && !look?.bar) return;
    const w = layout.cols.size(col) * zoom;
    const h = layout.rows.size(row) * zoom;
    if (w <= 0 || h <= 0) return;
    const x = layout.x(col);
    const y = layout.y(row);
    if (fill) {
      ctx.fillStyle = fill;
      ctx.fillRect(x, y, w, h);
    }
    if (look?.bar) drawDataBar(ctx, look, { x, y, w, h });
    if (tinted) {
      ctx.fillStyle = theme.selectionFill;
      ctx.fillRect(x, y, w, h);
    }
  });

  // Grid lines on half pixels.
  if (state.showGridlines) {
    ctx.strokeStyle = theme.grid;
    ctx.lineWidth = 1;
    ctx.beginPath();
    const top = pane.clip.y;
    const bottom = pane.clip.y + pane.clip.h;
    const left = pane.clip.x;
    const right = pane.clip.x + pane.clip.w;
    for (let col = pane.cols.first; col <= pane.cols.last; col++) {
      if (layout.cols.size(col) === 0) continue;
      const x = Math.floor(layout.x(col) + layout.cols.size(col) * zoom) - 0.5;
      ctx.moveTo(x, top);
      ctx.lineTo(x, bottom);
    }
    for (let row = pane.rows.first; row <= pane.rows.last; row++) {
      if (layout.rows.size(row) === 0) continue;
      const y = Math.floor(layout.y(row) + layout.rows.size(row) * zoom) - 0.5;
      ctx.moveTo(left, y);
      ctx.lineTo(right, y);
    }
    ctx.stroke();
  }

  // Merged ranges: interior repainted so inner lines vanish, outlined in the grid colour.
  for (const merge of merges) {
    const rect = layout.rangeRect(merge);
    if (rect.w <= 0 || rect.h <= 0) continue;
    const anchor = cellAt(tiles, merge.minRow, merge.minCol);
    const anchorLook = anchor ? conditionalLook(anchor.read, anchor.index) : null;
    const fill = (anchorLook && colorText(anchorLook.fill)) || (anchor ? styleAt(state, anchor.read, anchor.index)?.fillColor : '');
    ctx.fillStyle = fill || theme.panel;
    ctx.fillRect(rect.x, rect.y, rect.w - 1, rect.h - 1);
    if (anchorLook?.bar) drawDataBar(ctx, anchorLook, rect);
    const editingInside = editing && editing.row >= merge.minRow && editing.row <= merge.maxRow && editing.col >= merge.minCol && editing.col <= merge.maxCol;
    if (!editingInside && ranges.some((r) => rangesMeet(r, merge))) {
      ctx.fillStyle = theme.selectionFill;
      ctx.fillRect(rect.x, rect.y, rect.w - 1, rect.h - 1);
    }
    if (state.showGridlines) {
      ctx.strokeStyle = theme.grid;
      ctx.lineWidth = 1;
      ctx.strokeRect(Math.floor(rect.x) - 0.5, Math.floor(rect.y) - 0.5, Math.round(rect.w), Math.round(rect.h));
    }
    // The merged text is drawn here for every pane the merge shows in, as its anchor may lie in
    // another pane.
    if (anchor && !editingInside && (anchor.read.textOffsets[anchor.index + 1] ?? 0) > (anchor.read.textOffsets[anchor.index] ?? 0)) {
      drawText(ctx, state, pane.cols, merge.minRow, merge.minCol, anchor.read, anchor.index, rect, true);
    }
    if (anchor && (anchor.read.styles[anchor.index] ?? 0) !== 0) {
      const style = styleAt(state, anchor.read, anchor.index);
      if (style && (style.borderTop || style.borderRight || style.borderBottom || style.borderLeft)) drawBorders(ctx, style, rect, zoom);
    }
  }

  // Text, also of a few cells beyond the pane's sides whose text may spill into it.
  const frozenPane = pane.cols.first < layout.freezeCols;
  const textCols = {
    first: Math.max(frozenPane ? 0 : layout.freezeCols, pane.cols.first - SPILL_REACH),
    last: Math.min(frozenPane ? layout.freezeCols - 1 : layout.cols.count - 1, pane.cols.last + SPILL_REACH),
  };
  forEachCell(tiles, pane.rows, textCols, (row, col, read, i) => {
    const flags = read.flags[i] ?? 0;
    if (flags & (CELL_FLAG.MERGE_COVERED | CELL_FLAG.MERGE_ANCHOR)) return;
    if (editing && editing.row === row && editing.col === col) return;
    const from = read.textOffsets[i] ?? 0;
    const to = read.textOffsets[i + 1] ?? 0;
    if (to <= from) return;
    const outside = col < pane.cols.first || col > pane.cols.last;
    // Beyond the pane only texts can reach in; numbers never spill.
    if (outside && (read.kinds[i] ?? 0) === CELL_KIND.NUMBER) return;
    const rect = layout.cellRect(row, col);
    if (rect.w <= 0 || rect.h <= 0) return;
    drawText(ctx, state, textCols, row, col, read, i, rect, false);
  });

  // Borders.
  forEachCell(tiles, pane.rows, pane.cols, (row, col, read, i) => {
    if ((read.styles[i] ?? 0) === 0 || (read.flags[i] ?? 0) & (CELL_FLAG.MERGE_ANCHOR | CELL_FLAG.MERGE_COVERED)) return;
    const style = styleAt(state, read, i);
    if (!style || !(style.borderTop || style.borderRight || style.borderBottom || style.borderLeft)) return;
    const rect = layout.cellRect(row, col);
    if (rect.w <= 0 || rect.h <= 0) return;
    drawBorders(ctx, style, rect, zoom);
  });
}

function drawText(
  ctx: CanvasRenderingContext2D,
  state: PaintState,
  span: Span,
  row: number,
  col: number,
  read: ViewportRead,
  i: number,
  rect: Rect,
  merged: boolean,
): void {
  const { layout, theme } = state;
  const zoom = layout.zoom;
  const look = conditionalLook(read, i);
  if (look?.iconSet && col >= span.first && col <= span.last) drawCellIcon(ctx, look, rect);
  if (hidesText(look)) return;
  const indent = iconIndent(look, zoom);
  if (indent > 0) rect = { x: rect.x + indent, y: rect.y, w: Math.max(0, rect.w - indent), h: rect.h };
  const style = styleWithLook(styleAt(state, read, i), look);
  const kind = read.kinds[i] ?? CELL_KIND.BLANK;
  let text = cellText(read, i);
  const font = fontOf(style, zoom);
  // Setting a font makes the canvas parse it again: only when it changes.
  if (lastFont !== font) {
    ctx.font = font;
    lastFont = font;
  }
  const pad = paddingOf(zoom);
  const align = alignOf(style, kind);
  const size = fontSizeOf(style) * zoom;
  const inner = rect.w - 2 * pad;
  let area = { x: rect.x, w: rect.w };

  if (style?.wrap && !merged) {
    // handled below
  } else if (kind === CELL_KIND.NUMBER && !style?.wrap) {
    if (measure(ctx, text) > inner) text = hashFill(inner, measure(ctx, '#'));
  } else if (!merged && !text.includes('\n')) {
    area = spillArea(state, span, row, col, rect, measure(ctx, text) + 2 * pad, align);
  }

  // A single line that fits its area needs no clip (the common case, and a clip per cell is dear).
  const clip = style?.wrap || text.includes('\n') || measure(ctx, text) > area.w - 2 * pad || fontSizeOf(style) * zoom * 1.2 > rect.h - 2;
  if (clip) {
    ctx.save();
    ctx.beginPath();
    ctx.rect(area.x + 1, rect.y + 1, Math.max(0, area.w - 2), Math.max(0, rect.h - 2));
    ctx.clip();
  }
  ctx.fillStyle = style?.textColor || theme.text;
  ctx.textBaseline = 'middle';
  const lineHeight = 1.15 * size;
  let lines = [text];
  if (style?.wrap) lines = wrapLines(text, inner, (t) => measure(ctx, t));
  else if (text.includes('\n')) lines = text.split(/\r?\n/);
  const fit = Math.max(1, Math.floor((rect.h - 2) / lineHeight));
  if (lines.length > fit && style?.wrap) lines = lines.slice(0, fit);
  let centre = rect.y + rect.h / 2;
  const valign = style?.valign ?? '';
  const unscaled = fontSizeOf(style);
  if (lines.length === 1) {
    if (valign === 'top') centre = rect.y + Math.min(rect.h / 2, 0.75 * unscaled * zoom + 2);
    else if (valign === 'bottom') centre = rect.y + rect.h - Math.min(rect.h / 2, 0.75 * unscaled * zoom + 2);
  }
  if (style?.superscript) centre -= 0.22 * size;
  if (style?.subscript) centre += 0.22 * size;
  const blockTop = centre - ((lines.length - 1) * lineHeight) / 2;
  lines.forEach((line, n) => {
    const w = measure(ctx, line);
    let x = area.x + pad;
    if (align === 'right') x = area.x + area.w - pad - w;
    else if (align === 'center') x = area.x + (area.w - w) / 2;
    const y = blockTop + n * lineHeight;
    ctx.fillText(line, x, y);
    if (style?.underline) ctx.fillRect(x, Math.round(y + 0.55 * size) - 0.5, w, 1);
    if (style?.strike) ctx.fillRect(x, Math.round(y) - 0.5, w, 1);
  });
  if (clip) {
    ctx.restore();
    // The restore brings back the font from before the save.
    lastFont = '';
  }
}

// How far a text may spill: over neighbours that are empty (no value, no formula), not merged,
// not hidden, inside the pane; one column at a time until it fits.
function spillArea(state: PaintState, span: Span, row: number, col: number, rect: Rect, needed: number, align: string): { x: number; w: number } {
  if (needed <= rect.w) return { x: rect.x, w: rect.w };
  const { layout, tiles } = state;
  const free = (c: number): boolean => {
    if (c < span.first || c > span.last || layout.cols.size(c) === 0) return false;
    const cell = cellAt(tiles, row, c);
    if (!cell) return true;
    const flags = cell.read.flags[cell.index] ?? 0;
    if (flags & (CELL_FLAG.FORMULA | CELL_FLAG.MERGE_ANCHOR | CELL_FLAG.MERGE_COVERED | CELL_FLAG.SPILL_MEMBER)) return false;
    return (cell.read.kinds[cell.index] ?? 0) === CELL_KIND.BLANK;
  };
  let left = col;
  let right = col;
  const width = (): number => layout.x(right) + layout.cols.size(right) * layout.zoom - layout.x(left);
  let turnRight = true;
  while (width() < needed) {
    const canRight = align !== 'right' && free(right + 1);
    const canLeft = align !== 'left' && free(left - 1);
    if (align === 'center') {
      if (turnRight && canRight) right++;
      else if (canLeft) left--;
      else if (canRight) right++;
      else break;
      turnRight = !turnRight;
    } else if (canRight) right++;
    else if (canLeft) left--;
    else break;
  }
  const x = layout.x(left);
  return { x, w: width() };
}

function edgeOf(edge: BorderEdge | string | null | undefined): BorderEdge | null {
  if (!edge) return null;
  if (typeof edge === 'string') return { color: edge, width: 1, style: 'solid' };
  return edge;
}

function drawBorders(ctx: CanvasRenderingContext2D, style: CellStyleRecord, rect: Rect, zoom: number): void {
  const x0 = Math.floor(rect.x) - 0.5;
  const y0 = Math.floor(rect.y) - 0.5;
  const x1 = Math.floor(rect.x + rect.w) - 0.5;
  const y1 = Math.floor(rect.y + rect.h) - 0.5;
  const lines: [BorderEdge | null, number, number, number, number, boolean][] = [
    [edgeOf(style.borderTop), x0, y0, x1, y0, true],
    [edgeOf(style.borderBottom), x0, y1, x1, y1, true],
    [edgeOf(style.borderLeft), x0, y0, x0, y1, false],
    [edgeOf(style.borderRight), x1, y0, x1, y1, false],
  ];
  for (const [edge, ax, ay, bx, by, horizontal] of lines) {
    if (!edge) continue;
    const width = Math.max(1, edge.width || 1);
    ctx.save();
    ctx.strokeStyle = edge.color || '#69756f';
    ctx.setLineDash(edge.style === 'dashed' ? [5 * zoom, 3 * zoom] : edge.style === 'dotted' ? [1 * zoom, 2 * zoom] : []);
    if (edge.style === 'double') {
      ctx.lineWidth = Math.max(1, Math.min(width / 3, 2 * zoom));
      const off = (Math.max(1, Math.min(3, width)) * zoom) / 2 + 0.5;
      for (const d of [-off, off]) {
        ctx.beginPath();
        ctx.moveTo(ax + (horizontal ? 0 : d), ay + (horizontal ? d : 0));
        ctx.lineTo(bx + (horizontal ? 0 : d), by + (horizontal ? d : 0));
        ctx.stroke();
      }
    } else {
      ctx.lineWidth = width * zoom;
      ctx.beginPath();
      ctx.moveTo(ax, ay);
      ctx.lineTo(bx, by);
      ctx.stroke();
    }
    ctx.restore();
  }
}

function paintSelection(ctx: CanvasRenderingContext2D, state: PaintState, pane: Pane): void {
  const { selection, layout, theme } = state;
  if (!selection) return;
  ctx.strokeStyle = theme.selection;
  // During a drag only its preview is outlined, dashed.
  if (state.dragPreview) {
    if (paneMeets(pane, state.dragPreview)) {
      const rect = layout.rangeRect(state.dragPreview);
      ctx.lineWidth = 2;
      ctx.setLineDash([5, 3]);
      ctx.strokeRect(rect.x + 1, rect.y + 1, Math.max(0, rect.w - 2), Math.max(0, rect.h - 2));
      ctx.setLineDash([]);
    }
    return;
  }
  const ranges = selectedRanges(selection);
  ranges.forEach((range, n) => {
    if (!paneMeets(pane, range)) return;
    const rect = layout.rangeRect(range);
    ctx.lineWidth = n === 0 ? 2 : 1.5;
    ctx.strokeRect(rect.x + 1, rect.y + 1, Math.max(0, rect.w - 2), Math.max(0, rect.h - 2));
  });
  const { row, col } = selection.active;
  const merge = state.merges.find((m) => row >= m.minRow && row <= m.maxRow && col >= m.minCol && col <= m.maxCol);
  const active = merge ?? { minRow: row, maxRow: row, minCol: col, maxCol: col };
  if (paneMeets(pane, active)) {
    const rect = layout.rangeRect(active);
    ctx.lineWidth = 2;
    ctx.strokeRect(rect.x + 1, rect.y + 1, Math.max(0, rect.w - 2), Math.max(0, rect.h - 2));
  }
}

function paintReferences(ctx: CanvasRenderingContext2D, state: PaintState, pane: Pane): void {
  const { layout, theme } = state;
  const seen = new Set<string>();
  for (const ref of state.refs) {
    if (seen.has(ref.key) || !paneMeets(pane, ref.range)) continue;
    seen.add(ref.key);
    const rect = layout.rangeRect(ref.range);
    ctx.strokeStyle = ref.color;
    ctx.fillStyle = ref.color;
    ctx.lineWidth = 1;
    ctx.setLineDash([]);
    ctx.strokeRect(Math.floor(rect.x) + 0.5, Math.floor(rect.y) + 0.5, Math.round(rect.w) - 1, Math.round(rect.h) - 1);
    for (const [cx, cy] of [
      [rect.x, rect.y],
      [rect.x + rect.w, rect.y],
      [rect.x, rect.y + rect.h],
      [rect.x + rect.w, rect.y + rect.h],
    ] as const) {
      ctx.fillRect(cx - 3, cy - 3, 6, 6);
    }
  }
  if (state.pick && paneMeets(pane, state.pick)) {
    const rect = layout.rangeRect(state.pick);
    ctx.strokeStyle = theme.selection;
    ctx.lineWidth = 1.5;
    ctx.setLineDash([5, 3]);
    ctx.strokeRect(rect.x + 1, rect.y + 1, Math.max(0, rect.w - 2), Math.max(0, rect.h - 2));
    ctx.setLineDash([]);
  }
}
