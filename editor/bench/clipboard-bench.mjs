// @ts-check
// Paste and fill in headless Chromium (WebAssembly core): (1) pasting a copied block of 100,000
// cells (10,000 rows x 10 columns of numbers and formulas) through the whole editor path
// (envelope recognised, one command, one history entry, repaint scheduled); (2) filling 100,000
// cells down from a two-row series. Also reports whether the engine kept its cached results
// outside the changed range. Prints figures; it is not a test and asserts nothing.
import { launchBrowser, openRecordedPage, requireBuiltSite, siteDir, startServer } from '../tests/page/support/harness.mjs';

const TIMEOUT = 60000;
const RUNS = Number(process.env['TAVRO_BENCH_RUNS'] ?? 5);

// A1:J10000 to copy; a column of 2,000 formulas far away (column Z) whose results must survive.
function sheet() {
  /** @type {[number, number, Record<string, unknown>][]} */
  const cells = [];
  for (let r = 0; r < 10000; r++) {
    for (let c = 0; c < 10; c++) cells.push([r, c, c % 3 === 2 ? { f: `=A${r + 1}*${c}` } : { v: r * 10 + c }]);
  }
  for (let r = 0; r < 2000; r++) cells.push([r, 25, { f: `=${r}*2+1` }]);
  cells.push([0, 40, { v: 1 }], [1, 40, { v: 3 }]);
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
  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.origin });
  const { page, errors } = await openRecordedPage(browser.context);
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto(`${server.url}?activityBridge=1`);
  await page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: TIMEOUT });
  await page.evaluate(sheet);

  // Selection of the whole block goes through the name box, as a person would type it.
  await page.locator('.name-box').fill('A1:J10000');
  await page.locator('.name-box').press('Enter');
  await page.evaluate(() => /** @type {any} */ (window).TavroClipboard.copy(false));
  const read = await page.evaluate(async () => {
    const items = await navigator.clipboard.read();
    const out = { text: '', html: '', office: '', rich: true };
    for (const item of items) {
      for (const type of item.types) {
        const text = await (await item.getType(type)).text();
        if (type === 'text/plain') out.text = text;
        else if (type === 'text/html') out.html = text;
        else out.office = text;
      }
    }
    return { sizes: { text: out.text.length, html: out.html.length, office: out.office.length }, read: out };
  });

  const pasteTimes = [];
  const pasteCounters = [];
  for (let i = 0; i < RUNS; i++) {
    // Paste at L1 each time (the same area, so every run writes 100,000 cells).
    await page.locator('.name-box').fill('L1');
    await page.locator('.name-box').press('Enter');
    const result = await page.evaluate((clipboard) => {
      const w = /** @type {any} */ (window);
      const clip = w.TavroClipboard;
      // Warm results outside the pasted area.
      for (let r = 0; r < 2000; r++) w.TavroCalculateActivityBridge.value(null, r, 25);
      const before = clip.calcStats();
      const t0 = performance.now();
      const ok = clip.pasteRead(clipboard);
      const ms = performance.now() - t0;
      const after = clip.calcStats();
      const hitsBefore = clip.calcStats().cacheHits;
      for (let r = 0; r < 2000; r++) w.TavroCalculateActivityBridge.value(null, r, 25);
      const hits = clip.calcStats().cacheHits - hitsBefore;
      return { ok, ms, fullResets: after.fullResets - before.fullResets, keptOutside: hits };
    }, read.read);
    pasteTimes.push(result.ms);
    pasteCounters.push(result);
  }

  const fillTimes = [];
  const fillCounters = [];
  for (let i = 0; i < RUNS; i++) {
    const result = await page.evaluate(() => {
      const w = /** @type {any} */ (window);
      const clip = w.TavroClipboard;
      for (let r = 0; r < 2000; r++) w.TavroCalculateActivityBridge.value(null, r, 25);
      const before = clip.calcStats();
      const source = { minRow: 0, maxRow: 1, minCol: 40, maxCol: 40 };
      const target = { minRow: 0, maxRow: 99999, minCol: 40, maxCol: 40 };
      const t0 = performance.now();
      const ok = clip.fill(source, target);
      const ms = performance.now() - t0;
      const after = clip.calcStats();
      const hitsBefore = clip.calcStats().cacheHits;
      for (let r = 0; r < 2000; r++) w.TavroCalculateActivityBridge.value(null, r, 25);
      const last = w.TavroCalculateActivityBridge.cell(null, 99999, 40);
      return { ok, ms, last, fullResets: after.fullResets - before.fullResets, keptOutside: clip.calcStats().cacheHits - hitsBefore };
    });
    fillTimes.push(result.ms);
    fillCounters.push(result);
  }
  console.log(
    JSON.stringify(
      {
        clipboard: read.sizes,
        paste100k: { ...summary(pasteTimes), ok: pasteCounters.every((c) => c.ok), fullResets: pasteCounters.map((c) => c.fullResets), cacheHitsOutside: pasteCounters.map((c) => c.keptOutside) },
        fill100k: { ...summary(fillTimes), ok: fillCounters.every((c) => c.ok), last: fillCounters[0]?.last, fullResets: fillCounters.map((c) => c.fullResets), cacheHitsOutside: fillCounters.map((c) => c.keptOutside) },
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
