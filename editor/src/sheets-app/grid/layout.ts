// Where cells are on screen: both axes, the frozen panes, zoom and the scroll position of the
// scrolling pane. Viewport coordinates are layout pixels from the top-left of the cell canvas;
// scroll positions are zoomed pixels of the scrolling pane only (the frozen strip never scrolls).
import type { RangeRecord } from '../../engine/workbook-model';
import { Axis } from './axis';

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface Span {
  first: number;
  last: number;
}

export const MIN_ZOOM = 0.5;
export const MAX_ZOOM = 2;

export function clampZoom(zoom: number): number {
  if (!Number.isFinite(zoom)) return 1;
  return Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, Math.round(zoom * 20) / 20));
}

export class GridLayout {
  rows: Axis;
  cols: Axis;
  freezeRows = 0;
  freezeCols = 0;
  zoom = 1;
  scrollLeft = 0;
  scrollTop = 0;

  constructor(rows: Axis, cols: Axis) {
    this.rows = rows;
    this.cols = cols;
  }

  setFreeze(rows: number, cols: number): void {
    this.freezeRows = Math.max(0, Math.min(this.rows.count - 1, Math.floor(rows) || 0));
    this.freezeCols = Math.max(0, Math.min(this.cols.count - 1, Math.floor(cols) || 0));
  }

  get frozenWidth(): number {
    return this.cols.offset(this.freezeCols) * this.zoom;
  }
  get frozenHeight(): number {
    return this.rows.offset(this.freezeRows) * this.zoom;
  }

  // Scrollable extent of the scrolling pane in zoomed pixels, up to a line end.
  paneWidthTo(colEnd: number): number {
    return (this.cols.offset(colEnd) - this.cols.offset(this.freezeCols)) * this.zoom;
  }
  paneHeightTo(rowEnd: number): number {
    return (this.rows.offset(rowEnd) - this.rows.offset(this.freezeRows)) * this.zoom;
  }

  x(col: number): number {
    return displayPosition(this.cols, col, this.freezeCols, this.zoom, this.scrollLeft);
  }
  y(row: number): number {
    return displayPosition(this.rows, row, this.freezeRows, this.zoom, this.scrollTop);
  }

  colAt(x: number): number {
    return hitIndex(this.cols, x, this.freezeCols, this.zoom, this.scrollLeft);
  }
  rowAt(y: number): number {
    return hitIndex(this.rows, y, this.freezeRows, this.zoom, this.scrollTop);
  }

  cellRect(row: number, col: number): Rect {
    return { x: this.x(col), y: this.y(row), w: this.cols.size(col) * this.zoom, h: this.rows.size(row) * this.zoom };
  }

  // A range that straddles the frozen edge is drawn from its frozen start to its scrolled end.
  rangeRect(range: RangeRecord): Rect {
    const x = this.x(range.minCol);
    const y = this.y(range.minRow);
    const right = this.x(range.maxCol) + this.cols.size(range.maxCol) * this.zoom;
    const bottom = this.y(range.maxRow) + this.rows.size(range.maxRow) * this.zoom;
    return { x, y, w: right - x, h: bottom - y };
  }

  // Columns of the scrolling pane that show in a viewport of the given width.
  scrolledCols(width: number): Span {
    const first = Math.max(this.freezeCols, this.colAt(this.frozenWidth));
    return { first, last: Math.max(first, this.colAt(width)) };
  }
  scrolledRows(height: number): Span {
    const first = Math.max(this.freezeRows, this.rowAt(this.frozenHeight));
    return { first, last: Math.max(first, this.rowAt(height)) };
  }

  // The scroll position that shows the cell; an axis whose index is frozen keeps its position.
  scrollFor(row: number, col: number, width: number, height: number): { left: number; top: number } {
    return {
      left: col < this.freezeCols ? this.scrollLeft : scrollAxisTo(this.cols, col, this.freezeCols, this.zoom, this.scrollLeft, width - this.frozenWidth),
      top: row < this.freezeRows ? this.scrollTop : scrollAxisTo(this.rows, row, this.freezeRows, this.zoom, this.scrollTop, height - this.frozenHeight),
    };
  }

  // Rows that fit in a viewport height, for Page Up and Page Down.
  pageRows(height: number): number {
    return Math.max(1, Math.floor(height / (this.rows.defaultSize * this.zoom)));
  }
}

function displayPosition(axis: Axis, index: number, frozen: number, zoom: number, scroll: number): number {
  if (index < frozen) return axis.offset(index) * zoom;
  return axis.offset(frozen) * zoom + (axis.offset(index) - axis.offset(frozen)) * zoom - scroll;
}

function hitIndex(axis: Axis, position: number, frozen: number, zoom: number, scroll: number): number {
  const z = Math.max(0.1, zoom);
  const frozenSize = axis.offset(frozen) * z;
  if (frozen > 0 && position < frozenSize) return Math.min(frozen - 1, axis.indexAt(Math.max(0, position) / z));
  const index = axis.indexAt(axis.offset(frozen) + (scroll + position - frozenSize) / z);
  return Math.max(frozen, index);
}

function scrollAxisTo(axis: Axis, index: number, frozen: number, zoom: number, scroll: number, viewport: number): number {
  const start = (axis.offset(index) - axis.offset(frozen)) * zoom;
  const end = start + axis.size(index) * zoom;
  if (start < scroll || end - start > viewport) return Math.max(0, Math.floor(start));
  if (end > scroll + viewport) return Math.max(0, Math.min(start, Math.ceil(end - viewport)));
  return scroll;
}
