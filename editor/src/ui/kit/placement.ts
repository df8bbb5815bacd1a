// Where a floating node goes: next to an anchor or at a point, kept `margin` pixels inside the
// window. Pure arithmetic, so the rules are testable without a page.

export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface Size {
  width: number;
  height: number;
}

export type Placement =
  | 'bottom-start'
  | 'bottom-end'
  | 'bottom'
  | 'top-start'
  | 'top-end'
  | 'top'
  | 'right-start'
  | 'right-end'
  | 'right'
  | 'left-start'
  | 'left-end'
  | 'left';

export interface Point {
  x: number;
  y: number;
}

// Along one axis: pinned to the margin when the node does not fit, else clamped inside.
function fit(position: number, size: number, viewport: number, margin: number): number {
  if (size + 2 * margin >= viewport) return margin;
  return Math.min(Math.max(position, margin), viewport - margin - size);
}

export function placeNextTo(anchor: Rect, node: Size, viewport: Size, placement: string = 'bottom-start', gap = 5, margin = 8, zoom = 1): Point {
  const [side = 'bottom', align = ''] = placement.split('-');
  let x: number;
  let y: number;
  if (side === 'top' || side === 'bottom') {
    y = side === 'bottom' ? anchor.top + anchor.height + gap : anchor.top - gap - node.height;
    x = align === 'start' ? anchor.left : align === 'end' ? anchor.left + anchor.width - node.width : anchor.left + (anchor.width - node.width) / 2;
  } else {
    x = side === 'right' ? anchor.left + anchor.width + gap : anchor.left - gap - node.width;
    y = align === 'start' ? anchor.top : align === 'end' ? anchor.top + anchor.height - node.height : anchor.top + (anchor.height - node.height) / 2;
  }
  const scale = zoom > 0 && Number.isFinite(zoom) ? zoom : 1;
  return { x: fit(x, node.width, viewport.width, margin) / scale, y: fit(y, node.height, viewport.height, margin) / scale };
}

export function placeAtPoint(point: Point, node: Size, viewport: Size, margin = 8, zoom = 1): Point {
  const scale = zoom > 0 && Number.isFinite(zoom) ? zoom : 1;
  return { x: fit(point.x, node.width, viewport.width, margin) / scale, y: fit(point.y, node.height, viewport.height, margin) / scale };
}

// Colour menus: under the anchor, left edges aligned, flipped above when the bottom would overflow.
export function placeBelowOrAbove(anchor: Rect, node: Size, viewport: Size, gap = 4, margin = 8): Point {
  const x = fit(anchor.left, node.width, viewport.width, margin);
  let y = anchor.top + anchor.height + gap;
  if (y + node.height > viewport.height - margin) y = anchor.top - gap - node.height;
  return { x, y: fit(y, node.height, viewport.height, margin) };
}
