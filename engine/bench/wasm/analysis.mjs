// The what-if tools in WebAssembly, the same workloads as the native analysis benchmark: goal
// seek with 100,000 formulas, the nonlinear solver with 16 variables over 1,000 formulas and a
// 100 x 100 data table over a chain of 1,000 formulas, each one command over a copy of the model.
// Usage: node engine/bench/wasm/analysis.mjs [site dir]
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import vm from 'node:vm';

const site = process.argv[2] ?? path.join(path.dirname(new URL(import.meta.url).pathname), '../../../build/site');
const script = path.join(site, 'engine', 'tavro-engine.js');
const wrapper = { exports: {} };
vm.compileFunction(readFileSync(script, 'utf8'), ['module', 'exports', 'require', '__filename', '__dirname'], {
  filename: script,
})(wrapper, wrapper.exports, createRequire(script), script, path.dirname(script));
const engineModule = await wrapper.exports({ wasmBinary: readFileSync(path.join(site, 'engine', 'tavro-engine.wasm')) });

function run(model, name, args) {
  const answer = JSON.parse(engineModule.runCoreCommand(model, null, name, JSON.stringify(args)));
  if (!answer.ok) throw new Error(`${name}: ${answer.error}`);
  return answer.result;
}

const ref = (row, col) => `${String.fromCharCode(65 + col)}${row + 1}`;

function book(rows) {
  const model = new engineModule.WorkbookModelHandle();
  const sheet = model.activeSheetId();
  run(model, 'setCellInputs', { sheet, row: 0, col: 0, rows });
  return { model, sheet };
}

function time(label, fn) {
  const runs = [];
  let detail = '';
  for (let i = 0; i < 3; i++) {
    const t0 = performance.now();
    detail = fn();
    runs.push(performance.now() - t0);
  }
  console.log(`${label}: ${runs.map((t) => t.toFixed(1)).join(', ')} ms (best ${Math.min(...runs).toFixed(1)} ms) ${detail}`);
}

{
  const rows = [];
  for (let r = 0; r < 100000; r++) rows.push([r === 0 ? 1 : null, r % 97, `=${ref(r, 1)}*2+1`, r === 0 ? '=A1*A1+C1' : null]);
  const { model, sheet } = book(rows);
  time('goal seek, 100,000 formulas in the workbook', () => {
    const found = run(model, 'goalSeekCells', { sheet, setCell: { sheet: '', row: 0, col: 3 }, target: 5e6, changingCell: { sheet: '', row: 0, col: 0 }, tolerance: null, maxIterations: null });
    return `${found.iterations} iterations, success ${found.success}`;
  });
}
{
  const rows = [];
  for (let r = 0; r < 1000; r++) rows.push([r < 16 ? 0 : null, `=(${ref(r % 16, 0)}-${r % 10})^2`, r === 0 ? '=SUM(B1:B1000)' : null]);
  const { model, sheet } = book(rows);
  const variables = Array.from({ length: 16 }, (_, i) => ({ sheet: '', row: i, col: 0 }));
  time('nonlinear solver, 16 variables, 1,000 formulas', () => {
    const found = run(model, 'solveCells', {
      sheet,
      objective: { sheet: '', row: 0, col: 2 },
      variables,
      mode: 'min',
      target: 0,
      method: 'nonlinear',
      nonNegative: false,
      variableTypes: [],
      constraints: [],
      tolerance: 1e-6,
      maxIterations: 1600,
      maxNodes: null,
      sensitivity: false,
    });
    return `${found.iterations} iterations, success ${found.success}`;
  });
}
{
  const rows = [[1, '=A1+A2'], [1]];
  for (let r = 1; r < 1000; r++) (rows[r] ??= [null])[1] = `=B${r}*1.0001+$A$1`;
  const { model, sheet } = book(rows);
  const values = Array.from({ length: 100 }, (_, i) => i);
  time('data table 100 x 100 over 1,000 formulas', () => {
    const found = run(model, 'dataTableCells', {
      sheet,
      rowInput: { sheet: '', row: 0, col: 0 },
      colInput: { sheet: '', row: 1, col: 0 },
      rowValues: values,
      colValues: values.map((v) => v / 10),
      formulas: [{ sheet: '', row: 999, col: 1 }],
      resultArea: null,
    });
    return `success ${found.success}`;
  });
}
