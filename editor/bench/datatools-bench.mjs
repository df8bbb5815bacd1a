// @ts-check
// Sorting and filtering in headless Chromium, through the editor's own commands as a click on
// the ribbon runs them: (1) sorting 100,000 rows × 5 columns, (2) applying a filter on 200,000
// rows, (3) an edit outside and inside a filtered range, to show that re-filtering runs only
// when the edit touched the filter. Prints figures; it is not a test and asserts nothing.
// Needs the built site (npm run build, and the engine module in build/site/engine).
import { launchBrowser, openRecordedPage, requireBuiltSite, siteDir, startServer } from '../tests/page/support/harness.mjs';

const TIMEOUT = 120000;
const SORT_ROWS = Number(process.env['TAVRO_BENCH_SORT_ROWS'] ?? 100000);
const FILTER_ROWS = Number(process.env['TAVRO_BENCH_FILTER_ROWS'] ?? 200000);
const REPEATS = Number(process.env['TAVRO_BENCH_REPEATS'] ?? 5);

/** @param {number} rows */
function sortSheet(rows) {
  /** @type {[number, number, Record<string, unknown>][]} */
  const cells = [];
  let seed = 12345;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
  for (let r = 0; r < rows; r++) {
    cells.push([r, 0, { v: next() % 100000 }]);
    cells.push([r, 1, { v: `name ${next() % 5000}` }]);
    cells.push([r, 2, { v: (next() % 1000) / 10 }]);
    cells.push([r, 3, { v: ['A', 'B', 'C', 'D'][next() % 4] }]);
    cells.push([r, 4, { v: r }]);
  }
  return /** @type {any} */ (window).TavroSheetsApp.loadWorkbookData({ sheets: [{ id: 's1', name: 'Sheet1', cells }] });
}

/** @param {number} rows */
function filterSheet(rows) {
  /** @type {[number, number, Record<string, unknown>][]} */
  const cells = [[0, 0, { v: 'Class' }], [0, 1, { v: 'Score' }]];
  for (let r = 1; r < rows; r++) {
    cells.push([r, 0, { v: `class ${r % 40}` }]);
    cells.push([r, 1, { v: r % 997 }]);
  }
  return /** @type {any} */ (window).TavroSheetsApp.loadWorkbookData({ sheets: [{ id: 's1', name: 'Sheet1', cells }] });
}

/** @param {number[]} times */
function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const fix = (/** @type {number} */ x) => Number(x.toFixed(1));
  return { n: times.length, median: fix(sorted[Math.floor(sorted.length / 2)] ?? 0), min: fix(sorted[0] ?? 0), max: fix(sorted[sorted.length - 1] ?? 0) };
}

const site = siteDir();
requireBuiltSite(site);
const server = await startServer(site);
const browser = await launchBrowser(['--force-device-scale-factor=1']);
try {
  const { page, errors } = await openRecordedPage(browser.context);
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto(`${server.url}?activityBridge=1`);
  await page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: TIMEOUT });

  await page.evaluate(sortSheet, SORT_ROWS);
  const sorting = await page.evaluate(
    ({ rows, repeats }) => {
      const app = /** @type {any} */ (window).TavroSheetsApp;
      /** @type {number[]} */
      const times = [];
      for (let i = 0; i < repeats; i++) {
        const started = performance.now();
        const result = app.dispatch({
          type: 'sortCells',
          sheet: 's1',
          range: { minRow: 0, maxRow: rows - 1, minCol: 0, maxCol: 4 },
          levels: i % 2 === 0 ? [{ column: 1 }, { column: 0, descending: true }] : [{ column: 4 }],
          hasHeader: false,
          label: 'Custom sort',
        });
        times.push(performance.now() - started);
        if (!result.ok) throw new Error(result.reason);
      }
      return times;
    },
    { rows: SORT_ROWS, repeats: REPEATS },
  );

  await page.evaluate(filterSheet, FILTER_ROWS);
  const filtering = await page.evaluate(
    ({ rows, repeats }) => {
      const app = /** @type {any} */ (window).TavroSheetsApp;
      // 200,000 rows of one column: the filter's own limit is 200,000 cells.
      const range = { minRow: 0, maxRow: rows - 1, minCol: 0, maxCol: 0 };
      if (!app.dispatch({ type: 'enableFilter', sheet: 's1', range }).ok) throw new Error('no filter');
      /** @type {number[]} */
      const apply = [];
      for (let i = 0; i < repeats; i++) {
        const allowed = Array.from({ length: 20 }, (_, k) => `string:class ${(k + i) % 40}`);
        const started = performance.now();
        const result = app.dispatch({ type: 'setFilterCriterion', sheet: 's1', tableId: '', column: 0, criterion: { type: 'values', allowed }, label: 'Apply filter' });
        apply.push(performance.now() - started);
        if (!result.ok) throw new Error(result.reason);
      }
      const hidden = app.currentSheet().filteredRows.length;
      /** @type {number[]} */
      const outside = [];
      /** @type {number[]} */
      const inside = [];
      for (let i = 0; i < repeats; i++) {
        let started = performance.now();
        app.dispatch({ type: 'setCells', sheet: 's1', row: 5 + i, col: 1, rows: [[String(i)]] });
        outside.push(performance.now() - started);
        started = performance.now();
        app.dispatch({ type: 'setCells', sheet: 's1', row: 5 + i, col: 0, rows: [[`class ${i}`]] });
        inside.push(performance.now() - started);
      }
      return { apply, hidden, outside, inside };
    },
    { rows: FILTER_ROWS, repeats: REPEATS },
  );
  const load = await import('node:os').then((os) => os.loadavg().map((x) => Number(x.toFixed(1))));
  console.log(
    JSON.stringify(
      {
        machineLoad: load,
        sort: { rows: SORT_ROWS, columns: 5, ms: summary(sorting) },
        filter: { rows: FILTER_ROWS, hiddenRows: filtering.hidden, applyMs: summary(filtering.apply) },
        editAfterFilter: { outsideFilterMs: summary(filtering.outside), insideFilterMs: summary(filtering.inside) },
        errors,
      },
      null,
      2,
    ),
  );
} finally {
  await browser.close();
  await server.stop();
}
