// What a drag with an armed drawing tool draws: a box from corner to corner (Shift makes shapes
// and text frames square), or a line between the two points (Shift snaps it to 45° steps) with
// its ends inside its box. A press that travels less than 4 px draws nothing.
import type { Rect } from './geometry';

export const MIN_DRAG = 4;

export interface Drawn extends Rect {
  // A line's ends as percentages of its box.
  ends?: { startX: number; startY: number; endX: number; endY: number };
}

export function isLineKind(kind: string): boolean {
  return kind === 'line' || kind === 'arrow' || kind === 'connector';
}

// Snaps the end of a line to the nearest multiple of 45° around its start.
export function snapLine(sx: number, sy: number, ex: number, ey: number): [number, number] {
  const length = Math.hypot(ex - sx, ey - sy);
  const step = Math.PI / 4;
  const angle = Math.round(Math.atan2(ey - sy, ex - sx) / step) * step;
  const round = (v: number): number => Math.round(v * 1000) / 1000;
  return [round(sx + length * Math.cos(angle)), round(sy + length * Math.sin(angle))];
}

// The box of a line between two points and its ends inside it as percentages; a flat line still
// has a box of the least size, with the line through its middle.
export function lineBox(start: [number, number], end: [number, number], minSize: number): { box: Rect; ends: NonNullable<Drawn['ends']> } {
  let x = Math.min(start[0], end[0]);
  let y = Math.min(start[1], end[1]);
  let w = Math.abs(end[0] - start[0]);
  let h = Math.abs(end[1] - start[1]);
  if (w < minSize) {
    x -= (minSize - w) / 2;
    w = minSize;
  }
  if (h < minSize) {
    y -= (minSize - h) / 2;
    h = minSize;
  }
  const pct = (v: number, o: number, s: number): number => Math.round(((v - o) / s) * 10000) / 100;
  return { box: { x, y, w, h }, ends: { startX: pct(start[0], x, w), startY: pct(start[1], y, h), endX: pct(end[0], x, w), endY: pct(end[1], y, h) } };
}

export function drawnShape(kind: string, start: [number, number], end: [number, number], shift: boolean, minSize: number): Drawn | null {
  const [sx, sy] = start;
  let [ex, ey] = end;
  if (Math.hypot(ex - sx, ey - sy) < MIN_DRAG) return null;
  if (isLineKind(kind)) {
    if (shift) [ex, ey] = snapLine(sx, sy, ex, ey);
    const { box, ends } = lineBox([sx, sy], [ex, ey], minSize);
    return { ...box, ends };
  }
  let w = Math.abs(ex - sx);
  let h = Math.abs(ey - sy);
  if (shift) w = h = Math.max(w, h);
  w = Math.max(minSize, w);
  h = Math.max(minSize, h);
  return { x: ex < sx ? sx - w : sx, y: ey < sy ? sy - h : sy, w, h };
}
