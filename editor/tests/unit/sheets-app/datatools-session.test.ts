import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { MAX_COLS } from '../../../src/engine/workbook-model';
import { cellSelection } from '../../../src/sheets-app/view/selection';
import { useSessions } from './session-support';

const sessions = useSessions();

type Cell = [number, number, { v?: unknown; f?: string; s?: Record<string, unknown> }];
const rows = (data: unknown[][]): Cell[] => data.flatMap((r, i) => r.map((v, j) => [i, j, { v }] as Cell)).filter((c) => c[2].v !== null);

function column(session: ReturnType<typeof sessions.newSession>, col: number, from: number, to: number): unknown[] {
  const out: unknown[] = [];
  for (let r = from; r <= to; r++) out.push(session.model.getCell('s1', r, col)?.v ?? null);
  return out;
}

describe('data tools through the session', () => {
  test('remove duplicates inside a range moves rows up there and leaves the columns beside alone', () => {
    const session = sessions.newSession({
      sheets: [{ id: 's1', name: 'Data', cells: rows([['a', 1, null, 'x0'], ['a', 1, null, 'x1'], ['b', 2, null, 'x2'], ['a', 1, null, 'x3']]) }],
    });
    const result = session.dispatch({ type: 'removeDuplicates', sheet: 's1', range: { minRow: 0, maxRow: 3, minCol: 0, maxCol: 1 } });
    assert.ok(result.ok && result.entry);
    assert.equal(result.entry.label, 'Remove duplicates');
    assert.deepEqual(column(session, 0, 0, 3), ['a', 'b', null, null]);
    assert.deepEqual(column(session, 3, 0, 3), ['x0', 'x1', 'x2', 'x3']);
    session.undo();
    assert.deepEqual(column(session, 0, 0, 3), ['a', 'a', 'b', 'a']);
  });

  test('whole rows: a row is a duplicate only across all of its cells', () => {
    const session = sessions.newSession({
      sheets: [{ id: 's1', name: 'Data', cells: rows([['a', 1, 'x'], ['a', 1, 'y'], ['a', 1, 'x']]) }],
    });
    const result = session.dispatch({ type: 'removeDuplicates', sheet: 's1', range: { minRow: 0, maxRow: 2, minCol: 0, maxCol: MAX_COLS - 1 } });
    assert.ok(result.ok);
    assert.deepEqual(column(session, 2, 0, 2), ['x', 'y', null]);
  });

  test('nothing to remove records nothing', () => {
    const session = sessions.newSession({ sheets: [{ id: 's1', name: 'Data', cells: rows([['a'], ['b']]) }] });
    const result = session.dispatch({ type: 'deleteEmptyRows', sheet: 's1', range: { minRow: 0, maxRow: 1, minCol: 0, maxCol: 0 } });
    assert.equal(result.ok, false);
    assert.equal(session.history.undoEntries.length, 0);
  });

  test('text to columns splits with the preview the dialog shows', () => {
    const session = sessions.newSession({ sheets: [{ id: 's1', name: 'Data', cells: rows([['Ana,,7'], ['Ivo,,9']]) }] });
    const args = { sheet: 's1', range: { minRow: 0, maxRow: 1, minCol: 0, maxCol: 0 }, delimiter: ',', mergeDelimiters: true };
    const preview = session.runner.run('previewTextToColumns', args);
    assert.ok(preview.ok);
    assert.deepEqual(preview.result.rows, [['Ana', '7'], ['Ivo', '9']]);
    assert.ok(session.dispatch({ type: 'textToColumns', ...args }).ok);
    assert.deepEqual(column(session, 1, 0, 1), [7, 9]);
  });

  test('transpose moves A1:B3 to A1:C2 and formulas elsewhere follow the moved cells', () => {
    const session = sessions.newSession({
      sheets: [{ id: 's1', name: 'Data', cells: [...rows([[1, 2], [3, 4], [5, 6]]), [5, 0, { f: '=A3*10' }]] }],
    });
    const result = session.dispatch({ type: 'transposeCells', sheet: 's1', range: { minRow: 0, maxRow: 2, minCol: 0, maxCol: 1 } });
    assert.ok(result.ok && result.entry);
    assert.equal(result.entry.label, 'Transpose');
    assert.deepEqual(session.selection.range, { minRow: 0, maxRow: 1, minCol: 0, maxCol: 2 });
    assert.deepEqual([0, 1, 2].map((c) => session.model.getCell('s1', 0, c)?.v), [1, 3, 5]);
    assert.equal(session.model.getCell('s1', 2, 0), null);
    assert.equal(session.model.getCell('s1', 5, 0)?.f, '=C1*10');
    assert.equal(session.calcEngine.evaluateCell('s1', 5, 0), 50);
    const refused = session.dispatch({ type: 'transposeCells', sheet: 's1', range: { minRow: 0, maxRow: 5, minCol: 0, maxCol: 0 } });
    assert.equal(refused.ok, false);
    assert.equal(refused.ok ? '' : refused.reason, 'Transpose would overwrite existing data or a structured range.');
  });

  test('grouped sheets: one edit writes every grouped sheet as one entry', () => {
    const session = sessions.newSession({
      sheets: [
        { id: 's1', name: 'A', cells: [] },
        { id: 's2', name: 'B', cells: [] },
        { id: 's3', name: 'C', cells: [] },
      ],
    });
    const result = session.dispatch({ type: 'groupEdit', sheets: ['s1', 's2', 's3'], command: { type: 'setCells', sheet: 's1', row: 0, col: 0, rows: [['42']] } });
    assert.ok(result.ok && result.entry);
    assert.equal(result.entry.label, 'Edit cell');
    for (const id of ['s1', 's2', 's3']) assert.equal(session.model.getCell(id, 0, 0)?.v, 42);
    session.undo();
    for (const id of ['s1', 's2', 's3']) assert.equal(session.model.getCell(id, 0, 0), null);
  });

  test('hiding the last visible sheet is refused; a protected sheet without the filter right refuses a filter', () => {
    const session = sessions.newSession({
      sheets: [
        { id: 's1', name: 'A', cells: rows([['h'], [1]]), protected: true, protection: { allow: {} } },
        { id: 's2', name: 'B', cells: [], hidden: true },
      ],
    });
    const hide = session.dispatch({ type: 'setSheetHidden', sheet: 's1', hidden: true });
    assert.equal(hide.ok ? '' : hide.reason, 'At least one sheet must remain visible.');
    const filter = session.dispatch({ type: 'enableFilter', sheet: 's1', range: { minRow: 0, maxRow: 1, minCol: 0, maxCol: 0 } });
    assert.equal(filter.ok ? '' : filter.reason, 'Protected sheet: A');
    assert.equal(session.model.sheetById('s1')?.['autoFilter'] ?? null, null);
    assert.equal(session.history.undoEntries.length, 0);
  });

  test('insert refuses to push cells off the end of the sheet, with its own message', () => {
    const session = sessions.newSession({ sheets: [{ id: 's1', name: 'A', cells: [[1048575, 0, { v: 'last' }]] }] });
    const rowsRefusal = session.dispatch({ type: 'insertRows', sheet: 's1', index: 5, count: 1 });
    assert.equal(rowsRefusal.ok, false);
    assert.match(rowsRefusal.ok ? '' : rowsRefusal.reason, /pushed off/);
    assert.equal(session.model.getCell('s1', 1048575, 0)?.v, 'last');
    assert.equal(session.dispatch({ type: 'insertCols', sheet: 's1', index: 5, count: 1 }).ok, true);
  });

  test('switching sheets keeps calculated values cached', () => {
    const session = sessions.newSession({
      sheets: [
        { id: 's1', name: 'A', cells: [[0, 0, { v: 2 }], [0, 1, { f: '=A1*21' }]] },
        { id: 's2', name: 'B', cells: [] },
      ],
    });
    assert.equal(session.calcEngine.evaluateCell('s1', 0, 1), 42);
    const before = session.runner.run('changesSince', { since: 0 }).revision ?? 0;
    session.select(cellSelection('s2'));
    session.select(cellSelection('s1'));
    const changes = session.runner.run('changesSince', { since: before });
    assert.ok(changes.ok);
    // Only the active sheet moved: no cell, line or sheet feature the engine would forget.
    assert.deepEqual([changes.result.all, changes.result.cells.length, changes.result.lines.length, changes.result.sheets.length], [false, 0, 0, 0]);
  });
});

describe('sorting and filtering through the session', () => {
  const names = ['Zora', 'čaj', 'Cvita', 'ćup', 'dan', null, 'Šime', 'sat'];
  test('Croatian and Slovenian sort č, ć, š as letters after c and s; blanks stay last both ways', () => {
    for (const [locale, descending, expected] of [
      ['hr', false, ['Cvita', 'čaj', 'ćup', 'dan', 'sat', 'Šime', 'Zora', null]],
      ['en', false, ['čaj', 'ćup', 'Cvita', 'dan', 'sat', 'Šime', 'Zora', null]],
      ['sl', true, ['Zora', 'Šime', 'sat', 'dan', 'ćup', 'čaj', 'Cvita', null]],
    ] as const) {
      const session = sessions.newSession({ sheets: [{ id: 's1', name: 'A', cells: rows(names.map((n) => [n])) }] });
      const answer = session.runner.run('sortRange', { sheet: 's1', range: { minRow: 0, maxRow: 7, minCol: 0, maxCol: 0 }, levels: [{ column: 0, descending }], locale });
      assert.ok(answer.ok, answer.ok ? '' : answer.error);
      assert.deepEqual(column(session, 0, 0, 7), expected, `${locale} ${descending}`);
    }
  });

  test('a filter criterion hides rows inside the same entry, and undo shows them again', () => {
    const session = sessions.newSession({ sheets: [{ id: 's1', name: 'A', cells: rows([['Name', 'Score'], ['a', 5], ['b', 9], ['c', 1], ['d', 7]]) }] });
    assert.ok(session.dispatch({ type: 'enableFilter', sheet: 's1', range: { minRow: 0, maxRow: 4, minCol: 0, maxCol: 1 } }).ok);
    const top = session.dispatch({ type: 'setFilterCriterion', sheet: 's1', tableId: '', column: 1, criterion: { type: 'top10', top: true, percent: false, value: 2 }, label: 'Apply filter' });
    assert.ok(top.ok);
    assert.deepEqual(session.model.sheetById('s1')?.['filteredRows'], [1, 3]);
    session.undo();
    assert.deepEqual(session.model.sheetById('s1')?.['filteredRows'] ?? [], []);
    assert.equal(session.dispatch({ type: 'enableFilter', sheet: 's1', range: { minRow: 0, maxRow: 0, minCol: 0, maxCol: 1 } }).ok, false);
  });

  test('date filters recognise typed dates under every date format', () => {
    // 2027-01-03 is serial 46390; the month window is the whole of January 2027.
    const today = 46390;
    const formats = ['shortDate', 'longDate', 'dateTime', 'd.m.yyyy', 'date'];
    const cells: Cell[] = [[0, 0, { v: 'When' }]];
    formats.forEach((numFormat, i) => cells.push([i + 1, 0, { v: today - 2 + 0.25, s: { numFormat } }]));
    cells.push([formats.length + 1, 0, { v: today - 40, s: { numFormat: 'shortDate' } }]);
    cells.push([formats.length + 2, 0, { v: '2027-01-15' }]);
    const session = sessions.newSession({ sheets: [{ id: 's1', name: 'A', cells, autoFilter: { range: { minRow: 0, maxRow: formats.length + 2, minCol: 0, maxCol: 0 }, criteria: { '0': { type: 'dynamic', dynamicType: 'thisMonth' } } } }] });
    const evaluated = session.runner.run('evaluateFilters', { sheet: 's1', today });
    assert.ok(evaluated.ok, evaluated.ok ? '' : evaluated.error);
    assert.deepEqual(evaluated.result.hiddenRows, [formats.length + 1]);
    const q1 = session.runner.run('evaluateFilters', { sheet: 's1', today: today + 100 });
    assert.ok(q1.ok);
  });
});
