// The chart data cache reads a chart once and again only when a change set touches its source;
// sparkline items and default locations follow the shape of the source.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import type { ChangeSet, CoreCommandRunner } from '../../../src/engine/core-commands';
import { ChartDataCache } from '../../../src/sheets-app/features/charts/chart-data-cache';
import { defaultLocation, sparklineItems } from '../../../src/sheets-app/features/charts/sparkline-dialog';

function runner(formulas = false): { runner: CoreCommandRunner; calls: () => number } {
  let calls = 0;
  const fake = {
    run: () => {
      calls++;
      return { ok: true, result: { categories: ['a'], series: [{ name: 's', values: [calls] }], sourceCells: 4, formulas }, revision: calls };
    },
  } as unknown as CoreCommandRunner;
  return { runner: fake, calls: () => calls };
}

const CHART = { id: 'c1', type: 'line', sourceSheetId: 's1', sourceRange: { minRow: 0, maxRow: 5, minCol: 0, maxCol: 2 } };

function changes(part: Partial<ChangeSet>): ChangeSet {
  return { fromRevision: 0, toRevision: 1, all: false, workbook: 0, cells: [], lines: [], sheets: [], ...part };
}

describe('chart data cache', () => {
  test('reads once, then again only for changes that touch the source', () => {
    const cases: { name: string; change: ChangeSet | null; reread: boolean; formulas?: boolean }[] = [
      { name: 'a cell inside the source', change: changes({ cells: [{ sheet: 's1', range: { minRow: 2, maxRow: 2, minCol: 1, maxCol: 1 }, parts: 1 }] }), reread: true },
      { name: 'a cell outside the source', change: changes({ cells: [{ sheet: 's1', range: { minRow: 9, maxRow: 9, minCol: 1, maxCol: 1 }, parts: 1 }] }), reread: false },
      { name: 'the same cell on another sheet', change: changes({ cells: [{ sheet: 's2', range: { minRow: 2, maxRow: 2, minCol: 1, maxCol: 1 }, parts: 1 }] }), reread: false },
      { name: 'any cell when the source holds formulas', change: changes({ cells: [{ sheet: 's2', range: { minRow: 40, maxRow: 40, minCol: 9, maxCol: 9 }, parts: 1 }] }), reread: true, formulas: true },
      { name: 'rows inserted on the source sheet', change: changes({ lines: [{ sheet: 's1', axis: 'row', index: 30, count: 1, deleted: false }] }), reread: true },
      { name: 'hidden rows on the source sheet', change: changes({ sheets: [{ sheet: 's1', parts: 2 }] }), reread: true },
      { name: 'a chart of the sheet moved', change: changes({ sheets: [{ sheet: 's1', parts: 1 << 9 }] }), reread: false },
      { name: 'an unknown change', change: null, reread: true },
    ];
    for (const c of cases) {
      const { runner: r, calls } = runner(c.formulas);
      const cache = new ChartDataCache(() => r);
      const first = cache.get('s1', CHART);
      assert.equal(cache.get('s1', CHART).version, first.version, `${c.name}: a second look reads nothing`);
      cache.apply(c.change);
      const next = cache.get('s1', CHART);
      assert.equal(calls(), c.reread ? 2 : 1, c.name);
      assert.equal(next.version !== first.version, c.reread, c.name);
    }
  });

  test('a new source range or header choice reads again; a moved chart does not', () => {
    const { runner: r, calls } = runner();
    const cache = new ChartDataCache(() => r);
    cache.get('s1', CHART);
    cache.get('s1', { ...CHART, anchor: { row: 9, col: 9, offsetX: 0, offsetY: 0 }, width: 600, title: 'Moved' });
    assert.equal(calls(), 1);
    cache.get('s1', { ...CHART, sourceRange: { minRow: 0, maxRow: 6, minCol: 0, maxCol: 2 } });
    cache.get('s1', { ...CHART, sourceRange: { minRow: 0, maxRow: 6, minCol: 0, maxCol: 2 }, firstRowHeaders: false });
    assert.equal(calls(), 3);
  });
});

describe('sparkline placement', () => {
  test('default locations and one item per location cell', () => {
    const rows = { minRow: 1, maxRow: 6, minCol: 1, maxCol: 3 };
    assert.deepEqual(defaultLocation(rows), { minRow: 1, maxRow: 6, minCol: 4, maxCol: 4 });
    assert.deepEqual(defaultLocation({ minRow: 1, maxRow: 1, minCol: 1, maxCol: 9 }), { minRow: 1, maxRow: 1, minCol: 10, maxCol: 10 });
    const perRow = sparklineItems(rows, defaultLocation(rows), 's1');
    assert.equal(perRow?.length, 6);
    assert.deepEqual(perRow?.[5]?.['sourceRange'], { minRow: 6, maxRow: 6, minCol: 1, maxCol: 3 });
    const perCol = sparklineItems(rows, { minRow: 8, maxRow: 8, minCol: 1, maxCol: 3 }, 's1');
    assert.deepEqual(perCol?.[2]?.['sourceRange'], { minRow: 1, maxRow: 6, minCol: 3, maxCol: 3 });
    assert.equal(sparklineItems(rows, { minRow: 1, maxRow: 4, minCol: 5, maxCol: 5 }, 's1'), null, 'four cells for six rows');
    assert.equal(sparklineItems(rows, { minRow: 1, maxRow: 2, minCol: 5, maxCol: 6 }, 's1'), null, 'a block is not a location');
    const tooMany = { minRow: 0, maxRow: 1000, minCol: 0, maxCol: 1 };
    assert.equal(sparklineItems(tooMany, defaultLocation(tooMany), 's1'), null, 'more than 1,000 sparklines');
  });
});
