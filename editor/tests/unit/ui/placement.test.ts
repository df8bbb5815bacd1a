import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { placeAtPoint, placeBelowOrAbove, placeNextTo } from '../../../src/ui/kit/placement';
import { typeaheadIndex } from '../../../src/ui/kit/option-list';

const viewport = { width: 800, height: 600 };
const node = { width: 200, height: 100 };

describe('floating placement', () => {
  test('next to an anchor, kept 8 px inside the window', () => {
    const anchor = (left: number, top: number) => ({ left, top, width: 40, height: 20 });
    const cases: [string, ReturnType<typeof anchor>, string, { x: number; y: number }][] = [
      ['below, leading edges aligned', anchor(100, 100), 'bottom-start', { x: 100, y: 125 }],
      ['below, trailing edges aligned', anchor(300, 100), 'bottom-end', { x: 140, y: 125 }],
      ['above', anchor(100, 300), 'top-start', { x: 100, y: 195 }],
      ['right of it', anchor(100, 100), 'right-start', { x: 145, y: 100 }],
      ['left of it, clamped at the left margin', anchor(100, 100), 'left-start', { x: 8, y: 100 }],
      ['near the bottom-right corner', anchor(770, 570), 'bottom-start', { x: 592, y: 492 }],
      ['near the top-left corner, above', anchor(0, 0), 'top-start', { x: 8, y: 8 }],
    ];
    for (const [name, a, placement, expected] of cases) assert.deepEqual(placeNextTo(a, node, viewport, placement, 5, 8), expected, name);
  });

  test('a node larger than the window is pinned to the margin', () => {
    assert.deepEqual(placeNextTo({ left: 500, top: 500, width: 10, height: 10 }, { width: 900, height: 700 }, viewport), { x: 8, y: 8 });
  });

  test('zoom divides the position', () => {
    assert.deepEqual(placeAtPoint({ x: 100, y: 60 }, node, viewport, 8, 2), { x: 50, y: 30 });
  });

  test('at a point', () => {
    assert.deepEqual(placeAtPoint({ x: 790, y: 590 }, node, viewport), { x: 592, y: 492 });
    assert.deepEqual(placeAtPoint({ x: -5, y: 3 }, node, viewport, 4), { x: 4, y: 4 });
  });

  test('colour menus flip above their swatch at the bottom', () => {
    assert.deepEqual(placeBelowOrAbove({ left: 50, top: 100, width: 20, height: 20 }, node, viewport), { x: 50, y: 124 });
    assert.deepEqual(placeBelowOrAbove({ left: 750, top: 550, width: 20, height: 20 }, node, viewport), { x: 592, y: 446 });
  });
});

describe('type-ahead', () => {
  const labels = ['arial', 'bahnschrift', 'barlow', 'cabin', 'calibri'];
  test('jumps to the next label with the typed start, else the last letter', () => {
    const cases: [number, string, number][] = [
      [0, 'b', 1],
      [1, 'b', 2],
      [2, 'b', 1],
      [1, 'bar', 2],
      [2, 'ba', 2],
      [0, 'cal', 4],
      [0, 'xc', 3],
      [0, 'z', -1],
    ];
    for (const [from, typed, expected] of cases) assert.equal(typeaheadIndex(labels, from, typed), expected, `${from} ${typed}`);
  });
});
