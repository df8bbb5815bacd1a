// @ts-check
// Print preview of a 100,000-row sheet in headless Chromium: 19 px rows fitted to 200 pages
// tall (the core's page splitting searches the scale over every row), timed from Ctrl+P to the
// preview's summary, then the page-break preview's paints, which ask the core for the pages at
// each frame (served from its cache). Prints figures; it is not a test. Needs the built site.
import { launchBrowser, openRecordedPage, requireBuiltSite, siteDir, startServer } from '../tests/page/support/harness.mjs';

const ROWS = 100_000;
const site = siteDir();
requireBuiltSite(site);
const server = await startServer(site);
const browser = await launchBrowser(['--force-device-scale-factor=1']);
try {
  const { page, errors } = await openRecordedPage(browser.context);
  await page.setViewportSize({ width: 1280, height: 860 });
  await page.goto(`${server.url}?activityBridge=1`);
  await page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: 30000 });
  await page.evaluate((rows) => {
    const cells = [];
    const rowHeights = [];
    for (let r = 0; r < rows; r++) {
      cells.push([r, 0, { v: r }]);
      rowHeights.push([r, 19]);
    }
    /** @type {any} */ (window).TavroSheetsApp.loadWorkbookData({
      sheets: [{ id: 's1', name: 'Rows', cells, rowHeights, pageLayout: { fitToPage: true, fitToWidth: 0, fitToHeight: 200 } }],
    });
  }, ROWS);
  const t0 = Date.now();
  await page.keyboard.press('Control+p');
  await page.locator('.tavro-print-summary').waitFor({ timeout: 120000 });
  const preview = Date.now() - t0;
  const summary = await page.locator('.tavro-print-summary').textContent();
  await page.keyboard.press('Escape');
  await page.click('[data-ribbon-tab="view"]');
  await page.click('[data-tavro-action="view-page-break-preview"]');
  const frames = await page.evaluate(
    () =>
      new Promise((resolve) => {
        /** @type {number[]} */
        const times = [];
        let last = performance.now();
        const grid = document.querySelector('.grid-scroll');
        const step = () => {
          const now = performance.now();
          times.push(now - last);
          last = now;
          if (grid) grid.scrollTop += 300;
          if (times.length < 60) requestAnimationFrame(step);
          else resolve(times.slice(1).sort((a, b) => a - b));
        };
        requestAnimationFrame(step);
      }),
  );
  const sorted = /** @type {number[]} */ (frames);
  console.log(`preview of ${ROWS} rows (${summary}): ${preview} ms from Ctrl+P to the summary`);
  console.log(`page-break preview while scrolling: median frame ${sorted[Math.floor(sorted.length / 2)]?.toFixed(1)} ms, p90 ${sorted[Math.floor(sorted.length * 0.9)]?.toFixed(1)} ms`);
  if (errors.length) console.log('page errors:', errors);
} finally {
  await browser.close();
  await server.stop();
}
