import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { createSettingsStore, mergeOver, settingPath, type SuiteStorage } from '../../../src/suite/settings-store';

// Storage whose reads and writes take turns with the event loop, as the page's database does.
function slowStorage(): SuiteStorage & { data: Map<string, unknown>; refuse: boolean } {
  const data = new Map<string, unknown>();
  const tick = () => new Promise((r) => setTimeout(r, Math.random() * 3));
  const store = {
    data,
    refuse: false,
    get: async (key: string) => {
      await tick();
      return data.has(key) ? structuredClone(data.get(key)) : null;
    },
    set: async (key: string, value: unknown) => {
      await tick();
      if (store.refuse) return false;
      data.set(key, structuredClone(value));
      return true;
    },
    delete: async (key: string) => {
      data.delete(key);
      return true;
    },
  };
  return store;
}

// An exclusive lock shared by several stores, standing in for the browser's named locks.
function sharedLock() {
  let chain: Promise<unknown> = Promise.resolve();
  return {
    request: (_name: string, job: () => Promise<unknown>) => {
      const run = chain.then(job);
      chain = run.catch(() => undefined);
      return run;
    },
  };
}

describe('suite settings', () => {
  test('quick writes of different keys from one page all survive', async () => {
    const storage = slowStorage();
    const store = createSettingsStore({ storage });
    await Promise.all([store.set('ui.language', 'hr'), store.set('ui.scale', 150), store.update({ user: { name: 'Ana' } })]);
    const all = await store.all();
    assert.deepEqual([(all['ui'] as any).language, (all['ui'] as any).scale, (all['user'] as any).name], ['hr', 150, 'Ana']);
  });

  test('two windows writing different keys at once keep both', async () => {
    const storage = slowStorage();
    const locks = sharedLock();
    const a = createSettingsStore({ storage, locks });
    const b = createSettingsStore({ storage, locks });
    await Promise.all(Array.from({ length: 8 }, (_, i) => [a.set(`test.a${i}`, i), b.set(`test.b${i}`, i)]).flat());
    assert.equal(Object.keys((await a.get('test')) as object).length, 16);
  });

  test('a refused write reports false and raises no change', async () => {
    const storage = slowStorage();
    const seen: string[] = [];
    const store = createSettingsStore({ storage, changed: (key) => seen.push(key) });
    storage.refuse = true;
    assert.equal(await store.set('ui.language', 'sl'), false);
    storage.refuse = false;
    assert.equal(await store.update({ ui: { language: 'sl', scale: 125 } }), true);
    assert.deepEqual(seen, ['ui.language', 'ui.scale']);
  });

  test('reads merge over the defaults; reset returns them', async () => {
    const storage = slowStorage();
    storage.data.set('settings', { ui: { language: 'hr' }, extra: 1 });
    const store = createSettingsStore({ storage });
    assert.equal(await store.get('ui.scale'), 100);
    assert.equal(await store.get('ui.language'), 'hr');
    assert.equal(await store.get('missing.key', 'fallback'), 'fallback');
    await store.delete('ui.language');
    assert.equal(await store.get('ui.language'), 'system');
    assert.equal(((await store.reset())['ui'] as any).language, 'system');
    assert.equal(storage.data.has('settings'), false);
  });

  test('unavailable storage reads as the defaults', async () => {
    const store = createSettingsStore({ storage: { get: async () => { throw new Error('gone'); }, set: async () => false, delete: async () => false } });
    assert.equal(await store.get('recent.limit'), 30);
  });

  const badKeys = ['', '.', 'ui..language', 'ui.__proto__', 'constructor', 'prototype.x', 'x'.repeat(161)];
  for (const key of badKeys) {
    test(`the key ${JSON.stringify(key.slice(0, 20))} is refused`, () => {
      assert.throws(() => settingPath(key), /Invalid suite setting key\./);
    });
  }

  test('outer dots are trimmed', () => {
    assert.deepEqual(settingPath('.ui.language.'), ['ui', 'language']);
  });

  test('merging never takes a prototype key from stored data', () => {
    const merged = mergeOver({ ui: {} }, JSON.parse('{"__proto__": {"polluted": true}, "ui": {"a": 1}}')) as Record<string, unknown>;
    assert.equal(({} as Record<string, unknown>)['polluted'], undefined);
    assert.deepEqual(merged['ui'], { a: 1 });
  });
});
