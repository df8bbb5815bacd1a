// @ts-check
// Page benchmark of the history on a 1,000,000-cell workbook in headless Chromium: time of undo
// and redo of a structural change, and the memory that 100 history entries add. Prints figures;
// asserts nothing. Run after `npm run build` and scripts/build-wasm.sh:
//   node bench/history-bench.mjs ['cell edits' | 'inserted rows at the end' | 'inserted rows in the middle']
import { readFileSync } from 'node:fs';
import { launchBrowser, requireBuiltSite, siteDir, startServer } from '../tests/page/support/harness.mjs';

const ROWS = 1000;
const COLS = 1000;

/** Resident memory of the biggest renderer process of the browser, in bytes. */
function rendererRss() {
  let best = 0;
  for (const pid of readFileSync('/proc/self/task/' + process.pid + '/children', 'utf8').split(/\s+/).filter(Boolean)) {
    best = Math.max(best, treeMax(Number(pid)));
  }
  return best;
}

/** @param {number} pid @returns {number} */
function treeMax(pid) {
  let best = 0;
  try {
    const cmd = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
    if (cmd.includes('--type=renderer')) {
      const status = readFileSync(`/proc/${pid}/status`, 'utf8');
      best = Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0) * 1024;
    }
    for (const task of readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').split(/\s+/).filter(Boolean)) {
      best = Math.max(best, treeMax(Number(task)));
    }
  } catch {
    // The process ended meanwhile.
  }
  return best;
}

/** @param {number[]} values */
function stats(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return { median: sorted[Math.floor(sorted.length / 2)] ?? 0, max: sorted.at(-1) ?? 0 };
}

const mb = (/** @type {number} */ bytes) => (bytes / 1048576).toFixed(1);

requireBuiltSite(siteDir());
const server = await startServer(siteDir());
const browser = await launchBrowser(['--js-flags=--expose-gc']);
try {
  const page = await browser.context.newPage();
  const url = new URL(server.url);
  url.search = '?activityBridge=1';
  await page.goto(url.href);
  await page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: 30000 });
  const settle = async () => {
    await page.evaluate(() => /** @type {any} */ (window).gc?.());
    await page.waitForTimeout(300);
    return rendererRss();
  };
  const empty = await settle();

  // The workbook: ROWS × COLS numbers written in bands, then reloaded so that history starts empty.
  await page.evaluate(
    ({ rows, cols }) => {
      const app = /** @type {any} */ (window).TavroSheetsApp;
      const sheet = app.currentSheet().id;
      for (let top = 0; top < rows; top += 50) {
        const band = [];
        for (let r = top; r < top + 50; r++) band.push(Array.from({ length: cols }, (_, c) => r * cols + c));
        app.dispatch({ type: 'setCells', sheet, row: top, col: 0, rows: band });
      }
      const bridge = /** @type {any} */ (window).TavroCalculateActivityBridge;
      bridge.loadWorkbook(bridge.workbookJSON);
    },
    { rows: ROWS, cols: COLS },
  );
  const loaded = await settle();
  const workbookBytes = loaded - empty;

  /** @type {{ undo: number[], redo: number[], dispatch: number[] }} */
  const times = await page.evaluate(() => {
    const app = /** @type {any} */ (window).TavroSheetsApp;
    const sheet = app.currentSheet().id;
    const out = { undo: /** @type {number[]} */ ([]), redo: /** @type {number[]} */ ([]), dispatch: /** @type {number[]} */ ([]) };
    let t = performance.now();
    app.dispatch({ type: 'insertRows', sheet, index: 500, count: 1 });
    out.dispatch.push(performance.now() - t);
    for (let i = 0; i < 15; i++) {
      t = performance.now();
      app.undo();
      out.undo.push(performance.now() - t);
      t = performance.now();
      app.redo();
      out.redo.push(performance.now() - t);
    }
    return out;
  });

  console.log(`undo of an inserted row: ${JSON.stringify(stats(times.undo))} ms; redo: ${JSON.stringify(stats(times.redo))} ms`);
  /** @param {string} kind */
  const entriesMemory = async (kind) => {
    const before = await settle();
    await page.evaluate(
      ({ kind, rows, cols }) => {
        const app = /** @type {any} */ (window).TavroSheetsApp;
        const sheet = app.currentSheet().id;
        const failures = [];
        for (let i = 0; i < 100; i++) {
          let result;
          if (kind === 'cell edits') {
            result = app.dispatch({ type: 'setCells', sheet, row: i * 10, col: (i * 37) % cols, rows: [[`edit ${i}`]] });
          } else if (kind === 'inserted rows at the end') {
            result = app.dispatch({ type: 'insertRows', sheet, index: rows - 1, count: 1 });
          } else {
            result = app.dispatch({ type: 'insertRows', sheet, index: 500, count: 1 });
          }
          if (!result.ok || !result.entry) failures.push(result.reason ?? 'no entry');
        }
        if (failures.length > 0) throw new Error(`${app.historyCounts().undo} entries: ${failures.slice(0, 3).join('; ')}`);
      },
      { kind, rows: ROWS, cols: COLS },
    );
    const after = await settle();
    return after - before;
  };
  const memory = [];
  // One kind per run (argument), each on the workbook as built: reloading a workbook of this
  // size several times in one page runs the module out of memory.
  for (const kind of [process.argv[2] ?? 'cell edits']) {
    memory.push({ kind, added: await entriesMemory(kind) });
  }

  const undo = stats(times.undo);
  const redo = stats(times.redo);
  console.log(`workbook: ${ROWS * COLS} cells, renderer memory ${mb(workbookBytes)} MB above the empty page (${mb(loaded)} MB in all)`);
  console.log(`insert row in the middle: dispatch ${times.dispatch[0]?.toFixed(1)} ms`);
  console.log(`undo: median ${undo.median.toFixed(2)} ms, max ${undo.max.toFixed(2)} ms (15 runs)`);
  console.log(`redo: median ${redo.median.toFixed(2)} ms, max ${redo.max.toFixed(2)} ms (15 runs)`);
  for (const { kind, added } of memory) {
    console.log(`100 entries of ${kind}: +${mb(added)} MB = ${((100 * added) / workbookBytes).toFixed(1)}% of the workbook`);
  }
} finally {
  await browser.close();
  await server.stop();
}
