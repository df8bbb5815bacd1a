import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { placeCells, stepInGrid } from '../../../src/ui/a11y/grid-navigation';

// Stand-ins carrying only what placement reads: data-row/data-col or nothing.
function cell(name: string, row?: number, col?: number): HTMLElement {
  const dataset: Record<string, string> = {};
  if (row !== undefined) dataset['row'] = String(row);
  if (col !== undefined) dataset['col'] = String(col);
  return { id: name, dataset, getAttribute: () => null } as unknown as HTMLElement;
}

describe('grid navigation', () => {
  test('cells laid out by columns; moves wrap within the row or column', () => {
    const cells = ['a', 'b', 'c', 'd', 'e', 'f', 'g'].map((n) => cell(n));
    const placed = placeCells(cells, 3);
    const from = (name: string) => placed.find((p) => p.cell.id === name)!;
    const step = (name: string, dRow: number, dCol: number, loop = true) => stepInGrid(placed, from(name), dRow, dCol, loop)?.cell.id ?? null;
    const cases: [string, number, number, boolean, string | null][] = [
      ['a', 0, 1, true, 'b'],
      ['c', 0, 1, true, 'a'],
      ['a', 0, -1, true, 'c'],
      ['a', 1, 0, true, 'd'],
      ['d', 1, 0, true, 'g'],
      ['g', 1, 0, true, 'a'],
      ['b', 1, 0, true, 'e'],
      ['e', 1, 0, true, 'b'],
      ['g', 0, 1, true, null],
      ['c', 0, 1, false, null],
      ['e', -1, 0, true, 'b'],
    ];
    for (const [name, dRow, dCol, loop, expected] of cases) assert.equal(step(name, dRow, dCol, loop), expected, `${name} ${dRow},${dCol}`);
  });

  test('cells with their own row and column numbers: nearest in the direction', () => {
    const cells = [cell('a', 0, 0), cell('b', 0, 5), cell('c', 3, 0), cell('d', 3, 5), cell('e', 9, 0)];
    const placed = placeCells(cells, 1);
    const from = (name: string) => placed.find((p) => p.cell.id === name)!;
    assert.equal(stepInGrid(placed, from('a'), 0, 1, true)?.cell.id, 'b', 'skips empty columns');
    assert.equal(stepInGrid(placed, from('a'), 1, 0, true)?.cell.id, 'c');
    assert.equal(stepInGrid(placed, from('e'), 1, 0, true)?.cell.id, 'a');
    assert.equal(stepInGrid(placed, from('d'), 1, 0, true)?.cell.id, 'b');
  });
});
