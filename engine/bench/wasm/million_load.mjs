// Loading and calculating 1,000,000 values with 1,000,000 formulas (=A1*2+1) through the
// WebAssembly engine module, against the native `tavro-calc eval` on the same document: the
// module reads the document text (model.load) and then every formula as one rectangle
// (evaluateRange), which is what the page does when it opens a workbook and paints it.
// Usage: node engine/bench/wasm/million_load.mjs [site dir]   (build the module first with
// scripts/build-wasm.sh; TAVRO_CLI names a tavro-calc for the native figure). Wall-clock, best of
// three; run it on a quiet machine.
import { performance } from 'node:perf_hooks';
import { millionWorkload } from '../peer/workloads.mjs';
import { loadEngineModule } from './engine_module.mjs';
import { nativeEvalMs, report } from './native_eval.mjs';

const engineModule = await loadEngineModule(process.argv[2]);

const w = millionWorkload();
const parts = ['{"sheets":[{"id":"s1","name":"Sheet1","cells":['];
for (let i = 0; i < w.cells.length; i += 100000) parts.push((i ? ',' : '') + JSON.stringify(w.cells.slice(i, i + 100000)).slice(1, -1));
parts.push(']}]}');
const text = parts.join('');

function best(fn) {
  let min = Infinity;
  for (let i = 0; i < 3; i++) min = Math.min(min, fn());
  return min;
}

const wasm = best(() => {
  const t0 = performance.now();
  const model = new engineModule.WorkbookModelHandle();
  const answer = model.load(text);
  if (answer) throw new Error(`load: ${answer}`);
  const engine = new engineModule.CalculationEngineHandle(model);
  const { kinds, numbers } = engine.evaluateRange('s1', { minRow: 0, maxRow: 999999, minCol: 1, maxCol: 1 });
  const ms = performance.now() - t0;
  if (kinds.length !== 1000000 || numbers[999999] !== 2000001) throw new Error('wrong values');
  engine.delete();
  model.delete();
  return ms;
});

report('WebAssembly (load + evaluateRange)', wasm, nativeEvalMs(text));
