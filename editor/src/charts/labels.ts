// Data labels placed without overlap: each label tries a few positions near its point and
// keeps the first that stays in the allowed area and clear of every placed label and marker;
// a label with no such place is hidden (its data stays drawn). Placed boxes live in a grid of
// buckets, so each test looks only at its neighbours — dense charts stay linear.
import { labelWidth } from './text-width';
import type { DataLabel, Rect, Scene } from './types';

const MARKER_BOX = 6.8;

interface Box {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

export class SpatialIndex {
  readonly #cell: number;
  readonly #buckets = new Map<number, Box[]>();

  constructor(cell: number) {
    this.#cell = Math.max(4, cell);
  }

  #key(cx: number, cy: number): number {
    // Buckets of a chart are few thousand at most; a flat key keeps lookups cheap.
    return (cy + 4096) * 8192 + (cx + 4096);
  }

  #span(box: Box): [number, number, number, number] {
    const c = this.#cell;
    return [Math.floor(box.x0 / c), Math.floor(box.y0 / c), Math.floor(box.x1 / c), Math.floor(box.y1 / c)];
  }

  add(box: Box): void {
    const [a, b, c, d] = this.#span(box);
    for (let y = b; y <= d; y++) {
      for (let x = a; x <= c; x++) {
        const key = this.#key(x, y);
        const list = this.#buckets.get(key);
        if (list) list.push(box);
        else this.#buckets.set(key, [box]);
      }
    }
  }

  // Whether any stored box comes closer than `gap` to this one.
  hits(box: Box, gap: number): boolean {
    const grown = { x0: box.x0 - gap, y0: box.y0 - gap, x1: box.x1 + gap, y1: box.y1 + gap };
    const [a, b, c, d] = this.#span(grown);
    for (let y = b; y <= d; y++) {
      for (let x = a; x <= c; x++) {
        const list = this.#buckets.get(this.#key(x, y));
        if (!list) continue;
        for (const o of list) {
          if (o.x0 < grown.x1 && o.x1 > grown.x0 && o.y0 < grown.y1 && o.y1 > grown.y0) return true;
        }
      }
    }
    return false;
  }
}

function inside(box: Box, area: Box): boolean {
  return box.x0 >= area.x0 && box.y0 >= area.y0 && box.x1 <= area.x1 && box.y1 <= area.y1;
}

export interface LabelOptions {
  fontSize?: number;
}

// Applies the point-label overrides: an override replaces a label's text, and a line, area or
// scatter point without a label gets one 9 px above it.
export function applyPointLabelOverrides(scene: Scene, overrides: Record<string, string>): void {
  if (Object.keys(overrides).length === 0) return;
  for (const s of scene.series) {
    const have = new Set<number>();
    for (const label of s.labels) {
      have.add(label.point);
      const text = overrides[`${s.index}:${label.point}`];
      if (text !== undefined) label.text = text;
    }
    if (s.kind === 'line' || s.kind === 'area' || s.kind === 'scatter') {
      s.pointIndex?.forEach((point, i) => {
        const text = overrides[`${s.index}:${point}`];
        const p = s.markers[i];
        if (text === undefined || have.has(point) || !p) return;
        s.labels.push({ text, x: p.x, y: p.y - 9, inside: false, visible: true, series: s.index, point });
      });
    }
  }
  if (scene.pie) {
    for (const label of scene.pieLabels) {
      const text = overrides[`0:${label.point}`];
      if (text !== undefined) label.text = text;
    }
  }
}

export function layoutChartDataLabels(scene: Scene, options: LabelOptions = {}): void {
  const size = Math.min(32, Math.max(7, options.fontSize ?? scene.labelFont.size ?? 9));
  const height = 1.15 * size;
  const gap = Math.max(2, 0.24 * size);
  const step = Math.max(12, size + 5);
  const plot: Rect = scene.plot;
  const area: Box = { x0: plot.x + 2, y0: plot.y + 2 - scene.labelRoomTop, x1: plot.x + plot.w - 2, y1: plot.y + plot.h - 2 };
  const index = new SpatialIndex(Math.max(step, 24));
  for (const s of scene.series) {
    if (s.kind !== 'line' && s.kind !== 'area' && s.kind !== 'scatter') continue;
    if (s.labels.length === 0) continue;
    for (const p of s.markers) index.add({ x0: p.x - MARKER_BOX / 2, y0: p.y - MARKER_BOX / 2, x1: p.x + MARKER_BOX / 2, y1: p.y + MARKER_BOX / 2 });
  }
  const boxAt = (label: DataLabel, x: number, y: number): Box => {
    const w = labelWidth(label.text, size);
    return { x0: x - w / 2, y0: y - height / 2, x1: x + w / 2, y1: y + height / 2 };
  };
  const place = (label: DataLabel, candidates: [number, number][]): void => {
    for (const [dx, dy] of candidates) {
      const box = boxAt(label, label.x + dx, label.y + dy);
      if (!inside(box, area) || index.hits(box, gap)) continue;
      label.x += dx;
      label.y += dy;
      label.visible = true;
      index.add(box);
      return;
    }
    label.visible = false;
  };
  // Round-robin over the series, so the first series does not take every good place.
  const queues = scene.series.filter((s) => s.labels.length > 0);
  const longest = Math.max(0, ...queues.map((s) => s.labels.length));
  for (let i = 0; i < longest; i++) {
    for (const s of queues) {
      const label = s.labels[i];
      if (!label || !label.text) {
        if (label) label.visible = false;
        continue;
      }
      if (label.inside) place(label, [[0, 0]]);
      // A column's label moves only up: beside it, it would sit on the neighbouring column.
      else if (s.kind === 'column') place(label, [[0, 0], [0, -0.75 * size], [0, -step]]);
      else if (s.kind === 'bar') place(label, [[0, 0], [-step, 0], [step, 0], [0, -step], [0, step]]);
      else {
        place(label, [
          [0, 0],
          [0, -0.75 * size],
          [0, -step],
          [0, step],
          [-step, 0],
          [step, 0],
          [-step, -step],
          [step, -step],
        ]);
      }
    }
  }
  for (const label of scene.pieLabels) {
    if (!label.text) {
      label.visible = false;
      continue;
    }
    const box = boxAt(label, label.x, label.y);
    label.visible = !index.hits(box, gap);
    if (label.visible) index.add(box);
  }
}
