// @ts-check
// Charts in headless Chromium: (1) layout and paint of a line chart of 100,000 points, (2) frame
// times while scrolling a sheet holding 20 charts. Prints figures; it asserts nothing.
// Needs the built site (npm run build, and the engine module in build/site/engine).
import { launchBrowser, openRecordedPage, requireBuiltSite, siteDir, startServer } from '../tests/page/support/harness.mjs';

const TIMEOUT = 60000;
const POINTS = Number(process.env['TAVRO_BENCH_POINTS'] ?? 100000);
const RUNS = Number(process.env['TAVRO_BENCH_RUNS'] ?? 30);
const FRAMES = Number(process.env['TAVRO_BENCH_FRAMES'] ?? 300);

/** @param {number[]} times */
function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const at = (/** @type {number} */ q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? 0;
  const fix = (/** @type {number} */ x) => Number(x.toFixed(2));
  return { n: times.length, median: fix(at(0.5)), p95: fix(at(0.95)), max: fix(at(1)) };
}

const site = siteDir();
requireBuiltSite(site);
const server = await startServer(site);
// Without a frame-rate cap the frame interval shows the page's own cost, not the display's pace.
const browser = await launchBrowser(['--force-device-scale-factor=1', '--disable-frame-rate-limit', '--disable-gpu-vsync']);
try {
  const { page, errors } = await openRecordedPage(browser.context);
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto(`${server.url}?activityBridge=1`);
  await page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: TIMEOUT });

  // --- one line chart of 100,000 points, laid out and painted from its data ---
  const line = await page.evaluate(
    ({ points, runs }) => {
      const w = /** @type {any} */ (window);
      // A gap every 5,000 points: blanks in the data break the line.
      const values = Array.from({ length: points }, (_, i) => (i % 5000 === 4999 ? null : Math.sin(i / 500) * 100 + (i % 97)));
      const data = {
        categories: values.map((_, i) => String(i + 1)),
        series: [
          { name: 'Signal', values },
          { name: 'Trend', values: values.map((v, i) => (i % 1000 === 0 || v === null ? null : v * 0.5 + 20)) },
        ],
      };
      const chart = { type: 'line', title: 'Sensor readings', trendlineTypes: ['linear'], showLegend: true };
      /** @type {number[]} */
      const times = [];
      for (let i = 0; i < runs; i++) {
        const started = performance.now();
        const canvas = w.TavroSheetsCharts.draw(chart, data, 880, 420);
        // Reading one pixel waits for the painting to finish.
        canvas.getContext('2d').getImageData(10, 10, 1, 1);
        times.push(performance.now() - started);
      }
      return times;
    },
    { points: POINTS, runs: RUNS },
  );

  // --- scrolling a sheet with 20 charts ---
  const scrolling = await page.evaluate(async (frames) => {
    const w = /** @type {any} */ (window);
    const app = w.TavroSheetsApp;
    const sheet = app.selection().sheetId;
    /** @type {(string | number)[][]} */
    const rows = [['Day', 'A', 'B', 'C']];
    for (let r = 1; r <= 200; r++) rows.push([`D${r}`, r % 17, (r * 7) % 23, (r * 3) % 11]);
    app.dispatch({ type: 'setCells', sheet, row: 0, col: 0, rows });
    const types = ['column', 'bar', 'line', 'pie', 'area', 'doughnut', 'scatter', 'combo', 'radar'];
    for (let i = 0; i < 20; i++) {
      app.dispatch({
        type: 'insertChart',
        sheet,
        range: { minRow: 0, maxRow: 30 + i * 5, minCol: 0, maxCol: 3 },
        options: { type: types[i % types.length], title: `Chart ${i + 1}`, anchor: { row: 2 + Math.floor(i / 2) * 14, col: 5 + (i % 2) * 5, offsetX: 0, offsetY: 0 } },
      });
    }
    const scroller = /** @type {HTMLElement} */ (document.querySelector('.grid-scroll'));
    const grid = w.TavroGrid;
    const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    await nextFrame();
    await nextFrame();
    /** @type {number[]} */
    const intervals = [];
    /** @type {number[]} */
    const paint = [];
    const paints0 = w.TavroSheetsCharts.stats().paints;
    let last = performance.now();
    let direction = 1;
    for (let i = 0; i < frames; i++) {
      if (scroller.scrollTop > 22 * 120) direction = -1;
      if (scroller.scrollTop <= 0) direction = 1;
      scroller.scrollTop += direction * 22 * 3;
      const before = grid.paintStats().frames;
      await nextFrame();
      if (grid.paintStats().frames === before) await nextFrame();
      const stats = grid.paintStats();
      if (stats.frames > before) paint.push(stats.last);
      const now = performance.now();
      intervals.push(now - last);
      last = now;
    }
    return { intervals, paint, chartPaints: w.TavroSheetsCharts.stats().paints - paints0 };
  }, FRAMES);

  console.log(`line chart of ${POINTS} points, layout and paint (ms):`, summary(line));
  console.log('20 charts, scrolling: frame interval (ms):', summary(scrolling.intervals));
  console.log('20 charts, scrolling: grid + chart layer work per frame (ms):', summary(scrolling.paint));
  console.log(`chart canvases repainted while scrolling: ${scrolling.chartPaints} (each box paints once when it first comes into view)`);
  if (errors.length > 0) console.log('page errors:', errors);
} finally {
  await browser.close();
  await server.stop();
}
