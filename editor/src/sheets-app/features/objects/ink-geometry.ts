// The geometry of ink strokes: collecting points, the saved box around a stroke, and whether a
// press falls on a saved stroke (the eraser).
import { toLocal, type Box } from './geometry';

export const MAX_INK_POINTS = 2048;
export const MARKER_SCALE = 4;
export const MARKER_OPACITY = 0.32;

export type Point = [number, number];

// Adds a point at least 1 px from the last; at the cap every second point is dropped.
export function addInkPoint(points: Point[], point: Point): Point[] {
  const last = points[points.length - 1];
  if (last && Math.hypot(point[0] - last[0], point[1] - last[1]) < 1) return points;
  points.push(point);
  if (points.length >= MAX_INK_POINTS) return points.filter((_, i) => i % 2 === 0);
  return points;
}

// The saved box of a stroke: its bounds plus half the line width plus 2 on every side, at least
// 20 × 20 (grown about its centre).
export function inkBox(points: readonly Point[], lineWidth: number): { x: number; y: number; w: number; h: number } | null {
  if (points.length === 0) return null;
  const xs = points.map((p) => p[0]);
  const ys = points.map((p) => p[1]);
  const pad = lineWidth / 2 + 2;
  let x = Math.min(...xs) - pad;
  let y = Math.min(...ys) - pad;
  let w = Math.max(...xs) + pad - x;
  let h = Math.max(...ys) + pad - y;
  if (w < 20) {
    x -= (20 - w) / 2;
    w = 20;
  }
  if (h < 20) {
    y -= (20 - h) / 2;
    h = 20;
  }
  return { x, y, w, h };
}

// The scale the stroke's picture is drawn at: sharp on dense screens, bounded for long strokes.
export function inkScale(w: number, h: number): number {
  return Math.min(2, 2500 / Math.max(w, h, 1));
}

function segmentDistance(px: number, py: number, a: Point, b: Point): number {
  const dx = b[0] - a[0];
  const dy = b[1] - a[1];
  const length = dx * dx + dy * dy;
  const t = length === 0 ? 0 : Math.max(0, Math.min(1, ((px - a[0]) * dx + (py - a[1]) * dy) / length));
  return Math.hypot(px - (a[0] + t * dx), py - (a[1] + t * dy));
}

// Whether a press at (px, py) (layer pixels) passes within 5 + half the stroke's width (zoomed)
// of a stroke saved in `box` with points as fractions of the box.
export function strokeHit(box: Box, stroke: { width: number; points: readonly Point[] }, px: number, py: number, zoom: number): boolean {
  const [lx, ly] = toLocal(box, px, py);
  const reach = 5 + (stroke.width * zoom) / 2;
  const pts = stroke.points.map((p): Point => [p[0] * box.w, p[1] * box.h]);
  if (pts.length === 1) return Math.hypot(lx - (pts[0]?.[0] ?? 0), ly - (pts[0]?.[1] ?? 0)) <= reach;
  for (let i = 1; i < pts.length; i++) if (segmentDistance(lx, ly, pts[i - 1] as Point, pts[i] as Point) <= reach) return true;
  return false;
}

// A stored stroke's points, checked: pairs of finite fractions.
export function strokePoints(raw: unknown): Point[] {
  if (!Array.isArray(raw)) return [];
  return raw
    .slice(0, MAX_INK_POINTS)
    .filter((p): p is [number, number] => Array.isArray(p) && p.length >= 2 && Number.isFinite(p[0]) && Number.isFinite(p[1]))
    .map((p): Point => [Math.max(0, Math.min(1, p[0])), Math.max(0, Math.min(1, p[1]))]);
}
