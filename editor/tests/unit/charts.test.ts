import assert from 'node:assert/strict';
import { before, describe, test } from 'node:test';
import { createChartsService, type ChartsService } from '../../src/engine/charts';
import { publishService } from '../../src/services/publish';
import { loadBuiltEngine } from './support/engine-files';


let charts: ChartsService;

before(async () => {
  const module = await loadBuiltEngine();
  charts = createChartsService(module);
});

// A sheet as rows of values from A1; reads outside it are empty.
function reader(rows: unknown[][]): { getValue: (row: number, col: number) => unknown; reads: () => number } {
  let count = 0;
  return {
    getValue: (row, col) => {
      count += 1;
      return rows[row]?.[col] ?? null;
    },
    reads: () => count,
  };
}

const sales = [
  ['', 'North', 'South'],
  ['Jan', 10, 4],
  ['Feb', 'x', 5],
  ['Mar', 30, '  '],
];
const salesRange = { minRow: 0, maxRow: 3, minCol: 0, maxCol: 2 };

describe('TavroCharts service', () => {
  test('publishes frozen with the version and vocabularies', () => {
    const published = publishService('TavroCharts', charts, {});
    assert.ok(Object.isFrozen(published));
    assert.ok(Object.isFrozen(published.CHART_TYPES));
    assert.equal(published.VERSION, '1.32.0');
    assert.deepEqual(published.BASIC_CHART_TYPES, ['column', 'bar', 'line', 'pie']);
    assert.equal(published.CHART_TYPES.length, 9);
    assert.deepEqual(published.EMBEDDED_CHART_TYPES, published.CHART_TYPES);
    assert.equal(published.CHART_STYLE_IDS.length, 48);
    assert.equal(published.CHART_STYLE_IDS[47], 48);
    assert.equal(published.DEFAULT_PALETTE[0], '#13875a');
    assert.deepEqual(published.TRENDLINE_TYPES.at(-1), 'movingAverage');
  });

  test('records come back as fresh copies', () => {
    const raw = { type: 'line', seriesColors: ['#ABCDEF'] };
    const a = charts.normalizeWorksheetChart(raw);
    const b = charts.normalizeWorksheetChart(raw);
    assert.notEqual(a, b);
    (a['seriesColors'] as string[]).push('#000000');
    assert.deepEqual(b['seriesColors'], ['#abcdef']);
    assert.deepEqual(raw.seriesColors, ['#ABCDEF']);
  });

  const datasetCases: { name: string; options?: object; expected: unknown }[] = [
    {
      name: 'headers and labels',
      expected: {
        categories: ['Jan', 'Feb', 'Mar'],
        series: [
          { name: 'North', values: [10, null, 30] },
          { name: 'South', values: [4, 5, null] },
        ],
      },
    },
    {
      name: 'series in rows',
      options: { dataOrientation: 'rows' },
      expected: {
        categories: ['North', 'South'],
        series: [
          { name: 'Jan', values: [10, 4] },
          { name: 'Feb', values: [null, 5] },
          { name: 'Mar', values: [30, null] },
        ],
      },
    },
    {
      name: 'displayed texts for labels',
      options: { getLabelValue: (row: number, col: number) => (row === 0 && col === 1 ? 'N.' : undefined) },
      expected: {
        categories: ['', '', ''],
        series: [
          { name: 'N.', values: [10, null, 30] },
          { name: 'Series 2', values: [4, 5, null] },
        ],
      },
    },
  ];
  for (const c of datasetCases) {
    test(`datasetFromRange: ${c.name}`, () => {
      const sheet = reader(sales);
      assert.deepEqual(charts.datasetFromRange(salesRange, sheet.getValue, c.options), c.expected);
      assert.equal(sheet.reads(), 12, 'every cell is read once');
    });
  }

  test('datasetFromRange takes range records in either form and refuses bad input', () => {
    const sheet = reader(sales);
    const fromPoints = charts.datasetFromRange({ start: { row: 3, col: 1 }, end: { row: 0, col: 1 } }, sheet.getValue, {
      firstColLabels: false,
    });
    assert.deepEqual(fromPoints, { categories: ['1', '2', '3'], series: [{ name: 'North', values: [10, null, 30] }] });
    assert.deepEqual(charts.datasetFromRange(null, sheet.getValue), { categories: [], series: [] });
    assert.deepEqual(charts.datasetFromRange(salesRange, 'nope' as never), { categories: [], series: [] });
  });

  test('cell values that JSON cannot carry keep their meaning', () => {
    const values = [['', 'A'], ['inf', Infinity], ['nan', NaN], ['big', 1e21], ['obj', { v: 3 }]];
    const data = charts.datasetFromRange({ minRow: 0, maxRow: 4, minCol: 0, maxCol: 1 }, reader(values).getValue);
    assert.deepEqual(data.series[0]?.values, [null, null, 1e21, null]);
  });

  test('scatterDatasetFromRange reads x and y columns', () => {
    const xy = [
      ['x', 'y'],
      [1, 2],
      [2.5, 4],
    ];
    const range = { minRow: 0, maxRow: 2, minCol: 0, maxCol: 1 };
    assert.deepEqual(charts.scatterDatasetFromRange(range, reader(xy).getValue), {
      categories: ['1', '2.5'],
      series: [{ name: 'y', values: [2, 4], xValues: [1, 2.5] }],
    });
    assert.deepEqual(charts.scatterDatasetFromRange(range, reader(xy).getValue, { scatterSwapAxes: true }).categories, [
      '2',
      '4',
    ]);
  });

  test('the range data source adapter follows the chart', () => {
    const rows = [
      ['', 'A'],
      ['', 1],
      ['b', 2],
    ];
    const normalized: unknown[] = [];
    const adapter = charts.createRangeDataSourceAdapter({
      getValue: reader(rows).getValue,
      normalizeRange: (range) => {
        normalized.push(range);
        return { minRow: 0, maxRow: 2, minCol: 0, maxCol: 1 };
      },
    });
    const source = { minRow: 0, maxRow: 2, minCol: 0, maxCol: 1 };
    assert.deepEqual(adapter.categories({ type: 'column', sourceRange: source }), ['', 'b']);
    assert.deepEqual(adapter.categories({ type: 'column', sourceRange: source, sourceTableId: 't1' }), ['b']);
    assert.deepEqual(adapter.series({ type: 'scatter', sourceRange: source }), [
      { name: 'A', values: [1, 2], xValues: [null, null] },
    ]);
    assert.equal(normalized.length, 3);
    assert.deepEqual(adapter.dataset({ type: 'column' }), { categories: [], series: [] });
  });

  test('a worksheet chart becomes an embedded chart for drawing', () => {
    const data = charts.datasetFromRange(salesRange, reader(sales).getValue);
    const embedded = charts.canonicalEmbeddedFromWorksheet({ type: 'column', title: 'Sales', chartStyleId: 1 }, data);
    assert.equal(embedded['chartType'], 'column');
    assert.equal(embedded['showTitle'], true);
    assert.equal(embedded['legendPosition'], 'right');
    assert.deepEqual(embedded['categories'], ['Jan', 'Feb', 'Mar']);
    const series = embedded['series'] as { name: string; values: number[]; color: string }[];
    assert.deepEqual(
      series.map((s) => [s.name, s.values, s.color]),
      [
        ['North', [10, 0, 30], '#13875a'],
        ['South', [4, 5, 0], '#3178b5'],
      ],
    );
  });

  test('embedded charts and series are normalised', () => {
    const pie = charts.normalizeEmbeddedChart({ type: 'pie', series: [{}, {}, {}] });
    assert.equal((pie['series'] as unknown[]).length, 1);
    assert.equal(charts.normalizeEmbeddedChart({ chartType: 'line', stackMode: 'stacked' })['stackMode'], 'none');
    assert.equal(charts.normalizeEmbeddedChart({}, { defaultTitle: 'Preview' })['title'], 'Preview');
    const series = charts.normalizeSeries([{ name: 'A', values: [1, 'x'] }], ['a', 'b', 'c'], { chartStyleId: 1 });
    assert.deepEqual(series[0]?.['values'], [1, 0, 0]);
    assert.equal(series[0]?.['color'], '#13875a');
  });

  test('palettes and series colours', () => {
    assert.deepEqual(charts.chartStylePalette(41), [...charts.DEFAULT_PALETTE].reverse());
    assert.equal(charts.chartStylePalette()[0], '#5a93c4');
    assert.deepEqual(charts.chartStylePalette(1, ['#FF0000', 'nope', '#00ff00']), ['#ff0000', '#00ff00']);
    assert.equal(charts.chartStylePalette(1, ['nope'])[0], '#13875a');
    assert.deepEqual(charts.normalizedSeriesColors({ chartStyleId: 1, seriesColors: ['#000000'] }, 3), [
      '#000000',
      '#3178b5',
      '#d98324',
    ]);
  });

  test('checks, flags and dialog states', () => {
    assert.deepEqual(
      charts.validateWorksheetChart(
        { type: 'radar', sourceRange: { minRow: 0, maxRow: 2, minCol: 0, maxCol: 2 } },
        { maxSourceCells: 4 },
      ),
      [
        { code: 'source-too-large', field: 'sourceRange' },
        { code: 'radar-needs-three-categories', field: 'sourceRange' },
      ],
    );
    assert.equal(charts.chartEditorCapabilities('column', 'embedded')['stackable'], true);
    assert.equal(charts.chartEditorCapabilities({ chartType: 'scatter' })['swapXY'], true);
    const state = charts.chartSeriesEditorState({ type: 'combo', secondaryAxisSeries: [1] }, {
      categories: ['a'],
      series: [{ name: 'A' }, { name: 'B' }],
    });
    assert.deepEqual(
      state.map((s) => [s.label, s.seriesType, s.secondaryAxis, s.typeEditable]),
      [
        ['A', 'column', false, true],
        ['B', 'line', true, true],
      ],
    );
    assert.deepEqual(charts.chartSeriesStyleState({ series: [{ name: 'A', lineWidth: 'x' }] }, ['#123456']), [
      { name: 'A', color: '#123456', marker: 'circle', lineWidth: 3 },
    ]);
    assert.equal(charts.chartSeriesStyleState({ series: [{}] }, undefined, { defaultLineWidth: 5 })[0]?.lineWidth, 5);
  });

  test('data label texts and accessibility metadata', () => {
    assert.equal(charts.worksheetDataLabelMode({ showDataLabels: true }), 'value');
    assert.equal(charts.worksheetDataLabelText({ dataLabelMode: 'percentage' }, { value: 1, seriesValues: [1, 3] }), '25%');
    assert.equal(charts.worksheetDataLabelText({ dataLabelMode: 'category' }, { value: 1, category: 'Jan' }), 'Jan');
    assert.deepEqual(
      charts.chartAccessibilityMetadata(
        { type: 'column', title: 'Sales', xAxisTitle: 'Month', yAxisTitle: 'Sales' },
        { categories: ['a', 'b', 'c', 'd'], series: [{}, {}] },
      ),
      {
        role: 'img',
        type: 'column',
        title: 'Sales',
        seriesCount: 2,
        categoryCount: 4,
        ariaLabel: 'Sales — Column chart',
        description: '2 series; 4 categories; X: Month; Y: Sales',
      },
    );
  });
});
