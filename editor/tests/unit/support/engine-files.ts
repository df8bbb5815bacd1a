// Loads the built engine module in Node the way a browser would get it: run the classic script,
// take its factory, and hand it the .wasm bytes (Node has no fetch of file paths).
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import vm from 'node:vm';
import { loadEngine, type EngineFactory, type EngineModule } from '../../../src/engine/load-engine';

export function engineDir(): string {
  const site = process.env['TAVRO_SITE_DIR'];
  if (!site) throw new Error('TAVRO_SITE_DIR is not set; run the tests with npm test');
  return path.join(site, 'engine');
}

function readEngineFile(name: string): Buffer {
  const file = path.join(engineDir(), name);
  try {
    return readFileSync(file);
  } catch (error) {
    throw new Error(`cannot read ${file}; build the engine module first (scripts/build-wasm.sh)`, { cause: error });
  }
}

// The script is run as a CommonJS body so that it does not depend on which package.json
// happens to sit above the site folder.
export function loadEngineFactory(): EngineFactory {
  const file = path.join(engineDir(), 'tavro-engine.js');
  const source = readEngineFile('tavro-engine.js').toString('utf8');
  const module = { exports: {} as unknown };
  const body = vm.compileFunction(source, ['module', 'exports', 'require', '__filename', '__dirname'], {
    filename: file,
  });
  body(module, module.exports, createRequire(file), file, path.dirname(file));
  if (typeof module.exports !== 'function') throw new Error(`${file} does not export the engine factory`);
  return module.exports as EngineFactory;
}

export function readEngineWasm(): Uint8Array {
  return new Uint8Array(readEngineFile('tavro-engine.wasm'));
}

// The built module as a page of the editor would load it.
export function loadBuiltEngine(): Promise<EngineModule> {
  const base = new URL('../engine/', 'http://127.0.0.1:8080/editor/index.html');
  return loadEngine(loadEngineFactory(), base, { wasmBinary: readEngineWasm() });
}
