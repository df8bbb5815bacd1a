import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { Axis } from '../../../src/sheets-app/grid/axis';
import { clampZoom, GridLayout } from '../../../src/sheets-app/grid/layout';
import { panes } from '../../../src/sheets-app/grid/painter';

const MAX_ROWS = 1048576;
const MAX_COLS = 16384;

// Columns: B is 150 wide, D and E hidden, G is 40 wide.
function columns(): Axis {
  return new Axis(MAX_COLS, 96, [[1, 150], [6, 40]], [3, 4]);
}

function rows(): Axis {
  return new Axis(MAX_ROWS, 22, [[2, 40]], [5]);
}

describe('axis offsets', () => {
  const axis = columns();
  const cases: [number, number][] = [
    [0, 0],
    [1, 96],
    [2, 246],
    [3, 342],
    [4, 342],
    [5, 342],
    [6, 438],
    [7, 478],
    [8, 574],
  ];
  for (const [index, offset] of cases) {
    test(`column ${index} starts at ${offset}`, () => assert.equal(axis.offset(index), offset));
  }

  test('the total covers every line, hidden ones at zero', () => {
    assert.equal(axis.total, MAX_COLS * 96 + (150 - 96) + (40 - 96) - 2 * 96);
    assert.equal(axis.offset(MAX_COLS), axis.total);
  });

  test('sizes, hidden lines and out-of-sheet indices', () => {
    assert.deepEqual([0, 1, 3, 4, 6, -1, MAX_COLS].map((i) => axis.size(i)), [96, 150, 0, 0, 40, 0, 0]);
    assert.equal(axis.hidden(3), true);
    assert.equal(axis.hidden(2), false);
  });

  test('a stored size equal to the default is no exception, and bad entries are ignored', () => {
    const odd = new Axis(100, 20, [[3, 20], [-1, 50], [200, 50], [4, Number.NaN], [5, -3]], [150]);
    assert.equal(odd.total, 2000);
  });
});

describe('hit-testing on an axis', () => {
  const axis = columns();
  const cases: [number, number, string][] = [
    [-50, 0, 'before the sheet clamps to the first line'],
    [0, 0, 'the first edge'],
    [95.9, 0, 'inside A'],
    [96, 1, 'an edge belongs to the line after it'],
    [245, 1, 'inside the wide B'],
    [342, 5, 'hidden D and E are never hit; F starts there'],
    [437.9, 5, 'inside F'],
    [438, 6, 'the narrow G'],
    [1e12, MAX_COLS - 1, 'beyond the sheet clamps to the last line'],
  ];
  for (const [value, index, why] of cases) {
    test(`${value} → ${index}: ${why}`, () => assert.equal(axis.indexAt(value), index));
  }

  test('the first visible line when the first lines are hidden', () => {
    const hiddenStart = new Axis(100, 20, [], [0, 1]);
    assert.equal(hiddenStart.indexAt(0), 2);
    assert.equal(hiddenStart.indexAt(-5), 2);
  });

  test('stepping skips hidden lines and stops at the edges', () => {
    assert.equal(axis.nextVisible(2), 5);
    assert.equal(axis.previousVisible(5), 2);
    assert.equal(axis.nextVisible(2, 3), 7);
    assert.equal(axis.previousVisible(0), 0);
    assert.equal(axis.nextVisible(MAX_COLS - 1), MAX_COLS - 1);
  });

  test('every offset maps back to its own line across a large sheet', () => {
    const big = new Axis(MAX_ROWS, 22, [[10, 60], [500000, 100], [MAX_ROWS - 1, 30]], [11, 12, 499999]);
    for (const index of [0, 9, 10, 13, 499998, 500000, 500001, MAX_ROWS - 2, MAX_ROWS - 1]) {
      assert.equal(big.indexAt(big.offset(index)), index, `line ${index}`);
      assert.equal(big.indexAt(big.offset(index) + big.size(index) - 0.01), index, `end of line ${index}`);
    }
  });
});

describe('layout with frozen panes, zoom and scrolling', () => {
  function layout(): GridLayout {
    const grid = new GridLayout(rows(), columns());
    grid.setFreeze(1, 2);
    return grid;
  }

  test('frozen lines never move; scrolled ones move by the scroll position', () => {
    const grid = layout();
    grid.scrollLeft = 100;
    grid.scrollTop = 30;
    assert.equal(grid.x(0), 0);
    assert.equal(grid.x(1), 96);
    assert.equal(grid.frozenWidth, 246);
    assert.equal(grid.x(2), 146);
    assert.equal(grid.y(0), 0);
    assert.equal(grid.y(1), -8);
  });

  const hits: [string, number, number, number, number, number][] = [
    // name, scrollLeft, zoom, x, expected column
    ['inside the frozen strip', 500, 1, 100, 1, 0],
    ['at the frozen edge, not scrolled', 0, 1, 246, 2, 0],
    ['scrolled past C, the pane starts in F', 100, 1, 246, 5, 0],
    ['never a frozen column from the scrolling pane', 0, 1, 247, 2, 0],
    ['at double zoom the frozen strip is twice as wide', 0, 2, 300, 1, 0],
    ['at half zoom', 0, 0.5, 130, 2, 0],
  ];
  for (const [name, scroll, zoom, x, col] of hits) {
    test(`column hit: ${name}`, () => {
      const grid = layout();
      grid.zoom = zoom;
      grid.scrollLeft = scroll;
      assert.equal(grid.colAt(x), col);
    });
  }

  test('a cell rectangle scales with zoom', () => {
    const grid = layout();
    grid.zoom = 1.5;
    assert.deepEqual(grid.cellRect(2, 1), { x: 144, y: 66, w: 225, h: 60 });
  });

  test('a range over the frozen edge spans from its frozen start to its scrolled end', () => {
    const grid = layout();
    grid.scrollLeft = 96;
    const rect = grid.rangeRect({ minRow: 0, maxRow: 0, minCol: 1, maxCol: 5 });
    assert.equal(rect.x, 96);
    assert.equal(rect.w, 246);
  });

  const scrolls: [string, number, number, number, number][] = [
    ['a visible cell keeps the position', 0, 0, 2, 0],
    ['a cell right of the view scrolls so that it ends at the right edge', 0, 0, 12, 454],
    ['a cell left of the position scrolls to its start', 500, 0, 5, 96],
    ['a frozen cell never scrolls', 500, 0, 0, 500],
  ];
  for (const [name, left, row, col, expected] of scrolls) {
    test(`scroll into view: ${name}`, () => {
      const grid = layout();
      grid.scrollLeft = left;
      assert.equal(grid.scrollFor(row, col, 600, 400).left, expected);
    });
  }

  test('a cell taller than the view scrolls to its start', () => {
    const grid = new GridLayout(new Axis(100, 22, [[50, 500]]), new Axis(100, 96));
    assert.equal(grid.scrollFor(50, 0, 600, 300).top, 50 * 22);
  });

  test('page rows follow the viewport and the zoom', () => {
    const grid = new GridLayout(rows(), columns());
    assert.equal(grid.pageRows(440), 20);
    grid.zoom = 2;
    assert.equal(grid.pageRows(440), 10);
    assert.equal(grid.pageRows(5), 1);
  });

  test('zoom is rounded to 5 % steps and kept within 50 to 200 %', () => {
    assert.deepEqual([1.03, 1.1, 0.2, 3, Number.NaN, 1.976].map(clampZoom), [1.05, 1.1, 0.5, 2, 1, 2]);
  });

  test('freeze counts are clamped to the sheet', () => {
    const grid = new GridLayout(new Axis(10, 22), new Axis(5, 96));
    grid.setFreeze(20, -3);
    assert.equal(grid.freezeRows, 9);
    assert.equal(grid.freezeCols, 0);
  });
});

describe('panes', () => {
  test('without frozen lines there is one pane', () => {
    const grid = new GridLayout(rows(), columns());
    assert.equal(panes(grid, 800, 400).length, 1);
  });

  test('frozen rows and columns make four quadrants, the scrolled one first and the corner last', () => {
    const grid = new GridLayout(rows(), columns());
    grid.setFreeze(1, 2);
    const list = panes(grid, 800, 400);
    assert.deepEqual(
      list.map((p) => [p.clip.x, p.clip.y, p.rows.first, p.cols.first]),
      [
        [246, 22, 1, 2],
        [0, 22, 1, 0],
        [246, 0, 0, 2],
        [0, 0, 0, 0],
      ],
    );
  });
});
