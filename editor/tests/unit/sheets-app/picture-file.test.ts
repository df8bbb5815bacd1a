import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { dataUrlOf, fitPicture, MAX_PICTURE_FILE, sniffRaster } from '../../../src/sheets-app/features/objects/picture-file';
import { MAX_PICTURE_URL, safePictureSource } from '../../../src/sheets-app/features/objects/picture-source';

const bytes = (...values: number[]): Uint8Array => {
  const out = new Uint8Array(32);
  out.set(values);
  return out;
};

describe('picture files', () => {
  test('raster types are known by their first bytes only', () => {
    const cases: [string, Uint8Array, string | null][] = [
      ['png', bytes(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a), 'image/png'],
      ['jpeg', bytes(0xff, 0xd8, 0xff, 0xe0), 'image/jpeg'],
      ['gif89a', bytes(0x47, 0x49, 0x46, 0x38, 0x39, 0x61), 'image/gif'],
      ['gif87a', bytes(0x47, 0x49, 0x46, 0x38, 0x37, 0x61), 'image/gif'],
      ['webp', bytes(0x52, 0x49, 0x46, 0x46, 1, 2, 3, 4, 0x57, 0x45, 0x42, 0x50), 'image/webp'],
      ['riff that is not webp', bytes(0x52, 0x49, 0x46, 0x46, 1, 2, 3, 4, 0x57, 0x41, 0x56, 0x45), null],
      ['bmp', bytes(0x42, 0x4d), 'image/bmp'],
      ['bmp too short', new Uint8Array([0x42, 0x4d, 0]), null],
      ['svg', new TextEncoder().encode('<svg xmlns="http://www.w3.org/2000/svg"/>'), null],
      ['html', new TextEncoder().encode('<img src=x onerror=alert(1)>'), null],
      ['empty', new Uint8Array(0), null],
    ];
    for (const [name, data, type] of cases) assert.equal(sniffRaster(data), type, name);
  });

  test('pictures fit 260 × 180 keeping proportions; unreadable ones take the whole box', () => {
    const cases: [number, number, { width: number; height: number }][] = [
      [4000, 1000, { width: 260, height: 65 }],
      [100, 1000, { width: 18, height: 180 }],
      [300, 200, { width: 260, height: 173.33 }],
      [26, 18, { width: 260, height: 180 }],
      [0, 0, { width: 260, height: 180 }],
      [Number.NaN, 5, { width: 260, height: 180 }],
    ];
    for (const [w, h, expected] of cases) assert.deepEqual(fitPicture(w, h), expected, `${w} × ${h}`);
  });

  test('a file at the cap makes a data URL the layer still shows; one byte more would not', () => {
    const header = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
    const atCap = new Uint8Array(MAX_PICTURE_FILE);
    atCap.set(header);
    const url = dataUrlOf('image/png', atCap);
    assert.ok(url.length <= MAX_PICTURE_URL);
    assert.equal(safePictureSource(url), url);
    assert.equal(safePictureSource(url + 'A'.repeat(MAX_PICTURE_URL - url.length + 1)), null);
    assert.equal(dataUrlOf('image/png', new Uint8Array(header)), 'data:image/png;base64,iVBORw0KGgo=');
  });
});
