// @ts-check
// The grid in headless Chromium: (1) frame times while scrolling a sheet of 100,000 rows of
// formulas, (2) the time from typing a number into a cell that 10,000 formulas depend on until
// their results are repainted. Prints figures; it is not a test and asserts nothing.
// Needs the built site (npm run build, and the engine module in build/site/engine).
import os from 'node:os';
import { launchBrowser, openRecordedPage, requireBuiltSite, siteDir, startServer } from '../tests/page/support/harness.mjs';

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

/**
 * Ends tracing and sums the renderer main thread's top-level tasks between one main-thread
 * frame start and the next.
 * @param {import('playwright-core').CDPSession} cdp
 */
async function mainThreadFrames(cdp) {
  const done = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.end');
  const { stream } = /** @type {{ stream: string }} */ (await done);
  let text = '';
  for (;;) {
    const chunk = await cdp.send('IO.read', { handle: stream });
    text += chunk.base64Encoded ? Buffer.from(chunk.data, 'base64').toString('utf8') : chunk.data;
    if (chunk.eof) break;
  }
  await cdp.send('IO.close', { handle: stream });
  const parsed = JSON.parse(text);
  /** @type {any[]} */
  const events = Array.isArray(parsed) ? parsed : parsed.traceEvents;
  const main = events.find((e) => e.ph === 'M' && e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
  if (!main) return [];
  const onMain = events.filter((e) => e.pid === main.pid && e.tid === main.tid);
  const starts = onMain.filter((e) => e.name === 'BeginMainThreadFrame').map((e) => e.ts).sort((a, b) => a - b);
  const tasks = onMain.filter((e) => e.ph === 'X' && (e.name === 'ThreadControllerImpl::RunTask' || e.name === 'RunTask'));
  /** @type {number[]} */
  const perFrame = [];
  for (let i = 0; i + 1 < starts.length; i++) {
    const from = starts[i];
    const to = starts[i + 1];
    let busy = 0;
    for (const t of tasks) {
      const a = Math.max(from, t.ts);
      const b = Math.min(to, t.ts + (t.dur ?? 0));
      if (b > a) busy += b - a;
    }
    perFrame.push(busy / 1000);
  }
  return perFrame;
}

/** @param {number[]} times */
function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const at = (/** @type {number} */ q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? 0;
  const fix = (/** @type {number} */ x) => Number(x.toFixed(2));
  return { n: times.length, median: fix(at(0.5)), p95: fix(at(0.95)), max: fix(at(1)), mean: fix(times.reduce((a, b) => a + b, 0) / Math.max(1, times.length)) };
}

const loadBefore = os.loadavg().map((n) => n.toFixed(2)).join(' ');
const site = siteDir();
requireBuiltSite(site);
const server = await startServer(site);
const browser = await launchBrowser(['--force-device-scale-factor=1']);
try {
  const { page, errors } = await openRecordedPage(browser.context);
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto(`${server.url}?activityBridge=1`);
  await page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: TIMEOUT });

  // --- scrolling ---
  const loadStarted = Date.now();
  await page.evaluate(scrollSheet, ROWS);
  const loadMs = Date.now() - loadStarted;
  // The renderer's own record of the scroll: main-thread work per frame, style, layout and
  // painting included (Chromium tracing).
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Tracing.start', {
    categories: 'toplevel,devtools.timeline,disabled-by-default-devtools.timeline.frame',
    transferMode: 'ReturnAsStream',
  });
  const scrolling = await page.evaluate(async (frames) => {
    const w = /** @type {any} */ (window);
    const scroller = /** @type {HTMLElement} */ (document.querySelector('.grid-scroll'));
    const grid = w.TavroGrid;
    const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    await nextFrame();
    await nextFrame();
    const reads0 = grid.paintStats().tileReads;
    /** @type {number[]} */
    const paint = [];
    /** @type {number[]} */
    const intervals = [];
    /** @type {number[]} */
    const work = [];
    let painted = grid.paintStats().frames;
    // Each frame's own callback moves the view, as a steady fling would: the scroll event then
    // comes in the next frame and the grid paints in it. The gap between two frames' start times
    // is the frame time a person sees; 9 rows a frame (about 540 rows a second) keeps new tiles
    // coming in (a tile is 32 rows), and every 50th frame jumps far down like a dragged thumb.
    await new Promise((resolve) => {
      let last = 0;
      let i = 0;
      const step = (/** @type {number} */ ts) => {
        const stats = grid.paintStats();
        if (last > 0) {
          intervals.push(ts - last);
          if (stats.frames > painted) {
            paint.push(stats.last);
            // From the previous frame's start to the end of its paint: the script work of it.
            work.push(stats.endedAt - last);
          }
        }
        painted = stats.frames;
        last = ts;
        if (i === frames) return resolve(null);
        if (i % 50 === 49) scroller.scrollTop = Math.min(scroller.scrollHeight, scroller.scrollTop + 22 * 2000);
        else scroller.scrollTop += 22 * 9;
        i++;
        requestAnimationFrame(step);
      };
      requestAnimationFrame(step);
    });
    return { paint, intervals, work, top: scroller.scrollTop, reads: grid.paintStats().tileReads - reads0 };
  }, FRAMES);

  const traced = await mainThreadFrames(cdp);

  // --- the status bar over a whole column of 100,000 formulas (one core call per selection) ---
  const box = await page.locator('.grid-cells').boundingBox();
  /** @type {number[]} */
  const statusMs = [];
  let figures = '';
  for (const col of [3, 2, 3, 2]) {
    if (!box) break;
    const started = Date.now();
    await page.mouse.click(box.x + col * 96 + 40, box.y - 12);
    figures = await page.evaluate(async () => {
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      return document.querySelector('.status-figures')?.textContent ?? '';
    });
    statusMs.push(Date.now() - started);
  }

  // --- typing into a cell with 10,000 dependents ---
  await page.evaluate(dependentsSheet);
  const editing = await page.evaluate(async (edits) => {
    const w = /** @type {any} */ (window);
    const grid = w.TavroGrid;
    const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    await nextFrame();
    const focus = /** @type {HTMLElement} */ (document.querySelector('.grid-focus'));
    /** @type {number[]} */
    const reaction = [];
    /** @type {string[]} */
    const shown = [];
    for (let i = 0; i < edits; i++) {
      w.TavroCalculateActivityBridge.selectCell(null, 0, 0);
      focus.focus();
      await nextFrame();
      const value = String(i + 2);
      const started = performance.now();
      const framesBefore = grid.paintStats().frames;
      focus.dispatchEvent(new KeyboardEvent('keydown', { key: value.slice(0, 1), bubbles: true, cancelable: true }));
      const field = /** @type {HTMLTextAreaElement} */ (document.querySelector('.cell-editor textarea'));
      field.value = value;
      field.dispatchEvent(new Event('input', { bubbles: true }));
      field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
      while (grid.paintStats().frames === framesBefore || grid.displayText(20, 1) !== String(Number(value) * 21)) {
        await nextFrame();
        if (performance.now() - started > 5000) break;
      }
      reaction.push(grid.paintStats().endedAt - started);
      shown.push(grid.displayText(20, 1));
    }
    return { reaction, lastShown: shown.at(-1) };
  }, EDITS);

  console.log(`load average before: ${loadBefore}, after: ${os.loadavg().map((n) => n.toFixed(2)).join(' ')} (${os.cpus().length} cores)`);
  console.log(`grid benchmark (headless Chromium, ${ROWS.toLocaleString('en')} rows x 4 columns, 3 of them formulas)`);
  console.log(`  workbook load                       ${loadMs} ms`);
  console.log(`  paint per scrolled frame (ms)       ${JSON.stringify(summary(scrolling.paint))}`);
  console.log(`  frame time while scrolling (ms)     ${JSON.stringify(summary(scrolling.intervals))}`);
  console.log(`  script work per frame (ms)          ${JSON.stringify(summary(scrolling.work))}`);
  console.log(`  main-thread work per frame (ms)     ${JSON.stringify(summary(traced))} (tracing)`);
  console.log(`  whole-column selection until the status bar shows its figures (ms) ${JSON.stringify(statusMs)} (first D, C, then again): ${figures}`);
  console.log(`  tile reads during the scroll        ${scrolling.reads} (final scrollTop ${scrolling.top}px)`);
  console.log(`  type a number into A1 with 10,000 dependents -> results repainted (ms) ${JSON.stringify(summary(editing.reaction))}`);
  console.log(`  last repainted dependent B21 shows  ${editing.lastShown}`);
  if (errors.length > 0) console.log(`  page errors: ${errors.join(' | ')}`);
} finally {
  await browser.close();
  await server.stop();
}
