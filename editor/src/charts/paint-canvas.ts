// Paints a scene on a 2-D canvas, in scene pixels (the caller sets the device pixel ratio).
import { CANONICAL } from './spec';
import type { AxisScene, FontSpec, Point, Rect, Scene, SeriesScene, TextItem } from './types';

export interface PaintColors {
  text: string;
  muted: string;
  grid: string;
  axis: string;
}

export const LIGHT_COLORS: PaintColors = { text: CANONICAL.text, muted: CANONICAL.muted, grid: CANONICAL.grid, axis: CANONICAL.axis };

export const DASHES: Record<string, number[]> = { solid: [], dash: [7, 4], dot: [2, 3] };
export const POINT_RADIUS = 2.7;
export const AREA_OPACITY = 0.22;
export const RADAR_OPACITY = 0.18;

export function cssFont(font: FontSpec, bold = font.bold): string {
  return `${font.italic ? 'italic ' : ''}${bold ? '700 ' : ''}${font.size}px ${font.family}`;
}

function roundedRect(ctx: CanvasRenderingContext2D, r: Rect, radius: number): void {
  const rr = Math.max(0, Math.min(radius, r.w / 2, r.h / 2));
  ctx.beginPath();
  ctx.moveTo(r.x + rr, r.y);
  ctx.arcTo(r.x + r.w, r.y, r.x + r.w, r.y + r.h, rr);
  ctx.arcTo(r.x + r.w, r.y + r.h, r.x, r.y + r.h, rr);
  ctx.arcTo(r.x, r.y + r.h, r.x, r.y, rr);
  ctx.arcTo(r.x, r.y, r.x + r.w, r.y, rr);
  ctx.closePath();
}

function text(ctx: CanvasRenderingContext2D, item: TextItem, color = item.font.color, bold = item.font.bold): void {
  if (item.visible === false || !item.text) return;
  ctx.font = cssFont(item.font, bold);
  ctx.fillStyle = color;
  ctx.textAlign = item.anchor === 'start' ? 'left' : item.anchor === 'end' ? 'right' : 'center';
  ctx.textBaseline = 'middle';
  if (item.rotate) {
    ctx.save();
    ctx.translate(item.x, item.y);
    ctx.rotate((item.rotate * Math.PI) / 180);
    ctx.fillText(item.text, 0, 0);
    ctx.restore();
  } else {
    ctx.fillText(item.text, item.x, item.y);
  }
}

function polyline(ctx: CanvasRenderingContext2D, points: readonly Point[]): void {
  ctx.beginPath();
  let first = true;
  for (const p of points) {
    if (first) ctx.moveTo(p.x, p.y);
    else ctx.lineTo(p.x, p.y);
    first = false;
  }
}

function paintAxis(ctx: CanvasRenderingContext2D, axis: AxisScene, plot: Rect, colors: PaintColors): void {
  const horizontal = axis.orientation === 'horizontal';
  if (axis.grid) {
    ctx.strokeStyle = colors.grid;
    ctx.lineWidth = 1;
    ctx.beginPath();
    for (const t of axis.ticks) {
      const at = Math.round(t.at) + 0.5;
      if (horizontal) {
        ctx.moveTo(at, plot.y);
        ctx.lineTo(at, plot.y + plot.h);
      } else {
        ctx.moveTo(plot.x, at);
        ctx.lineTo(plot.x + plot.w, at);
      }
    }
    ctx.stroke();
  }
  const out = axis.side === 'left' || axis.side === 'top' ? -1 : 1;
  const tick = (at: number, length: number): void => {
    if (length === 0) return;
    const a = axis.cross ? axis.edge - length * out : axis.edge;
    const b = axis.edge + length * out;
    if (horizontal) {
      ctx.moveTo(at, a);
      ctx.lineTo(at, b);
    } else {
      ctx.moveTo(a, at);
      ctx.lineTo(b, at);
    }
  };
  ctx.strokeStyle = colors.axis;
  ctx.lineWidth = 1;
  ctx.beginPath();
  for (const t of axis.ticks) tick(Math.round(t.at) + 0.5, axis.tickLength);
  ctx.stroke();
  if (axis.minor.length > 0) {
    ctx.lineWidth = 0.7;
    ctx.beginPath();
    for (const at of axis.minor) tick(Math.round(at) + 0.5, axis.tickLength / 2);
    ctx.stroke();
  }
  for (const t of axis.ticks) if (t.label) text(ctx, t.label);
}

function marker(ctx: CanvasRenderingContext2D, s: SeriesScene, p: Point): void {
  if (s.marker === 'square') {
    ctx.fillRect(p.x - 2.5, p.y - 2.5, 5, 5);
    return;
  }
  ctx.beginPath();
  ctx.arc(p.x, p.y, POINT_RADIUS, 0, Math.PI * 2);
  ctx.fill();
}

function paintSeries(ctx: CanvasRenderingContext2D, s: SeriesScene): void {
  ctx.fillStyle = s.color;
  for (const r of s.rects) {
    if (r.color) ctx.fillStyle = r.color;
    ctx.fillRect(r.x, r.y, r.w, r.h);
  }
  if (s.areas.length > 0) {
    ctx.globalAlpha = AREA_OPACITY;
    for (const area of s.areas) {
      polyline(ctx, area);
      ctx.closePath();
      ctx.fill();
    }
    ctx.globalAlpha = 1;
  }
  if (s.runs.length > 0) {
    ctx.strokeStyle = s.color;
    ctx.lineWidth = s.lineWidth;
    ctx.lineJoin = 'round';
    ctx.lineCap = 'round';
    ctx.setLineDash(DASHES[s.lineStyle] ?? []);
    for (const run of s.runs) {
      if (run.length === 1) {
        const p = run[0] as Point;
        ctx.beginPath();
        ctx.arc(p.x, p.y, s.lineWidth / 2 + 0.5, 0, Math.PI * 2);
        ctx.fill();
        continue;
      }
      polyline(ctx, run);
      ctx.stroke();
    }
    ctx.setLineDash([]);
  }
  if (s.marker !== 'none' || s.kind === 'scatter') {
    for (const p of s.markers) marker(ctx, s, p);
  }
  if (s.trendline.length > 1) {
    ctx.save();
    ctx.globalAlpha = 0.8;
    ctx.strokeStyle = s.color;
    ctx.lineWidth = Math.max(1, Math.min(3, 0.8 * s.lineWidth));
    ctx.setLineDash([6, 4]);
    polyline(ctx, s.trendline);
    ctx.stroke();
    ctx.restore();
  }
}

function labels(ctx: CanvasRenderingContext2D, scene: Scene): void {
  const font = scene.labelFont;
  const all = [...scene.series.flatMap((s) => s.labels), ...scene.pieLabels];
  for (const label of all) {
    if (!label.visible || !label.text) continue;
    text(ctx, { text: label.text, x: label.x, y: label.y, anchor: 'middle', font }, label.inside ? '#ffffff' : font.color, label.inside ? true : font.bold);
  }
}

export function paintScene(ctx: CanvasRenderingContext2D, scene: Scene, colors: PaintColors = LIGHT_COLORS): void {
  const { width, height } = scene;
  ctx.clearRect(0, 0, width, height);
  const inset = scene.borderWidth / 2;
  roundedRect(ctx, { x: inset, y: inset, w: width - scene.borderWidth, h: height - scene.borderWidth }, scene.borderRadius);
  if (scene.background !== 'transparent') {
    ctx.fillStyle = scene.background;
    ctx.fill();
  }
  if (scene.borderWidth > 0) {
    ctx.strokeStyle = scene.borderColor;
    ctx.lineWidth = scene.borderWidth;
    ctx.stroke();
  }
  if (scene.title) {
    text(ctx, scene.title);
    if (scene.title.font.underline) {
      ctx.font = cssFont(scene.title.font);
      const w = ctx.measureText(scene.title.text).width;
      const x = scene.title.anchor === 'middle' ? scene.title.x - w / 2 : scene.title.anchor === 'end' ? scene.title.x - w : scene.title.x;
      ctx.fillRect(x, scene.title.y + scene.title.font.size * 0.55, w, Math.max(1, scene.title.font.size / 15));
    }
  }
  const plot = scene.plot;
  for (const axis of scene.axes) paintAxis(ctx, axis, plot, colors);
  if (scene.pie) {
    const { cx, cy, r, inner } = scene.pie;
    for (const slice of scene.pie.slices) {
      ctx.beginPath();
      ctx.moveTo(cx, cy);
      ctx.arc(cx, cy, r, slice.start - Math.PI / 2, slice.end - Math.PI / 2);
      ctx.closePath();
      ctx.fillStyle = slice.color;
      ctx.fill();
      if (scene.pie.slices.length > 1 && scene.background !== 'transparent') {
        ctx.strokeStyle = scene.background;
        ctx.lineWidth = 1;
        ctx.stroke();
      }
    }
    if (inner > 0) {
      ctx.save();
      ctx.beginPath();
      ctx.arc(cx, cy, inner, 0, Math.PI * 2);
      if (scene.background === 'transparent') {
        ctx.globalCompositeOperation = 'destination-out';
        ctx.fill();
      } else {
        ctx.fillStyle = scene.background;
        ctx.fill();
      }
      ctx.restore();
    }
  }
  if (scene.radar) {
    const { cx, cy } = scene.radar;
    ctx.strokeStyle = colors.grid;
    ctx.lineWidth = 1;
    const n = scene.radar.spokes.length;
    for (const ring of scene.radar.rings) {
      ctx.beginPath();
      for (let i = 0; i <= n; i++) {
        const a = ((i % n) / n) * Math.PI * 2;
        const x = cx + ring.r * Math.sin(a);
        const y = cy - ring.r * Math.cos(a);
        if (i === 0) ctx.moveTo(x, y);
        else ctx.lineTo(x, y);
      }
      ctx.stroke();
    }
    ctx.beginPath();
    for (const spoke of scene.radar.spokes) {
      ctx.moveTo(cx, cy);
      ctx.lineTo(spoke.to.x, spoke.to.y);
    }
    ctx.stroke();
    for (const ring of scene.radar.rings) text(ctx, ring.label);
    for (const spoke of scene.radar.spokes) text(ctx, spoke.label, colors.muted);
    for (const polygon of scene.radar.polygons) {
      if (polygon.points.length === 0) continue;
      polyline(ctx, polygon.points);
      ctx.closePath();
      ctx.globalAlpha = RADAR_OPACITY;
      ctx.fillStyle = polygon.color;
      ctx.fill();
      ctx.globalAlpha = 1;
      ctx.strokeStyle = polygon.color;
      ctx.lineWidth = 2;
      ctx.lineJoin = 'round';
      ctx.stroke();
    }
  }
  // Axis lines at the left and bottom of the plot.
  if (scene.axes.length > 0 && scene.type !== 'scatter') {
    ctx.strokeStyle = colors.axis;
    ctx.lineWidth = 1;
    ctx.beginPath();
    const left = Math.round(plot.x) + 0.5;
    const bottom = Math.round(plot.y + plot.h) + 0.5;
    const valueAxis = scene.axes[0] as AxisScene;
    const categoryLine = scene.type === 'bar' ? true : scene.categories.length > 0;
    if (scene.type === 'bar' ? categoryLine : valueAxis.showLine) {
      ctx.moveTo(left, plot.y);
      ctx.lineTo(left, plot.y + plot.h);
    }
    if (scene.type === 'bar' ? valueAxis.showLine : categoryLine) {
      ctx.moveTo(plot.x, bottom);
      ctx.lineTo(plot.x + plot.w, bottom);
    }
    if (scene.axes.some((a) => a.side === 'right')) {
      const right = Math.round(plot.x + plot.w) + 0.5;
      ctx.moveTo(right, plot.y);
      ctx.lineTo(right, plot.y + plot.h);
    }
    ctx.stroke();
  } else if (scene.type === 'scatter' && scene.axes.length > 0) {
    ctx.strokeStyle = colors.grid;
    ctx.lineWidth = 1;
    ctx.strokeRect(Math.round(plot.x) + 0.5, Math.round(plot.y) + 0.5, Math.round(plot.w), Math.round(plot.h));
  }
  for (const c of scene.categories) text(ctx, c);
  for (const s of scene.series) paintSeries(ctx, s);
  labels(ctx, scene);
  for (const title of scene.axisTitles) text(ctx, title);
  for (const entry of scene.legend) {
    if (entry.color) {
      ctx.fillStyle = entry.color;
      ctx.fillRect(entry.swatch.x, entry.swatch.y, entry.swatch.w, entry.swatch.h);
    }
    text(ctx, entry.text);
  }
  if (scene.message) {
    text(ctx, { text: scene.message, x: plot.x + plot.w / 2, y: plot.y + plot.h / 2, anchor: 'middle', font: { ...scene.labelFont, size: 11, color: colors.muted } });
  }
  if (scene.notice) {
    text(ctx, { text: scene.notice, x: width - 8, y: height - 8, anchor: 'end', font: { ...scene.labelFont, size: 9, color: colors.muted } });
  }
}

// Sizes the canvas store to the scene at the display scale (zoom) times the device pixel ratio
// (clamped to 1..2) and paints in scene pixels.
export function paintChartCanvas(canvas: HTMLCanvasElement, scene: Scene, ratio: number, colors?: PaintColors, scale = 1): void {
  const dpr = Math.min(2, Math.max(1, Number.isFinite(ratio) ? ratio : 1));
  const k = (Number.isFinite(scale) && scale > 0 ? scale : 1) * dpr;
  const w = Math.max(1, Math.round(scene.width * k));
  const h = Math.max(1, Math.round(scene.height * k));
  if (canvas.width !== w) canvas.width = w;
  if (canvas.height !== h) canvas.height = h;
  const ctx = canvas.getContext('2d');
  if (!ctx) return;
  ctx.setTransform(k, 0, 0, k, 0, 0);
  paintScene(ctx, scene, colors);
}
