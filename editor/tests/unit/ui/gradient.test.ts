import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import {
  addStop,
  angleFromPointer,
  bestNewStopOffset,
  colorAt,
  createPresetStore,
  gradientCss,
  moveStop,
  normalizeGradientStyle,
  normalizeStops,
  removeStop,
  reverseStops,
  type GradientStop,
} from '../../../src/ui/kit/gradient';

const stops = (...list: [string, number][]): GradientStop[] => list.map(([color, offset]) => ({ color, offset }));
const offsets = (list: readonly GradientStop[]) => list.map((s) => s.offset);

describe('gradient stops', () => {
  test('normalising', () => {
    const cases: [string, unknown, GradientStop[]][] = [
      ['inner stop pushed 0.1 above its neighbour', stops(['#000', 0], ['#111', 50], ['#222', 50.05], ['#fff', 100]), stops(['#000000', 0], ['#111111', 50], ['#222222', 50.1], ['#ffffff', 100])],
      ['ends forced to 0 and 100, sorted', stops(['#ff0000', 80], ['#00ff00', 10]), stops(['#00ff00', 0], ['#ff0000', 100])],
      ['bad colours fall back: first white, others black', [{ color: 'bogus', offset: 0 }, { color: 7, offset: 100 }], stops(['#ffffff', 0], ['#000000', 100])],
      ['missing offsets: 0 for the first, 100 for the rest', [{ color: '#abc' }, { color: '#def' }], stops(['#aabbcc', 0], ['#ddeeff', 100])],
      ['fewer than two stops gives the default pair', stops(['#ff0000', 30]), stops(['#ffffff', 0], ['#000000', 100])],
      ['not a list', 'x', stops(['#ffffff', 0], ['#000000', 100])],
      ['transparent kept', stops(['transparent', 0], ['#000', 100]), stops(['transparent', 0], ['#000000', 100])],
      ['offsets clamped', stops(['#000', -20], ['#111', 140], ['#222', 140]), stops(['#000000', 0], ['#111111', 99.9], ['#222222', 100])],
    ];
    for (const [name, input, expected] of cases) assert.deepEqual(normalizeStops(input), expected, name);
    const many = Array.from({ length: 14 }, (_, i) => ({ color: '#000000', offset: i * 7 }));
    assert.equal(normalizeStops(many).length, 10, 'at most ten stops');
  });

  test('colour between stops', () => {
    const cases: [GradientStop[], number, string][] = [
      [stops(['#000000', 0], ['#ffffff', 100]), 50, '#808080'],
      [stops(['#000000', 0], ['#ffffff', 100]), 0, '#000000'],
      [stops(['#000000', 0], ['#ffffff', 100]), 100, '#ffffff'],
      [stops(['#ff0000', 0], ['#00ff00', 50], ['#0000ff', 100]), 75, '#008080'],
      [stops(['transparent', 0], ['#ff0000', 100]), 50, 'rgba(255, 0, 0, 0.5)'],
      [stops(['transparent', 0], ['#ff0000', 100]), 25, 'rgba(255, 0, 0, 0.25)'],
      [stops(['#0000ff', 0], ['transparent', 100]), 100, 'rgba(0, 0, 255, 0)'],
    ];
    for (const [list, at, expected] of cases) assert.equal(colorAt(list, at), expected, `${JSON.stringify(list)} @ ${at}`);
  });

  test('adding stops: insert, select a near one, refuse the eleventh', () => {
    const base = stops(['#000000', 0], ['#ffffff', 100]);
    const added = addStop(base, 25.2);
    assert.deepEqual(added.stops, stops(['#000000', 0], ['#404040', 25], ['#ffffff', 100]));
    assert.equal(added.index, 1);
    const near = addStop(stops(['#000000', 0], ['#ff0000', 50], ['#ffffff', 100]), 49.7);
    assert.equal(near.index, 1, 'adding at 49.7 next to a stop at 50 selects it');
    assert.equal(near.stops.length, 3);
    assert.equal(addStop(base, 0).stops[1]?.offset, 1, 'clamped to 1–99');
    const ten = normalizeStops(Array.from({ length: 10 }, (_, i) => ({ color: '#000000', offset: i * 10 })));
    const refused = addStop(ten, 55);
    assert.equal(refused.refused, true);
    assert.equal(refused.stops.length, 10);
    const fromTransparent = addStop(stops(['transparent', 0], ['#ff0000', 100]), 50);
    assert.equal(fromTransparent.stops[1]?.color, '#ff0000', 'a stop is stored opaque');
  });

  test('moving and removing only inner stops; reversing mirrors', () => {
    const list = stops(['#000000', 0], ['#111111', 40], ['#222222', 60], ['#ffffff', 100]);
    assert.deepEqual(offsets(moveStop(list, 1, 80).stops), [0, 59, 60, 100], 'keeps 1 from the neighbour');
    assert.deepEqual(offsets(moveStop(list, 2, -5).stops), [0, 40, 41, 100]);
    assert.equal(moveStop(list, 0, 30).refused, true);
    assert.equal(removeStop(list, 3).refused, true);
    assert.deepEqual(offsets(removeStop(list, 1).stops), [0, 60, 100]);
    const reversed = reverseStops(stops(['#000000', 0], ['#ff0000', 30], ['#ffffff', 100]));
    assert.deepEqual(reversed, stops(['#ffffff', 0], ['#ff0000', 70], ['#000000', 100]));
  });

  test('best place for a new stop is the middle of the widest gap', () => {
    assert.equal(bestNewStopOffset(stops(['#000', 0], ['#fff', 100])), 50);
    assert.equal(bestNewStopOffset(stops(['#000', 0], ['#111', 20], ['#fff', 100])), 60);
  });
});

describe('gradient style', () => {
  test('defaults and mirrors', () => {
    const linear = normalizeGradientStyle({ gradientType: 'linear', gradientColor1: '#ff0000', gradientColor2: '#0000ff' });
    assert.equal(linear.gradientAngle, 90);
    assert.deepEqual(linear.gradientStops, stops(['#ff0000', 0], ['#0000ff', 100]));
    assert.equal(linear.fillColor2, '#0000ff');
    const radial = normalizeGradientStyle({ gradientType: 'radial', gradientRadiusX: 500, gradientCenterX: -3 });
    assert.deepEqual([radial.gradientAngle, radial.gradientRadiusX, radial.gradientRadiusY, radial.gradientCenterX, radial.gradientCenterY], [0, 300, 300, 0, 50]);
    assert.equal(normalizeGradientStyle({ gradientType: 'diamond' }, ['linear', 'radial']).gradientType, 'linear', 'a type not allowed falls back');
  });

  test('CSS previews', () => {
    const two = [{ color: '#000000', offset: 0 }, { color: '#ffffff', offset: 100 }];
    assert.equal(gradientCss({ gradientType: 'linear', gradientAngle: 45, gradientStops: two }), 'linear-gradient(45deg, #000000 0%, #ffffff 100%)');
    assert.equal(gradientCss({ gradientType: 'radial', gradientShape: 'ellipse', gradientRadiusX: 40, gradientRadiusY: 60, gradientStops: two }), 'radial-gradient(40% 60% at 50% 50%, #000000 0%, #ffffff 100%)');
    assert.equal(gradientCss({ gradientType: 'diamond', gradientAngle: 10, gradientStops: two }), 'conic-gradient(from 10deg at 50% 50%, #000000 0%, #ffffff 100%, #000000)');
  });

  test('pointer angle is clockwise from straight up', () => {
    const cases: [number, number, number][] = [
      [50, 0, 0],
      [100, 50, 90],
      [50, 100, 180],
      [0, 50, 270],
      [100, 0, 45],
    ];
    for (const [x, y, angle] of cases) assert.equal(angleFromPointer(50, 50, x, y), angle, `${x},${y}`);
  });

  test('saved gradients: newest first, no duplicates, at most 24, storage failures ignored', () => {
    const data = new Map<string, string>();
    const storage = { getItem: (k: string) => data.get(k) ?? null, setItem: (k: string, v: string) => void data.set(k, v) };
    let time = 0;
    const store = createPresetStore(storage, 'k', () => ++time);
    store.save({ gradientType: 'linear', gradientColor1: '#ff0000' });
    store.save({ gradientType: 'linear', gradientColor1: '#00ff00' });
    const list = store.save({ gradientType: 'linear', gradientColor1: '#ff0000' });
    assert.deepEqual(list.map((p) => p.data.gradientColor1), ['#ff0000', '#00ff00']);
    assert.ok(list[0]?.id.startsWith('gradient-3-'));
    for (let i = 0; i < 30; i += 1) store.save({ gradientType: 'linear', gradientAngle: i });
    assert.equal(store.list().length, 24);
    assert.equal(store.remove(store.list()[0]?.id ?? '').length, 23);
    const failing = createPresetStore({ getItem: () => 'garbage', setItem: () => { throw new Error('quota'); } }, 'k');
    assert.deepEqual(failing.list(), []);
    assert.equal(failing.save({}).length, 1);
    assert.equal(failing.list().length, 1, 'kept for the session');
    assert.equal(createPresetStore(storage, 'k').list().length, 23, 'read back from storage');
  });
});
