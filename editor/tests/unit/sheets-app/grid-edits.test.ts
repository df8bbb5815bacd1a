import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { cellSelection } from '../../../src/sheets-app/view/selection';
import { useSessions } from './session-support';

const sessions = useSessions();

const book = {
  sheets: [
    {
      id: 's1',
      name: 'Data',
      cells: [
        [0, 0, { v: 2 }],
        [1, 0, { v: 3 }],
        [0, 3, { f: '=SUM(A1:A2)' }],
      ],
      colGroups: [{ id: 'g1', start: 4, end: 5, collapsed: false }],
    },
  ],
};

describe('grid edits through the session', () => {
  test('moving a block is one "Move cells" entry that selects the destination; undo puts all back', () => {
    const session = sessions.newSession(book);
    session.select({ ...cellSelection('s1', 1, 0), range: { minRow: 0, maxRow: 1, minCol: 0, maxCol: 0 } });
    const result = session.dispatch({ type: 'moveCells', sheet: 's1', range: { minRow: 0, maxRow: 1, minCol: 0, maxCol: 0 }, row: 4, col: 1 });
    assert.ok(result.ok && result.entry);
    assert.deepEqual([result.entry.label, result.entry.kind], ['Move cells', 'workbook']);
    assert.equal(session.model.getCell('s1', 0, 3)?.['f'], '=SUM(B5:B6)');
    assert.deepEqual(session.selection.range, { minRow: 4, maxRow: 5, minCol: 1, maxCol: 1 });
    assert.deepEqual(session.selection.active, { row: 5, col: 1 }, 'the active cell keeps its place in the block');
    session.undo();
    assert.equal(session.model.getCell('s1', 0, 3)?.['f'], '=SUM(A1:A2)');
    assert.equal(session.calcEngine.evaluateCell('s1', 0, 3), 5);
  });

  test('a copy is "Copy cells"; limits and refusals leave no entry', () => {
    const session = sessions.newSession(book);
    const copy = session.dispatch({ type: 'moveCells', sheet: 's1', range: { minRow: 0, maxRow: 1, minCol: 0, maxCol: 0 }, row: 0, col: 6, copy: true });
    assert.ok(copy.ok && copy.entry);
    assert.equal(copy.entry.label, 'Copy cells');
    assert.equal(session.calcEngine.evaluateCell('s1', 1, 6), 3);
    const entries = session.history.undoEntries.length;
    const big = session.dispatch({ type: 'moveCells', sheet: 's1', range: { minRow: 0, maxRow: 100000, minCol: 0, maxCol: 0 }, row: 0, col: 9 });
    assert.deepEqual(big, { ok: false, reason: 'Moving is limited to 100,000 cells per operation.' });
    const outside = session.dispatch({ type: 'moveCells', sheet: 's1', range: { minRow: 0, maxRow: 1, minCol: 0, maxCol: 0 }, row: 1048575, col: 0 });
    assert.equal(outside.ok, false);
    assert.equal(session.history.undoEntries.length, entries);
  });

  test('an entry in a wrapped cell grows its row in the same entry; rows never shrink there', () => {
    const session = sessions.newSession(book);
    const grown = session.dispatch({ type: 'enterWrapped', sheet: 's1', row: 2, col: 0, input: 'long text', height: 60 });
    assert.ok(grown.ok && grown.entry);
    assert.equal(session.model.rowHeight('s1', 2), 60);
    session.undo();
    assert.equal(session.model.rowHeight('s1', 2), 22);
    assert.equal(session.model.getCell('s1', 2, 0), null);
    session.dispatch({ type: 'setLineSizes', sheet: 's1', axis: 'row', sizes: [[3, 90]] });
    session.dispatch({ type: 'enterWrapped', sheet: 's1', row: 3, col: 0, input: 'x', height: 40 });
    assert.equal(session.model.rowHeight('s1', 3), 90);
  });

  test('fitted sizes and group boxes are entries of their own labels', () => {
    const session = sessions.newSession(book);
    const fit = session.dispatch({ type: 'autoFitLines', sheet: 's1', axis: 'col', sizes: [[0, 150]] });
    assert.ok(fit.ok && fit.entry);
    assert.equal(fit.entry.label, 'AutoFit columns');
    assert.equal(session.model.columnWidth('s1', 0), 150);
    const collapse = session.dispatch({ type: 'toggleGroup', sheet: 's1', axis: 'col', id: 'g1', collapsed: true });
    assert.ok(collapse.ok && collapse.entry);
    assert.equal(collapse.entry.label, 'Collapse group');
    assert.deepEqual(session.model.sheetById('s1')?.['hiddenCols'], [4, 5]);
    const unknown = session.dispatch({ type: 'toggleGroup', sheet: 's1', axis: 'col', id: 'nope', collapsed: true });
    assert.equal(unknown.ok, false);
  });

  test('clearing several ranges is one "Clear contents" entry over the whole workbook', () => {
    const session = sessions.newSession(book);
    const result = session.dispatch({
      type: 'clearRanges',
      sheet: 's1',
      ranges: [
        { minRow: 0, maxRow: 0, minCol: 0, maxCol: 0 },
        { minRow: 0, maxRow: 0, minCol: 3, maxCol: 3 },
      ],
    });
    assert.ok(result.ok && result.entry);
    assert.deepEqual([result.entry.label, result.entry.kind, session.history.undoEntries.length], ['Clear contents', 'workbook', 1]);
    assert.equal(session.model.getCell('s1', 0, 0), null);
    assert.equal(session.model.getCell('s1', 0, 3), null);
    assert.equal(session.calcEngine.evaluateCell('s1', 1, 0), 3);
    session.undo();
    assert.equal(session.calcEngine.evaluateCell('s1', 0, 3), 5);
  });
});
