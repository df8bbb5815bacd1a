import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { createIntents, createIntent, INTENT_QUEUE, validIntent } from '../../../src/suite/intents';
import { normalizeRecent, filterRecent } from '../../../src/suite/recent';
import type { SuiteStorage } from '../../../src/suite/settings-store';

function memory(): SuiteStorage & { data: Map<string, unknown> } {
  const data = new Map<string, unknown>();
  return { data, get: async (k) => structuredClone(data.get(k) ?? null), set: async (k, v) => (data.set(k, structuredClone(v)), true), delete: async (k) => (data.delete(k), true) };
}

describe('suite intents', () => {
  test('an intent needs an action and an available target', () => {
    assert.throws(() => createIntent({ targetApp: 'tavro-calculate' }), /Suite intent action is required\./);
    assert.throws(() => createIntent({ action: 'open', targetApp: 'nothing' }), /Suite intent target app is required or is not currently available\./);
    const intent = createIntent({ action: 'open', targetApp: 'CALCULATE' }, 'tavro-write');
    assert.equal(intent.targetApp, 'tavro-calculate');
    assert.match(intent.id, /^intent-[0-9a-z]+-[0-9a-z]{7}$/);
    assert.equal(validIntent(intent), true);
    assert.equal(validIntent({ ...intent, version: 2 }), false);
  });

  test('sending to this application delivers at once', async () => {
    const intents = createIntents({ appId: 'tavro-calculate', storage: memory() });
    const got: string[] = [];
    intents.on((i) => got.push(String((i.resource as { path: string }).path)));
    const answer = await intents.send({ action: 'open', targetApp: 'tavro-calculate', resource: { path: '/tmp/a.tcalc' } });
    assert.deepEqual([answer.delivered, answer.queued, got], [true, false, ['/tmp/a.tcalc']]);
  });

  test('a request for another application waits in the queue until that one starts', async () => {
    const storage = memory();
    const writer = createIntents({ appId: 'tavro-write', storage });
    const sent = await writer.send({ action: 'open', targetApp: 'tavro-calculate', resource: { path: 'x.tcalc' } });
    assert.equal(sent.queued, true);
    const calc = createIntents({ appId: 'tavro-calculate', storage });
    const got: unknown[] = [];
    calc.on((i) => got.push(i.id));
    await calc.consumePending();
    assert.deepEqual(got, [sent.intent.id]);
    assert.deepEqual(storage.data.get(INTENT_QUEUE), []);
  });

  test('a broadcast request is taken by one window only', async () => {
    const storage = memory();
    const listeners: ((e: MessageEvent) => void)[] = [];
    const channel = () =>
      ({
        addEventListener: (_: string, l: (e: MessageEvent) => void) => listeners.push(l),
        removeEventListener: () => undefined,
        postMessage: (data: unknown) => setTimeout(() => listeners.forEach((l) => l({ data } as MessageEvent)), 0),
        close: () => undefined,
      }) as unknown as BroadcastChannel;
    // The browser's named lock, shared by the windows of one origin.
    let chain: Promise<unknown> = Promise.resolve();
    const locks = {
      request: (_name: string, job: () => Promise<unknown>) => {
        const run = chain.then(job);
        chain = run.catch(() => undefined);
        return run;
      },
    };
    const got: string[] = [];
    const a = createIntents({ appId: 'tavro-calculate', storage, channel: channel(), locks });
    const b = createIntents({ appId: 'tavro-calculate', storage, channel: channel(), locks });
    a.on(() => got.push('a'));
    b.on(() => got.push('b'));
    const sender = createIntents({ appId: 'tavro-write', storage, channel: channel(), locks });
    await sender.send({ action: 'open', targetApp: 'tavro-calculate', resource: { path: 'x.tcalc' } });
    await new Promise((r) => setTimeout(r, 20));
    assert.equal(got.length, 1);
  });
});

describe('recent files', () => {
  test('a .tcalc entry belongs to the spreadsheet whatever it claims', () => {
    assert.equal(normalizeRecent({ path: '/home/a/Book.TCALC', appId: 'tavro-write' }, 'tavro-write')?.appId, 'tavro-calculate');
  });

  test('lists newest first within the limit', () => {
    const entries = [
      { path: 'a.tcalc', lastOpenedAt: '2026-01-01T00:00:00Z' },
      { path: 'b.tcalc', lastOpenedAt: '2026-03-01T00:00:00Z' },
      { path: 'c.twrite', lastOpenedAt: '2026-02-01T00:00:00Z' },
      { name: '' },
    ];
    assert.deepEqual(filterRecent(entries, 'tavro-calculate', { currentApp: true }, 30).map((e) => e.path), ['b.tcalc', 'a.tcalc']);
    assert.equal(filterRecent(entries, 'tavro-calculate', { limit: 1 }, 30).length, 1);
    assert.equal(filterRecent(entries, 'tavro-calculate', { limit: 500 }, 30).length, 3);
  });
});
