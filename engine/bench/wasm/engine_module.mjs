// Loads the built engine module (build/site/engine, from scripts/build-wasm.sh, or the site
// folder given) in Node, as the benchmarks here use it.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import vm from 'node:vm';

export async function loadEngineModule(siteDir) {
  const site = siteDir ?? path.join(path.dirname(new URL(import.meta.url).pathname), '../../../build/site');
  const script = path.join(site, 'engine', 'tavro-engine.js');
  const wrapper = { exports: {} };
  vm.compileFunction(readFileSync(script, 'utf8'), ['module', 'exports', 'require', '__filename', '__dirname'], {
    filename: script,
  })(wrapper, wrapper.exports, createRequire(script), script, path.dirname(script));
  return wrapper.exports({ wasmBinary: readFileSync(path.join(site, 'engine', 'tavro-engine.wasm')) });
}
