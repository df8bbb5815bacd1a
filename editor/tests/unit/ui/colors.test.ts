import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { STANDARD, createStore, hexToRgb, hsvToRgb, mix, normalizeHex, rgbToHex, rgbToHsv, themeColumns } from '../../../src/ui/colors/colors';

function memoryStorage(initial: Record<string, string> = {}, failWrites = false) {
  const data = new Map(Object.entries(initial));
  return {
    data,
    getItem: (key: string) => data.get(key) ?? null,
    setItem: (key: string, value: string) => {
      if (failWrites) throw new Error('quota');
      data.set(key, value);
    },
  };
}

describe('colour model', () => {
  test('normalises hexadecimal colours', () => {
    const cases: [unknown, string | null][] = [
      ['#ABC', '#aabbcc'],
      ['abc', '#aabbcc'],
      [' #00B0F0 ', '#00b0f0'],
      ['#12345', null],
      ['#gggggg', null],
      ['red', null],
      [42, null],
    ];
    for (const [input, expected] of cases) assert.equal(normalizeHex(input), expected, String(input));
  });

  test('mixes channels linearly with rounding', () => {
    assert.equal(mix('#000000', '#ffffff', 0.5), '#808080');
    assert.equal(mix('#4472c4', '#ffffff', 0), '#4472c4');
    assert.equal(mix('#4472c4', '#000000', 1), '#000000');
    assert.equal(mix('#ff0000', '#0000ff', 2), '#0000ff', 'amount is clamped');
  });

  test('theme columns: fixed greys, then tints and shades of each base', () => {
    const columns = themeColumns();
    assert.equal(columns.length, 10);
    assert.deepEqual(columns[0], ['#ffffff', '#f2f2f2', '#d9d9d9', '#bfbfbf', '#a6a6a6', '#7f7f7f']);
    assert.deepEqual(columns[1], ['#000000', '#262626', '#404040', '#595959', '#7f7f7f', '#a6a6a6']);
    const blue = columns[5] ?? [];
    assert.deepEqual(blue, [mix('#4472c4', '#ffffff', 0.82), mix('#4472c4', '#ffffff', 0.62), mix('#4472c4', '#ffffff', 0.38), '#4472c4', mix('#4472c4', '#000000', 0.22), mix('#4472c4', '#000000', 0.42)]);
    assert.equal(blue[0], '#dde6f4');
    assert.equal(themeColumns('#123456')[4]?.[3], '#123456', 'an accent replaces the fifth base');
    assert.equal(themeColumns('nonsense')[4]?.[3], '#f59e0b');
  });

  test('HSV round trip on the standard colours', () => {
    for (const color of STANDARD) {
      const rgb = hexToRgb(color);
      assert.ok(rgb);
      assert.equal(rgbToHex(hsvToRgb(rgbToHsv(rgb))), color);
    }
    const cases: [string, number, number, number][] = [
      ['#ff0000', 0, 1, 1],
      ['#00ff00', 120, 1, 1],
      ['#0000ff', 240, 1, 1],
      ['#ff00ff', 300, 1, 1],
      ['#808080', 0, 0, 128 / 255],
    ];
    for (const [hex, h, s, v] of cases) {
      const hsv = rgbToHsv(hexToRgb(hex) ?? { r: 0, g: 0, b: 0 });
      assert.deepEqual([Math.round(hsv.h), hsv.s, hsv.v], [h, s, v], hex);
    }
    assert.equal(rgbToHex(hsvToRgb({ h: 360, s: 1, v: 1 })), '#ff0000', 'hue wraps');
  });

  test('store: recent newest first without repeats, user colours appended and capped', () => {
    const storage = memoryStorage();
    const store = createStore({ storage, recentKey: 'r', userKey: 'u', maxRecent: 3, maxUser: 2 });
    store.addRecent('#ff0000');
    store.addRecent('#00ff00');
    store.addRecent('#FF0000');
    assert.deepEqual(store.recent(), ['#ff0000', '#00ff00'], 'choosing the same colour twice keeps it once');
    store.addRecent('#0000ff');
    store.addRecent('#ffffff');
    assert.deepEqual(store.recent(), ['#ffffff', '#0000ff', '#ff0000']);
    store.addUser('#111111');
    store.addUser('#222222');
    store.addUser('#111111');
    store.addUser('#333333');
    assert.deepEqual(store.user(), ['#222222', '#333333'], 'oldest user colour dropped');
    store.addRecent('not a colour');
    assert.equal(store.recent().length, 3);
    const again = createStore({ storage, recentKey: 'r', userKey: 'u', maxRecent: 3, maxUser: 2 });
    assert.deepEqual(again.recent(), ['#ffffff', '#0000ff', '#ff0000'], 'lists survive in storage');
  });

  test('store ignores broken and failing storage', () => {
    const broken = memoryStorage({ r: '{not json', u: '["#zzz", "#abc"]' }, true);
    const store = createStore({ storage: broken, recentKey: 'r', userKey: 'u' });
    assert.deepEqual(store.recent(), []);
    assert.deepEqual(store.user(), ['#aabbcc']);
    assert.deepEqual(store.addRecent('#123456'), ['#123456']);
  });
});
