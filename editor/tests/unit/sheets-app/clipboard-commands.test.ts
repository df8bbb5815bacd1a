import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import '../../../src/engine/commands/index';
import { useSessions } from './session-support';

const sessions = useSessions();

// A1:A4 under an auto-filter that shows numbers above 4 in column A.
function filteredBook(): unknown {
  return {
    sheets: [
      {
        id: 's1',
        name: 'Sheet1',
        cells: [
          [0, 0, { v: 'Qty' }],
          [1, 0, { v: 9 }],
          [2, 0, { v: 8 }],
          [3, 0, { v: 7 }],
        ],
        autoFilter: { range: { minRow: 0, maxRow: 3, minCol: 0, maxCol: 0 }, criteria: { '0': { type: 'condition', operator: 'greater', value: 4 } } },
      },
    ],
  };
}

describe('clipboard commands in the session', () => {
  test('a text paste is one entry, selects the pasted area and applies the filter again', () => {
    const session = sessions.newSession(filteredBook());
    const result = session.dispatch({ type: 'pasteText', sheet: 's1', row: 2, col: 0, text: '1\n2' });
    assert.ok(result.ok);
    assert.equal(result.entry?.label, 'Paste');
    assert.equal(session.history.undoEntries.length, 1);
    assert.deepEqual(session.selection.range, { minRow: 2, maxRow: 3, minCol: 0, maxCol: 0 });
    const hidden = session.model.sheetById('s1')?.['filteredRows'];
    assert.deepEqual(hidden, [2, 3], 'the pasted 1 and 2 fail the filter');
    session.undo();
    assert.deepEqual(session.model.getCell('s1', 2, 0), { v: 8 });
  });

  test('a fill names its entry by what it did, and a refused fill leaves nothing', () => {
    const session = sessions.newSession({ sheets: [{ id: 's1', name: 'Sheet1', cells: [[0, 0, { v: 1 }], [1, 0, { v: 3 }], [0, 1, { v: 'x' }]] }] });
    const series = session.dispatch({ type: 'fill', sheet: 's1', source: { minRow: 0, maxRow: 1, minCol: 0, maxCol: 0 }, target: { minRow: 0, maxRow: 3, minCol: 0, maxCol: 0 }, lists: [] });
    assert.ok(series.ok);
    assert.equal(series.entry?.label, 'Fill series');
    const copy = session.dispatch({ type: 'fill', sheet: 's1', source: { minRow: 0, maxRow: 0, minCol: 1, maxCol: 1 }, target: { minRow: 0, maxRow: 2, minCol: 1, maxCol: 1 }, lists: [] });
    assert.ok(copy.ok);
    assert.equal(copy.entry?.label, 'Fill');
    assert.deepEqual(session.selection.active, { row: 0, col: 1 });
    const before = session.history.undoEntries.length;
    const refused = session.dispatch({ type: 'fill', sheet: 's1', source: { minRow: 0, maxRow: 0, minCol: 1, maxCol: 1 }, target: { minRow: 0, maxRow: 100000, minCol: 1, maxCol: 1 }, lists: [] });
    assert.deepEqual(refused, { ok: false, reason: 'Fill is limited to 100,000 cells per operation.' });
    assert.equal(session.history.undoEntries.length, before);
  });

  test('a part of several ranges that cannot be pasted undoes the others', () => {
    const session = sessions.newSession({ sheets: [{ id: 's1', name: 'Sheet1', cells: [[0, 0, { v: 1 }], [0, 2, { v: 2 }]], merges: [{ minRow: 5, maxRow: 6, minCol: 2, maxCol: 3 }] }] });
    const copy = (col: number) => {
      const answer = session.runner.run('copyBlock', { sheet: 's1', range: { minRow: 0, maxRow: 0, minCol: col, maxCol: col } });
      assert.ok(answer.ok);
      return answer.result;
    };
    // From A7 the second part lands on C7, inside the merge C6:D7 below its top-left.
    const result = session.dispatch({ type: 'pasteBlocks', sheet: 's1', row: 6, col: 0, blocks: [copy(0), copy(2)], mode: 'all' });
    assert.deepEqual(result, { ok: false, reason: 'Paste intersects a merged cell.' });
    assert.equal(session.model.getCell('s1', 6, 0), null, 'the first part was undone');
    assert.equal(session.history.undoEntries.length, 0);
  });
});
