import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { publishService } from '../../src/services/publish';

class ModuleState {
  counter = 0;
}

describe('publishService', () => {
  test('defines a frozen, read-only, permanent global', () => {
    const scope: Record<string, unknown> = {};
    const state = new ModuleState();
    const service = { LIMIT: 3, ERR: { NA: '#N/A' }, LIST: [1, [2]], state, run: () => 1 };
    const published = publishService('TavroSample', service, scope);

    assert.equal(scope['TavroSample'], published);
    assert.ok(Object.isFrozen(published));
    assert.ok(Object.isFrozen(published.ERR));
    assert.ok(Object.isFrozen(published.LIST) && Object.isFrozen(published.LIST[1]));
    const descriptor = Object.getOwnPropertyDescriptor(scope, 'TavroSample');
    assert.equal(descriptor?.writable, false);
    assert.equal(descriptor?.configurable, false);
    assert.throws(() => {
      scope['TavroSample'] = {};
    }, TypeError);
    assert.throws(() => {
      (published.ERR as { NA: string }).NA = 'changed';
    }, TypeError);
    // Live objects behind a service keep working.
    assert.ok(!Object.isFrozen(state));
    state.counter += 1;
    assert.equal(published.state.counter, 1);
  });

  test('refuses to publish a name twice and keeps the first service', () => {
    const scope: Record<string, unknown> = {};
    const first = publishService('TavroSample', { n: 1 }, scope);
    assert.throws(() => publishService('TavroSample', { n: 2 }, scope), /already published/);
    assert.equal(scope['TavroSample'], first);
  });

  test('refuses to shadow a global that exists already', () => {
    const scope: Record<string, unknown> = { TavroSample: 'someone else' };
    assert.throws(() => publishService('TavroSample', {}, scope), /already published/);
    assert.equal(scope['TavroSample'], 'someone else');
  });

  for (const name of ['', 'Tavro', 'tavroSample', 'Sample', 'Tavrosample', 'TavroSample-2', 'TavroSample.x']) {
    test(`refuses the service name ${JSON.stringify(name)}`, () => {
      const scope: Record<string, unknown> = {};
      assert.throws(() => publishService(name, {}, scope), TypeError);
      assert.deepEqual(Object.keys(scope), []);
    });
  }
});
