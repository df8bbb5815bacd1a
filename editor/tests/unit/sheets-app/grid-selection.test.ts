import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import type { RangeRecord } from '../../../src/engine/workbook-model';
import { Axis } from '../../../src/sheets-app/grid/axis';
import { gridKeyAction } from '../../../src/sheets-app/input/grid-keys';
import type { KeyLike } from '../../../src/sheets-app/input/shortcuts';
import { advanceInSelection, homeSelection, moveSelection, pageSelection, type NavContext } from '../../../src/sheets-app/view/navigation';
import {
  cellSelection,
  copySelection,
  dragTo,
  rangeLabel,
  selectAll,
  selectCell,
  selectColumns,
  selectedRanges,
  selectRows,
  type Selection,
} from '../../../src/sheets-app/view/selection';
import { cellRef, colLetters } from '../../../src/sheets-app/view/formula-refs';

const MAX_ROWS = 1048576;
const MAX_COLS = 16384;
const MERGE: RangeRecord = { minRow: 4, maxRow: 5, minCol: 2, maxCol: 3 }; // C5:D6

// A1:A5 and C1:C3 filled, column B hidden.
function nav(filled: string[] = ['0:0', '1:0', '2:0', '3:0', '4:0', '0:2', '1:2', '2:2', '10:0']): NavContext {
  const cells = new Set(filled);
  return {
    rows: new Axis(MAX_ROWS, 22),
    cols: new Axis(MAX_COLS, 96, [], [1]),
    merges: [MERGE],
    occupied: (row, col) => cells.has(`${row}:${col}`),
    lastRow: 10,
    lastCol: 2,
  };
}

const at = (s: Selection): string => `${cellRef(s.active.row, s.active.col)} ${rangeLabel(s.range, cellRef, colLetters)}`;

describe('moving with the keyboard', () => {
  const cases: [string, string, number, number, boolean, boolean, string][] = [
    // name, start (row:col), rows, cols, extend, jump, result "active range"
    ['one down', '0:0', 1, 0, false, false, 'A2 A2'],
    ['up at the top stays', '0:0', -1, 0, false, false, 'A1 A1'],
    ['right skips the hidden column', '0:0', 0, 1, false, false, 'C1 C1'],
    ['left skips it too', '0:2', 0, -1, false, false, 'A1 A1'],
    ['into a merge selects all of it', '3:2', 1, 0, false, false, 'C5 C5:D6'],
    ['out of a merge leaves from its far edge', '4:2', 1, 0, false, false, 'C7 C7'],
    ['out of a merge to the right', '4:2', 0, 1, false, false, 'E5 E5'],
    ['Ctrl+Down inside a block goes to its end', '0:0', 1, 0, false, true, 'A5 A5'],
    ['Ctrl+Down at a block end goes to the next block', '4:0', 1, 0, false, true, 'A11 A11'],
    ['Ctrl+Down past the data goes to the last row', '10:0', 1, 0, false, true, `A${MAX_ROWS} A${MAX_ROWS}`],
    ['Ctrl+Right along an empty row goes to the last column', '5:0', 0, 1, false, true, `${colLetters(MAX_COLS - 1)}6 ${colLetters(MAX_COLS - 1)}6`],
    ['Ctrl+Left goes to the first column', '2:2', 0, -1, false, true, 'A3 A3'],
    ['Shift+Down extends from the anchor', '0:0', 1, 0, true, false, 'A1 A1:A2'],
    ['Shift+Ctrl+Down extends to the block end', '0:0', 1, 0, true, true, 'A1 A1:A5'],
    ['Shift extension grows over a merge it touches', '3:3', 1, 0, true, false, 'D4 C4:D6'],
  ];
  for (const [name, start, rows, cols, extend, jump, expected] of cases) {
    test(name, () => {
      const [r, c] = start.split(':').map(Number) as [number, number];
      const begin = selectCell(cellSelection('s'), r, c, { merges: [MERGE] });
      assert.equal(at(moveSelection(begin, nav(), rows, cols, extend, jump)), expected);
    });
  }

  test('Shift moves the far end, so a second Shift+Up shrinks the range again', () => {
    const ctx = nav();
    let s = cellSelection('s', 2, 0);
    s = moveSelection(s, ctx, 1, 0, true, false);
    s = moveSelection(s, ctx, 1, 0, true, false);
    s = moveSelection(s, ctx, -1, 0, true, false);
    assert.equal(at(s), 'A3 A3:A4');
    s = moveSelection(s, ctx, -2, 0, true, false);
    assert.equal(at(s), 'A3 A2:A3');
  });

  test('Page Down moves by whole pages; Shift+Page Down extends', () => {
    const ctx = nav();
    assert.equal(at(pageSelection(cellSelection('s'), ctx, 20, 1, false)), 'A21 A21');
    assert.equal(at(pageSelection(cellSelection('s', 30, 0), ctx, 20, -1, true)), 'A31 A11:A31');
  });

  test('Home goes to the row start; Ctrl+Home to A1', () => {
    const ctx = nav();
    assert.equal(at(homeSelection(cellSelection('s', 7, 5), ctx, false, false)), 'A8 A8');
    assert.equal(at(homeSelection(cellSelection('s', 7, 5), ctx, true, false)), 'A1 A1');
    assert.equal(at(homeSelection(cellSelection('s', 7, 5), ctx, false, true)), 'F8 A8:F8');
  });

  test('Enter and Tab cycle inside a multi-cell range and wrap around', () => {
    const ctx = nav();
    let s = selectCell(cellSelection('s'), 0, 0);
    s = selectCell(s, 1, 2, { extend: true }); // A1:C2 with B hidden
    const steps: string[] = [];
    for (let i = 0; i < 4; i++) {
      s = advanceInSelection(s, ctx, 1, 0);
      steps.push(cellRef(s.active.row, s.active.col));
    }
    assert.deepEqual(steps, ['A2', 'B1', 'B2', 'C1']);
    assert.equal(rangeLabel(s.range, cellRef, colLetters), 'A1:C2');
    assert.equal(at(advanceInSelection(cellSelection('s', 3, 3), ctx, 0, 1)), 'E4 E4');
  });
});

describe('selecting with the pointer and headers', () => {
  test('a drag keeps the anchor active and grows over merges', () => {
    const start = selectCell(cellSelection('s'), 6, 4);
    const dragged = dragTo(start, 5, 3, [MERGE]);
    assert.equal(at(dragged), 'E7 C5:E7');
  });

  test('Ctrl adds the old ranges as extras; a plain press drops them', () => {
    let s = selectCell(cellSelection('s'), 0, 0);
    s = selectCell(s, 2, 2, { extend: true });
    s = selectCell(s, 5, 5, { add: true });
    assert.deepEqual(selectedRanges(s).map((r) => rangeLabel(r, cellRef, colLetters)), ['F6', 'A1:C3']);
    assert.equal(selectedRanges(selectCell(s, 1, 1)).length, 1);
  });

  test('the same range added twice is listed once', () => {
    const s = selectCell(selectCell(cellSelection('s'), 1, 1), 1, 1, { add: true });
    assert.equal(selectedRanges(s).length, 1);
  });

  test('column and row headers select whole lines, keeping the active row or column', () => {
    const s = cellSelection('s', 7, 1);
    const cols = selectColumns(s, 3);
    assert.equal(at(cols), 'D8 D:D');
    assert.equal(at(selectColumns(cols, 5, { extend: true })), 'D8 D:F');
    assert.equal(at(selectRows(s, 2)), 'B3 3:3');
    assert.equal(at(selectRows(selectRows(s, 2), 0, { extend: true })), 'B3 1:3');
    assert.equal(at(selectAll(s)), 'B8 All cells');
  });

  test('copies are deep', () => {
    const s = selectCell(selectCell(cellSelection('s'), 1, 1), 3, 3, { add: true });
    const copy = copySelection(s);
    copy.extra?.[0] && (copy.extra[0].minRow = 99);
    assert.equal(s.extra?.[0]?.minRow, 1);
  });
});

describe('range labels', () => {
  const cases: [RangeRecord, string][] = [
    [{ minRow: 0, maxRow: 0, minCol: 0, maxCol: 0 }, 'A1'],
    [{ minRow: 1, maxRow: 4, minCol: 1, maxCol: 27 }, 'B2:AB5'],
    [{ minRow: 0, maxRow: MAX_ROWS - 1, minCol: 2, maxCol: 2 }, 'C:C'],
    [{ minRow: 4, maxRow: 6, minCol: 0, maxCol: MAX_COLS - 1 }, '5:7'],
    [{ minRow: 0, maxRow: MAX_ROWS - 1, minCol: 0, maxCol: MAX_COLS - 1 }, 'All cells'],
  ];
  for (const [range, label] of cases) test(label, () => assert.equal(rangeLabel(range, cellRef, colLetters), label));
});

describe('keys on the grid', () => {
  const key = (combo: string, extra: Partial<KeyLike> = {}): KeyLike => {
    const parts = combo.split('+');
    return {
      key: parts.at(-1) === '' ? '+' : (parts.at(-1) ?? ''),
      ctrlKey: parts.includes('Ctrl'),
      metaKey: parts.includes('Cmd'),
      shiftKey: parts.includes('Shift'),
      altKey: parts.includes('Alt'),
      repeat: false,
      isComposing: false,
      defaultPrevented: false,
      ...extra,
    };
  };
  const cases: [string, Partial<KeyLike>, ReturnType<typeof gridKeyAction>][] = [
    ['ArrowDown', {}, { type: 'move', rows: 1, cols: 0, extend: false, jump: false }],
    ['Shift+ArrowLeft', {}, { type: 'move', rows: 0, cols: -1, extend: true, jump: false }],
    ['Ctrl+ArrowRight', {}, { type: 'move', rows: 0, cols: 1, extend: false, jump: true }],
    ['Cmd+Shift+ArrowUp', {}, { type: 'move', rows: -1, cols: 0, extend: true, jump: true }],
    ['Alt+ArrowDown', {}, null],
    ['Enter', {}, { type: 'commitMove', rows: 1, cols: 0 }],
    ['Shift+Enter', {}, { type: 'commitMove', rows: -1, cols: 0 }],
    ['Tab', {}, { type: 'commitMove', rows: 0, cols: 1 }],
    ['Shift+Tab', {}, { type: 'commitMove', rows: 0, cols: -1 }],
    ['PageDown', {}, { type: 'page', direction: 1, extend: false }],
    ['Shift+PageUp', {}, { type: 'page', direction: -1, extend: true }],
    ['Home', {}, { type: 'home', sheet: false, extend: false }],
    ['Ctrl+Home', {}, { type: 'home', sheet: true, extend: false }],
    ['Ctrl+End', {}, { type: 'end' }],
    ['End', {}, null],
    ['F2', {}, { type: 'edit' }],
    ['Delete', {}, { type: 'clear' }],
    ['Backspace', {}, { type: 'clear' }],
    ['Ctrl+a', {}, { type: 'selectAll' }],
    ['x', {}, { type: 'type', text: 'x' }],
    ['Shift+X', {}, { type: 'type', text: 'X' }],
    ['=', {}, { type: 'type', text: '=' }],
    ['č', {}, { type: 'type', text: 'č' }],
    ['𝄞', {}, { type: 'type', text: '𝄞' }],
    ['Ctrl+c', {}, null],
    ['Alt+x', {}, null],
    ['Escape', {}, null],
    ['F5', {}, null],
    ['x', { isComposing: true }, null],
    ['x', { defaultPrevented: true }, null],
  ];
  for (const [combo, extra, expected] of cases) {
    test(`${combo}${extra.isComposing ? ' while composing' : ''}${extra.defaultPrevented ? ' already handled' : ''}`, () =>
      assert.deepEqual(gridKeyAction(key(combo, extra)), expected));
  }
});
