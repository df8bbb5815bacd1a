// Chart and sparkline commands through the document session: one entry each, refusals that
// change nothing.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import type { SheetsCommand } from '../../../src/sheets-app/session/command-types';
import { useSessions } from '../sheets-app/session-support';

const sessions = useSessions();

const cells: [number, number, { v: unknown }][] = [
  [0, 0, { v: 'Month' }],
  [0, 1, { v: 'Sales' }],
  [1, 0, { v: 'Jan' }],
  [1, 1, { v: 3 }],
  [2, 0, { v: 'Feb' }],
  [2, 1, { v: 5 }],
];
const SOURCE = { minRow: 0, maxRow: 2, minCol: 0, maxCol: 1 };

function workbook(extra: Record<string, unknown> = {}): unknown {
  return { sheets: [{ id: 's1', name: 'Marks', cells, ...extra }] };
}

describe('chart commands', () => {
  test('insert, move and delete are one entry each and undo exactly', () => {
    const session = sessions.newSession(workbook());
    const charts = (): Record<string, unknown>[] => (session.model.sheetById('s1')?.['charts'] as Record<string, unknown>[]) ?? [];
    assert.ok(session.dispatch({ type: 'insertChart', sheet: 's1', range: SOURCE, options: { type: 'line', title: 'Sales' } }).ok);
    const id = String(charts()[0]?.['id']);
    assert.ok(session.dispatch({ type: 'updateChart', sheet: 's1', id, patch: { anchor: { row: 20, col: 3, offsetX: 5, offsetY: 0 } }, label: 'Move chart' }).ok);
    assert.deepEqual(charts()[0]?.['anchor'], { row: 20, col: 3, offsetX: 5, offsetY: 0 });
    assert.deepEqual(session.history.undoEntries.map((e) => e.label), ['Insert chart', 'Move chart']);
    assert.ok(session.dispatch({ type: 'deleteChart', sheet: 's1', id }).ok);
    assert.equal(charts().length, 0);
    session.undo();
    session.undo();
    assert.deepEqual(charts()[0]?.['anchor'], { row: 4, col: 0, offsetX: 0, offsetY: 0 });
  });

  test('refusals name the reason and leave the workbook as it was', () => {
    const locked = { id: 'c1', type: 'column', locked: true, sourceRange: SOURCE, anchor: { row: 5, col: 0, offsetX: 0, offsetY: 0 } };
    const cases: [string, unknown, SheetsCommand, string][] = [
      ['one cell', workbook(), { type: 'insertChart', sheet: 's1', range: { minRow: 0, maxRow: 0, minCol: 0, maxCol: 0 }, options: {} }, 'Select at least two cells.'],
      ['over 50,000 cells', workbook(), { type: 'insertChart', sheet: 's1', range: { minRow: 0, maxRow: 50000, minCol: 0, maxCol: 0 }, options: {} }, 'Charts are limited to 50,000 source cells.'],
      ['a protected sheet', workbook({ protected: true, protection: { allow: { formatCells: true } } }), { type: 'insertChart', sheet: 's1', range: SOURCE, options: {} }, 'Protected sheet: Marks'],
      ['a locked chart', workbook({ charts: [locked] }), { type: 'updateChart', sheet: 's1', id: 'c1', patch: { width: 500 }, label: 'Resize chart' }, 'This chart is locked.'],
      ['a chart that is gone', workbook(), { type: 'deleteChart', sheet: 's1', id: 'nope' }, 'The chart no longer exists.'],
      ['no sparklines to clear', workbook(), { type: 'clearSparklines', sheet: 's1', range: SOURCE }, 'The selection contains no sparklines.'],
    ];
    for (const [name, data, command, reason] of cases) {
      const session = sessions.newSession(data);
      const before = JSON.stringify(session.model.sheetById('s1'));
      const result = session.dispatch(command);
      assert.deepEqual(result, { ok: false, reason }, name);
      assert.equal(JSON.stringify(session.model.sheetById('s1')), before, name);
      assert.equal(session.history.undoEntries.length, 0, name);
    }
    // Allowed by name, objects may change on a protected sheet.
    const allowed = sessions.newSession(workbook({ protected: true, protection: { allow: { editObjects: true } } }));
    assert.ok(allowed.dispatch({ type: 'insertChart', sheet: 's1', range: SOURCE, options: {} }).ok);
  });

  test('sparklines: inserted once, a taken location refused by the model, cleared by range', () => {
    const session = sessions.newSession(workbook());
    const group = { type: 'line', items: [{ location: { row: 1, col: 3 }, sourceRange: { minRow: 1, maxRow: 1, minCol: 1, maxCol: 2 } }] };
    assert.ok(session.dispatch({ type: 'insertSparklines', sheet: 's1', group }).ok);
    assert.deepEqual(session.dispatch({ type: 'insertSparklines', sheet: 's1', group }), { ok: false, reason: 'A destination cell already contains data or another sparkline.' });
    assert.ok(session.dispatch({ type: 'clearSparklines', sheet: 's1', range: { minRow: 0, maxRow: 5, minCol: 3, maxCol: 3 } }).ok);
    assert.deepEqual(session.model.sheetById('s1')?.['sparklines'], []);
  });
});
