// The grid scrolls by whole rows and columns: wheel deltas are gathered into steps, and each step
// moves the scroll position to the next or previous cell boundary.
import type { Axis } from './axis';

export const ROW_WHEEL_STEP = 18;
export const COL_WHEEL_STEP = 24;
// A single wheel event this large is one step at once.
const BIG_DELTA = 60;

// Wheel deltas in pixels (line mode x 20, page mode x 400); Shift turns vertical into horizontal.
export function wheelPixels(event: { deltaX: number; deltaY: number; deltaMode: number; shiftKey: boolean }): { x: number; y: number } {
  const scale = event.deltaMode === 1 ? 20 : event.deltaMode === 2 ? 400 : 1;
  let x = event.deltaX * scale;
  let y = event.deltaY * scale;
  if (event.shiftKey && x === 0) {
    x = y;
    y = 0;
  }
  return { x, y };
}

// Signed steps to take for one delta, and the remainder to keep.
export function wheelSteps(accumulated: number, delta: number, threshold: number): { steps: number; rest: number } {
  if (delta === 0) return { steps: 0, rest: accumulated };
  if (Math.abs(delta) >= BIG_DELTA) return { steps: Math.sign(delta), rest: 0 };
  // A change of direction starts over.
  let rest = accumulated !== 0 && Math.sign(accumulated) !== Math.sign(delta) ? delta : accumulated + delta;
  let steps = 0;
  while (Math.abs(rest) >= threshold) {
    steps += Math.sign(rest);
    rest -= Math.sign(rest) * threshold;
  }
  return { steps, rest };
}

// The scroll position (zoomed pixels of the scrolling pane) one visible line forward or back;
// boundaries within half a pixel count as reached; never before the first unfrozen line.
export function stepPosition(lines: Axis, frozen: number, zoom: number, scroll: number, direction: number): number {
  const base = lines.offset(frozen);
  const pos = base + scroll / zoom;
  const eps = 0.5 / zoom;
  let target: number;
  if (direction > 0) {
    target = lines.offset(lines.indexAt(pos + eps) + 1);
  } else {
    const index = lines.indexAt(Math.max(base, pos - eps));
    target = lines.offset(index);
    if (target >= pos - eps) target = lines.offset(lines.previousVisible(index));
  }
  return Math.max(0, Math.round((Math.max(base, target) - base) * zoom * 100) / 100);
}
