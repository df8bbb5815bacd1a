// @ts-check
// Conditional formats in headless Chromium: (1) frame times while scrolling a sheet of 100,000
// cells under 20 rules (colour scales, data bars, icon sets, formula rules, duplicates, top 10 …),
// (2) the time from an edit inside a ranked range until the visible results are repainted.
// Prints figures; it is not a test and asserts nothing. Needs the built site.
import { launchBrowser, openRecordedPage, requireBuiltSite, siteDir, startServer } from '../tests/page/support/harness.mjs';
import { scrollFrames, summary, typeIntoA1 } from './grid-measures.mjs';

const TIMEOUT = 60000;
const ROWS = Number(process.env['TAVRO_BENCH_ROWS'] ?? 20000);
const FRAMES = Number(process.env['TAVRO_BENCH_FRAMES'] ?? 400);
const EDITS = Number(process.env['TAVRO_BENCH_EDITS'] ?? 30);

// Five columns of ROWS rows: numbers in A..D (B repeats every 1,000 rows), words in E.
/** @param {number} rows */
function rulesSheet(rows) {
  /** @type {[number, number, Record<string, unknown>][]} */
  const cells = [];
  const words = ['alpha', 'beta', 'xray', 'abc', 'delta', 'gamma', 'kappa'];
  let seed = 7;
  const random = () => {
    seed = (seed * 16807) % 2147483647;
    return seed / 2147483647;
  };
  for (let r = 0; r < rows; r++) {
    cells.push([r, 0, { v: Math.round(random() * 100000) / 100 }]);
    cells.push([r, 1, { v: r % 1000 }]);
    cells.push([r, 2, { v: Math.round(random() * 1000) }]);
    cells.push([r, 3, { v: Math.round(random() * 1000) - 500 }]);
    cells.push([r, 4, { v: `${words[r % words.length]}${r % 50}` }]);
  }
  const col = (/** @type {number} */ c) => ({ minRow: 0, maxRow: rows - 1, minCol: c, maxCol: c });
  const all = { minRow: 0, maxRow: rows - 1, minCol: 0, maxCol: 4 };
  const fill = (/** @type {string} */ color) => ({ fillColor: color });
  const conditionalFormats = [
    { type: 'top', value: '10', range: col(0), style: { ...fill('#ffc7ce'), bold: true } },
    { type: 'bottom', value: '10', range: col(0), style: fill('#c6efce') },
    { type: 'aboveAverage', range: col(0), style: { textColor: '#1f4e79' } },
    { type: 'dataBar', range: col(0) },
    { type: 'duplicate', range: col(1), style: { italic: true } },
    { type: 'unique', range: col(1), style: fill('#ffeb9c') },
    { type: 'colorScale', range: col(1) },
    { type: 'greater', value: '900', range: col(2), style: fill('#f4cccc') },
    { type: 'between', value: '100', value2: '200', range: col(2), style: { textColor: '#006100' } },
    { type: 'iconSet', range: col(2), visual: { iconSet: 'arrows5' } },
    { type: 'formula', value: '=D1>C1', range: col(3), style: { bold: true } },
    { type: 'formula', value: '=MOD(ROW(),7)=0', range: col(3), style: fill('#dde8f5') },
    { type: 'colorScale', range: col(3), visual: { minColor: '#ffffff', maxColor: '#4f81bd' } },
    { type: 'iconSet', range: col(3), visual: { iconSet: 'ratings5' } },
    { type: 'contains', value: 'a', range: col(4), style: { textColor: '#7f6000' } },
    { type: 'beginsWith', value: 'x', range: col(4), style: fill('#e2efda') },
    { type: 'equal', value: 'abc3', range: col(4), style: { bold: true } },
    { type: 'duplicate', range: col(4), style: { italic: true } },
    { type: 'formula', value: '=ISNUMBER(A1)', range: all, style: { textColor: '#333333' } },
    { type: 'nonblank', range: all, style: {} },
  ];
  return /** @type {any} */ (window).TavroSheetsApp.loadWorkbookData({ sheets: [{ id: 's1', name: 'Sheet1', cells, conditionalFormats }] });
}

const site = siteDir();
requireBuiltSite(site);
const server = await startServer(site);
// Without the frame-rate limit the interval shows the page's own work, not headless pacing (30 Hz here).
const browser = await launchBrowser(['--force-device-scale-factor=1', '--disable-frame-rate-limit', '--disable-gpu-vsync']);
try {
  const { page, errors } = await openRecordedPage(browser.context);
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto(`${server.url}?activityBridge=1`);
  await page.locator('html[data-shell="ready"]').waitFor({ state: 'attached', timeout: TIMEOUT });
  const loadStarted = Date.now();
  await page.evaluate(rulesSheet, ROWS);
  const loadMs = Date.now() - loadStarted;

  const first = await page.evaluate(async () => {
    const grid = /** @type {any} */ (window).TavroGrid;
    const started = performance.now();
    await new Promise((resolve) => requestAnimationFrame(resolve));
    await new Promise((resolve) => requestAnimationFrame(resolve));
    return { ms: performance.now() - started, paint: grid.paintStats().last };
  });

  // TAVRO_BENCH_SHOT=file.png keeps a picture of the first screen, to look at the rules.
  const shot = process.env['TAVRO_BENCH_SHOT'];
  if (shot) await page.screenshot({ path: shot });

  const scrolling = await scrollFrames(page, FRAMES, true);
  await page.evaluate(() => {
    /** @type {HTMLElement} */ (document.querySelector('.grid-scroll')).scrollTop = 0;
  });

  // Edits in A1, inside the ranked range of the top/bottom/average/bar rules.
  const values = Array.from({ length: EDITS }, (_, i) => String(i % 2 === 0 ? 5000 + i : i));
  const editing = await typeIntoA1(page, EDITS, { values, probe: [0, 0], shows: values });

  console.log(`conditional-format benchmark (headless Chromium, ${ROWS.toLocaleString('en')} rows x 5 columns = ${(ROWS * 5).toLocaleString('en')} cells, 20 rules)`);
  console.log(`  workbook load                            ${loadMs} ms`);
  console.log(`  first paint with every rule's statistics ${first.ms.toFixed(1)} ms (paint ${first.paint.toFixed(1)} ms)`);
  console.log(`  paint per scrolled frame (ms)            ${JSON.stringify(summary(scrolling.paint))}`);
  console.log(`  frame interval while scrolling (ms)      ${JSON.stringify(summary(scrolling.intervals))}`);
  console.log(`  edit in a ranked range -> repainted (ms) ${JSON.stringify(summary(editing.reaction))}`);
  if (errors.length > 0) console.log(`  page errors: ${errors.join(' | ')}`);
} finally {
  await browser.close();
  await server.stop();
}
