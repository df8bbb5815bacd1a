import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { CELL_FORMULAS, CELL_STYLES, CELL_VALUES, SHEET_PARTS, type ChangeSet } from '../../../src/engine/core-commands';
import { CELL_FLAG, type ViewportRead } from '../../../src/engine/viewport';
import type { RangeRecord } from '../../../src/engine/workbook-model';
import { forEachCell } from '../../../src/sheets-app/grid/painter';
import { TILE_COLS, TILE_ROWS, TileCache } from '../../../src/sheets-app/grid/tile-cache';

// A reader that records its calls; cell (0, 0) of every tile in the first tile row holds a formula.
function reader(): { read: (range: RangeRecord) => ViewportRead; calls: RangeRecord[] } {
  const calls: RangeRecord[] = [];
  const read = (range: RangeRecord): ViewportRead => {
    calls.push(range);
    const rows = range.maxRow - range.minRow + 1;
    const cols = range.maxCol - range.minCol + 1;
    const flags = new Uint16Array(rows * cols);
    if (range.minRow === 0) flags[0] = CELL_FLAG.FORMULA;
    if (range.minRow === TILE_ROWS && range.minCol === 0) flags[0] = CELL_FLAG.CONDITIONAL;
    return {
      range,
      rows,
      cols,
      kinds: new Uint8Array(rows * cols),
      numbers: new Float64Array(rows * cols),
      styles: new Uint32Array(rows * cols),
      flags,
      text: '',
      textOffsets: new Uint32Array(rows * cols + 1),
      conditional: new Uint32Array(0),
      effects: new Uint32Array(0),
      effectFloats: new Float32Array(0),
    };
  };
  return { read, calls };
}

function changes(part: Partial<ChangeSet>): ChangeSet {
  return { fromRevision: 1, toRevision: 2, all: false, workbook: 0, cells: [], lines: [], sheets: [], ...part };
}

function warm(cache: TileCache): void {
  // Four tiles: rows 0..63, columns 0..63.
  forEachCell(cache, { first: 0, last: 2 * TILE_ROWS - 1 }, { first: 0, last: 2 * TILE_COLS - 1 }, () => {});
}

describe('tile cache', () => {
  test('painting a rectangle reads each tile once, however many cells it visits', () => {
    const { read, calls } = reader();
    const cache = new TileCache(read, 1048576, 16384);
    let visited = 0;
    forEachCell(cache, { first: 10, last: 50 }, { first: 5, last: 40 }, () => visited++);
    forEachCell(cache, { first: 10, last: 50 }, { first: 5, last: 40 }, () => visited++);
    assert.equal(visited, 2 * 41 * 36);
    assert.equal(calls.length, 4);
    assert.deepEqual(calls[0], { minRow: 0, maxRow: 31, minCol: 0, maxCol: 31 });
  });

  test('tiles at the sheet edge are clipped to the sheet', () => {
    const { read, calls } = reader();
    const cache = new TileCache(read, 100, 40);
    cache.tileAt(99, 39);
    assert.deepEqual(calls[0], { minRow: 96, maxRow: 99, minCol: 32, maxCol: 39 });
  });

  const cases: [string, Partial<ChangeSet>, number][] = [
    ['a style change re-reads only the tiles it touches', { cells: [{ sheet: 's', range: { minRow: 40, maxRow: 40, minCol: 40, maxCol: 40 }, parts: CELL_STYLES }] }, 1],
    [
      'a value change re-reads its tiles and every tile holding formulas or conditional formats',
      { cells: [{ sheet: 's', range: { minRow: 40, maxRow: 40, minCol: 40, maxCol: 40 }, parts: CELL_VALUES }] },
      4,
    ],
    ['a value change on another sheet re-reads the formula and conditional tiles', { cells: [{ sheet: 'other', range: { minRow: 0, maxRow: 0, minCol: 0, maxCol: 0 }, parts: CELL_FORMULAS }] }, 3],
    ['a style change on another sheet re-reads nothing', { cells: [{ sheet: 'other', range: { minRow: 0, maxRow: 0, minCol: 0, maxCol: 0 }, parts: CELL_STYLES }] }, 0],
    ['inserted lines re-read everything', { lines: [{ sheet: 's', axis: 'row', index: 3, count: 1, deleted: false }] }, 4],
    ['a sheet feature change re-reads everything', { sheets: [{ sheet: 's', parts: SHEET_PARTS.merges }] }, 4],
    ['a change of everything re-reads everything', { all: true }, 4],
    ['a range over many tiles re-reads the cached ones only', { cells: [{ sheet: 's', range: { minRow: 0, maxRow: 100000, minCol: 0, maxCol: 0 }, parts: CELL_STYLES }] }, 2],
  ];
  for (const [name, change, rereads] of cases) {
    test(name, () => {
      const { read, calls } = reader();
      const cache = new TileCache(read, 1048576, 16384);
      warm(cache);
      calls.length = 0;
      cache.apply(changes(change), 's');
      warm(cache);
      assert.equal(calls.length, rereads);
    });
  }

  test('no change set at all is taken as a change of everything', () => {
    const { read, calls } = reader();
    const cache = new TileCache(read, 1048576, 16384);
    warm(cache);
    calls.length = 0;
    assert.equal(cache.apply(null, 's'), true);
    warm(cache);
    assert.equal(calls.length, 4);
  });
});
