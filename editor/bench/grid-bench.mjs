// @ts-check
// The grid in headless Chromium: (1) frame times while scrolling a sheet of 100,000 rows of
// formulas, (2) the time from typing a number into a cell that 10,000 formulas depend on until
// their results are repainted. Prints figures; it is not a test and asserts nothing.
// Needs the built site (npm run build, and the engine module in build/site/engine).
import { launchBrowser, openRecordedPage, requireBuiltSite, siteDir, startServer } from '../tests/page/support/harness.mjs';
import { scrollFrames, summary, typeIntoA1 } from './grid-measures.mjs';

const TIMEOUT = 60000;
const ROWS = Number(process.env['TAVRO_BENCH_ROWS'] ?? 100000);
const FRAMES = Number(process.env['TAVRO_BENCH_FRAMES'] ?? 400);
const EDITS = Number(process.env['TAVRO_BENCH_EDITS'] ?? 30);

// Column A numbers; B = A * 2; C = B + A; D = running sum over the last three rows of C.
// Built inside the page: sending 400,000 cells over the browser protocol would take a minute.
/** @param {number} rows */
function scrollSheet(rows) {
  /** @type {[number, number, Record<string, unknown>][]} */
  const cells = [];
  for (let r = 0; r < rows; r++) {
    const n = r + 1;
    cells.push([r, 0, { v: n }]);
    cells.push([r, 1, { f: `=A${n}*2` }]);
    cells.push([r, 2, { f: `=B${n}+A${n}`, s: { numFormat: 'number', decimals: 2 } }]);
    cells.push([r, 3, { f: n > 2 ? `=SUM(C${n - 2}:C${n})` : `=C${n}` }]);
  }
  return /** @type {any} */ (window).TavroSheetsApp.loadWorkbookData({ sheets: [{ id: 's1', name: 'Sheet1', cells }] });
}

// A1 feeds 10,000 formulas in column B.
function dependentsSheet() {
  /** @type {[number, number, Record<string, unknown>][]} */
  const cells = [[0, 0, { v: 1 }]];
  for (let r = 0; r < 10000; r++) cells.push([r, 1, { f: `=$A$1*${r + 1}` }]);
  return /** @type {any} */ (window).TavroSheetsApp.loadWorkbookData({ sheets: [{ id: 's1', name: 'Sheet1', cells }] });
}

const site = siteDir();
requireBuiltSite(site);
const server = await startServer(site);
const browser = await launchBrowser(['--force-device-scale-factor=1']);
try {
  const { page, errors } = await openRecordedPage(browser.context);
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto(`${server.url}?activity=1`);
  await page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: TIMEOUT });

  // --- scrolling ---
  const loadStarted = Date.now();
  await page.evaluate(scrollSheet, ROWS);
  const loadMs = Date.now() - loadStarted;
  const scrolling = await scrollFrames(page, FRAMES, false);

  // --- typing into a cell with 10,000 dependents ---
  await page.evaluate(dependentsSheet);
  const values = Array.from({ length: EDITS }, (_, i) => String(i + 2));
  const editing = await typeIntoA1(page, EDITS, { values, probe: [20, 1], shows: values.map((v) => String(Number(v) * 21)) });

  console.log(`grid benchmark (headless Chromium, ${ROWS.toLocaleString('en')} rows x 4 columns, 3 of them formulas)`);
  console.log(`  workbook load                       ${loadMs} ms`);
  console.log(`  paint per scrolled frame (ms)       ${JSON.stringify(summary(scrolling.paint))}`);
  console.log(`  frame interval while scrolling (ms) ${JSON.stringify(summary(scrolling.intervals))}`);
  console.log(`  tile reads during the scroll        ${scrolling.reads} (final scrollTop ${scrolling.top}px)`);
  console.log(`  type a number into A1 with 10,000 dependents -> results repainted (ms) ${JSON.stringify(summary(editing.reaction))}`);
  console.log(`  last repainted dependent B21 shows  ${editing.lastShown}`);
  if (errors.length > 0) console.log(`  page errors: ${errors.join(' | ')}`);
} finally {
  await browser.close();
  await server.stop();
}
