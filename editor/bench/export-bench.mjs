// @ts-check
// Page benchmark of the ODS export of a large workbook in headless Chromium: total time, and the
// longest time the page's own thread was busy meanwhile (the worker does the writing). Prints
// figures; asserts nothing. Run after `npm run build` and scripts/build-wasm.sh:
//   node bench/export-bench.mjs [rows, default 100000]   (10 columns per row)
import { launchBrowser, requireBuiltSite, siteDir, startServer } from '../tests/page/support/harness.mjs';
import { loadBigWorkbook } from './big-workbook.mjs';

const ROWS = Number(process.argv[2] ?? 100000);
const COLS = 10;

requireBuiltSite(siteDir());
const server = await startServer(siteDir());
const browser = await launchBrowser();
try {
  const page = await browser.context.newPage();
  page.on('console', (m) => process.env['TAVRO_BENCH_LOG'] && console.log(m.text()));
  await page.addInitScript(() => {
    const scope = /** @type {any} */ (window);
    delete scope.showSaveFilePicker;
    Object.defineProperty(scope, 'showSaveFilePicker', { value: undefined });
  });
  await page.goto(server.url);
  await page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: 30000 });
  await loadBigWorkbook(page, ROWS, COLS);
  const download = page.waitForEvent('download', { timeout: 600000 });
  const figures = page.evaluate(async () => {
    /** @type {number[]} */
    const busy = [];
    const observer = new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) busy.push(entry.duration);
    });
    observer.observe({ type: 'longtask' });
    // Frames keep being drawn while the worker writes.
    let frames = 0;
    let last = performance.now();
    let worstGap = 0;
    let running = true;
    const tickFrame = (/** @type {number} */ now) => {
      frames += 1;
      worstGap = Math.max(worstGap, now - last);
      last = now;
      if (running) requestAnimationFrame(tickFrame);
    };
    requestAnimationFrame(tickFrame);
    const started = performance.now();
    await /** @type {any} */ (window).TavroSheetsApp.exportOds();
    const total = performance.now() - started;
    running = false;
    observer.disconnect();
    return { total, longestTask: Math.max(0, ...busy), worstFrameGap: worstGap, frames, runner: /** @type {any} */ (window).TavroSheetsExport.lastRunner() };
  });
  await download;
  const f = await figures;
  console.log(
    `ODS export of ${ROWS * COLS} cells in the page: ${f.total.toFixed(0)} ms in all (${f.runner}); ` +
      `longest page task ${f.longestTask.toFixed(0)} ms, worst gap between frames ${f.worstFrameGap.toFixed(0)} ms over ${f.frames} frames`,
  );
} finally {
  await browser.close();
  await server.stop();
}
