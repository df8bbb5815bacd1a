// Pie, doughnut and radar charts.
import { adoptFrame, baseScene, labelText } from './axis-scene';
import { frameLayout, type LegendItem } from './frame';
import { seriesLegend } from './category-scene';
import { axisBounds, formatNumber, numericBounds, tickValues } from './scale';
import { cutText } from './text-width';
import type { ChartSpec, Point, RadarScene, Scene } from './types';

const TURN = Math.PI * 2;

// Angles run clockwise from 12 o'clock.
export function polar(cx: number, cy: number, r: number, angle: number): Point {
  return { x: cx + r * Math.sin(angle), y: cy - r * Math.cos(angle) };
}

export function pieScene(spec: ChartSpec, width: number, height: number): Scene {
  const scene = baseScene(spec, width, height);
  const first = spec.series[0];
  const colors = first?.pointColors ?? spec.palette;
  const n = Math.max(spec.categories.length, first?.values.length ?? 0);
  const legend: LegendItem[] = [];
  for (let i = 0; i < n; i++) legend.push({ text: spec.categories[i] ?? `Category ${i + 1}`, color: colors[i % colors.length] ?? '#13875a' });
  const frame = frameLayout({ spec, width, height, legend, left: 14, right: 14, bottom: 14, axisTitles: { x: false, y: false, secondary: false } });
  adoptFrame(scene, frame);
  const plot = frame.plot;
  const doughnut = spec.type === 'doughnut';
  const values = (first?.values ?? []).map((v) => (typeof v === 'number' && v > 0 ? v : 0));
  const total = values.reduce((a, b) => a + b, 0);
  if (!(total > 0)) {
    scene.message = doughnut ? 'No positive values' : 'No numeric data for chart.';
    return scene;
  }
  const cx = plot.x + plot.w / 2;
  const cy = plot.y + plot.h / 2;
  const r = Math.max(25, Math.min(0.42 * plot.w, 0.42 * plot.h));
  const inner = doughnut ? r * 0.52 : 0;
  scene.pie = { cx, cy, r, inner, slices: [] };
  let angle = 0;
  const labelRadius = doughnut ? r * 0.76 : r * 0.64;
  values.forEach((v, i) => {
    if (v <= 0) return;
    const span = (v / total) * TURN;
    scene.pie?.slices.push({ start: angle, end: angle + span, color: colors[i % colors.length] ?? '#13875a', value: v, point: i });
    const text = labelText(spec, v, spec.categories[i] ?? String(i + 1), v / total);
    if (text) {
      const p = polar(cx, cy, labelRadius, angle + span / 2);
      scene.pieLabels.push({ text, x: p.x, y: p.y, inside: true, visible: true, series: 0, point: i });
    }
    angle += span;
  });
  return scene;
}

export function radarScene(spec: ChartSpec, width: number, height: number): Scene {
  const scene = baseScene(spec, width, height);
  const frame = frameLayout({ spec, width, height, legend: seriesLegend(spec), left: 18, right: 18, bottom: 24, axisTitles: { x: false, y: false, secondary: false } });
  adoptFrame(scene, frame);
  const n = Math.max(spec.categories.length, ...spec.series.map((s) => s.values.length));
  if (n < 3 || spec.series.length === 0) {
    scene.message = 'Radar charts require at least three categories.';
    return scene;
  }
  const plot = frame.plot;
  function* all(): Generator<number | null> {
    for (const s of spec.series) yield* s.values;
  }
  const bounds = axisBounds(numericBounds(all(), true), spec.y);
  const span = bounds.max - bounds.min || 1;
  const cx = plot.x + plot.w / 2;
  const cy = plot.y + plot.h / 2 + 4;
  // Room for the spoke labels beyond the rim.
  const r = Math.max(30, Math.min(0.34 * plot.w, 0.38 * plot.h));
  const ticks = tickValues(bounds, spec.y.major, null).major.filter((v) => v > bounds.min).slice(0, 12);
  const ringValues = ticks.length > 0 ? ticks : [0.25, 0.5, 0.75, 1].map((f) => bounds.min + f * span);
  const radar: RadarScene = {
    cx,
    cy,
    r,
    rings: ringValues.map((v) => {
      const rr = ((v - bounds.min) / span) * r;
      return { r: rr, label: { text: formatNumber(v, spec.locale), x: cx + 3, y: cy - rr, anchor: 'start' as const, font: spec.axisLabelFont } };
    }),
    spokes: [],
    polygons: [],
  };
  // Ring labels sit on the 12 o'clock spoke; close rings label every few so they stay legible.
  const spacing = r / Math.max(1, radar.rings.length);
  const every = Math.max(1, Math.ceil((spec.axisLabelFont.size * 1.5) / Math.max(1, spacing)));
  radar.rings.forEach((ring, i) => {
    ring.label.visible = (radar.rings.length - 1 - i) % every === 0;
  });
  for (let i = 0; i < n; i++) {
    const angle = (i / n) * TURN;
    const to = polar(cx, cy, r, angle);
    const at = polar(cx, cy, r + 14, angle);
    const s = Math.sin(angle);
    radar.spokes.push({ to, label: { text: cutText(spec.categories[i] ?? String(i + 1), 12), x: at.x, y: at.y, anchor: Math.abs(s) < 0.2 ? 'middle' : s > 0 ? 'start' : 'end', font: spec.axisLabelFont } });
  }
  spec.series.forEach((s, si) => {
    const points: Point[] = [];
    for (let i = 0; i < n; i++) {
      const v = s.values[i];
      // A gap has no point; the outline joins its neighbours.
      if (typeof v !== 'number') continue;
      const p = polar(cx, cy, Math.max(0, Math.min(1, (v - bounds.min) / span)) * r, (i / n) * TURN);
      points.push(p);
      const text = labelText(spec, v, spec.categories[i] ?? String(i + 1), null);
      if (text) scene.pieLabels.push({ text, x: p.x, y: p.y - 8, inside: false, visible: true, series: si, point: i });
    }
    radar.polygons.push({ color: s.color, points, lineWidth: Math.max(1, Math.min(6, s.lineWidth)) });
  });
  scene.radar = radar;
  return scene;
}
