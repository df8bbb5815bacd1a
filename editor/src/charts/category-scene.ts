// Column, bar, line and area charts: equal bands per category, one value axis including zero,
// clustered or stacked values, gaps left open.
import { adoptFrame, axisScene, baseScene, emptySeries, labelText, valueGutter } from './axis-scene';
import { frameLayout, type Frame, type LegendItem } from './frame';
import { axisBounds, numericBounds, valueMapper, type Bounds } from './scale';
import { cutText, fitText, textWidth } from './text-width';
import { trendlinePoints } from './trendline';
import type { ChartSpec, Point, Rect, Scene, TextItem } from './types';

const CLUSTER = 0.72;
const CLUSTER_INSET = 0.14;
const VISIBLE_CATEGORY_LABELS = 8;

export function seriesLegend(spec: ChartSpec): LegendItem[] {
  return spec.series.map((s) => ({ text: s.name, color: s.color }));
}

export function categoryCount(spec: ChartSpec): number {
  let n = spec.categories.length;
  for (const s of spec.series) n = Math.max(n, s.values.length);
  return n;
}

export function axisTitles(spec: ChartSpec, frame: Frame, height: number, gutter: number, secondaryGutter = 0, secondary = false): TextItem[] {
  const out: TextItem[] = [];
  const { plot, legend } = frame;
  const font = spec.axisTitleFont;
  const bottomLegend = legend && legend.position === 'bottom' ? legend.rect.h + 8 : 0;
  const x = fitText(spec.xAxisTitle.trim(), font.size, plot.w - 12);
  if (x) out.push({ text: x, x: plot.x + plot.w / 2, y: Math.min(plot.y + plot.h + 34, height - frame.padding - bottomLegend - 9), anchor: 'middle', font });
  const y = fitText(spec.yAxisTitle.trim(), font.size, plot.h - 12);
  if (y) out.push({ text: y, x: plot.x - gutter - 9, y: plot.y + plot.h / 2, anchor: 'middle', font, rotate: -90 });
  const s = secondary ? fitText(spec.secondaryYAxisTitle.trim(), font.size, plot.h - 12) : null;
  if (s) out.push({ text: s, x: plot.x + plot.w + secondaryGutter + 9, y: plot.y + plot.h / 2, anchor: 'middle', font, rotate: 90 });
  return out;
}

interface Stacks {
  pos: number[];
  neg: number[];
}

function stackTotals(spec: ChartSpec, n: number): Stacks {
  const pos = new Array<number>(n).fill(0);
  const neg = new Array<number>(n).fill(0);
  for (const s of spec.series) {
    for (let i = 0; i < n; i++) {
      const v = s.values[i];
      if (typeof v !== 'number') continue;
      if (v >= 0) pos[i] = (pos[i] as number) + v;
      else neg[i] = (neg[i] as number) + v;
    }
  }
  return { pos, neg };
}

function valueBounds(spec: ChartSpec, n: number): { bounds: Bounds; percent: boolean } {
  const limits = spec.type === 'bar' ? spec.x : spec.y;
  if (spec.stackMode === 'percentage') return { bounds: { min: 0, max: 100, step: 20 }, percent: true };
  if (spec.stackMode === 'stacked') {
    const { pos, neg } = stackTotals(spec, n);
    return { bounds: axisBounds(numericBounds([...pos, ...neg], true), limits), percent: false };
  }
  function* all(): Generator<number | null> {
    for (const s of spec.series) yield* s.values;
  }
  return { bounds: axisBounds(numericBounds(all(), true), limits), percent: false };
}

function categoryGutter(spec: ChartSpec, n: number): number {
  let widest = 0;
  const every = Math.max(1, Math.ceil(n / VISIBLE_CATEGORY_LABELS));
  for (let i = 0; i < n; i += every) widest = Math.max(widest, textWidth(cutText(spec.categories[i] ?? String(i + 1), 14), spec.axisLabelFont.size));
  return Math.min(140, Math.max(40, Math.ceil(widest + 14)));
}

// Runs of finite points, broken at every gap, with at most a few points per pixel column:
// a dense series keeps the first, lowest, highest and last point of each column, so its
// picture is unchanged while the work stays bounded by the plot width.
export function pointRuns(values: readonly (number | null)[], xAt: (i: number) => number, yAt: (v: number) => number, dense: boolean): { runs: Point[][]; kept: number[] } {
  const runs: Point[][] = [];
  const kept: number[] = [];
  let run: Point[] | null = null;
  let column = NaN;
  let lo: { i: number; v: number } | null = null;
  let hi: { i: number; v: number } | null = null;
  let last: { i: number; v: number } | null = null;
  const flush = (): void => {
    if (!run || !lo || !hi || !last) return;
    const ordered = lo.i <= hi.i ? [lo, hi] : [hi, lo];
    for (const p of [...ordered, last]) {
      const prev = run[run.length - 1];
      const point = { x: xAt(p.i), y: yAt(p.v) };
      if (prev && prev.x === point.x && prev.y === point.y) continue;
      run.push(point);
    }
    lo = hi = last = null;
  };
  for (let i = 0; i < values.length; i++) {
    const v = values[i];
    if (typeof v !== 'number') {
      flush();
      if (run && run.length > 0) runs.push(run);
      run = null;
      column = NaN;
      continue;
    }
    if (!run) run = [];
    if (!dense) {
      run.push({ x: xAt(i), y: yAt(v) });
      kept.push(i);
      continue;
    }
    const c = Math.floor(xAt(i));
    if (c !== column) {
      flush();
      column = c;
      run.push({ x: xAt(i), y: yAt(v) });
      kept.push(i);
      continue;
    }
    if (!lo || v < lo.v) lo = { i, v };
    if (!hi || v > hi.v) hi = { i, v };
    last = { i, v };
  }
  flush();
  if (run && run.length > 0) runs.push(run);
  return { runs, kept };
}

export function categoryScene(spec: ChartSpec, width: number, height: number): Scene {
  const scene = baseScene(spec, width, height);
  const n = Math.max(1, categoryCount(spec));
  const bar = spec.type === 'bar';
  const { bounds, percent } = valueBounds(spec, n);
  const limits = bar ? spec.x : spec.y;
  const gutter = bar ? categoryGutter(spec, n) : valueGutter(spec, bounds, limits, 40, 120, percent);
  const frame = frameLayout({
    spec,
    width,
    height,
    legend: seriesLegend(spec),
    left: gutter,
    right: 14,
    bottom: bar ? 30 : 52,
    axisTitles: { x: spec.xAxisTitle.trim() !== '', y: spec.yAxisTitle.trim() !== '', secondary: false },
  });
  const plot = frame.plot;
  adoptFrame(scene, frame);
  const valueAxis = axisScene(spec, bar ? 'bottom' : 'left', bounds, limits, plot, { grid: spec.showGridlines, percent, hidden: bar ? !spec.showXAxis : !spec.showYAxis });
  scene.axes.push(valueAxis);
  scene.axisTitles = axisTitles(spec, frame, height, gutter);
  if (!spec.series.some((s) => s.values.some((v) => typeof v === 'number'))) {
    scene.message = 'No numeric data for chart.';
    return scene;
  }
  const band = (bar ? plot.h : plot.w) / n;
  const bandStart = (i: number): number => (bar ? plot.y : plot.x) + i * band;
  const centre = (i: number): number => bandStart(i) + band / 2;
  const valueAt = bar ? valueMapper(bounds, plot.x, plot.x + plot.w) : valueMapper(bounds, plot.y + plot.h, plot.y);
  const zero = valueAt(Math.min(Math.max(0, bounds.min), bounds.max));

  // Category labels: every ceil(n / 8)-th.
  const every = Math.max(1, Math.ceil(n / VISIBLE_CATEGORY_LABELS));
  // Bars always name their categories; columns, lines and areas when the X axis shows.
  const showCategories = bar || spec.showXAxis;
  if (showCategories) {
    for (let i = 0; i < n; i += every) {
      const text = cutText(spec.categories[i] ?? String(i + 1), 14);
      scene.categories.push(bar ? { text, x: plot.x - 8, y: centre(i), anchor: 'end', font: spec.axisLabelFont } : { text, x: centre(i), y: plot.y + plot.h + 15, anchor: 'middle', font: spec.axisLabelFont });
    }
  }
  const stacks = spec.stackMode !== 'none' ? stackTotals(spec, n) : null;
  const share = (i: number, v: number): number | null => {
    const total = stacks ? (stacks.pos[i] as number) : spec.series.reduce((sum, s) => sum + Math.max(0, s.values[i] ?? 0), 0);
    return total > 0 ? Math.max(0, v) / total : null;
  };
  const category = (i: number): string => spec.categories[i] ?? String(i + 1);

  if (spec.type === 'column' || spec.type === 'bar') {
    const S = spec.series.length;
    const posTop = new Array<number>(n).fill(0);
    const negTop = new Array<number>(n).fill(0);
    spec.series.forEach((s, si) => {
      const item = emptySeries(spec, si, bar ? 'bar' : 'column');
      for (let i = 0; i < n; i++) {
        const raw = s.values[i];
        if (typeof raw !== 'number') continue;
        let v0 = 0;
        let v1 = raw;
        let slot: number;
        let slotWidth: number;
        if (stacks) {
          const scale = spec.stackMode === 'percentage' ? ((stacks.pos[i] as number) > 0 || (stacks.neg[i] as number) < 0 ? 100 / (raw >= 0 ? (stacks.pos[i] as number) : -(stacks.neg[i] as number)) : 0) : 1;
          const scaled = raw * scale;
          if (raw >= 0) {
            v0 = posTop[i] as number;
            v1 = v0 + scaled;
            posTop[i] = v1;
          } else {
            v0 = negTop[i] as number;
            v1 = v0 + scaled;
            negTop[i] = v1;
          }
          slot = bandStart(i) + band * CLUSTER_INSET;
          slotWidth = band * CLUSTER;
        } else {
          slotWidth = (band * CLUSTER) / S;
          slot = bandStart(i) + band * CLUSTER_INSET + slotWidth * si;
        }
        const thick = Math.max(2, slotWidth - 2);
        const a = valueAt(Math.max(bounds.min, Math.min(bounds.max, v0)));
        const b = valueAt(Math.max(bounds.min, Math.min(bounds.max, v1)));
        const rect: Rect = bar
          ? { x: Math.min(a, b), y: slot + (slotWidth - thick) / 2, w: Math.abs(b - a), h: thick }
          : { x: slot + (slotWidth - thick) / 2, y: Math.min(a, b), w: thick, h: Math.abs(b - a) };
        item.rects.push({ ...rect, point: i });
        const text = labelText(spec, raw, category(i), share(i, raw));
        if (!text) continue;
        if (stacks) {
          const big = bar ? rect.w > 18 : rect.h > 14;
          if (big) item.labels.push({ text, x: rect.x + rect.w / 2, y: rect.y + rect.h / 2, inside: true, visible: true, series: si, point: i });
          continue;
        }
        if (bar) item.labels.push({ text, x: raw >= 0 ? rect.x + rect.w + 4 + textWidth(text, spec.labelFont.size) / 2 : rect.x - 4 - textWidth(text, spec.labelFont.size) / 2, y: rect.y + rect.h / 2, inside: false, visible: true, series: si, point: i });
        else item.labels.push({ text, x: rect.x + rect.w / 2, y: raw >= 0 ? rect.y - 7 : rect.y + rect.h + 11, inside: false, visible: true, series: si, point: i });
      }
      if (!stacks && s.trendline !== 'none') {
        const xs = s.values.map((_, i) => i);
        item.trendline = trendlinePoints(xs, s.values, s.trendline, spec.trendlineOrder, spec.trendlinePeriod).map((p) =>
          bar ? { x: valueAt(p.y), y: plot.y + (p.x + 0.5) * band } : { x: plot.x + (p.x + 0.5) * band, y: valueAt(p.y) },
        );
      }
      scene.series.push(item);
    });
    void zero;
    return scene;
  }

  // Lines and areas.
  const dense = n > plot.w;
  const base = new Array<number>(n).fill(0);
  spec.series.forEach((s, si) => {
    const item = emptySeries(spec, si, spec.type === 'area' ? 'area' : 'line');
    let values: (number | null)[] = s.values;
    let lower: number[] | null = null;
    if (stacks && spec.type === 'area') {
      lower = base.slice();
      values = s.values.map((v, i) => {
        if (typeof v !== 'number') return null;
        const scale = spec.stackMode === 'percentage' ? ((stacks.pos[i] as number) > 0 ? 100 / (stacks.pos[i] as number) : 0) : 1;
        const top = (base[i] as number) + Math.max(0, v) * scale;
        base[i] = top;
        return top;
      });
    }
    const { runs, kept } = pointRuns(values, centre, valueAt, dense);
    item.runs = runs;
    if (spec.type === 'area') {
      item.areas = runs.map((run) => {
        if (run.length === 0) return run;
        const first = run[0] as Point;
        const last = run[run.length - 1] as Point;
        if (!lower) return [...run, { x: last.x, y: zero }, { x: first.x, y: zero }];
        // A stacked layer closes down onto the layer below it.
        const below = run
          .map((p) => {
            const i = Math.round((p.x - plot.x) / band - 0.5);
            return { x: p.x, y: valueAt((lower as number[])[i] ?? 0) };
          })
          .reverse();
        return [...run, ...below];
      });
    }
    // Markers only where they can be told apart.
    if (!dense && s.marker !== 'none' && n <= plot.w / 4) {
      for (const i of kept) {
        item.markers.push({ x: centre(i), y: valueAt(values[i] as number) });
        item.pointIndex.push(i);
      }
    }
    if (spec.labelMode !== 'none') {
      for (const i of kept) {
        const v = s.values[i];
        if (typeof v !== 'number') continue;
        const text = labelText(spec, v, category(i), share(i, v));
        if (text) item.labels.push({ text, x: centre(i), y: valueAt(values[i] as number) - 9, inside: false, visible: true, series: si, point: i });
      }
    }
    if (spec.type === 'line' && s.trendline !== 'none') {
      const xs = s.values.map((_, i) => i);
      item.trendline = trendlinePoints(xs, s.values, s.trendline, spec.trendlineOrder, spec.trendlinePeriod).map((p) => ({ x: plot.x + (p.x + 0.5) * band, y: valueAt(p.y) }));
    }
    scene.series.push(item);
  });
  return scene;
}
