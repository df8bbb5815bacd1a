import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { Axis } from '../../../src/sheets-app/grid/axis';
import { stepPosition, wheelPixels, wheelSteps } from '../../../src/sheets-app/grid/scroll-steps';
import { parseNameBox } from '../../../src/sheets-app/view/name-box';

describe('wheel deltas', () => {
  const cases: [string, Parameters<typeof wheelPixels>[0], { x: number; y: number }][] = [
    ['pixels as they are', { deltaX: 0, deltaY: 7, deltaMode: 0, shiftKey: false }, { x: 0, y: 7 }],
    ['lines x 20', { deltaX: 0, deltaY: 3, deltaMode: 1, shiftKey: false }, { x: 0, y: 60 }],
    ['pages x 400', { deltaX: 1, deltaY: 0, deltaMode: 2, shiftKey: false }, { x: 400, y: 0 }],
    ['Shift makes vertical horizontal', { deltaX: 0, deltaY: 10, deltaMode: 0, shiftKey: true }, { x: 10, y: 0 }],
  ];
  for (const [name, event, expected] of cases) test(name, () => assert.deepEqual(wheelPixels(event), expected));

  const steps: [string, number, number, { steps: number; rest: number }][] = [
    ['small deltas gather', 0, 10, { steps: 0, rest: 10 }],
    ['until the threshold is reached, keeping the rest', 10, 10, { steps: 1, rest: 2 }],
    ['a big delta is one step at once and clears the rest', 12, 120, { steps: 1, rest: 0 }],
    ['a big delta backward', 0, -100, { steps: -1, rest: 0 }],
    ['a change of direction starts over', 15, -10, { steps: 0, rest: -10 }],
    ['several thresholds in one delta', 17, 40, { steps: 3, rest: 3 }],
    ['no delta keeps the rest', 5, 0, { steps: 0, rest: 5 }],
  ];
  for (const [name, acc, delta, expected] of steps) test(name, () => assert.deepEqual(wheelSteps(acc, delta, 18), expected));
});

describe('one-line scroll steps', () => {
  // Rows of 22 with row 3 hidden and row 5 of 40; two frozen rows.
  const rows = new Axis(100, 22, [[5, 40]], [3]);
  const cases: [string, number, number, number, number][] = [
    // name, zoom, scroll, direction, expected
    ['forward from the top to the next row', 1, 0, 1, 22],
    ['forward over a hidden row', 1, 22, 1, 44],
    ['forward from the middle of a row to its end', 1, 30, 1, 44],
    ['a boundary within half a pixel counts as reached', 1, 21.7, 1, 44],
    ['forward past the tall row', 1, 44, 1, 84],
    ['backward to the previous boundary', 1, 84, -1, 44],
    ['backward from inside a row to its start', 1, 60, -1, 44],
    ['backward from the tall row to the row before it', 1, 44, -1, 22],
    ['backward skips the hidden row', 1, 22, -1, 0],
    ['never before the first unfrozen row', 1, 0, -1, 0],
    ['at double zoom the steps double', 2, 44, 1, 88],
  ];
  for (const [name, zoom, scroll, direction, expected] of cases) {
    test(name, () => assert.equal(stepPosition(rows, 2, zoom, scroll, direction), expected));
  }
});

describe('the name box', () => {
  const cases: [string, [number, number, number, number] | null][] = [
    ['B3', [2, 2, 1, 1]],
    [' $c$10 ', [9, 9, 2, 2]],
    ['d5:b2', [1, 4, 1, 3]],
    ['XFD1048576', [1048575, 1048575, 16383, 16383]],
    ['XFE1', null],
    ['A0', null],
    ['A1048577', null],
    ['A1:', null],
    [':A1', null],
    ['A1:B2:C3', null],
    ['Sales', null],
    ['', null],
  ];
  for (const [text, expected] of cases) {
    test(JSON.stringify(text), () => {
      const parsed = parseNameBox(text);
      assert.deepEqual(parsed ? [parsed.range.minRow, parsed.range.maxRow, parsed.range.minCol, parsed.range.maxCol] : null, expected);
    });
  }

  test('the first cell typed becomes the active one', () => assert.deepEqual(parseNameBox('D5:B2')?.active, { row: 4, col: 3 }));
});
