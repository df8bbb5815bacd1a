// Object geometry in sheet pixels: boxes rotated about their centres, hit tests, the bounds of
// a selection, resizing and rotating about a fixed point, and picture crop insets.

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

// A box and its rotation in degrees, clockwise, about the box's centre.
export interface Box extends Rect {
  rotation: number;
}

export const MIN_SIZE = 20;
export const ROTATION_SNAP = 15;

const RAD = Math.PI / 180;

export function normalizeDegrees(degrees: number): number {
  if (!Number.isFinite(degrees)) return 0;
  const d = ((degrees % 360) + 360) % 360;
  // Keep stored values tidy: 359.9999999 is 0.
  return Math.abs(d - 360) < 1e-9 ? 0 : Math.round(d * 1000) / 1000;
}

function rotate(x: number, y: number, degrees: number): [number, number] {
  const c = Math.cos(degrees * RAD);
  const s = Math.sin(degrees * RAD);
  return [x * c - y * s, x * s + y * c];
}

export function centre(box: Rect): [number, number] {
  return [box.x + box.w / 2, box.y + box.h / 2];
}

// A sheet point in the box's own unrotated frame, measured from its top-left corner.
export function toLocal(box: Box, px: number, py: number): [number, number] {
  const [cx, cy] = centre(box);
  const [lx, ly] = rotate(px - cx, py - cy, -box.rotation);
  return [lx + box.w / 2, ly + box.h / 2];
}

// Whether a sheet point falls on the box, or within `slop` of it.
export function hitBox(box: Box, px: number, py: number, slop = 0): boolean {
  const [lx, ly] = toLocal(box, px, py);
  return lx >= -slop && ly >= -slop && lx <= box.w + slop && ly <= box.h + slop;
}

export function corners(box: Box): [number, number][] {
  const [cx, cy] = centre(box);
  return [
    [-box.w / 2, -box.h / 2],
    [box.w / 2, -box.h / 2],
    [box.w / 2, box.h / 2],
    [-box.w / 2, box.h / 2],
  ].map(([x, y]) => {
    const [rx, ry] = rotate(x ?? 0, y ?? 0, box.rotation);
    return [cx + rx, cy + ry];
  });
}

// The axis-aligned rectangle around every box as drawn (rotation included), or null.
export function bounds(boxes: readonly Box[]): Rect | null {
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (const box of boxes) {
    for (const [x, y] of corners(box)) {
      minX = Math.min(minX, x);
      minY = Math.min(minY, y);
      maxX = Math.max(maxX, x);
      maxY = Math.max(maxY, y);
    }
  }
  return minX === Infinity ? null : { x: minX, y: minY, w: maxX - minX, h: maxY - minY };
}

// The angle of a pointer around a centre: 0 straight above it, growing clockwise.
export function angleAround(cx: number, cy: number, px: number, py: number): number {
  return normalizeDegrees(Math.atan2(px - cx, cy - py) / RAD);
}

// Shift snaps rotation to whole steps of 15°.
export function snapRotation(degrees: number, snap: boolean): number {
  return normalizeDegrees(snap ? Math.round(degrees / ROTATION_SNAP) * ROTATION_SNAP : Math.round(degrees * 10) / 10);
}

// The box after a new local rectangle (in the old box's unrotated frame) replaces it, keeping
// the rotation: what stays fixed in the local frame stays fixed on the sheet.
export function placeLocal(box: Box, local: Rect): Box {
  const [cx, cy] = centre(box);
  const [dx, dy] = rotate(local.x + local.w / 2 - box.w / 2, local.y + local.h / 2 - box.h / 2, box.rotation);
  return { x: cx + dx - local.w / 2, y: cy + dy - local.h / 2, w: local.w, h: local.h, rotation: box.rotation };
}

export type Corner = 'nw' | 'ne' | 'se' | 'sw';

// Dragging a corner handle by (dx, dy) sheet pixels: the opposite corner stays; `keepRatio`
// keeps the proportions (the larger change wins); at least MIN_SIZE each way.
export function resizeFromCorner(box: Box, corner: Corner, dx: number, dy: number, keepRatio: boolean): Box {
  const [ldx, ldy] = rotate(dx, dy, -box.rotation);
  const west = corner === 'nw' || corner === 'sw';
  const north = corner === 'nw' || corner === 'ne';
  let w = Math.max(MIN_SIZE, box.w + (west ? -ldx : ldx));
  let h = Math.max(MIN_SIZE, box.h + (north ? -ldy : ldy));
  if (keepRatio && box.w > 0 && box.h > 0) {
    const scale = Math.max(w / box.w, h / box.h);
    w = Math.max(MIN_SIZE, box.w * scale);
    h = Math.max(MIN_SIZE, box.h * scale);
  }
  return placeLocal(box, { x: west ? box.w - w : 0, y: north ? box.h - h : 0, w, h });
}

// A box carried along when a selection's frame changes from `from` to `to`: its centre keeps its
// relative place and its size scales, at least MIN_SIZE.
export function scaleWithin(box: Box, from: Rect, to: Rect): Box {
  const sx = from.w > 0 ? to.w / from.w : 1;
  const sy = from.h > 0 ? to.h / from.h : 1;
  const [cx, cy] = centre(box);
  const nx = to.x + (cx - from.x) * sx;
  const ny = to.y + (cy - from.y) * sy;
  const w = Math.max(MIN_SIZE, box.w * sx);
  const h = Math.max(MIN_SIZE, box.h * sy);
  return { x: nx - w / 2, y: ny - h / 2, w, h, rotation: box.rotation };
}

// A box turned by `degrees` about a point (a selection of several turns about its frame's centre).
export function rotateAbout(box: Box, px: number, py: number, degrees: number): Box {
  const [cx, cy] = centre(box);
  const [rx, ry] = rotate(cx - px, cy - py, degrees);
  return { ...box, x: px + rx - box.w / 2, y: py + ry - box.h / 2, rotation: normalizeDegrees(box.rotation + degrees) };
}

// Crop insets, percentages of the whole picture cut from each side.
export interface Crop {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

// What is left of a picture is at least this share of it on each axis.
const MIN_KEPT = 5;

function inset(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? Math.max(0, Math.min(100 - MIN_KEPT, value)) : 0;
}

export function normalizeCrop(raw: unknown): Crop {
  const r = (raw && typeof raw === 'object' ? raw : {}) as Record<string, unknown>;
  const crop = { left: inset(r['left']), top: inset(r['top']), right: inset(r['right']), bottom: inset(r['bottom']) };
  // Opposite sides never meet: the later side gives way.
  crop.right = Math.min(crop.right, 100 - MIN_KEPT - crop.left);
  crop.bottom = Math.min(crop.bottom, 100 - MIN_KEPT - crop.top);
  return crop;
}

export function isCropped(crop: Crop): boolean {
  return crop.left > 0 || crop.top > 0 || crop.right > 0 || crop.bottom > 0;
}

// Where the whole picture lies relative to the visible (cropped) box of size w × h.
export function pictureRect(w: number, h: number, crop: Crop): Rect {
  const keptX = (100 - crop.left - crop.right) / 100;
  const keptY = (100 - crop.top - crop.bottom) / 100;
  const fullW = w / keptX;
  const fullH = h / keptY;
  return { x: (-crop.left / 100) * fullW, y: (-crop.top / 100) * fullH, w: fullW, h: fullH };
}

export type CropEdge = 'left' | 'top' | 'right' | 'bottom';

// Dragging a crop edge by `delta` local pixels (positive = rightwards or downwards): the picture
// keeps its scale and place, the visible box and that side's inset change together.
export function cropEdge(box: Box, crop: Crop, edge: CropEdge, delta: number): { box: Box; crop: Crop } {
  const full = pictureRect(box.w, box.h, crop);
  const horizontal = edge === 'left' || edge === 'right';
  const span = horizontal ? full.w : full.h;
  if (span <= 0) return { box, crop };
  const next = { ...crop };
  const grows = edge === 'left' || edge === 'top' ? -delta : delta;
  // A crop edge moving outwards uncrops; it stops at the picture's edge.
  next[edge] = crop[edge] - (grows / span) * 100;
  const fixed = normalizeCrop(next);
  // Recompute from the clamped inset so that the box and the crop always agree.
  const kept = horizontal ? (100 - fixed.left - fixed.right) / 100 : (100 - fixed.top - fixed.bottom) / 100;
  const size = kept * span;
  const local: Rect = horizontal
    ? { x: full.x + (fixed.left / 100) * full.w, y: 0, w: size, h: box.h }
    : { x: 0, y: full.y + (fixed.top / 100) * full.h, w: box.w, h: size };
  return { box: placeLocal(box, local), crop: fixed };
}
