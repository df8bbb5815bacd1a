// The Pivot Table benchmark in WebAssembly: loads the built engine module (build/site/engine,
// from scripts/build-wasm.sh) in Node and times refreshing a pivot over 1,000,000 source rows
// with two row fields (10 regions x 100 products) and one value field through the command
// table, as the editor calls it, and reading one page of a slicer's values over those rows.
// Usage: node engine/bench/wasm/pivot.mjs [site dir]
import { performance } from 'node:perf_hooks';
import { loadEngine } from './load-engine.mjs';

const engineModule = await loadEngine(process.argv[2]);

const ROWS = 1_000_000;
const CHUNK = 200_000;

function run(model, engine, name, args) {
  const answer = JSON.parse(engineModule.runCoreCommand(model, engine, name, JSON.stringify(args)));
  if (!answer.ok) throw new Error(`${name}: ${answer.error}`);
  return answer.result;
}

let seed = 11;
const random = (n) => {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return Math.floor((seed / 2147483648) * n);
};

const model = new engineModule.WorkbookModelHandle();
const engine = new engineModule.CalculationEngineHandle(model);
const sheet = model.activeSheetId();
run(model, engine, 'setCellInputs', { sheet, row: 0, col: 0, rows: [['Region', 'Product', 'Sales']] });
for (let start = 1; start <= ROWS; start += CHUNK) {
  const rows = [];
  for (let r = start; r < start + CHUNK && r <= ROWS; r++) rows.push([`Region ${random(10)}`, `Product ${random(100)}`, random(100000) / 100]);
  run(model, engine, 'setCellInputs', { sheet, row: start, col: 0, rows });
}
const made = run(model, engine, 'pivotApply', {
  sheet,
  id: '',
  sourceSheetId: sheet,
  sourceRange: { minRow: 0, maxRow: ROWS, minCol: 0, maxCol: 2 },
  destination: { minRow: 0, maxRow: 0, minCol: 5, maxCol: 5 },
  name: '',
  layout: { rows: [0, 1], columns: [], values: [{ field: 2, aggregate: 'sum' }], filters: [], showGrandTotals: true },
});
const runs = [];
for (let i = 0; i < 3; i++) {
  const t0 = performance.now();
  run(model, engine, 'pivotRefresh', { sheet, ids: [made.id] });
  runs.push(performance.now() - t0);
}
console.log(`pivotRefresh 1,000,000 rows, two row fields, one value field: ${runs.map((t) => t.toFixed(0)).join(', ')} ms (best ${Math.min(...runs).toFixed(0)} ms; output to row ${made.outputRange.maxRow + 1})`);
// What a slicer on the Product field asks for when it is drawn: one page of its values.
const pages = [];
for (let i = 0; i < 3; i++) {
  const t0 = performance.now();
  run(model, engine, 'pivotItems', { sheet, pivot: made.id, field: 1, search: '', offset: 0, limit: 1000 });
  pages.push(performance.now() - t0);
}
console.log(`pivotItems over 1,000,000 rows: ${pages.map((t) => t.toFixed(0)).join(', ')} ms (best ${Math.min(...pages).toFixed(0)} ms)`);
