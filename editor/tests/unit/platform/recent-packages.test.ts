import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { appKey, memoryStore, type KeyValueStore } from '../../../src/platform/key-value-store';
import { FileIdentities, MAX_CACHED_BYTES, MAX_CACHED_PACKAGES, RecentPackages } from '../../../src/platform/recent-packages';

const APP = 'tavro-calculate-orv';

function ids() {
  let n = 0;
  return () => `id-${++n}`;
}

describe('recent packages', () => {
  test('two files with one name keep two entries; saving a file again moves it to the front', async () => {
    const store = memoryStore();
    const recent = new RecentPackages(store, APP);
    await recent.remember('a', 'marks.tcalc', 'QUFB', 'm');
    await recent.remember('b', 'marks.tcalc', 'QkJC', 'm');
    await recent.remember('a', 'marks.tcalc', 'QUFBQQ==', 'm');
    assert.deepEqual((await recent.list()).map((r) => r.path), ['a', 'b']);
    assert.equal((await recent.cached('a'))?.base64, 'QUFBQQ==');
    assert.equal((await recent.cached('b'))?.base64, 'QkJC');
  });

  test('the cache keeps at most a few packages and a fixed number of bytes, newest first', async () => {
    const cases = [
      { name: 'count', sizes: Array.from({ length: MAX_CACHED_PACKAGES + 2 }, () => 8), kept: MAX_CACHED_PACKAGES },
      { name: 'bytes', sizes: [MAX_CACHED_BYTES / 2, MAX_CACHED_BYTES / 2, MAX_CACHED_BYTES / 2], kept: 2 },
      { name: 'one too large', sizes: [8, MAX_CACHED_BYTES + 4], kept: 1 },
    ];
    for (const c of cases) {
      const store = memoryStore();
      const recent = new RecentPackages(store, APP);
      for (const [i, size] of c.sizes.entries()) await recent.remember(`f${i}`, `f${i}.tcalc`, 'A'.repeat(size), 'm');
      const cached = [...store.data.keys()].filter((k) => k.includes('study-recent-payload:'));
      assert.equal(cached.length, c.kept, c.name);
      const last = c.sizes.length - 1;
      const newestKept = c.name === 'one too large' ? last - 1 : last;
      assert.ok(await recent.cached(`f${newestKept}`), `${c.name}: the newest fitting package stays`);
      assert.equal((await recent.list()).length, c.sizes.length, `${c.name}: the recent list keeps every file`);
    }
  });

  test('packages given as bytes are encoded only when they fit; a file that grew too large loses its old copy', async () => {
    const store = memoryStore();
    const recent = new RecentPackages(store, APP);
    await recent.remember('a', 'a.tcalc', new Uint8Array([65, 65, 65]), 'm');
    assert.equal((await recent.cached('a'))?.base64, 'QUFB');
    // Too large once encoded: the older copy goes, the recent entry stays.
    await recent.remember('a', 'a.tcalc', new Uint8Array((MAX_CACHED_BYTES / 4) * 3 + 3), 'm');
    assert.equal(await recent.cached('a'), null);
    assert.equal((await recent.list())[0]?.path, 'a');
  });

  test('a failing store never fails the caller', async () => {
    const broken: KeyValueStore = {
      get: async () => {
        throw new Error('quota');
      },
      set: async () => {
        throw new Error('quota');
      },
      delete: async () => {
        throw new Error('quota');
      },
    };
    const recent = new RecentPackages(broken, APP);
    await recent.remember('a', 'marks.tcalc', 'QUFB', 'm');
    assert.deepEqual(await recent.list(), []);
    assert.equal(await recent.cached('a'), null);
  });

  test('keys follow the platform prefix', () => {
    assert.equal(appKey(APP, 'recent-files'), 'tavro-study:platform:tavro-calculate-orv:recent-files');
  });
});

describe('file identities', () => {
  test('a handle keeps its id; another handle of the same file shares it; no handle is a new file', async () => {
    const identities = new FileIdentities(ids());
    const handle = (name: string) => ({ name, isSameEntry: async (other: { name?: string }) => other.name === name });
    const a = handle('marks.tcalc');
    const again = handle('marks.tcalc');
    const other = handle('other.tcalc');
    assert.equal(await identities.idOf(a), 'id-1');
    assert.equal(await identities.idOf(a), 'id-1');
    assert.equal(await identities.idOf(again), 'id-1');
    assert.equal(await identities.idOf(other), 'id-2');
    assert.equal(await identities.idOf(null), 'id-3');
    assert.equal(await identities.idOf(null), 'id-4');
  });
});
