import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import type { PivotLayout } from '../../../src/engine/commands/pivots';
import { toggledSelection, slicerColumns } from '../../../src/sheets-app/features/pivots/control-layer';
import { dropField, moveWithin, placeField, readDrag, startingLayout } from '../../../src/sheets-app/features/pivots/pivot-layout-edit';
import { sheetPivots } from '../../../src/sheets-app/features/pivots/pivot-records';
import { chosenRange, MAX_PERIODS, timelinePeriods } from '../../../src/sheets-app/features/pivots/timeline-periods';
import { useSessions } from './session-support';

const sessions = useSessions();

type Cell = [number, number, { v?: unknown }];
const rows = (data: unknown[][]): Cell[] => data.flatMap((r, i) => r.map((v, j) => [i, j, { v }] as Cell)).filter((c) => c[2].v !== null);
const SALES = rows([
  ['Region', 'Product', 'Sales'],
  ['North', 'Pen', 10],
  ['South', 'Pen', 20],
  ['North', 'Ink', 5],
]);
const SOURCE = { minRow: 0, maxRow: 3, minCol: 0, maxCol: 2 };
const empty: PivotLayout = { rows: [], columns: [], values: [], filters: [], showGrandTotals: true };

describe('placing fields in the builder', () => {
  test('areas exclude each other except Values; drops insert before a chip', () => {
    const cases: { name: string; run: () => PivotLayout; expect: Partial<PivotLayout> }[] = [
      { name: 'a numeric field goes to Values summed', run: () => placeField(empty, 2, 'values', true), expect: { values: [{ field: 2, aggregate: 'sum' }] } },
      { name: 'a text field goes to Values counted', run: () => placeField(empty, 0, 'values', false), expect: { values: [{ field: 0, aggregate: 'count' }] } },
      { name: 'Values may hold a field twice', run: () => placeField(placeField(empty, 2, 'values', true), 2, 'values', true), expect: { values: [{ field: 2, aggregate: 'sum' }, { field: 2, aggregate: 'sum' }] } },
      { name: 'Columns takes a field out of Rows', run: () => placeField({ ...empty, rows: [0, 1] }, 0, 'columns', false), expect: { rows: [1], columns: [0] } },
      { name: 'a filter starts with everything allowed', run: () => placeField({ ...empty, rows: [1] }, 1, 'filters', false), expect: { rows: [], filters: [{ field: 1, allowed: [] }] } },
      { name: 'dropping before a later chip of the same area reorders', run: () => placeField({ ...empty, rows: [0, 1, 2] }, 0, 'rows', false, 2), expect: { rows: [1, 0, 2] } },
      { name: 'a value chip dragged within Values keeps its aggregate', run: () => dropField({ ...empty, values: [{ field: 1, aggregate: 'count' }, { field: 2, aggregate: 'max' }] }, { kind: 'tavro-pivot-field', field: 2, from: 'values', index: 1, aggregate: 'max' }, 'values', 0, true), expect: { values: [{ field: 2, aggregate: 'max' }, { field: 1, aggregate: 'count' }] } },
      { name: 'a value chip dragged to Rows leaves Values', run: () => dropField({ ...empty, values: [{ field: 2, aggregate: 'max' }] }, { kind: 'tavro-pivot-field', field: 2, from: 'values', index: 0, aggregate: 'max' }, 'rows', -1, true), expect: { rows: [2], values: [] } },
      { name: 'move down past the end does nothing', run: () => moveWithin({ ...empty, rows: [0, 1] }, 'rows', 1, 1), expect: { rows: [0, 1] } },
      { name: 'a new pivot sums the first numeric field that is not a date', run: () => startingLayout([false, true, true], [false, true, false]), expect: { rows: [0], values: [{ field: 2, aggregate: 'sum' }] } },
      { name: 'without numeric fields the second field is summed', run: () => startingLayout([false, false, false]), expect: { values: [{ field: 1, aggregate: 'sum' }] } },
    ];
    for (const c of cases) {
      const got = c.run();
      for (const [key, value] of Object.entries(c.expect)) assert.deepEqual(got[key as keyof PivotLayout], value, c.name);
    }
  });

  test('a dropped record from elsewhere is checked before it is used', () => {
    const good = JSON.stringify({ kind: 'tavro-pivot-field', field: 1, from: 'list', index: -1 });
    assert.equal(readDrag(good, 3)?.field, 1);
    for (const bad of ['not json', '{"kind":"other","field":1,"from":"list"}', '{"kind":"tavro-pivot-field","field":7,"from":"list"}', '{"kind":"tavro-pivot-field","field":1.5,"from":"list"}', '{"kind":"tavro-pivot-field","field":1,"from":"<script>"}'])
      assert.equal(readDrag(bad, 3), null, bad);
    assert.equal(readDrag(JSON.stringify({ kind: 'tavro-pivot-field', field: 1, from: 'values', index: 0, aggregate: 'drop table' }), 3)?.aggregate, undefined);
  });
});

describe('slicer clicks', () => {
  test('the first click selects one value, clicks add and remove, the last stays', () => {
    assert.deepEqual(toggledSelection([], 's:A'), ['s:A']);
    assert.deepEqual(toggledSelection(['s:A'], 's:B'), ['s:A', 's:B']);
    assert.deepEqual(toggledSelection(['s:A', 's:B'], 's:A'), ['s:B']);
    assert.deepEqual(toggledSelection(['s:A'], 's:A'), ['s:A']);
    assert.deepEqual([160, 220, 221, 330, 331].map(slicerColumns), [1, 1, 2, 2, 3]);
  });
});

describe('timeline periods', () => {
  test('periods of each level are cut to the span of the dates', () => {
    const span = (level: Parameters<typeof timelinePeriods>[2]) => timelinePeriods('2025-11-15', '2026-02-03', level).map((p) => `${p.label} ${p.start}..${p.end}`);
    assert.deepEqual(span('months'), ['2025-11 2025-11-15..2025-11-30', '2025-12 2025-12-01..2025-12-31', '2026-01 2026-01-01..2026-01-31', '2026-02 2026-02-01..2026-02-03']);
    assert.deepEqual(span('quarters'), ['Q4 2025 2025-11-15..2025-12-31', 'Q1 2026 2026-01-01..2026-02-03']);
    assert.deepEqual(span('years'), ['2025 2025-11-15..2025-12-31', '2026 2026-01-01..2026-02-03']);
    assert.equal(timelinePeriods('2025-11-15', '2026-02-03', 'days').length, 81);
    assert.equal(timelinePeriods('2000-01-01', '2026-01-01', 'days').length, 0);
    assert.ok(timelinePeriods('2000-01-01', '2019-12-31', 'months').length <= MAX_PERIODS);
    assert.deepEqual(timelinePeriods('2026-02-03', '2025-01-01', 'months'), []);
    assert.deepEqual(timelinePeriods('2024-02-01', '2024-02-29', 'months').map((p) => p.end), ['2024-02-29']);
  });

  test('Shift extends the chosen range to the clicked period', () => {
    const feb = { label: '2026-02', start: '2026-02-01', end: '2026-02-28' };
    const apr = { label: '2026-04', start: '2026-04-01', end: '2026-04-30' };
    assert.deepEqual(chosenRange({ start: '', end: '' }, feb, true), { start: '2026-02-01', end: '2026-02-28' });
    assert.deepEqual(chosenRange({ start: '2026-02-01', end: '2026-02-28' }, apr, true), { start: '2026-02-01', end: '2026-04-30' });
    assert.deepEqual(chosenRange({ start: '2026-04-01', end: '2026-04-30' }, feb, true), { start: '2026-02-01', end: '2026-04-30' });
    assert.deepEqual(chosenRange({ start: '2026-02-01', end: '2026-02-28' }, apr, false), { start: '2026-04-01', end: '2026-04-30' });
  });
});

describe('pivot commands through the session', () => {
  test('a pivot on a new sheet is one entry that Undo takes away with the sheet', () => {
    const session = sessions.newSession({ sheets: [{ id: 's1', name: 'Sales', cells: SALES }] });
    const result = session.dispatch({ type: 'applyPivot', sheet: 's1', id: '', sourceRange: SOURCE, newSheet: true, layout: { ...empty, rows: [0], values: [{ field: 2, aggregate: 'sum' }] } });
    assert.ok(result.ok && result.entry);
    assert.equal(result.entry.label, 'Create Pivot Table');
    const pivotSheet = session.selection.sheetId;
    assert.equal(session.model.sheetById(pivotSheet)?.['name'], 'Sales Pivot');
    assert.equal(session.model.getCell(pivotSheet, 3, 0)?.v, 'Grand Total');
    assert.equal(session.model.getCell(pivotSheet, 3, 1)?.v, 35);
    session.undo();
    assert.equal(session.model.sheetIds().length, 1);
  });

  test('a pivot below its source that would cover data is refused and changes nothing', () => {
    const session = sessions.newSession({ sheets: [{ id: 's1', name: 'Sales', cells: [...SALES, [6, 1, { v: 'keep' }]] }] });
    const before = session.model.serialize();
    const result = session.dispatch({ type: 'applyPivot', sheet: 's1', id: '', sourceRange: SOURCE, newSheet: false, layout: { ...empty, rows: [0], values: [{ field: 2, aggregate: 'sum' }] } });
    assert.deepEqual(result, { ok: false, reason: 'Unable to create or update Pivot Table because the destination is occupied or outside the worksheet.' });
    assert.equal(session.model.serialize(), before);
    assert.equal(session.history.undoEntries.length, 0);
  });

  test('Refresh rewrites from the current source; with no pivot it says so', () => {
    const session = sessions.newSession({ sheets: [{ id: 's1', name: 'Sales', cells: SALES }] });
    assert.deepEqual(session.dispatch({ type: 'refreshPivots', sheet: 's1', ids: [] }), { ok: false, reason: 'No Pivot Table on this sheet.' });
    assert.ok(session.dispatch({ type: 'applyPivot', sheet: 's1', id: '', sourceRange: SOURCE, newSheet: false, layout: { ...empty, rows: [1], values: [{ field: 2, aggregate: 'max' }] } }).ok);
    assert.equal(session.model.getCell('s1', 6, 1)?.v, 20);
    session.dispatch({ type: 'setCells', sheet: 's1', row: 1, col: 2, rows: [[50]] });
    assert.equal(session.model.getCell('s1', 6, 1)?.v, 20);
    const refreshed = session.dispatch({ type: 'refreshPivots', sheet: 's1', ids: [] });
    assert.ok(refreshed.ok && refreshed.entry);
    assert.equal(refreshed.entry.label, 'Refresh Pivot Table');
    assert.equal(session.model.getCell('s1', 6, 1)?.v, 50);
    assert.equal(sheetPivots(session.model, 's1')[0]?.outputRange?.maxRow, 8);
  });

  test('a slicer filter survives saving and reopening, and Refresh keeps it', () => {
    const session = sessions.newSession({ sheets: [{ id: 's1', name: 'Sales', cells: SALES }] });
    assert.ok(session.dispatch({ type: 'applyPivot', sheet: 's1', id: '', sourceRange: SOURCE, newSheet: false, layout: { ...empty, rows: [0], values: [{ field: 2, aggregate: 'sum' }] } }).ok);
    const pivot = sheetPivots(session.model, 's1')[0];
    assert.ok(pivot);
    assert.ok(session.dispatch({ type: 'insertPivotControl', sheet: 's1', control: { type: 'slicer', field: 0, caption: 'Region', pivotIds: [pivot.id] } }).ok);
    const control = String((session.model.sheetById('s1')?.['pivotControls'] as { id: string }[])[0]?.id);
    assert.ok(session.dispatch({ type: 'filterPivotControl', sheet: 's1', control, kind: 'slicer', selected: ['s:South'], start: '', end: '' }).ok);
    const reopened = sessions.newSession(JSON.parse(session.model.serialize()));
    assert.deepEqual(sheetPivots(reopened.model, 's1')[0]?.layout.filters, [{ field: 0, allowed: ['s:South'] }]);
    reopened.dispatch({ type: 'setCells', sheet: 's1', row: 2, col: 2, rows: [[200]] });
    assert.ok(reopened.dispatch({ type: 'refreshPivots', sheet: 's1', ids: [] }).ok);
    assert.equal(reopened.model.getCell('s1', 6, 0)?.v, 'South');
    assert.equal(reopened.model.getCell('s1', 6, 1)?.v, 200);
    assert.equal(reopened.model.getCell('s1', 7, 0)?.v, 'Grand Total');
  });
});
