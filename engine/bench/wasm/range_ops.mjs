// The range operations' benchmarks in WebAssembly: loads the built engine module
// (build/site/engine, from scripts/build-wasm.sh) in Node and times sorting 1,000,000 rows x 3
// columns by one key and finding a text among 1,000,000 cells through the command table.
// Usage: node engine/bench/wasm/range_ops.mjs [site dir]
import { performance } from 'node:perf_hooks';
import { loadEngineModule } from './engine_module.mjs';

const engineModule = await loadEngineModule(process.argv[2]);

const ROWS = 1_000_000;
const CHUNK = 200_000;

function run(model, engine, name, args) {
  const answer = JSON.parse(engineModule.runCoreCommand(model, engine, name, JSON.stringify(args)));
  if (!answer.ok) throw new Error(`${name}: ${answer.error}`);
  return answer.result;
}

function fresh() {
  const model = new engineModule.WorkbookModelHandle();
  const engine = new engineModule.CalculationEngineHandle(model);
  return { model, engine, sheet: model.activeSheetId() };
}

function fill({ model, engine, sheet }, makeRow) {
  for (let start = 0; start < ROWS; start += CHUNK) {
    const rows = [];
    for (let r = start; r < start + CHUNK; r++) rows.push(makeRow(r));
    run(model, engine, 'setCellInputs', { sheet, row: start, col: 0, rows });
  }
}

function time(label, times, fn) {
  const runs = [];
  for (let i = 0; i < times; i++) {
    const t0 = performance.now();
    fn(i);
    runs.push(performance.now() - t0);
  }
  console.log(`${label}: ${runs.map((t) => t.toFixed(0)).join(', ')} ms (best ${Math.min(...runs).toFixed(0)} ms)`);
}

let seed = 7;
const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648) * 1e6;

{
  const book = fresh();
  fill(book, (r) => [random(), `item ${r % 5000}`, r]);
  const range = { minRow: 0, maxRow: ROWS - 1, minCol: 0, maxCol: 2 };
  // Alternate directions so that every run really moves the rows.
  time('sortRange 1,000,000 x 3 by one key', 3, (i) =>
    run(book.model, book.engine, 'sortRange', {
      sheet: book.sheet,
      range,
      levels: [{ offset: 0, descending: i % 2 === 0 }],
      maxCells: 0,
    }),
  );
}
{
  const book = fresh();
  fill(book, (r) => (r < ROWS / 2 ? [`label ${r % 20000}`, r * 1.5] : []));
  run(book.model, book.engine, 'setCellInputs', { sheet: book.sheet, row: 123456, col: 0, rows: [['the Needle here']] });
  time('findAll in 1,000,000 cells', 5, () => {
    const result = run(book.model, book.engine, 'findAll', { options: { text: 'needle', sheet: book.sheet } });
    if (result.total !== 1) throw new Error(`found ${result.total}`);
  });
}
