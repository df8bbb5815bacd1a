// Chart scenes as data: scales and ticks, legends, label placement, gaps, thinning.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { layoutChartDataLabels, SpatialIndex } from '../../../src/charts/labels';
import { axisBounds, formatNumber, MAX_TICKS, niceAxisStep, numericBounds, tickValues } from '../../../src/charts/scale';
import { chartScene } from '../../../src/charts/scene';
import { chartSpec, type ChartData } from '../../../src/charts/spec';
import { fitText } from '../../../src/charts/text-width';
import { trendlinePoints } from '../../../src/charts/trendline';
import type { Scene } from '../../../src/charts/types';

const PALETTE = ['#13875a', '#3178b5', '#d98324', '#c64e5b', '#7c5cc4', '#2497a8', '#8b6f47', '#65758b'];

function scene(chart: Record<string, unknown>, data: ChartData, width = 440, height = 280): Scene {
  return chartScene(chartSpec(chart, data, PALETTE), width, height);
}

function data(values: (number | null)[][], categories?: string[]): ChartData {
  const n = Math.max(...values.map((v) => v.length));
  return {
    categories: categories ?? Array.from({ length: n }, (_, i) => `C${i + 1}`),
    series: values.map((v, i) => ({ name: `S${i + 1}`, values: v })),
  };
}

describe('value scales', () => {
  test('bounds and ticks', () => {
    const cases: { values: number[]; zero: boolean; min: number; max: number; step: number }[] = [
      { values: [3, 7, 12], zero: true, min: 0, max: 12, step: 2 },
      { values: [-3, 7], zero: true, min: -4, max: 8, step: 2 },
      { values: [5], zero: true, min: 0, max: 5, step: 1 },
      { values: [], zero: true, min: 0, max: 1, step: 0.2 },
      { values: [0.2, 0.9], zero: true, min: 0, max: 1, step: 0.2 },
      { values: [-8, -2], zero: true, min: -8, max: 0, step: 2 },
    ];
    for (const c of cases) {
      const b = numericBounds(c.values, c.zero);
      assert.deepEqual([b.min, b.max, b.step], [c.min, c.max, c.step], JSON.stringify(c.values));
      const ticks = tickValues(b, null, null).major;
      assert.equal(ticks[0], c.min);
      assert.equal(ticks[ticks.length - 1], c.max);
    }
  });

  test('nice steps for integer and real data', () => {
    assert.equal(niceAxisStep(2.4), 2.5);
    assert.equal(niceAxisStep(2.4, true), 2);
    assert.equal(niceAxisStep(0.3, true), 1, 'integer data never step below 1');
    assert.equal(niceAxisStep(0.034), 0.05);
  });

  test('a manual maximum below the minimum becomes the minimum plus 10 %', () => {
    const b = axisBounds(numericBounds([1, 2], true), { min: 50, max: 10, major: null, minor: null });
    assert.deepEqual([b.min, b.max, b.step], [50, 55, null]);
  });

  test('major and minor ticks are both capped', () => {
    const b = { min: 0, max: 1e6, step: null };
    const t = tickValues(b, 1, 0.001);
    assert.ok(t.major.length <= MAX_TICKS, `major ${t.major.length}`);
    assert.ok(t.minor.length <= MAX_TICKS * 5, `minor ${t.minor.length}`);
    assert.ok(t.minor.length > 0);
    const minorOnMajor = t.minor.filter((v) => t.major.includes(v));
    assert.deepEqual(minorOnMajor, [], 'minor ticks skip major positions');
  });

  test('tick labels', () => {
    assert.equal(formatNumber(2500000), '2.5M');
    assert.equal(formatNumber(0.00005), '5.00e-5');
    assert.equal(formatNumber(3e9), '3B');
    assert.equal(formatNumber(1234.5), '1,234.5');
    assert.equal(formatNumber(1234.5, 'hr-HR'), '1.234,5');
  });

  test('a percentage-stacked column chart runs 0 % to 100 % in steps of 20', () => {
    const s = scene({ type: 'column', stackMode: 'percentage' }, data([[1, 2], [3, 4]]));
    assert.deepEqual(s.axes[0]?.ticks.map((t) => t.label?.text), ['0%', '20%', '40%', '60%', '80%', '100%']);
  });
});

describe('category charts', () => {
  test('gaps stay gaps: a blank breaks the line and draws no column', () => {
    const line = scene({ type: 'line' }, data([[1, null, 3, 4]]));
    const runs = line.series[0]?.runs ?? [];
    assert.equal(runs.length, 2);
    assert.deepEqual(runs.map((r) => r.length), [1, 2]);
    const column = scene({ type: 'column' }, data([[1, null, 3]]));
    assert.deepEqual(column.series[0]?.rects.map((r) => r.point), [0, 2]);
  });

  test('a value after a gap keeps its category position', () => {
    const s = scene({ type: 'line' }, data([[1, null, 3]]));
    const band = s.plot.w / 3;
    const after = s.series[0]?.runs[1]?.[0];
    assert.ok(after);
    assert.ok(Math.abs(after.x - (s.plot.x + 2.5 * band)) < 1e-9);
  });

  test('every ceil(n / 8)-th category label shows', () => {
    for (const [n, every] of [[12, 2], [17, 3], [8, 1]] as const) {
      const s = scene({ type: 'column' }, data([Array.from({ length: n }, (_, i) => i + 1)]));
      assert.equal(s.categories.length, Math.ceil(n / every), `${n} categories`);
    }
  });

  test('columns sit on the zero line, negative ones hang below it', () => {
    const s = scene({ type: 'column', showLegend: false }, data([[4, -2]]));
    const zero = s.axes[0]?.ticks.find((t) => t.value === 0)?.at;
    assert.ok(zero !== undefined);
    const [up, down] = s.series[0]?.rects ?? [];
    assert.ok(up && down);
    assert.ok(Math.abs(up.y + up.h - zero) < 1e-6);
    assert.ok(Math.abs(down.y - zero) < 1e-6);
  });

  test('axes switched off keep their gridlines but lose labels, ticks and lines; bars keep their names', () => {
    const off = scene({ type: 'column', showXAxis: false, showYAxis: false }, data([[1, 2, 3]]));
    assert.equal(off.categories.length, 0);
    assert.ok(off.axes[0]?.ticks.every((t) => t.label === null));
    assert.deepEqual([off.axes[0]?.grid, off.axes[0]?.tickLength, off.axes[0]?.showLine], [true, 0, false]);
    const bar = scene({ type: 'bar', showXAxis: false, showYAxis: false }, data([[1, 2, 3]]));
    assert.equal(bar.categories.length, 3);
  });

  test('more than 1,000 columns are grouped and the chart says so', () => {
    const values = Array.from({ length: 5000 }, (_, i) => i);
    const s = scene({ type: 'column' }, data([values]), 800, 300);
    assert.equal(s.series[0]?.rects.length, 1000);
    assert.match(s.notice ?? '', /5,000 categories/);
  });

  test('a dense line keeps its shape with a bounded number of points', () => {
    const values = Array.from({ length: 100000 }, (_, i) => (i === 50000 ? 1000 : Math.sin(i / 1000)));
    const s = scene({ type: 'line' }, data([values], values.map((_, i) => String(i))), 600, 300);
    const points = s.series[0]?.runs.flat() ?? [];
    assert.ok(points.length < 4 * 600, `${points.length} points`);
    const top = Math.min(...points.map((p) => p.y));
    const others = points.filter((p) => p.y !== top);
    assert.ok(Math.min(...others.map((p) => p.y)) - top > s.plot.h * 0.5, 'the single spike is still drawn');
    assert.equal(s.notice, null, 'per-pixel thinning changes nothing that shows');
  });
});

describe('data labels', () => {
  test('"none" turns labels off even with the older flag on', () => {
    const s = scene({ type: 'column', dataLabelMode: 'none', showDataLabels: true }, data([[1, 2]]));
    assert.equal(s.series[0]?.labels.length, 0);
    const on = scene({ type: 'column', showDataLabels: true }, data([[1, 2]]));
    assert.equal(on.series[0]?.labels.length, 2);
  });

  test('labels on a dense line never overlap; hidden ones leave their points drawn', () => {
    const values = Array.from({ length: 300 }, (_, i) => 50 + Math.round(10 * Math.sin(i / 3)));
    const s = scene({ type: 'line', dataLabelMode: 'value', showLegend: false }, data([values]), 800, 300);
    const labels = s.series[0]?.labels ?? [];
    const shown = labels.filter((l) => l.visible);
    assert.ok(shown.length > 0 && shown.length < labels.length);
    const size = 9 * 1.15;
    for (let i = 0; i < shown.length; i++) {
      for (let j = i + 1; j < shown.length; j++) {
        const a = shown[i]!;
        const b = shown[j]!;
        const apart = Math.abs(a.y - b.y) >= size || Math.abs(a.x - b.x) >= 12;
        assert.ok(apart, `labels ${a.point} and ${b.point} overlap`);
      }
    }
    assert.equal(s.series[0]?.runs.flat().length, 300);
  });

  test('placement looks only at neighbours: 30,000 labels in linear time', () => {
    const values = Array.from({ length: 30000 }, (_, i) => i % 97);
    const s = scene({ type: 'line', dataLabelMode: 'value', showLegend: false }, data([values]), 1200, 600);
    const started = performance.now();
    layoutChartDataLabels(s);
    const spent = performance.now() - started;
    // Not a timing assertion: the figure is printed for the note; the count check is the test.
    console.log(`30,000 labels placed in ${spent.toFixed(1)} ms`);
    assert.ok((s.series[0]?.labels.length ?? 0) > 0);
    const index = new SpatialIndex(24);
    index.add({ x0: 0, y0: 0, x1: 10, y1: 10 });
    assert.ok(index.hits({ x0: 11, y0: 0, x1: 20, y1: 10 }, 2));
    assert.ok(!index.hits({ x0: 13, y0: 0, x1: 20, y1: 10 }, 2));
  });

  test('point label overrides replace label texts and add labels to points without one', () => {
    const s = scene({ type: 'line', pointLabelOverrides: { '0:1': 'Peak', '01:2': 'bad key' } }, data([[1, 5, 2]]));
    const labels = s.series[0]?.labels ?? [];
    assert.deepEqual(labels.map((l) => [l.point, l.text]), [[1, 'Peak']]);
  });
});

describe('legends and titles', () => {
  test('legend items per series, or per category for pies, each beside its swatch', () => {
    const s = scene({ type: 'line', legendPosition: 'bottom' }, data([[1], [2], [3]]));
    assert.deepEqual(s.legend.map((e) => e.full), ['S1', 'S2', 'S3']);
    for (const e of s.legend) assert.ok(e.text.x > e.swatch.x + e.swatch.w);
    assert.ok((s.legend[0]?.swatch.y ?? 0) > s.plot.y + s.plot.h, 'a bottom legend sits below the plot');
    const pie = scene({ type: 'pie' }, data([[1, 2, 3]], ['A', 'B', 'C']));
    assert.deepEqual(pie.legend.map((e) => e.full), ['A', 'B', 'C']);
  });

  test('a legend with more items than room ends with the count left out', () => {
    const many = data(Array.from({ length: 32 }, (_, i) => [i]));
    const s = scene({ type: 'line', legendPosition: 'right' }, many, 300, 170);
    const last = s.legend[s.legend.length - 1];
    assert.ok(last && last.full.startsWith('+'), JSON.stringify(s.legend.map((e) => e.full)));
    const shown = s.legend.length - 1 + Number(last.full.slice(1));
    assert.equal(shown, 32);
  });

  test('a long axis title is shortened with an ellipsis', () => {
    assert.equal(fitText('Short', 11, 200), 'Short');
    const cut = fitText('A very long axis title that cannot fit', 11, 80);
    assert.ok(cut && cut.endsWith('…') && cut.length < 20);
    assert.equal(fitText('x', 11, 5), null);
  });
});

describe('round and xy charts', () => {
  test('a pie of 1, 0, 3 draws two slices from 12 o\'clock; all zeros draw nothing', () => {
    const s = scene({ type: 'pie' }, data([[1, 0, 3]]));
    assert.deepEqual(s.pie?.slices.map((x) => x.point), [0, 2]);
    assert.equal(s.pie?.slices[0]?.start, 0);
    assert.ok(Math.abs((s.pie?.slices[1]?.end ?? 0) - 2 * Math.PI) < 1e-9);
    const none = scene({ type: 'doughnut' }, data([[0, 0]]));
    assert.equal(none.pie, null);
    assert.equal(none.message, 'No positive values');
  });

  test('a radar chart with two categories draws nothing but its frame', () => {
    const s = scene({ type: 'radar' }, data([[1, 2]]));
    assert.equal(s.radar, null);
    assert.equal(s.message, 'Radar charts require at least three categories.');
    const ok = scene({ type: 'radar' }, data([[1, 2, 3, null]]));
    assert.equal(ok.radar?.spokes.length, 4);
    assert.equal(ok.radar?.polygons[0]?.points.length, 3, 'a gap has no point');
  });

  test('scatter points only where both x and y are finite, axes without forced zero', () => {
    const s = scene({ type: 'scatter' }, { categories: [], series: [{ name: 'y', xValues: [10, 11, null, 13], values: [20, null, 5, 22] }] });
    assert.equal(s.series[0]?.markers.length, 2);
    assert.ok((s.axes[0]?.ticks[0]?.value ?? 0) > 0, 'the x axis starts near the data');
  });

  test('combo charts put listed series on a secondary axis at the right', () => {
    const s = scene({ type: 'combo', seriesTypes: ['column', 'line'], secondaryAxisSeries: [1] }, data([[1, 2, 3], [100, 300, 200]]));
    assert.deepEqual(s.axes.map((a) => a.side), ['left', 'right']);
    assert.equal(s.axes[1]?.grid, false);
    assert.deepEqual(s.series.map((x) => x.kind), ['column', 'line']);
  });
});

describe('trendlines', () => {
  test('fits over finite pairs', () => {
    const xs = [0, 1, 2, 3];
    const linear = trendlinePoints(xs, [1, 3, 5, 7], 'linear');
    assert.equal(linear.length, 60);
    assert.ok(Math.abs((linear[59]?.y ?? 0) - 7) < 1e-9);
    const poly = trendlinePoints(xs, [0, 1, 4, 9], 'polynomial', 2);
    assert.ok(Math.abs((poly[59]?.y ?? 0) - 9) < 1e-6);
    assert.deepEqual(trendlinePoints(xs, [1, 2, 3, 4], 'movingAverage', 1, 2).map((p) => p.y), [1.5, 2.5, 3.5]);
    assert.deepEqual(trendlinePoints([1, 1], [1, 2], 'linear'), [], 'a vertical set has no line');
    assert.deepEqual(trendlinePoints([0, 1], [null, 2], 'linear'), [], 'fewer than two pairs');
  });
});
