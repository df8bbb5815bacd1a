import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { placeList, prefixMatch } from '../../../src/platform/native-select';

const view = { width: 1000, height: 800 };
const box = (left: number, top: number, width = 200, height = 30) => ({ left, top, right: left + width, bottom: top + height, width });

describe('desktop drop-down list', () => {
  test('placement: below with a gap, above when there is more room there, kept in the window', () => {
    const cases = [
      { name: 'room below', anchor: box(100, 100), natural: { width: 150, height: 300 }, want: { left: 100, top: 133, minWidth: 200, maxHeight: 659, upward: false } },
      { name: 'near the bottom', anchor: box(100, 700), natural: { width: 150, height: 300 }, want: { left: 100, top: 397, minWidth: 200, maxHeight: 689, upward: true } },
      { name: 'no room either way: the larger side, at least 24 high', anchor: box(100, 5, 200, 790), natural: { width: 150, height: 300 }, want: { left: 100, top: 798, minWidth: 200, maxHeight: 24, upward: false } },
      { name: 'wider than the window edge allows', anchor: box(900, 100), natural: { width: 400, height: 50 }, want: { left: 592, top: 133, minWidth: 200, maxHeight: 659, upward: false } },
      { name: 'a selection wider than the window', anchor: box(0, 100, 1200), natural: { width: 100, height: 50 }, want: { left: 8, top: 133, minWidth: 984, maxHeight: 659, upward: false } },
    ];
    for (const c of cases) assert.deepEqual(placeList(c.anchor, c.natural, view), c.want, c.name);
    // Page pixels are divided by the zoom.
    assert.deepEqual(placeList(box(100, 100), { width: 150, height: 300 }, view, 2), { left: 50, top: 66.5, minWidth: 100, maxHeight: 329.5, upward: false });
  });

  test('typing searches row texts by prefix from the given row on, passing disabled rows', () => {
    const texts = ['Failed', 'Excellent', 'Very good', 'Good', 'Sufficient', 'Everything'];
    const enabled = [true, true, true, false, true, true];
    const cases: Array<[number, string, number]> = [
      [0, 'e', 1],
      [2, 'e', 5],
      [0, 'ev', 5],
      [0, 'g', -1],
      [0, 'SU', 4],
      [0, 'x', -1],
    ];
    for (const [from, typed, want] of cases) assert.equal(prefixMatch(texts, enabled, from, typed), want, `${from} ${typed}`);
  });
});
