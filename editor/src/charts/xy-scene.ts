// Scatter charts (two value axes, no forced zero) and combo charts (columns and lines over
// categories with an optional secondary axis on the right).
import { adoptFrame, axisScene, baseScene, emptySeries, labelText, valueGutter } from './axis-scene';
import { axisTitles, categoryCount, pointRuns, seriesLegend } from './category-scene';
import { frameLayout } from './frame';
import { axisBounds, numericBounds, valueMapper } from './scale';
import { cutText } from './text-width';
import { trendlinePoints } from './trendline';
import type { ChartSpec, Scene } from './types';

function finite(v: number | null | undefined): v is number {
  return typeof v === 'number' && Number.isFinite(v);
}

export function scatterScene(spec: ChartSpec, width: number, height: number): Scene {
  const scene = baseScene(spec, width, height);
  // x values: the series' own, else the categories read as numbers (else their position).
  const xsOf = (i: number): (number | null)[] => {
    const s = spec.series[i];
    if (s?.xValues) return s.xValues;
    return (s?.values ?? []).map((_, k) => {
      const n = Number(spec.categories[k]);
      return spec.categories[k] !== undefined && spec.categories[k] !== '' && Number.isFinite(n) ? n : k + 1;
    });
  };
  const usable = spec.series.map((s, i) => {
    const xs = xsOf(i);
    return s.values.some((y, k) => finite(y) && finite(xs[k]));
  });
  const shown = spec.series.filter((_, i) => usable[i]);
  function* xsAll(): Generator<number | null> {
    for (let i = 0; i < spec.series.length; i++) if (usable[i]) yield* xsOf(i).filter((x, k) => finite(spec.series[i]?.values[k]) && finite(x));
  }
  function* ysAll(): Generator<number | null> {
    for (let i = 0; i < spec.series.length; i++) {
      if (!usable[i]) continue;
      const xs = xsOf(i);
      yield* (spec.series[i]?.values ?? []).filter((y, k) => finite(y) && finite(xs[k]));
    }
  }
  const xb = axisBounds(numericBounds(xsAll(), false), spec.x);
  const yb = axisBounds(numericBounds(ysAll(), false), spec.y);
  const gutter = valueGutter(spec, yb, spec.y, 52, 120);
  const frame = frameLayout({
    spec,
    width,
    height,
    legend: shown.map((s) => ({ text: s.name, color: s.color })),
    left: gutter,
    right: 20,
    bottom: 46,
    axisTitles: { x: spec.xAxisTitle.trim() !== '', y: spec.yAxisTitle.trim() !== '', secondary: false },
  });
  const plot = frame.plot;
  adoptFrame(scene, frame);
  scene.axisTitles = axisTitles(spec, frame, height, gutter);
  if (shown.length === 0) {
    scene.message = 'No valid X/Y data.';
    return scene;
  }
  scene.axes.push(axisScene(spec, 'bottom', xb, spec.x, plot, { grid: spec.showGridlines, showLine: false, hidden: !spec.showXAxis }));
  scene.axes.push(axisScene(spec, 'left', yb, spec.y, plot, { grid: spec.showGridlines, showLine: false, hidden: !spec.showYAxis }));
  const mx = valueMapper(xb, plot.x, plot.x + plot.w);
  const my = valueMapper(yb, plot.y + plot.h, plot.y);
  spec.series.forEach((s, si) => {
    if (!usable[si]) return;
    const item = emptySeries(spec, si, 'scatter');
    const xs = xsOf(si);
    s.values.forEach((y, k) => {
      const x = xs[k];
      if (!finite(x) || !finite(y)) return;
      item.markers.push({ x: mx(x), y: my(y) });
      item.pointIndex.push(k);
      const text = labelText(spec, y, spec.labelMode === 'category' ? String(x) : spec.categories[k] ?? '', null);
      if (text) item.labels.push({ text, x: mx(x), y: my(y) - 9, inside: false, visible: true, series: si, point: k });
    });
    if (s.trendline !== 'none') item.trendline = trendlinePoints(xs, s.values, s.trendline, spec.trendlineOrder, spec.trendlinePeriod).map((p) => ({ x: mx(p.x), y: my(p.y) }));
    scene.series.push(item);
  });
  return scene;
}

export function comboScene(spec: ChartSpec, width: number, height: number): Scene {
  const scene = baseScene(spec, width, height);
  const n = Math.max(1, categoryCount(spec));
  const series = spec.series.map((s, i) => ({ s, i })).filter(({ s }) => s.values.some(finite));
  const onSecondary = series.filter(({ s }) => s.secondary);
  const onPrimary = series.filter(({ s }) => !s.secondary);
  const valuesOf = (list: typeof series): (number | null)[] => list.flatMap(({ s }) => s.values);
  const primaryValues = onPrimary.length > 0 ? valuesOf(onPrimary) : valuesOf(onSecondary);
  const pb = axisBounds(numericBounds(primaryValues, true), spec.y);
  const hasSecondary = onSecondary.length > 0;
  const sb = hasSecondary ? axisBounds(numericBounds(valuesOf(onSecondary), true), spec.secondary) : pb;
  const gutter = valueGutter(spec, pb, spec.y, 52, 120);
  const secondaryGutter = hasSecondary ? valueGutter(spec, sb, spec.secondary, 48, 120) : 0;
  const frame = frameLayout({
    spec,
    width,
    height,
    legend: seriesLegend(spec),
    left: gutter,
    right: 20 + secondaryGutter,
    bottom: 44,
    axisTitles: { x: spec.xAxisTitle.trim() !== '', y: spec.yAxisTitle.trim() !== '', secondary: hasSecondary && spec.secondaryYAxisTitle.trim() !== '' },
  });
  const plot = frame.plot;
  adoptFrame(scene, frame);
  scene.axisTitles = axisTitles(spec, frame, height, gutter, secondaryGutter - 20, hasSecondary);
  if (series.length === 0) {
    scene.message = 'No numeric data for chart.';
    return scene;
  }
  scene.axes.push(axisScene(spec, 'left', pb, spec.y, plot, { grid: spec.showGridlines, hidden: !spec.showYAxis }));
  if (hasSecondary) scene.axes.push(axisScene(spec, 'right', sb, spec.secondary, plot, { grid: false, hidden: !spec.showYAxis }));
  const band = plot.w / n;
  const centre = (i: number): number => plot.x + (i + 0.5) * band;
  const every = Math.max(1, Math.ceil(n / 8));
  if (spec.showXAxis) {
    for (let i = 0; i < n; i += every) scene.categories.push({ text: cutText(spec.categories[i] ?? String(i + 1), 10), x: centre(i), y: plot.y + plot.h + 15, anchor: 'middle', font: spec.axisLabelFont });
  }
  const columns = series.filter(({ s }) => s.kind === 'column');
  const slot = Math.min(28, (band * 0.68) / Math.max(1, columns.length));
  series.forEach(({ s, i }) => {
    const bounds = s.secondary ? sb : pb;
    const map = valueMapper(bounds, plot.y + plot.h, plot.y);
    const zero = map(Math.min(Math.max(0, bounds.min), bounds.max));
    const category = (k: number): string => spec.categories[k] ?? String(k + 1);
    if (s.kind === 'column') {
      const item = emptySeries(spec, i, 'column');
      const c = columns.findIndex((entry) => entry.i === i);
      const w = Math.max(2, slot - 2);
      s.values.forEach((v, k) => {
        if (!finite(v)) return;
        const x = centre(k) - (slot * columns.length) / 2 + c * slot + (slot - w) / 2;
        const y = map(Math.max(bounds.min, Math.min(bounds.max, v)));
        item.rects.push({ x, y: Math.min(y, zero), w, h: Math.abs(zero - y), point: k });
        const text = labelText(spec, v, category(k), null);
        if (text) item.labels.push({ text, x: x + w / 2, y: v >= 0 ? Math.min(y, zero) - 7 : Math.max(y, zero) + 11, inside: false, visible: true, series: i, point: k });
      });
      scene.series.push(item);
      return;
    }
    const item = emptySeries(spec, i, 'line');
    const { runs, kept } = pointRuns(s.values, centre, map, n > plot.w);
    item.runs = runs;
    for (const k of kept) {
      const v = s.values[k] as number;
      if (n <= plot.w / 4) {
        item.markers.push({ x: centre(k), y: map(v) });
        item.pointIndex.push(k);
      }
      const text = labelText(spec, v, category(k), null);
      if (text) item.labels.push({ text, x: centre(k), y: map(v) - 9, inside: false, visible: true, series: i, point: k });
    }
    if (s.trendline !== 'none') {
      item.trendline = trendlinePoints(s.values.map((_, k) => k), s.values, s.trendline, spec.trendlineOrder, spec.trendlinePeriod).map((p) => ({ x: plot.x + (p.x + 0.5) * band, y: map(p.y) }));
    }
    scene.series.push(item);
  });
  return scene;
}
