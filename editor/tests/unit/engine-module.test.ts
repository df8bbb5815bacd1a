import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { createFormulaEngine } from '../../src/engine/formula-engine';
import {
  EngineLoadError,
  findEngineFactory,
  loadEngine,
  type EngineFactory,
  type EngineModuleArgs,
} from '../../src/engine/load-engine';
import { loadEngineFactory, readEngineWasm } from './support/engine-files';

const pageEngineBase = new URL('../engine/', 'http://127.0.0.1:8080/editor/index-study.html');

describe('built engine module', () => {
  test('loads in Node from its .wasm bytes and reports the version', async () => {
    const module = await loadEngine(loadEngineFactory(), pageEngineBase, { wasmBinary: readEngineWasm() });
    assert.equal(module.engineVersion(), '0.9.1');
    assert.equal(createFormulaEngine(module).engineVersion(), '0.9.1');
  });

  test('two instances are independent and both answer', async () => {
    const factory = loadEngineFactory();
    const wasmBinary = readEngineWasm();
    const [a, b] = await Promise.all([
      loadEngine(factory, pageEngineBase, { wasmBinary }),
      loadEngine(factory, pageEngineBase, { wasmBinary }),
    ]);
    assert.notEqual(a, b);
    assert.equal(a.engineVersion(), b.engineVersion());
  });
});

describe('engine loader', () => {
  test('asks for module files next to the page in ../engine/', async () => {
    let seen: EngineModuleArgs | undefined;
    const factory: EngineFactory = async (args) => {
      seen = args;
      return { engineVersion: () => 'x' };
    };
    await loadEngine(factory, pageEngineBase);
    assert.equal(seen?.locateFile?.('tavro-engine.wasm', ''), 'http://127.0.0.1:8080/engine/tavro-engine.wasm');
  });

  const failures: { name: string; run: () => Promise<unknown>; error: RegExp | typeof EngineLoadError }[] = [
    { name: 'no factory on the page', run: async () => findEngineFactory({}), error: EngineLoadError },
    {
      name: 'factory that is not a function',
      run: async () => findEngineFactory({ createTavroEngine: {} }),
      error: EngineLoadError,
    },
    {
      name: 'module without engineVersion',
      run: () => loadEngine((async () => ({})) as unknown as EngineFactory, pageEngineBase),
      error: EngineLoadError,
    },
    {
      name: 'module that aborts while starting',
      run: () =>
        loadEngine(() => Promise.reject(new Error('Aborted(both async and sync fetching of the wasm failed)')), pageEngineBase),
      error: /Aborted/,
    },
  ];
  for (const { name, run, error } of failures) {
    test(`fails on ${name}`, async () => {
      await assert.rejects(run, error);
    });
  }
});
