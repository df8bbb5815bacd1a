// Commands behind the ribbon, through the document session and the built core: defined-name
// rules, find and replace rules, whole-column formatting and frozen panes.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import '../../../src/engine/commands/index';
import { lineSpan } from '../../../src/sheets-app/features/formatting/style-command';
import { definedNames, refersToText, visibleName } from '../../../src/sheets-app/features/names/name-lookup';
import { useSessions } from './session-support';

const sessions = useSessions();

function sheetOf(session: ReturnType<typeof sessions.newSession>): string {
  return session.model.activeSheetId;
}

describe('defined names', () => {
  test('name rules', () => {
    const models = sessions.models();
    const cases: [string, boolean][] = [
      ['Prices', true],
      ['_total', true],
      ['tax.rate', true],
      ['Q1_2024', true],
      ['ABCD1', true], // beyond the last column: not a cell reference
      ['XFE1', true],
      ['a'.repeat(80), true],
      ['a'.repeat(81), false],
      ['A1', false],
      ['xfd1048576', false],
      ['R1C1', false],
      ['r12c3', false],
      ['R', false],
      ['c', false],
      ['TRUE', false],
      ['false', false],
      ['1st', false],
      ['.x', false],
      ['two words', false],
      ['<img>', false],
      ['', false],
    ];
    for (const [name, valid] of cases) assert.equal(models.isValidDefinedName(name), valid, name);
  });

  test('define, clash per scope, edit and delete are history entries; a sheet name hides a workbook name', () => {
    const session = sessions.newSession();
    const sheet = sheetOf(session);
    const other = session.model.addSheet('Data');
    assert.ok(other);
    const range = { minRow: 1, maxRow: 2, minCol: 0, maxCol: 0 };
    assert.equal(session.dispatch({ type: 'defineName', entry: { name: 'Prices', range, sheetId: sheet } }).ok, true);
    const clash = session.dispatch({ type: 'defineName', entry: { name: 'prices', range, sheetId: sheet } });
    assert.deepEqual(clash, { ok: false, reason: 'Enter a valid, unique name.' });
    const scoped = session.dispatch({ type: 'defineName', entry: { name: 'PRICES', range: { ...range, minCol: 3, maxCol: 3 }, sheetId: sheet, scope: 'worksheet', scopeSheetId: sheet } });
    assert.equal(scoped.ok, true, 'the same name in another scope');
    const names = definedNames(session.model);
    assert.equal(visibleName(names, 'prices', sheet)?.scope, 'worksheet');
    assert.equal(visibleName(names, 'prices', other)?.scope, 'workbook');
    const workbookName = names.find((n) => n.scope === 'workbook');
    assert.ok(workbookName);
    assert.equal(refersToText(session.model, workbookName), '=Sheet1!$A$2:$A$3');
    assert.equal(session.dispatch({ type: 'editName', id: workbookName.id, patch: { name: 'R1C1' } }).ok, false);
    // A name a formula uses keeps its name, scope and existence; its description may change.
    session.dispatch({ type: 'setCells', sheet: other, row: 0, col: 0, rows: [['=SUM(Prices)']] });
    const inUse = 'This name is still in use. Update its references before renaming, changing its scope, or deleting it.';
    assert.deepEqual(session.dispatch({ type: 'deleteName', id: workbookName.id }), { ok: false, reason: inUse });
    assert.deepEqual(session.dispatch({ type: 'editName', id: workbookName.id, patch: { name: 'Cost' } }), { ok: false, reason: inUse });
    assert.deepEqual(session.dispatch({ type: 'editName', id: workbookName.id, patch: { scope: 'worksheet', scopeSheetId: sheet } }), { ok: false, reason: inUse });
    session.dispatch({ type: 'clearContents', sheet: other, range: { minRow: 0, maxRow: 0, minCol: 0, maxCol: 0 } });
    assert.equal(session.dispatch({ type: 'editName', id: workbookName.id, patch: { description: 'unit prices' } }).ok, true);
    assert.equal(session.dispatch({ type: 'deleteName', id: workbookName.id }).ok, true);
    assert.deepEqual(session.history.undoEntries.map((e) => e.label), ['Define name', 'Define name', 'Edit cell', 'Clear contents', 'Edit defined name', 'Delete named range']);
    session.undo();
    assert.equal(definedNames(session.model).length, 2);
  });
});

describe('find and replace', () => {
  function findAll(session: ReturnType<typeof sessions.newSession>, text: string, options: Record<string, unknown> = {}): string[] {
    const answer = session.runner.run('findAll', { options: { text, sheet: sheetOf(session), ...options }, limit: 1000 });
    assert.ok(answer.ok, answer.ok ? '' : answer.error);
    return answer.result.matches.map((m) => `${m.row}:${m.col}`);
  }

  test('raw and displayed texts, whole words, case, and no match across the join', () => {
    const session = sessions.newSession();
    const sheet = sheetOf(session);
    session.dispatch({ type: 'setCells', sheet, row: 0, col: 0, rows: [['cat'], ['a cat'], [0.05], ['=A5'], ['Cat A'], ['x']] });
    session.dispatch({ type: 'applyStyle', sheet, ranges: [{ minRow: 2, maxRow: 2, minCol: 0, maxCol: 0 }], patch: { numFormat: 'percent', decimals: 0 } });
    assert.deepEqual(findAll(session, '5'), ['2:0', '3:0'], '5 % shown, =A5 typed');
    assert.deepEqual(findAll(session, 'cat', { matchCase: true }), ['0:0', '1:0']);
    // =A5 shows "Cat A", whose last word matches; its raw text has no word "a".
    assert.deepEqual(findAll(session, 'a', { wholeWords: true }), ['1:0', '3:0', '4:0']);
    // A formula's raw text and its displayed value are searched apart: "A5\n0" never matches.
    assert.deepEqual(findAll(session, 'A5\n0'), []);
    const done = session.dispatch({ type: 'replaceCells', mode: 'all', options: { text: 'a', sheet, wholeWords: true }, replacement: 'b', row: 0, col: 0 });
    assert.equal(done.ok, true);
    assert.deepEqual([0, 1, 4].map((row) => session.model.getCell(sheet, row, 0)?.v), ['cat', 'b cat', 'Cat b']);
    assert.equal(session.model.getCell(sheet, 3, 0)?.f, '=A5', 'a displayed text is never written back');
    assert.equal(session.history.undoEntries.at(-1)?.label, 'Replace All');
    const none = session.dispatch({ type: 'replaceCells', mode: 'all', options: { text: 'zebra', sheet }, replacement: 'b', row: 0, col: 0 });
    assert.deepEqual(none, { ok: false, reason: 'No matches.' });
    const one = session.dispatch({ type: 'replaceCells', mode: 'one', options: { text: 'cat', sheet }, replacement: 'dog', row: 0, col: 0 });
    assert.equal(one.ok, true);
    assert.equal(session.model.getCell(sheet, 0, 0)?.v, 'dog');
    assert.equal(session.model.getCell(sheet, 1, 0)?.v, 'b cat', 'Replace touches the current match only');
  });

  test('a protected sheet refuses Replace All', () => {
    const session = sessions.newSession();
    const sheet = sheetOf(session);
    session.dispatch({ type: 'setCells', sheet, row: 0, col: 0, rows: [['a']] });
    session.dispatch({ type: 'setSheetProtection', sheet, protect: true, protection: { allow: {} } });
    const refused = session.dispatch({ type: 'replaceCells', mode: 'all', options: { text: 'a', sheet }, replacement: 'b', row: 0, col: 0 });
    assert.equal(refused.ok, false);
    assert.equal(session.model.getCell(sheet, 0, 0)?.v, 'a');
  });
});

describe('formatting', () => {
  test('whole columns and rows are line styles; other ranges count against the limit', () => {
    assert.deepEqual(lineSpan({ minRow: 0, maxRow: 1048575, minCol: 2, maxCol: 4 }), { axis: 'col', first: 2, last: 4 });
    assert.deepEqual(lineSpan({ minRow: 5, maxRow: 5, minCol: 0, maxCol: 16383 }), { axis: 'row', first: 5, last: 5 });
    assert.equal(lineSpan({ minRow: 0, maxRow: 10, minCol: 0, maxCol: 10 }), null);
    const session = sessions.newSession();
    const sheet = sheetOf(session);
    const tooMany = session.dispatch({ type: 'applyStyle', sheet, ranges: [{ minRow: 0, maxRow: 999, minCol: 0, maxCol: 100 }], patch: { bold: true } });
    assert.deepEqual(tooMany, { ok: false, reason: 'Formatting is limited to 100,000 cells per operation.' });
    const column = session.dispatch({ type: 'applyStyle', sheet, ranges: [{ minRow: 0, maxRow: 1048575, minCol: 0, maxCol: 2 }], patch: { bold: true } });
    assert.equal(column.ok, true);
    const state = session.runner.run('formatState', { sheet, ranges: [{ minRow: 70000, maxRow: 70000, minCol: 1, maxCol: 1 }], row: 70000, col: 1 });
    assert.ok(state.ok);
    assert.equal(state.result.bold, 'on');
    assert.deepEqual(state.result.active, { bold: true });
    // Whole columns need the columns' permission on a protected sheet.
    session.dispatch({ type: 'setSheetProtection', sheet, protect: true, protection: { allow: { formatCells: true } } });
    assert.equal(session.dispatch({ type: 'applyStyle', sheet, ranges: [{ minRow: 0, maxRow: 1048575, minCol: 0, maxCol: 0 }], patch: { italic: true } }).ok, false);
    assert.equal(session.dispatch({ type: 'applyStyle', sheet, ranges: [{ minRow: 0, maxRow: 0, minCol: 0, maxCol: 0 }], patch: { italic: true } }).ok, true);
  });

  test('freezing and grid lines are entries of their own', () => {
    const session = sessions.newSession();
    const sheet = sheetOf(session);
    assert.equal(session.dispatch({ type: 'setFreeze', sheet, rows: 1, cols: 0, label: 'Freeze top row' }).ok, true);
    assert.deepEqual(session.model.sheetById(sheet)?.['freeze'], { rows: 1, cols: 0 });
    assert.equal(session.dispatch({ type: 'setGridlines', sheet, visible: false }).ok, true);
    assert.equal(session.model.sheetById(sheet)?.['showGridlines'], false);
    assert.deepEqual(session.history.undoEntries.map((e) => e.label), ['Freeze top row', 'Toggle gridlines']);
  });
});
