// Runs the calculation workloads through the WebAssembly engine and through the comparison peer
// in this Node process, reads the native figures from the native benchmark binary, and prints
// every time with the ratios. Usage: see README.md.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import vm from 'node:vm';
import { HyperFormula } from 'hyperformula';
import { asGrid, workloads } from './workloads.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../..');
const engineDir = process.env.TAVRO_ENGINE_DIR ?? path.join(root, 'build/site/engine');
const nativeBench = process.env.TAVRO_NATIVE_BENCH ?? [path.join(root, 'build/release/engine/tavro_engine_bench'), path.join(root, 'build/native/engine/tavro_engine_bench')].find(existsSync) ?? path.join(root, 'build/native/engine/tavro_engine_bench');
const rounds = Number(process.env.TAVRO_BENCH_ROUNDS ?? 3);

async function loadWasm() {
  const source = readFileSync(path.join(engineDir, 'tavro-engine.js'), 'utf8');
  const module = { exports: {} };
  const body = vm.compileFunction(source, ['module', 'exports', 'require', '__filename', '__dirname']);
  body(module, module.exports, () => ({}), path.join(engineDir, 'tavro-engine.js'), engineDir);
  const factory = module.exports.default ?? module.exports;
  return factory({ wasmBinary: readFileSync(path.join(engineDir, 'tavro-engine.wasm')) });
}

// The input a change round writes: the two values alternate across every round of a workload,
// so that no round writes the value already there (the peer skips such a write).
function changes(w) {
  let flip = false;
  return () => ((flip = !flip) ? w.changeA : w.changeB);
}

// The best of a few rounds, in milliseconds.
function best(fn) {
  let min = Infinity;
  for (let i = 0; i < rounds; i++) {
    const t0 = performance.now();
    fn(i);
    min = Math.min(min, performance.now() - t0);
  }
  return min;
}

function wasmTimes(mod, w) {
  const model = new mod.WorkbookModelHandle();
  const failure = model.load(JSON.stringify({ sheets: [{ id: 's1', name: 'Sheet1', cells: w.cells }] }));
  if (failure) throw new Error(failure);
  const engine = new mod.CalculationEngineHandle(model);
  // The formulas of every workload fill one rectangle, read in one call as the editor reads a
  // visible area; one call per cell is measured as well.
  const rect = formulaRect(w);
  // As the editor's facade unpacks what the module packs.
  const readBatch = () => {
    const { kinds, numbers, texts } = engine.evaluateRange('s1', rect);
    const out = new Array(kinds.length);
    for (let i = 0, t = 0; i < kinds.length; i++) {
      const k = kinds[i];
      out[i] = k === 0 ? numbers[i] : k === 1 ? true : k === 2 ? false : k === 3 ? texts[t++] : null;
    }
    return out;
  };
  const readEach = () => {
    for (const [r, c] of w.formulas) engine.evaluateCell('s1', r, c);
  };
  const times = {};
  const next = changes(w);
  for (const [name, read] of [['batch', readBatch], ['each', readEach]]) {
    times[name] = {
      full: best(() => {
        engine.invalidateAll();
        read();
      }),
      change: best(() => {
        model.setRaw('s1', w.changeRow, w.changeCol, JSON.stringify(String(next())));
        engine.invalidateCell('s1', w.changeRow, w.changeCol, undefined);
        read();
      }),
    };
  }
  engine.delete();
  model.delete();
  return times;
}

function formulaRect(w) {
  const rect = { minRow: Infinity, maxRow: -1, minCol: Infinity, maxCol: -1 };
  for (const [r, c] of w.formulas) {
    rect.minRow = Math.min(rect.minRow, r);
    rect.maxRow = Math.max(rect.maxRow, r);
    rect.minCol = Math.min(rect.minCol, c);
    rect.maxCol = Math.max(rect.maxCol, c);
  }
  return rect;
}

// The peer computes on building and on each change; it is read one cell at a time and as
// one range, and the faster of the two counts.
function peerTimes(w) {
  const grid = asGrid(w);
  const rect = formulaRect(w);
  const readEach = (hf) => {
    for (const [r, c] of w.formulas) hf.getCellValue({ sheet: 0, row: r, col: c });
  };
  const readRange = (hf) =>
    hf.getRangeValues({
      start: { sheet: 0, row: rect.minRow, col: rect.minCol },
      end: { sheet: 0, row: rect.maxRow, col: rect.maxCol },
    });
  let hf = null;
  const next = changes(w);
  const full = best(() => {
    hf?.destroy();
    hf = HyperFormula.buildFromArray(grid, { licenseKey: 'gpl-v3', maxRows: 1048576, maxColumns: 16384 });
    readEach(hf);
  });
  const change = Math.min(
    ...[readEach, readRange].map((read) =>
      best(() => {
        hf.setCellContents({ sheet: 0, row: w.changeRow, col: w.changeCol }, [[next()]]);
        read(hf);
      }),
    ),
  );
  hf.destroy();
  return { full, change };
}

function nativeTimes() {
  try {
    // Repetitions, the best counting, as the best round counts below.
    const out = execFileSync(
      nativeBench,
      ['--benchmark_filter=BM_(Full|Change)/', `--benchmark_repetitions=${Math.max(rounds, 1)}`, '--benchmark_format=json'],
      { encoding: 'utf8', maxBuffer: 64 << 20 },
    );
    const times = {};
    const names = ['chain', 'grid', 'vlookup', 'sumifs'];
    // Statistics of a counter that is always 0 come out as NaN, which JSON does not allow.
    for (const b of JSON.parse(out.replace(/\bNaN\b/g, 'null')).benchmarks) {
      if (b.run_type !== 'iteration') continue;
      const [kind, index] = b.name.split('/');
      const w = names[Number(index)];
      const phase = kind === 'BM_Full' ? 'full' : 'change';
      times[w] ??= {};
      times[w][phase] = Math.min(times[w][phase] ?? Infinity, b.real_time);  // milliseconds
    }
    return times;
  } catch (error) {
    console.error(`native benchmark not run (${nativeBench}): ${error.message}`);
    return {};
  }
}

const fmt = (x) => (x === undefined ? '      -' : x.toFixed(2).padStart(9));
const ratio = (a, b) => (a === undefined || b === undefined ? '     -' : `${(a / b).toFixed(1)}x`.padStart(7));

const native = nativeTimes();
const mod = await loadWasm();
// native and wasm: the formulas read as one rectangle; wasm/cell: one call per formula cell.
console.log('workload  phase    native ms   wasm ms wasm/cell   peer ms  peer/native  wasm/native');
for (const w of workloads()) {
  const wasm = wasmTimes(mod, w);
  const peer = peerTimes(w);
  for (const phase of ['full', 'change']) {
    const n = native[w.name]?.[phase];
    const batch = wasm.batch[phase];
    console.log(
      `${w.name.padEnd(9)} ${phase.padEnd(7)} ${fmt(n)} ${fmt(batch)} ${fmt(wasm.each[phase])} ${fmt(peer[phase])}  ` +
        `${ratio(peer[phase], n)}      ${ratio(batch, n)}`,
    );
  }
}
