// @ts-check
// The grid's viewport read through WebAssembly in headless Chromium: 60 rows x 25 columns of
// formatted numbers and formulas on the grid workload (2000 x 50, each cell averaging its left
// and upper neighbours), once calculated and with every formula of the rectangle dirty.
// Prints figures; it is not a test. Needs the built site (npm run build, scripts/build-wasm.sh).
import { launchBrowser, openRecordedPage, requireBuiltSite, siteDir, startServer } from '../tests/page/support/harness.mjs';

const TIMEOUT = 30000;
const ROUNDS = Number(process.env['TAVRO_BENCH_ROUNDS'] ?? 400);

/** @param {number} row @param {number} col */
function cellRef(row, col) {
  let letters = '';
  for (let c = col + 1; c > 0; c = Math.floor((c - 1) / 26)) letters = String.fromCharCode(65 + ((c - 1) % 26)) + letters;
  return `${letters}${row + 1}`;
}

// The same sheet as gridWorkload(2000, 50) in engine/bench/calc_workloads.hpp.
function gridCells() {
  const rows = 2000;
  const cols = 50;
  /** @type {[number, number, Record<string, unknown>][]} */
  const cells = [];
  for (let c = 0; c <= cols; c++) cells.push([0, c, { v: c + 1 }]);
  for (let r = 1; r <= rows; r++) {
    cells.push([r, 0, { v: r + 1 }]);
    for (let c = 1; c <= cols; c++) cells.push([r, c, { f: `=(${cellRef(r, c - 1)}+${cellRef(r - 1, c)})/2` }]);
  }
  return cells;
}

const site = siteDir();
requireBuiltSite(site);
const server = await startServer(site);
const browser = await launchBrowser();
try {
  const { page, errors } = await openRecordedPage(browser.context);
  await page.goto(server.url);
  await page.locator('#engine-status[data-state="ready"]').waitFor({ timeout: TIMEOUT });
  const figures = await page.evaluate(
    ({ cells, rounds }) => {
      const w = /** @type {any} */ (window);
      const model = new w.TavroWorkbookModel.WorkbookModel({ sheets: [{ id: 's1', name: 'Sheet1', cells }] });
      const engine = new w.TavroCalculationEngine.CalculationEngine(model);
      const viewport = new w.TavroViewport.Viewport(engine);
      const visible = { minRow: 1000, maxRow: 1059, minCol: 0, maxCol: 24 };
      /** @param {number} minCol @param {number} maxCol @param {Record<string, unknown>} patch */
      const style = (minCol, maxCol, patch) => model.applyStyle('s1', { ...visible, minCol, maxCol }, patch);
      style(0, 24, { numFormat: 'number', decimals: 2 });
      style(10, 14, { numFormat: 'percent' });
      style(20, 24, { numFormat: 'date' });

      /** @param {number[]} times */
      const summary = (times) => {
        const sorted = [...times].sort((a, b) => a - b);
        const at = (/** @type {number} */ q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? 0;
        return { min: at(0), median: at(0.5), p90: at(0.9), mean: times.reduce((a, b) => a + b, 0) / times.length };
      };
      const first = performance.now();
      const read = viewport.read('s1', visible);
      const firstRead = performance.now() - first;

      // Calculated: the page clock is coarse (about 0.1 ms), so reads are also timed in batches
      // of 20; on a busy machine the single reads' median is the steadier figure.
      for (let i = 0; i < 50; i++) viewport.read('s1', visible);
      const calculated = [];
      for (let i = 0; i < rounds; i++) {
        const t0 = performance.now();
        viewport.read('s1', visible);
        calculated.push(performance.now() - t0);
      }
      const batches = [];
      for (let b = 0; b < rounds / 20; b++) {
        const t0 = performance.now();
        for (let i = 0; i < 20; i++) viewport.read('s1', visible);
        batches.push((performance.now() - t0) / 20);
      }
      const dirty = [];
      for (let i = 0; i < rounds / 2; i++) {
        engine.invalidateRange('s1', visible, { formulaChanged: false });
        const t0 = performance.now();
        viewport.read('s1', visible);
        dirty.push(performance.now() - t0);
      }
      const sample = [0, 1, 10, 20].map((col) => w.TavroViewport.cellText(read, col));
      viewport.dispose();
      engine.dispose();
      model.dispose();
      return {
        cells: read.kinds.length,
        sample,
        firstRead,
        calculated: summary(calculated),
        batches: summary(batches),
        dirty: summary(dirty),
      };
    },
    { cells: gridCells(), rounds: ROUNDS },
  );
  if (errors.length > 0) throw new Error(`page errors: ${errors.join('; ')}`);
  const ms = (/** @type {number} */ v) => `${v.toFixed(3)} ms`;
  console.log(`viewport read, ${figures.cells} cells (rows 1001-1060, A:Y), shown e.g. ${figures.sample.join(' | ')}`);
  console.log(`first read (computes the rows above): ${ms(figures.firstRead)}`);
  const rows = /** @type {const} */ ([
    ['calculated', figures.calculated],
    ['calculated, by 20', figures.batches],
    ['all formulas dirty', figures.dirty],
  ]);
  for (const [name, s] of rows) {
    console.log(`${name.padEnd(20)} min ${ms(s.min)}  median ${ms(s.median)}  p90 ${ms(s.p90)}  mean ${ms(s.mean)}`);
  }
} finally {
  await browser.close();
  await server.stop();
}
