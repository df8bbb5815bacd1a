import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { onOutline, outlineHit, shiftRange, type Corner } from '../../../src/sheets-app/grid/drag-geometry';
import { resizeToken, translateToken } from '../../../src/sheets-app/view/ref-rewrite';
import { statusFigures } from '../../../src/sheets-app/features/status-bar/status-figures';
import { findRangeName, nameForRange, visibleRangeNames } from '../../../src/sheets-app/view/name-box-names';

describe('moving a reference by whole cells', () => {
  const cases: [string, number, number, string | null][] = [
    ['A1', 2, 2, 'C3'],
    ['$A$1', 1, 3, '$D$2'],
    ['A$1:$B2', 1, 1, 'B$2:$C3'],
    ["'My sheet'!B2:C3", 1, 0, "'My sheet'!B3:C4"],
    ['Sheet2!A1', 0, 1, 'Sheet2!B1'],
    ['B2:C3', -5, -5, 'A1:B2'], // kept on the sheet, keeping its size
    ['XFC1048575:XFD1048576', 3, 3, 'XFC1048575:XFD1048576'],
    ['a1', 0, 1, 'B1'],
    ['nonsense', 1, 1, null],
  ];
  for (const [token, rows, cols, out] of cases) test(`${token} by ${rows},${cols}`, () => assert.equal(translateToken(token, rows, cols), out));
});

describe('resizing a reference from a corner', () => {
  const cases: [string, Corner, number, number, string][] = [
    ['B2', 'bottomRight', 3, 3, 'B2:D4'],
    ['B2:D4', 'bottomRight', 1, 1, 'B2'], // back to one cell: one reference
    ['B2:D4', 'topLeft', 0, 0, 'A1:D4'],
    ['$B2', 'bottomRight', 3, 3, '$B2:$D4'], // one cell's markers belong to both of its edges
    // The dragged top-left crosses the fixed bottom-right: edges swap with their markers.
    ['B$2:$D4', 'topLeft', 5, 4, '$D4:E$6'],
    ['B2:D4', 'topRight', 0, 0, 'A1:B4'],
    ['B2:D4', 'bottomLeft', 5, 5, 'D2:F6'],
    ['Sheet2!B2:C3', 'bottomRight', 4, 4, 'Sheet2!B2:E5'],
  ];
  for (const [token, corner, row, col, out] of cases) test(`${token} ${corner} to ${row},${col}`, () => assert.equal(resizeToken(token, corner, row, col), out));
});

describe('presses on outlines', () => {
  const rect = { x: 100, y: 50, w: 96, h: 22 };
  test('within 5 px of the stroke, inside or outside; not in the middle', () => {
    assert.equal(onOutline(rect, 98, 60, 5), true);
    assert.equal(onOutline(rect, 104, 60, 5), true);
    assert.equal(onOutline(rect, 148, 60, 5), false);
    assert.equal(onOutline(rect, 94, 60, 5), false);
  });

  test('a corner within 7 px resizes and the nearest corner of all wins; else a stroke moves', () => {
    const other = { x: 197, y: 73, w: 96, h: 22 }; // its top-left is next to rect's bottom-right
    assert.deepEqual(outlineHit([rect, other], 195, 71), { index: 0, mode: 'resize', corner: 'bottomRight' });
    assert.deepEqual(outlineHit([rect, other], 198, 74), { index: 1, mode: 'resize', corner: 'topLeft' });
    assert.deepEqual(outlineHit([rect, other], 150, 51), { index: 0, mode: 'move', corner: null });
    assert.equal(outlineHit([rect], 150, 61), null);
  });

  test('a moved range keeps its size inside the sheet', () => {
    assert.deepEqual(shiftRange({ minRow: 2, maxRow: 3, minCol: 1, maxCol: 1 }, -10, 5), { minRow: 0, maxRow: 1, minCol: 6, maxCol: 6 });
    assert.deepEqual(shiftRange({ minRow: 0, maxRow: 1, minCol: 16380, maxCol: 16383 }, 0, 4), { minRow: 0, maxRow: 1, minCol: 16380, maxCol: 16383 });
  });
});

describe('the status bar figures', () => {
  const labels = { count: 'Count: ', sum: 'Sum: ', average: 'Average: ' };
  const cases: [Parameters<typeof statusFigures>[0], string][] = [
    [{ count: 3, numbers: 2, sum: 4.5, average: 2.25 }, 'Count: 3   Sum: 4.5   Average: 2.25'],
    [{ count: 2, numbers: 0, sum: 0, average: 0 }, 'Count: 2'],
    [{ count: 0, numbers: 0, sum: 0, average: 0 }, ''],
    [{ count: 2, numbers: 2, sum: 0.1 + 0.2, average: (0.1 + 0.2) / 2 }, 'Count: 2   Sum: 0.3   Average: 0.15'],
    [{ count: 1, numbers: 1, sum: 123456789012345, average: 123456789012345 }, 'Count: 1   Sum: 123456789012000   Average: 123456789012000'],
    [null, ''],
  ];
  for (const [stats, text] of cases) test(text || '(nothing)', () => assert.equal(statusFigures(stats, labels), text));
});

describe('names in the name box', () => {
  const records = [
    { name: 'Prices', sheetId: 's1', scope: 'workbook', range: { minRow: 1, maxRow: 3, minCol: 1, maxCol: 2 } },
    { name: 'prices', sheetId: 's1', scope: 'worksheet', scopeSheetId: 's1', range: { minRow: 1, maxRow: 3, minCol: 1, maxCol: 2 } },
    { name: 'Hidden', sheetId: 's2', scope: 'worksheet', scopeSheetId: 's2', range: { minRow: 0, maxRow: 0, minCol: 0, maxCol: 0 } },
    { name: 'Formula', sheetId: 's1', scope: 'workbook', formula: '=1+1' },
  ];
  const names = visibleRangeNames(records, 's1');

  test('the sheet-scoped name wins; other sheets\' local names and formula names are left out', () => {
    assert.deepEqual(names.map((n) => n.name), ['prices', 'Prices']);
    assert.equal(nameForRange(names, 's1', { minRow: 1, maxRow: 3, minCol: 1, maxCol: 2 }), 'prices');
    assert.equal(nameForRange(names, 's1', { minRow: 1, maxRow: 3, minCol: 1, maxCol: 3 }), null);
    assert.equal(nameForRange(names, 's2', { minRow: 1, maxRow: 3, minCol: 1, maxCol: 2 }), null);
  });

  test('a typed name is found without regard to case', () => {
    assert.equal(findRangeName(names, ' PRICES ')?.name, 'prices');
    assert.equal(findRangeName(names, 'Hidden'), null);
    assert.equal(findRangeName(names, ''), null);
  });
});
