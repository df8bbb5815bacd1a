import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { cellSelection } from '../../../src/sheets-app/view/selection';
import { useSessions } from './session-support';

const sessions = useSessions();

const twoSheets = {
  sheets: [
    { id: 's1', name: 'Data', cells: [] },
    { id: 's2', name: 'Notes', cells: [] },
  ],
};

describe('dispatch', () => {
  test('an edit becomes one entry with its label, change set and both selections', () => {
    const session = sessions.newSession(twoSheets);
    session.select(cellSelection('s1', 2, 1));
    const result = session.dispatch({ type: 'setCells', sheet: 's1', row: 0, col: 0, rows: [['2', '=A1*3']] });
    assert.ok(result.ok && result.entry);
    assert.equal(result.entry.label, 'Edit cell');
    assert.equal(result.entry.kind, 'range');
    assert.deepEqual(result.entry.selectionBefore.active, { row: 2, col: 1 });
    assert.ok(result.entry.changes, 'the core answered a change set');
    assert.equal(session.calcEngine.evaluateCell('s1', 0, 1), 6);
    assert.equal(session.history.undoEntries.length, 1);
    assert.equal(session.isDirty(), true);
  });

  test('typing the same value again adds no entry and leaves the modified time alone', () => {
    const session = sessions.newSession(twoSheets);
    session.dispatch({ type: 'setCells', sheet: 's1', row: 0, col: 0, rows: [['7']] });
    const modified = session.model.modifiedAt;
    const again = session.dispatch({ type: 'setCells', sheet: 's1', row: 0, col: 0, rows: [['7']] });
    assert.deepEqual(again, { ok: true, entry: null });
    assert.equal(session.history.undoEntries.length, 1);
    assert.equal(session.model.modifiedAt, modified);
  });

  test('refusals change nothing and carry the text the user sees', () => {
    const protectedSheet = {
      properties: { protectStructure: true },
      sheets: [{ id: 's1', name: 'Marks', cells: [], protected: true, protection: { allow: { insertRows: true, editCells: true } } }],
    };
    const cases: [string, Parameters<ReturnType<typeof sessions.newSession>['dispatch']>[0], string | RegExp][] = [
      ['cell edit on a protected sheet', { type: 'setCells', sheet: 's1', row: 0, col: 0, rows: [['1']] }, 'Protected sheet: Marks'],
      ['column delete not allowed', { type: 'deleteCols', sheet: 's1', index: 0, count: 1 }, 'Protected sheet: Marks'],
      ['add sheet under structure protection', { type: 'addSheet' }, 'Workbook structure is protected.'],
      ['rename sheet under structure protection', { type: 'renameSheet', sheet: 's1', name: 'X' }, 'Workbook structure is protected.'],
      ['rows beyond the sheet', { type: 'insertRows', sheet: 's1', index: 1048576, count: 1 }, 'The range lies outside the sheet.'],
    ];
    for (const [what, command, reason] of cases) {
      const session = sessions.newSession(protectedSheet);
      const before = session.model.serialize();
      const result = session.dispatch(command);
      assert.equal(result.ok, false, what);
      if (!result.ok) assert.equal(result.reason, reason, what);
      assert.equal(session.model.serialize(), before, what);
      assert.equal(session.history.undoEntries.length, 0, what);
    }
    // An allowed action on the protected sheet goes through.
    const session = sessions.newSession(protectedSheet);
    assert.equal(session.dispatch({ type: 'insertRows', sheet: 's1', index: 0, count: 1 }).ok, true);
  });

  test('deleting the last visible sheet is refused', () => {
    const session = sessions.newSession({ sheets: [{ id: 's1', name: 'Only', cells: [] }] });
    const result = session.dispatch({ type: 'deleteSheet', sheet: 's1' });
    assert.deepEqual(result, { ok: false, reason: 'A workbook must keep at least one visible sheet.' });
  });

  test('selection changes never enter the history', () => {
    const session = sessions.newSession(twoSheets);
    session.select(cellSelection('s2', 4, 4));
    session.select(cellSelection('s1', 1, 1));
    assert.equal(session.history.undoEntries.length, 0);
    assert.equal(session.isDirty(), false);
  });

  test('workbook properties trim, default the title and cut long texts', () => {
    const session = sessions.newSession(twoSheets);
    session.dispatch({ type: 'workbookProperties', title: '   ', author: ` ${'a'.repeat(300)} `, description: 'd'.repeat(6000) });
    assert.equal(session.model.title, 'Book1');
    assert.equal(session.model.properties.author.length, 255);
    assert.equal(session.model.properties.description.length, 5000);
    assert.equal(session.history.undoEntries.at(-1)?.label, 'Workbook properties');
  });
});

describe('undo and redo', () => {
  test('undo of a structural change gives back what a reload of the earlier state gives', () => {
    const session = sessions.newSession(twoSheets);
    session.dispatch({ type: 'setCells', sheet: 's1', row: 0, col: 0, rows: [['1', '=A1+1'], ['=SUM(A1:B1)', 'x']] });
    session.dispatch({ type: 'setCells', sheet: 's2', row: 0, col: 0, rows: [['=Data!B2']] });
    const beforeText = session.model.serialize();
    session.dispatch({ type: 'insertRows', sheet: 's1', index: 0, count: 2 });
    assert.equal(session.model.getCell('s1', 2, 1)?.f, '=A3+1');
    const afterText = session.model.serialize();

    session.undo();
    const reloaded = new (sessions.models().WorkbookModel)(beforeText);
    assert.equal(session.model.serialize(), reloaded.serialize());
    reloaded.dispose();
    assert.equal(session.calcEngine.evaluateCell('s1', 1, 0), 3);
    assert.equal(session.calcEngine.evaluateCell('s2', 0, 0), 'x');

    session.redo();
    assert.equal(session.model.serialize(), afterText);
    assert.equal(session.calcEngine.evaluateCell('s2', 0, 0), 'x');
  });

  test('undo restores the selection and the active sheet; undo of "Add sheet" removes it', () => {
    const session = sessions.newSession(twoSheets);
    session.select(cellSelection('s2', 5, 3));
    const added = session.dispatch({ type: 'addSheet' });
    assert.ok(added.ok);
    const newSheet = session.selection.sheetId;
    assert.notEqual(newSheet, 's2');
    assert.equal(session.model.activeSheetId, newSheet);
    session.undo();
    assert.deepEqual(session.model.sheetIds(), ['s1', 's2']);
    assert.equal(session.model.activeSheetId, 's2');
    assert.deepEqual(session.selection.active, { row: 5, col: 3 });
    session.redo();
    assert.equal(session.model.activeSheetId, newSheet);
  });

  test('after 101 edits undo goes back 100 steps only', () => {
    const session = sessions.newSession(twoSheets);
    for (let i = 1; i <= 101; i++) session.dispatch({ type: 'setCells', sheet: 's1', row: 0, col: 0, rows: [[String(i)]] });
    let steps = 0;
    while (session.undo()) steps++;
    assert.equal(steps, 100);
    assert.equal(session.model.getCell('s1', 0, 0)?.v, 1);
    assert.equal(session.isDirty(), true);
  });

  test('after save, undo makes the workbook dirty and redo clean again', () => {
    const session = sessions.newSession(twoSheets);
    session.dispatch({ type: 'setCells', sheet: 's1', row: 0, col: 0, rows: [['1']] });
    session.markSaved();
    session.undo();
    assert.equal(session.isDirty(), true);
    session.redo();
    assert.equal(session.isDirty(), false);
    session.undo();
    session.dispatch({ type: 'setCells', sheet: 's1', row: 0, col: 0, rows: [['2']] });
    session.undo();
    assert.equal(session.isDirty(), true);
  });

  test('loading a workbook resets the history as saved', () => {
    const session = sessions.newSession(twoSheets);
    session.dispatch({ type: 'setCells', sheet: 's1', row: 0, col: 0, rows: [['1']] });
    session.load({ sheets: [{ id: 'a', name: 'A', cells: [] }] }, '/tmp/a.tcalc');
    assert.equal(session.history.canUndo(), false);
    assert.equal(session.isDirty(), false);
    assert.equal(session.selection.sheetId, 'a');
    assert.throws(() => session.load({ sheets: 'no' }, ''));
    assert.deepEqual(session.model.sheetIds(), ['a']);
  });
});
