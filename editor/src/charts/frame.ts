// The chart's frame: padding, title band, the legend's band or column, axis-title room and the
// plot rectangle that remains.
import { cutText } from './text-width';
import type { ChartSpec, FontSpec, LegendEntry, LegendPosition, Rect, TextItem } from './types';

export const TITLE_SHOWN_TOP = 34;
export const TITLE_HIDDEN_TOP = 10;
export const TITLE_Y = 18;
export const TOP_GAP = 8;
export const MIN_PLOT = 40;
export const AXIS_TITLE_ROOM = 18;
const SWATCH = 9;
const TEXT_GAP = 4;
const ITEM_GAP = 8;
const LABEL_LIMIT = 24;

export function layoutPadding(spec: ChartSpec, width: number, height: number): number {
  return Math.min(spec.padding, Math.max(2, Math.floor(0.08 * Math.min(width, height))));
}

export interface LegendItem {
  text: string;
  color: string;
}

export interface LegendBox {
  position: LegendPosition;
  rect: Rect;
  entries: LegendEntry[];
}

function naturalWidth(text: string, size: number): number {
  return Math.max(28, SWATCH + TEXT_GAP + 0.56 * size * Math.min([...text].length, LABEL_LIMIT) + 4);
}

function entry(item: LegendItem, x: number, y: number, cell: number, font: FontSpec, lineHeight: number): LegendEntry {
  const room = Math.floor((cell - SWATCH - TEXT_GAP - 4) / (0.56 * font.size));
  const limit = Math.max(1, Math.min(LABEL_LIMIT, room));
  const text: TextItem = { text: cutText(item.text, limit), x: x + SWATCH + TEXT_GAP, y: y + lineHeight / 2, anchor: 'start', font };
  const size = item.color ? SWATCH : 0;
  return { swatch: { x, y: y + (lineHeight - SWATCH) / 2, w: size, h: size }, color: item.color, text, full: item.text };
}

// When items do not all fit, the last place says how many are left out instead of dropping
// them silently.
function withMore(items: readonly LegendItem[], fit: number): LegendItem[] {
  if (items.length <= fit) return [...items];
  const kept = items.slice(0, Math.max(0, fit - 1));
  // The count has no swatch: it names no series.
  kept.push({ text: `+${items.length - kept.length}`, color: '' });
  return kept;
}

// Lays the legend out inside the chart, below the title band; null without items.
export function legendLayout(
  items: readonly LegendItem[],
  position: LegendPosition,
  width: number,
  height: number,
  top: number,
  font: FontSpec,
  padding: number,
): LegendBox | null {
  if (items.length === 0) return null;
  const size = Math.max(8, font.size);
  const f = { ...font, size };
  const lineHeight = Math.max(SWATCH + 2, size + 5);
  const inset = Math.max(2, Math.min(Math.min(width, height) / 4, 8 + padding));
  const entries: LegendEntry[] = [];
  if (position === 'top' || position === 'bottom') {
    const avail = Math.max(SWATCH + TEXT_GAP + 8, width - 2 * inset);
    const maxRows = Math.max(1, Math.floor((height * 0.3) / lineHeight));
    const rows: LegendItem[][] = [[]];
    let used = 0;
    for (const item of items) {
      const w = naturalWidth(item.text, size);
      const row = rows[rows.length - 1] as LegendItem[];
      if (row.length > 0 && used + ITEM_GAP + w > avail) {
        rows.push([item]);
        used = w;
      } else {
        row.push(item);
        used += (row.length > 1 ? ITEM_GAP : 0) + w;
      }
    }
    let lines: LegendItem[][];
    let cellOf: (item: LegendItem) => number;
    if (rows.length <= maxRows) {
      lines = rows;
      cellOf = (item) => Math.min(avail, naturalWidth(item.text, size));
    } else {
      // Spread evenly: equal cells over the rows that fit.
      const minCell = SWATCH + TEXT_GAP + 0.56 * size * 2 + 4;
      const perRow = Math.max(1, Math.floor((avail + ITEM_GAP) / (minCell + ITEM_GAP)));
      const shown = withMore(items, perRow * maxRows);
      const cols = Math.max(1, Math.min(perRow, Math.ceil(shown.length / maxRows)));
      lines = [];
      for (let i = 0; i < shown.length; i += cols) lines.push(shown.slice(i, i + cols));
      const cell = (avail - ITEM_GAP * (cols - 1)) / cols;
      cellOf = () => cell;
    }
    const h = lines.length * lineHeight;
    const y0 = position === 'top' ? top : height - inset - h;
    lines.forEach((line, r) => {
      const total = line.reduce((sum, item, i) => sum + cellOf(item) + (i > 0 ? ITEM_GAP : 0), 0);
      let x = Math.max(inset, (width - total) / 2);
      for (const item of line) {
        const cell = cellOf(item);
        entries.push(entry(item, x, y0 + r * lineHeight, cell, f, lineHeight));
        x += cell + ITEM_GAP;
      }
    });
    return { position, rect: { x: inset, y: y0, w: avail, h }, entries };
  }
  const availH = Math.max(lineHeight, height - top - inset);
  const perColumn = Math.max(1, Math.floor(availH / lineHeight));
  // A side legend never takes more than about a third of the chart, so the plot keeps room.
  const maxWidth = Math.max(SWATCH + TEXT_GAP + 8, Math.min(0.35 * width, width - 2 * inset - Math.min(72, Math.max(32, 0.25 * width))));
  const natural = Math.max(...items.map((item) => naturalWidth(item.text, size)));
  const minCell = SWATCH + TEXT_GAP + 0.56 * size * 3 + 4;
  const maxColumns = Math.max(1, Math.floor(maxWidth / minCell));
  const shown = withMore(items, perColumn * maxColumns);
  const columns = Math.ceil(shown.length / perColumn);
  const cell = Math.min(natural, maxWidth / columns);
  const w = cell * columns;
  const rowsUsed = Math.min(perColumn, shown.length);
  const h = rowsUsed * lineHeight;
  const x0 = position === 'left' ? inset : width - inset - w;
  const y0 = top + Math.max(0, (availH - h) / 2);
  shown.forEach((item, i) => {
    const c = Math.floor(i / perColumn);
    const r = i % perColumn;
    entries.push(entry(item, x0 + c * cell, y0 + r * lineHeight, cell, f, lineHeight));
  });
  return { position, rect: { x: x0, y: y0, w, h }, entries };
}

export interface FrameInput {
  spec: ChartSpec;
  width: number;
  height: number;
  legend: readonly LegendItem[];
  left: number;
  right: number;
  bottom: number;
  axisTitles: { x: boolean; y: boolean; secondary: boolean };
}

export interface Frame {
  padding: number;
  title: TextItem | null;
  legend: LegendBox | null;
  plot: Rect;
  // How far labels may rise above the plot.
  labelRoomTop: number;
}

export function titleItem(spec: ChartSpec, width: number, padding: number): TextItem | null {
  if (!spec.showTitle) return null;
  const anchor = spec.titleAlign === 'left' ? 'start' : spec.titleAlign === 'right' ? 'end' : 'middle';
  const x = anchor === 'start' ? padding + 10 : anchor === 'end' ? width - padding - 10 : width / 2;
  return { text: spec.title, x, y: TITLE_Y + padding, anchor, font: spec.titleFont };
}

export function frameLayout(input: FrameInput): Frame {
  const { spec, width, height } = input;
  const padding = layoutPadding(spec, width, height);
  const title = titleItem(spec, width, padding);
  // A large title font needs a taller band.
  const band = title ? Math.max(TITLE_SHOWN_TOP, TITLE_Y + spec.titleFont.size * 0.75 + 6) : TITLE_HIDDEN_TOP;
  const top = band + padding;
  const legend = spec.showLegend ? legendLayout(input.legend, spec.legendPosition, width, height, top, spec.legendFont, padding) : null;
  const lw = (side: LegendPosition): number => (legend && legend.position === side ? legend.rect.w + 8 : 0);
  const lh = (side: LegendPosition): number => (legend && legend.position === side ? legend.rect.h + 8 : 0);
  let bottomBase = input.bottom;
  if (height < 240) bottomBase = Math.min(bottomBase, Math.max(28, Math.floor(0.19 * height)));
  const left = padding + input.left + lw('left') + (input.axisTitles.y ? AXIS_TITLE_ROOM : 0);
  const right = padding + input.right + lw('right') + (input.axisTitles.secondary ? AXIS_TITLE_ROOM : 0);
  const bottom = padding + bottomBase + lh('bottom') + (input.axisTitles.x ? AXIS_TITLE_ROOM : 0);
  const plotTop = top + TOP_GAP + lh('top');
  let w = width - left - right;
  let h = height - plotTop - bottom;
  if (w < MIN_PLOT) w = Math.max(1, width - left);
  if (h < MIN_PLOT) h = Math.max(1, height - plotTop);
  const plot = { x: left, y: plotTop, w, h };
  const roomTop = legend && legend.position === 'top' ? 0 : Math.max(0, Math.min(18, plotTop - top));
  return { padding, title, legend, plot, labelRoomTop: roomTop };
}
